#include "p_step_tool_backup.h"

#include "d_cmd_startStepToolBackup.h"

namespace ToolBackupStep {

PStepToolBackup::PStepToolBackup(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "toolBackup", objectUuid, parent)
{
}

PStepToolBackup::~PStepToolBackup() = default;

QUuid PStepToolBackup::getPluginId()
{
    return QUuid(QStringLiteral("{ca2461d4-4557-4318-a154-e851c68c4fa3}"));
}

QString PStepToolBackup::getPluginName()
{
    return QStringLiteral("Plugin PStepToolBackup");
}

IPlugin *PStepToolBackup::createInstance(const QUuid &objectUuid) const
{
    return new PStepToolBackup(objectUuid);
}

DAbstractCommand *PStepToolBackup::newStepCommand()
{
    return new DCmdStartStepToolBackup(QVariantMap(), this);
}

} // namespace ToolBackupStep
