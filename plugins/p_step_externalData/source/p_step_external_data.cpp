/*
 * Sets up the step plug-in in a fixed order: the prototype command is declared first, then the
 * configuration folder joins the parameters, and the signal with the command names goes last, once
 * both are in place.
 */
#include "p_step_external_data.h"

#include "d_cmd_startStep.h"

#include <QJsonValue>

namespace ExternalDataStep {

PStepExternalData::PStepExternalData(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "externalData", objectUuid, parent)
{
}

void PStepExternalData::initPluginCommands()
{
    declareInstructionCommand(newStepCommand());
    const QString directory =
        getInMainConfig(QStringLiteral("_hidden_.configurationDirectoryPath"), QJsonValue()).toString();
    addToParameters(QStringLiteral("configDirectoryAbsPath"), directory);
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

DAbstractCommand *PStepExternalData::newStepCommand()
{
    return new DCmdStartStep(this);
}

} // namespace ExternalDataStep
