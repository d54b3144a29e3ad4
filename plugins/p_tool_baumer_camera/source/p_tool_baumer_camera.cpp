#include "p_tool_baumer_camera.h"

#include "d_cmd_eventListen.h"
#include "d_cmd_getProgram.h"
#include "d_cmd_initBaumerCamera.h"
#include "d_cmd_setProgram.h"

#include <d_cmd_getDirection.h>
#include <d_cmd_startTightening.h>
#include <d_cmd_stopTightening.h>
#include <d_utilities_versions.h>

namespace BaumerCameraTool {

namespace {

// The station's tool kind of a vision sensor.
constexpr int c_visionToolType = 7;
const char c_subType[] = "positioning";

} // namespace

PToolBaumerCamera::PToolBaumerCamera(const QUuid &objectId, QObject *parent)
    : DAbstractPlugin(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    setProperty(QStringLiteral("toolType"), c_visionToolType, false);
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType), false);
}

PToolBaumerCamera::~PToolBaumerCamera() = default;

QUuid PToolBaumerCamera::getPluginId()
{
    return QUuid(QStringLiteral("{400dd08f-bea1-4e62-8f39-5e3add3e5b45}"));
}

QString PToolBaumerCamera::getPluginName()
{
    return QStringLiteral("Plugin Tool Baumer Camera");
}

IPlugin::Type PToolBaumerCamera::getPluginType()
{
    return IPlugin::Tool;
}

void PToolBaumerCamera::initPluginCommands()
{
    declareInstructionCommand(new DCmdInitBaumerCamera(this));
    declareInstructionCommand(new DCmdSetProgram(this));
    declareInstructionCommand(new DCmdGetProgram(this));
    declareInstructionCommand(new DCmdEventListen(this));
    declareInstructionCommand(new CameraTool::DCmdStartTightening(this));
    declareInstructionCommand(new CameraTool::DCmdStopTightening(this));
    declareInstructionCommand(new CameraTool::DCmdGetDirection(staticMetaObject, this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

IPlugin *PToolBaumerCamera::createInstance(const QUuid &objectId) const
{
    return new PToolBaumerCamera(objectId, nullptr);
}

const char *PToolBaumerCamera::pluginSubTypeName() const
{
    return c_subType;
}

} // namespace BaumerCameraTool
