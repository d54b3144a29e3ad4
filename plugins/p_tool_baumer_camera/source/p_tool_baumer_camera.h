#pragma once

#include <camera_tool/d_camera_tool_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace BaumerCameraTool {

/*!
 * The tool plug-in of a Baumer VeriSens vision sensor, used as the tool of
 * a tightening step ("vision" steps). The sensor speaks its own ASCII
 * frames over TCP; the tool reaches it through its element "device" (the
 * pass-through Baumer camera device), which hands the TCP driver's
 * instructions on unchanged.
 *
 * Its seven commands: "init" (the driver's keep-alive "GS", then the
 * start-up frames "SMMR" and "SMDP"), "setProgram" ("SJ" and the job in
 * four hexadecimal digits, confirmed by the sensor's status answer),
 * "getProgram" ("GS"), "startListening" (stop "stopListening": "GD" every
 * 500 ms, each judgement an "eventData" while the tool is released), and
 * the tightening tool's "startTightening", "stopTightening" and
 * "getDirection", which keep the tool's own lock in the properties
 * "locking" and "presetNo".
 *
 * Sub-type and "typeName" "positioning", "toolType" 7 (vision).
 */
class PToolBaumerCamera : public DPluginClass<PToolBaumerCamera, CameraTool::DCameraToolPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolBaumerCamera")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{400dd08f-bea1-4e62-8f39-5e3add3e5b45}", "Plugin Tool Baumer Camera", IPlugin::Tool };

    explicit PToolBaumerCamera(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
    ~PToolBaumerCamera() override;

protected:
    void initPluginCommands() override;
};

} // namespace BaumerCameraTool
