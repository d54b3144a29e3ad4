#include "p_step_external_data.h"

#include "d_cmd_startStep.h"

#include <QJsonValue>

namespace ExternalDataStep {

PStepExternalData::PStepExternalData(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "externalData", objectUuid, parent)
{
}

QUuid PStepExternalData::getPluginId()
{
    return QUuid(QStringLiteral("{b75e0b61-a2cf-4925-8bda-fbe5bcbf9655}"));
}

QString PStepExternalData::getPluginName()
{
    return QStringLiteral("Plugin PStepExternalData");
}

IPlugin::Type PStepExternalData::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepExternalData::createInstance(const QUuid &objectUuid) const
{
    return new PStepExternalData(objectUuid);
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
