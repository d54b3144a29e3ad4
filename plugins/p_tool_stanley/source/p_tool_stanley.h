#pragma once

#include <stanley_tool/d_stanley_tool_plugin.h>

namespace StanleyTool {

/*!
 * The tool plug-in of a STANLEY nutrunner (a fastening spindle) on an Open
 * Protocol controller device. Each tightening is reported with its torque
 * and angle.
 */
class PToolStanley : public StanleyToolCore::DStanleyToolPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolStanley")
    Q_INTERFACES(IPlugin)

public:
    explicit PToolStanley(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PToolStanley() override;

    static QUuid getPluginId();
    static const char *getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *createEventListen() override;
};

} // namespace StanleyTool
