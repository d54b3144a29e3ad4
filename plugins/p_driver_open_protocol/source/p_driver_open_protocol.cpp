/*
 * Gives the plugin base its two factories: one builds the connect, send and subscribe commands,
 * each handed this driver, and the other makes a new Open Protocol worker under the name it is
 * given.
 */
#include "p_driver_open_protocol.h"

#include <plugins_management/commands/d_cmd_drv_connect.h>
#include "d_cmd_drv_send_mid.h"
#include "d_cmd_drv_subscribe.h"
#include "d_worker_open_protocol.h"

namespace OpenProtocolDriver {

PDriverOpenProtocol::PDriverOpenProtocol(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectUuid, parent)
{
}

QList<DAbstractCommand *> PDriverOpenProtocol::driverCommands()
{
    return { new DCmdDrvConnect(DCmdDrvConnect::Driver::OpenProtocol, this), new DCmdDrvSendMid(this),
        new DCmdDrvSubscribe(this) };
}

DAbstractWorker *PDriverOpenProtocol::makeWorker(const QString &name)
{
    return new DWorkerOpenProtocol(name);
}

} // namespace OpenProtocolDriver
