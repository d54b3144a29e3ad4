#include "p_tool_keyence_camera.h"

#include "d_cmd_eventListen.h"
#include "d_cmd_getProgram.h"
#include "d_cmd_initKeyenceCamera.h"
#include "d_cmd_setProgram.h"

#include <d_cmd_getDirection.h>
#include <d_cmd_startTightening.h>
#include <d_cmd_stopTightening.h>
#include <d_utilities_versions.h>

namespace KeyenceCameraTool {

namespace {

// The station's tool kind of a vision sensor.
constexpr int c_visionToolType = 7;
const char c_subType[] = "positioning";

} // namespace

PToolKeyenceCamera::PToolKeyenceCamera(const QUuid &objectId, QObject *parent)
    : DAbstractPlugin(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    setProperty(QStringLiteral("toolType"), c_visionToolType, false);
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType), false);
}

PToolKeyenceCamera::~PToolKeyenceCamera() = default;

QUuid PToolKeyenceCamera::getPluginId()
{
    return QUuid(QStringLiteral("{082ce443-065d-4305-b43a-46083f5e8e20}"));
}

QString PToolKeyenceCamera::getPluginName()
{
    return QStringLiteral("Plugin Tool Keyence Camera");
}

IPlugin::Type PToolKeyenceCamera::getPluginType()
{
    return IPlugin::Tool;
}

void PToolKeyenceCamera::initPluginCommands()
{
    declareInstructionCommand(new DCmdInitKeyenceCamera(this));
    declareInstructionCommand(new DCmdSetProgram(this));
    declareInstructionCommand(new DCmdGetProgram(this));
    declareInstructionCommand(new DCmdEventListen(this));
    declareInstructionCommand(new CameraTool::DCmdStartTightening(this));
    declareInstructionCommand(new CameraTool::DCmdStopTightening(this));
    declareInstructionCommand(new CameraTool::DCmdGetDirection(staticMetaObject, this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

IPlugin *PToolKeyenceCamera::createInstance(const QUuid &objectId) const
{
    return new PToolKeyenceCamera(objectId, nullptr);
}

const char *PToolKeyenceCamera::pluginSubTypeName() const
{
    return c_subType;
}

} // namespace KeyenceCameraTool
