/*
 * Supplies what the driver base class asks of this plug-in: the constructor passes on the identity
 * and registers the QML types, driverCommands() makes the commands with the plug-in as their
 * parent, and makeWorker() makes the worker with nothing but its name.
 */
#include "p_driver_gpio.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_drv_connect.h"
#include "d_cmd_drv_listen.h"
#include "d_cmd_drv_listenToAll.h"
#include "d_cmd_drv_read.h"
#include "d_cmd_drv_setBlink.h"
#include "d_cmd_drv_set_values.h"
#include "d_worker_gpio.h"

#include <QtQml>

namespace GpioDriver {

namespace {

// Every instance's constructor asks for the registration; QML needs it once.
void registerPanelTypes()
{
    // A function-local static is initialised once, and threads arriving meanwhile wait for it, so
    // instances made on different threads still register the types a single time.
    static const bool registered = [] {
        const char module[] = "PlgLibDriverGpio";
        qmlRegisterType<BeMaintenanceDriverGpio>(module, 1, 0, "BeMaintenanceDriverGpio");
        qmlRegisterType<DGpioDriverChannel>(module, 1, 0, "DGpioDriverChannel");
        qmlRegisterUncreatableType<OLM_DGpioDriverChannel>(
            module, 1, 0, "OLM_DGpioDriverChannel", QStringLiteral("The channel list belongs to its back-end"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

PDriverGpio::PDriverGpio(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(), objectUuid, parent)
{
    registerPanelTypes();
}

QList<DAbstractCommand *> PDriverGpio::driverCommands()
{
    return { new DCmdDrvConnect(this), new DCmdDrvListen(this),     new DCmdDrvListenToAll(this),
             new DCmdDrvRead(this),    new DCmdDrvSetValues(this), new DCmdDrvSetBlink(this) };
}

DAbstractWorker *PDriverGpio::makeWorker(const QString &name)
{
    return new DWorkerGpio(name);
}

} // namespace GpioDriver
