/*
 * Builds the Keyence tool plug-in and hands its four own commands to declareCameraCommands().
 */
#include "p_tool_keyence_camera.h"

#include "d_cmd_eventListen.h"
#include "d_cmd_getProgram.h"
#include "d_cmd_init_keyence_camera.h"
#include "d_cmd_setProgram.h"

namespace KeyenceCameraTool {

PToolKeyenceCamera::PToolKeyenceCamera(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), objectId, parent)
{
}

PToolKeyenceCamera::~PToolKeyenceCamera() = default;

void PToolKeyenceCamera::initPluginCommands()
{
    // The tool is the parent of all four; DCmdInitKeyenceCamera casts its parent back to reach the
    // lock.
    declareCameraCommands(
        new DCmdInitKeyenceCamera(this), new DCmdSetProgram(this), new DCmdGetProgram(this), new DCmdEventListen(this));
}

} // namespace KeyenceCameraTool
