#pragma once

#include <plugins_management/plugin/d_abstract_driver_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace OpenProtocolDriver {

/*!
 * The Open Protocol driver: the link to a tightening controller for the
 * device above it, with the commands "connect" (stopped by "disconnect"),
 * "sendMid", "subscribe" (stopped by "unsubscribe") and the generic
 * "init". Its worker is a DWorkerOpenProtocol.
 */
class PDriverOpenProtocol : public DPluginClass<PDriverOpenProtocol, DAbstractDriverPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDriverOpenProtocol")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{cc46e68a-c11e-49e5-b378-66a1cae719fe}", "Plugin OPEN PROTOCOL Driver", IPlugin::Driver };

    explicit PDriverOpenProtocol(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    QList<DAbstractCommand *> driverCommands() override;
    DAbstractWorker *makeWorker(const QString &name) override;
};

} // namespace OpenProtocolDriver
