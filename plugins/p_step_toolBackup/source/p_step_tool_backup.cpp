/*
 * Gives the plug-in base its identity and the sub type "toolBackup", and builds the step's command
 * with empty parameters and this plug-in as parent.
 */
#include "p_step_tool_backup.h"

#include "d_cmd_startStepToolBackup.h"

namespace ToolBackupStep {

PStepToolBackup::PStepToolBackup(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "toolBackup", objectUuid, parent)
{
}

PStepToolBackup::~PStepToolBackup() = default;

DAbstractCommand *PStepToolBackup::newStepCommand()
{
    return new DCmdStartStepToolBackup(QVariantMap(), this);
}

} // namespace ToolBackupStep
