#pragma once

#include <plugins_management/plugin/d_abstract_driver_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace TcpDriver {

/*!
 * The raw TCP driver: one text link to a device (a camera, for instance),
 * carried by DWorkerTcp. Besides "connect" (stopped by "disconnect") and
 * "init" it answers "listenEventsData" (stopped by "stopListening"), "send"
 * and "setKeepAliveFonction".
 */
class PDriverTcp : public DPluginClass<PDriverTcp, DAbstractDriverPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDriverTcp")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{95bb7011-131e-4587-a327-2c4b12c37635}", "Plugin TCP Driver", IPlugin::Driver };

    explicit PDriverTcp(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    QList<DAbstractCommand *> driverCommands() override;
    DAbstractWorker *makeWorker(const QString &name) override;
};

} // namespace TcpDriver
