#include "p_driver_modbus.h"

#include <plugins_management/commands/d_cmd_drv_connect.h>
#include "d_cmd_drv_device_info.h"
#include "d_cmd_drv_listen.h"
#include "d_cmd_drv_read.h"
#include "d_cmd_drv_write.h"
#include "d_worker_modbus.h"

namespace ModbusDriver {

PDriverModbus::PDriverModbus(const QUuid &objectUuid, QObject *parent)
    : DAbstractDriverPlugin(getPluginId(), QString::fromLatin1(getPluginName()), objectUuid, parent)
{
}

QUuid PDriverModbus::getPluginId()
{
    return QUuid(QStringLiteral("{f1e5000d-744a-49c0-91f8-2854bc6507eb}"));
}

const char *PDriverModbus::getPluginName()
{
    return "Plugin MODBUS Driver";
}

IPlugin::Type PDriverModbus::getPluginType()
{
    return IPlugin::Driver;
}

IPlugin *PDriverModbus::createInstance(const QUuid &objectUuid) const
{
    return new PDriverModbus(objectUuid, nullptr);
}

QList<DAbstractCommand *> PDriverModbus::driverCommands()
{
    return { new DCmdDrvConnect(DCmdDrvConnect::Driver::Modbus, this), new DCmdDrvListen(this), new DCmdDrvRead(this),
             new DCmdDrvWrite(this), new DCmdDrvDeviceInfo(this) };
}

DAbstractWorker *PDriverModbus::makeWorker(const QString &name)
{
    return new DWorkerModbus(name);
}

} // namespace ModbusDriver
