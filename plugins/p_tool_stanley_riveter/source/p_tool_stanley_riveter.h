#pragma once

#include <stanley_tool/d_stanley_tool_plugin.h>

namespace StanleyRiveterTool {

/*!
 * The tool plug-in of a STANLEY riveter on an Open Protocol controller
 * device. A riveting cycle is reported with a force and a stroke in place
 * of a screwdriver's torque and angle; the riveter works without a
 * bit/socket tray ("features": "hide_bit_socket_tray").
 */
class PToolStanleyRiveter : public StanleyToolCore::DStanleyToolPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolStanleyRiveter")
    Q_INTERFACES(IPlugin)

public:
    explicit PToolStanleyRiveter(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PToolStanleyRiveter() override;

    static QUuid getPluginId();
    static const char *getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *createEventListen() override;
};

} // namespace StanleyRiveterTool
