#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace LabelPrintStep {

/*!
 * The label-print step (sub-type "labelPrint"): prints one label described
 * in the step, with the sequence parameters filled in. Its command is
 * DCmdStartStep.
 *
 * The instance hands its command two plug-in parameters:
 * - "mediaDirectoryPath": the configuration folder's "media" folder, where
 *   pictures are looked up when the run names no unpacked sequence;
 * - "outputPdfFile": only when the plug-in configuration holds that key,
 *   the PDF file every label is printed into instead of a system printer
 *   (for stations, and tests, without a print server).
 */
class PStepLabelPrint : public DPluginClass<PStepLabelPrint, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepLabelPrint")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{8c764d35-74d2-4dde-b3c6-2db4c82b3664}", "Plugin PStepLabelPrint", IPlugin::Step };

    explicit PStepLabelPrint(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    void initPluginCommands() override;
    DAbstractCommand *newStepCommand() override;
};

} // namespace LabelPrintStep
