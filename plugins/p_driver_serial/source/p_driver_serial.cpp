/*
 * Ties the serial worker to the bus: offers the driver's commands, makes the worker, and turns USB
 * notifications into actions on running connect orders. Every connect or disconnect notification
 * first goes through isServiceWordAboutAConnection(). An arrival is then handed to the command
 * object carrying the order, while a departure ends the order through removeInstruction().
 */
#include "p_driver_serial.h"

#include "d_cmd_drv_change_path.h"
#include "d_cmd_drv_close_connection.h"
#include "d_cmd_drv_connect.h"
#include "d_cmd_drv_listen.h"
#include "d_cmd_drv_set_ka_frame.h"
#include "d_cmd_drv_set_parallel_listening.h"
#include "d_cmd_drv_write_data.h"
#include "d_worker_serial.h"

#include <utilities/kernel/d_id_builder.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/d_utilities.h>

namespace SerialDriver {

PDriverSerial::PDriverSerial(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectUuid, parent)
{
}

QUuid PDriverSerial::usbServiceId()
{
    // Compared with the sender of each USB notification, so it must stay equal to the id the
    // service sends under; otherwise all of them are ignored.
    return QUuid(QStringLiteral("{bda37598-42df-4a9a-9786-06da1d4815b6}"));
}

QList<DAbstractCommand *> PDriverSerial::driverCommands()
{
    return { new DCmdDrvConnect(this), new DCmdDrvListen(this), new DCmdDrvWriteData(this),
        new DCmdDrvSetKAFrame(this), new DCmdDrvCloseConnection(this), new DCmdDrvChangePath(this),
        new DCmdDrvSetParallelListening(this) };
}

DAbstractWorker *PDriverSerial::makeWorker(const QString &name)
{
    return new DWorkerSerial(name);
}

void PDriverSerial::declareBusCommands()
{
    if (!declareUsbCommands(messenger()))
        D_LOG(critical) << "ERROR: Serial driver: USB notifications could not be declared";
}

void PDriverSerial::onUsbPermanentDisconnect(const QUuid &sender, const QString &code, const QVariantMap &data)
{
    // Same checks and same stop as a plain disconnect; code only changes what the log shows.
    onUsbDisconnect(sender, code, data);
}

bool PDriverSerial::isServiceWordAboutAConnection(const QUuid &sender, const QString &code, const QVariantMap &data) const
{
    // Any endpoint may send a Command: only the service's word opens a port or takes a link down.
    if (sender != usbServiceId()) {
        D_LOG(critical) << "WARNING: Serial driver:" << code << "ignored from" << sender;
        return false;
    }
    const quint64 orderId = data.value(QStringLiteral("orderId")).toULongLong();
    // toULongLong() gives 0 for an absent or unreadable id, so 0 is refused first. The lookup
    // under "disconnect" keeps out orders stopped by another word, such as a listening.
    if (orderId == 0 || !stoppableOrders().contains(QStringLiteral("disconnect"), orderId)) {
        D_LOG(critical) << "WARNING: Serial driver: connect order is null for orderId =" << orderId;
        return false;
    }
    return true;
}

void PDriverSerial::onUsbConnect(const QUuid &sender, const QString &code, const QVariantMap &data)
{
    if (!isServiceWordAboutAConnection(sender, code, data))
        return;
    // The commands of running orders are clones of the declared one, made with this instance as parent.
    const quint64 orderId = data.value(QStringLiteral("orderId")).toULongLong();
    // Only direct children are searched; the order id tells the clones apart, and 0 cannot get
    // here.
    const QList<DCmdDrvConnect *> connections = findChildren<DCmdDrvConnect *>(QString(), Qt::FindDirectChildrenOnly);
    for (DCmdDrvConnect *connection : connections) {
        if (connection->getOrderId() == orderId) {
            connection->takeDeviceArrived(data);
            return;
        }
    }
    D_LOG(critical) << "WARNING: Serial driver: no connection runs the order" << orderId << "that" << code << "names";
}

void PDriverSerial::onUsbDisconnect(const QUuid &sender, const QString &code, const QVariantMap &data)
{
    if (!isServiceWordAboutAConnection(sender, code, data))
        return;
    // The stop gets a fresh id of its own; the order it ends, 42 for {"orderId": 42}, is the
    // second argument.
    removeInstruction(DIdBuilder::getInstance()->getId64(), data.value(QStringLiteral("orderId")).toULongLong(),
        sender, QStringLiteral("disconnect"), data);
}

} // namespace SerialDriver
