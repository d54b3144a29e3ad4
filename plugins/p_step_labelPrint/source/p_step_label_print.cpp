#include "p_step_label_print.h"

#include "d_cmd_startStep.h"

namespace LabelPrintStep {

PStepLabelPrint::PStepLabelPrint(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "labelPrint", objectUuid, parent)
{
}

QUuid PStepLabelPrint::getPluginId()
{
    return QUuid(QStringLiteral("{8c764d35-74d2-4dde-b3c6-2db4c82b3664}"));
}

QString PStepLabelPrint::getPluginName()
{
    return QStringLiteral("Plugin PStepLabelPrint");
}

IPlugin::Type PStepLabelPrint::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepLabelPrint::createInstance(const QUuid &objectUuid) const
{
    return new PStepLabelPrint(objectUuid);
}

void PStepLabelPrint::initPluginCommands()
{
    DAbstractStepPlugin::initPluginCommands();
    // The command reads plug-in parameters live, at its start: both are in
    // place long before the runner can send "startStep".
    const QString configurationFolder =
        getInMainConfig(QStringLiteral("_hidden_.configurationDirectoryPath"), QJsonValue()).toString();
    addToParameters(DCmdStartStep::c_mediaDirectoryKey, QString(configurationFolder + QStringLiteral("/media")));
    const QString outputPdfFile = getInPluginConfig(DCmdStartStep::c_outputPdfFileKey, QJsonValue()).toString();
    if (!outputPdfFile.isEmpty())
        addToParameters(DCmdStartStep::c_outputPdfFileKey, outputPdfFile);
}

DAbstractCommand *PStepLabelPrint::newStepCommand()
{
    return new DCmdStartStep(this);
}

} // namespace LabelPrintStep
