/*
 * Common base of the camera tools: it sets the properties that mark the tool's kind and registers
 * its commands. The tool brings four commands of its own, and the three tightening commands are
 * made here with the plug-in as parent, through which they reach its properties.
 */
#include <camera_tool/d_camera_tool_plugin.h>

#include <camera_tool/d_cmd_getDirection.h>
#include <camera_tool/d_cmd_startTightening.h>
#include <camera_tool/d_cmd_stopTightening.h>

#include <utilities/tools/d_utilities_versions.h>

namespace CameraTool {

namespace {

// The station's tool kind of a vision sensor.
constexpr int c_visionToolType = 7;
const char c_subType[] = "positioning";

} // namespace

DCameraToolPlugin::DCameraToolPlugin(
    const QUuid &pluginId, const QString &pluginName, const QUuid &objectId, QObject *parent)
    : DAbstractPlugin(pluginId, pluginName, IPlugin::Tool, versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')),
        objectId, parent, false)
{
    setProperty(QStringLiteral("toolType"), c_visionToolType, false);
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType), false);
}

DCameraToolPlugin::~DCameraToolPlugin() = default;

const char *DCameraToolPlugin::pluginSubTypeName() const
{
    return c_subType;
}

// Needs to run once the derived plug-in's constructor has begun: metaObject() is virtual, and
// during this class's own constructor it would still describe DCameraToolPlugin.
void DCameraToolPlugin::declareCameraCommands(
    DAbstractCommand *init, DAbstractCommand *setProgram, DAbstractCommand *getProgram, DAbstractCommand *listen)
{
    declareInstructionCommand(init);
    declareInstructionCommand(setProgram);
    declareInstructionCommand(getProgram);
    declareInstructionCommand(listen);
    declareInstructionCommand(new DCmdStartTightening(this));
    declareInstructionCommand(new DCmdStopTightening(this));
    // The plug-in's own class: its commands belong to it alone.
    declareInstructionCommand(new DCmdGetDirection(*metaObject(), this));
    // Comes after the last declaration, so that the names it carries cover the commands declared
    // above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace CameraTool
