#include "p_step_label_print.h"

#include "d_cmd_startStep.h"

namespace LabelPrintStep {

PStepLabelPrint::PStepLabelPrint(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "labelPrint", objectUuid, parent)
{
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
