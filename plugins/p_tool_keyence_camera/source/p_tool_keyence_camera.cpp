#include "p_tool_keyence_camera.h"

#include "d_cmd_eventListen.h"
#include "d_cmd_getProgram.h"
#include "d_cmd_init_keyence_camera.h"
#include "d_cmd_setProgram.h"

namespace KeyenceCameraTool {

PToolKeyenceCamera::PToolKeyenceCamera(const QUuid &objectId, QObject *parent)
    : DCameraToolPlugin(getPluginId(), getPluginName(), objectId, parent)
{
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
    declareCameraCommands(
        new DCmdInitKeyenceCamera(this), new DCmdSetProgram(this), new DCmdGetProgram(this), new DCmdEventListen(this));
}

IPlugin *PToolKeyenceCamera::createInstance(const QUuid &objectId) const
{
    return new PToolKeyenceCamera(objectId, nullptr);
}

} // namespace KeyenceCameraTool
