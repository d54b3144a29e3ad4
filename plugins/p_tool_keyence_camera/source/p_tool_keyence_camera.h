#pragma once

#include <camera_tool/d_camera_tool_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace KeyenceCameraTool {

/*!
 * The tool plug-in of a Keyence vision sensor, used as the tool of a
 * tightening step ("vision" steps). The sensor is reached over TCP with
 * short ASCII frames through the element "device", which passes the TCP
 * driver's instructions on unchanged.
 *
 * Its seven commands: "init", "setProgram" ("PW,n"), "getProgram" ("PR"),
 * "startListening" (stop "stopListening": "T2" every 500 ms, each result
 * line an "eventData" while the tool is released), and the tightening
 * tool's "startTightening", "stopTightening" and "getDirection", which keep
 * the tool's own lock in the properties "locking" and "presetNo".
 *
 * Sub-type and "typeName" "positioning", "toolType" 7 (vision).
 */
class PToolKeyenceCamera : public DPluginClass<PToolKeyenceCamera, CameraTool::DCameraToolPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolKeyenceCamera")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{082ce443-065d-4305-b43a-46083f5e8e20}", "Plugin Tool Keyence Camera", IPlugin::Tool };

    explicit PToolKeyenceCamera(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolKeyenceCamera() override;

protected:
    void initPluginCommands() override;
};

} // namespace KeyenceCameraTool
