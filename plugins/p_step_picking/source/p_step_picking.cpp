/*
 * Gives the picking step plug-in its identity and supplies the step frame with a DCmdStartPicking,
 * created without parameters and parented to the plug-in.
 */
#include "p_step_picking.h"

#include "d_cmd_startPicking.h"

namespace PickingStep {

PStepPicking::PStepPicking(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "picking", objectUuid, parent)
{
}

PStepPicking::~PStepPicking() = default;

DAbstractCommand *PStepPicking::newStepCommand()
{
    return new DCmdStartPicking(QVariantMap(), this);
}

} // namespace PickingStep
