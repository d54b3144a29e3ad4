#pragma once

#include <plugins_management/plugin/d_abstract_driver_plugin.h>

namespace TcpDriver {

/*!
 * The raw TCP driver: one text link to a device (a camera, for instance),
 * carried by DWorkerTcp. Besides "connect" (stopped by "disconnect") and
 * "init" it answers "listenEventsData" (stopped by "stopListening"), "send"
 * and "setKeepAliveFonction".
 */
class PDriverTcp : public DAbstractDriverPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDriverTcp")
    Q_INTERFACES(IPlugin)

public:
    explicit PDriverTcp(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    IPlugin *createInstance(const QUuid &objectUuid) const override;

    static QUuid getPluginId();
    static const char *getPluginName();
    static IPlugin::Type getPluginType();

protected:
    QList<DAbstractCommand *> driverCommands() override;
    DAbstractWorker *makeWorker(const QString &name) override;
};

} // namespace TcpDriver
