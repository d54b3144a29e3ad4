#include "p_tool_baumer_camera.h"

#include "d_cmd_eventListen.h"
#include "d_cmd_getProgram.h"
#include "d_cmd_initBaumerCamera.h"
#include "d_cmd_setProgram.h"

namespace BaumerCameraTool {

PToolBaumerCamera::PToolBaumerCamera(const QUuid &objectId, QObject *parent)
    : DCameraToolPlugin(getPluginId(), getPluginName(), objectId, parent)
{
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
    declareCameraCommands(
        new DCmdInitBaumerCamera(this), new DCmdSetProgram(this), new DCmdGetProgram(this), new DCmdEventListen(this));
}

IPlugin *PToolBaumerCamera::createInstance(const QUuid &objectId) const
{
    return new PToolBaumerCamera(objectId, nullptr);
}

} // namespace BaumerCameraTool
