/*
 * Supplies the Modbus driver's commands and its worker: the commands receive the plugin itself,
 * while the worker receives just a name.
 */
#include "p_driver_modbus.h"

#include <plugins_management/commands/d_cmd_drv_connect.h>
#include "d_cmd_drv_device_info.h"
#include "d_cmd_drv_listen.h"
#include "d_cmd_drv_read.h"
#include "d_cmd_drv_write.h"
#include "d_worker_modbus.h"

namespace ModbusDriver {

PDriverModbus::PDriverModbus(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectUuid, parent)
{
}

QList<DAbstractCommand *> PDriverModbus::driverCommands()
{
    // A call allocates a fresh set of commands, so two calls share no command object.
    return { new DCmdDrvConnect(DCmdDrvConnect::Driver::Modbus, this), new DCmdDrvListen(this), new DCmdDrvRead(this),
             new DCmdDrvWrite(this), new DCmdDrvDeviceInfo(this) };
}

DAbstractWorker *PDriverModbus::makeWorker(const QString &name)
{
    return new DWorkerModbus(name);
}

} // namespace ModbusDriver
