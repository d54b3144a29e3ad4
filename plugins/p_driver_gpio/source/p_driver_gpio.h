#pragma once

#include <plugins_management/plugin/d_abstract_driver_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace GpioDriver {

/*!
 * The board's own digital inputs and outputs, reached through the
 * system's GPIO files under the start-up setting "internalGpioBasePath".
 *
 * The plug-in declares itself a device, so that GPIO tools sit on it
 * directly (role "device"). Besides "connect" (stopped by "disconnect")
 * and "init" it answers "listenEvents" and "listenToAll" (both stopped by
 * "stopListening"), "getValue", "setValues" and "setBlink". Outputs are
 * written, and blink, on its worker DWorkerGpio.
 */
class PDriverGpio : public DPluginClass<PDriverGpio, DAbstractDriverPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDriverGpio")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{d387a4f6-109d-4dda-831b-10bd179398b4}", "Plugin internal GPIO Driver", IPlugin::Device };

    explicit PDriverGpio(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    QList<DAbstractCommand *> driverCommands() override;
    DAbstractWorker *makeWorker(const QString &name) override;
};

} // namespace GpioDriver
