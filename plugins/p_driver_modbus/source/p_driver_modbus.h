#pragma once

#include <plugins_management/plugin/d_abstract_driver_plugin.h>

namespace ModbusDriver {

/*!
 * The Modbus TCP driver: a Modbus TCP client for the device above it, with
 * the commands "connect" (stopped by "disconnect"), "listen" (stopped by
 * "stopListening"), "read", "write", "deviceInformation" and the generic
 * "init". Its worker is a DWorkerModbus.
 */
class PDriverModbus : public DAbstractDriverPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDriverModbus")
    Q_INTERFACES(IPlugin)

public:
    explicit PDriverModbus(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static const char *getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    QList<DAbstractCommand *> driverCommands() override;
    DAbstractWorker *makeWorker(const QString &name) override;
};

} // namespace ModbusDriver
