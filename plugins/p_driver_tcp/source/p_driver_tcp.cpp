#include "p_driver_tcp.h"

#include "d_cmd_drv_listen.h"
#include "d_cmd_drv_send.h"
#include "d_cmd_drv_set_ka_frame.h"
#include "d_worker_tcp.h"

#include <plugins_management/commands/d_cmd_drv_connect.h>

namespace TcpDriver {

PDriverTcp::PDriverTcp(const QUuid &objectUuid, QObject *parent)
    : DAbstractDriverPlugin(getPluginId(), QString::fromLatin1(getPluginName()), objectUuid, parent)
{
}

QUuid PDriverTcp::getPluginId()
{
    return QUuid(QStringLiteral("{95bb7011-131e-4587-a327-2c4b12c37635}"));
}

const char *PDriverTcp::getPluginName()
{
    return "Plugin TCP Driver";
}

IPlugin::Type PDriverTcp::getPluginType()
{
    return IPlugin::Driver;
}

IPlugin *PDriverTcp::createInstance(const QUuid &objectUuid) const
{
    return new PDriverTcp(objectUuid);
}

QList<DAbstractCommand *> PDriverTcp::driverCommands()
{
    return { new DCmdDrvConnect(DCmdDrvConnect::Driver::Tcp, this), new DCmdDrvListen(this), new DCmdDrvSend(this),
        new DCmdDrvSetKAFrame(this) };
}

DAbstractWorker *PDriverTcp::makeWorker(const QString &name)
{
    return new DWorkerTcp(name);
}

} // namespace TcpDriver
