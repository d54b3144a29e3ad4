#pragma once

#include <plugins_management/plugin/d_abstract_driver_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace ModbusDriver {

/*!
 * The Modbus TCP driver: a Modbus TCP client for the device above it, with
 * the commands "connect" (stopped by "disconnect"), "listen" (stopped by
 * "stopListening"), "read", "write", "deviceInformation" and the generic
 * "init". Its worker is a DWorkerModbus.
 */
class PDriverModbus : public DPluginClass<PDriverModbus, DAbstractDriverPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDriverModbus")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{f1e5000d-744a-49c0-91f8-2854bc6507eb}", "Plugin MODBUS Driver", IPlugin::Driver };

    explicit PDriverModbus(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    QList<DAbstractCommand *> driverCommands() override;
    DAbstractWorker *makeWorker(const QString &name) override;
};

} // namespace ModbusDriver
