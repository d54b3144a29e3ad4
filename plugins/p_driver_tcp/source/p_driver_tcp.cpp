/*
 * Supplies the driver base with one instance of each command and with the worker whose functions
 * those commands name.
 */
#include "p_driver_tcp.h"

#include "d_cmd_drv_listen.h"
#include "d_cmd_drv_send.h"
#include "d_cmd_drv_set_ka_frame.h"
#include "d_worker_tcp.h"

#include <plugins_management/commands/d_cmd_drv_connect.h>

namespace TcpDriver {

PDriverTcp::PDriverTcp(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectUuid, parent)
{
}

QList<DAbstractCommand *> PDriverTcp::driverCommands()
{
    return { new DCmdDrvConnect(DCmdDrvConnect::Driver::Tcp, this), new DCmdDrvListen(this), new DCmdDrvSend(this),
        new DCmdDrvSetKAFrame(this) };
}

DAbstractWorker *PDriverTcp::makeWorker(const QString &name)
{
    // Built without a parent, since Qt refuses to move a QObject that has one to another thread.
    return new DWorkerTcp(name);
}

} // namespace TcpDriver
