/*
 * Gives the plug-in its identity and creates its four camera commands with the tool as their
 * parent, which is how DCmdInitBaumerCamera gets back to the tool through parent().
 */
#include "p_tool_baumer_camera.h"

#include "d_cmd_eventListen.h"
#include "d_cmd_getProgram.h"
#include "d_cmd_initBaumerCamera.h"
#include "d_cmd_setProgram.h"

namespace BaumerCameraTool {

PToolBaumerCamera::PToolBaumerCamera(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectId, parent)
{
}

PToolBaumerCamera::~PToolBaumerCamera() = default;

void PToolBaumerCamera::initPluginCommands()
{
    declareCameraCommands(
        new DCmdInitBaumerCamera(this), new DCmdSetProgram(this), new DCmdGetProgram(this), new DCmdEventListen(this));
}

} // namespace BaumerCameraTool
