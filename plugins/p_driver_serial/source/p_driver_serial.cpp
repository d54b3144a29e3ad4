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
    onUsbDisconnect(sender, code, data);
}

void PDriverSerial::onUsbDisconnect(const QUuid &sender, const QString &code, const QVariantMap &data)
{
    // Any endpoint may send a Command: only the service's word takes a link down.
    if (sender != usbServiceId()) {
        D_LOG(critical) << "WARNING: Serial driver:" << code << "ignored from" << sender;
        return;
    }
    const quint64 orderId = data.value(QStringLiteral("orderId")).toULongLong();
    const QString stopName = QStringLiteral("disconnect");
    if (orderId == 0 || !stoppableOrders().contains(stopName, orderId)) {
        D_LOG(critical) << "WARNING: Serial driver: connect order is null for orderId =" << orderId;
        return;
    }
    removeInstruction(DIdBuilder::getInstance()->getId64(), orderId, sender, stopName, data);
}

} // namespace SerialDriver
