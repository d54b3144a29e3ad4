#include "p_driver_open_protocol.h"

#include <plugins_management/commands/d_cmd_drv_connect.h>
#include "d_cmd_drv_send_mid.h"
#include "d_cmd_drv_subscribe.h"
#include "d_worker_open_protocol.h"

namespace OpenProtocolDriver {

PDriverOpenProtocol::PDriverOpenProtocol(const QUuid &objectUuid, QObject *parent)
    : DAbstractDriverPlugin(getPluginId(), QString::fromLatin1(getPluginName()), objectUuid, parent)
{
}

QUuid PDriverOpenProtocol::getPluginId()
{
    return QUuid(QStringLiteral("{cc46e68a-c11e-49e5-b378-66a1cae719fe}"));
}

const char *PDriverOpenProtocol::getPluginName()
{
    return "Plugin OPEN PROTOCOL Driver";
}

IPlugin::Type PDriverOpenProtocol::getPluginType()
{
    return IPlugin::Driver;
}

IPlugin *PDriverOpenProtocol::createInstance(const QUuid &objectUuid) const
{
    return new PDriverOpenProtocol(objectUuid, nullptr);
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
