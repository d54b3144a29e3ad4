#pragma once

#include <plugins_management/plugin/d_abstract_driver_plugin.h>

namespace OpenProtocolDriver {

/*!
 * The Open Protocol driver: the link to a tightening controller for the
 * device above it, with the commands "connect" (stopped by "disconnect"),
 * "sendMid", "subscribe" (stopped by "unsubscribe") and the generic
 * "init". Its worker is a DWorkerOpenProtocol.
 */
class PDriverOpenProtocol : public DAbstractDriverPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDriverOpenProtocol")
    Q_INTERFACES(IPlugin)

public:
    explicit PDriverOpenProtocol(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static const char *getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    QList<DAbstractCommand *> driverCommands() override;
    DAbstractWorker *makeWorker(const QString &name) override;
};

} // namespace OpenProtocolDriver
