#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace ExternalDataStep {

/*!
 * The external-data step (sub-type "externalData"): brings the newest data
 * file of a folder into the run as a list of row maps, optionally converted
 * first by the sequence's preprocessing script.
 *
 * Besides the frame's command it gives every command of the instance the
 * station's configuration folder as the plug-in parameter
 * "configDirectoryAbsPath" (from "_hidden_.configurationDirectoryPath"),
 * where the customer's files for the script lie.
 */
class PStepExternalData : public DPluginClass<PStepExternalData, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepExternalData")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{b75e0b61-a2cf-4925-8bda-fbe5bcbf9655}", "Plugin PStepExternalData", IPlugin::Step };

    explicit PStepExternalData(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    //! The frame's declaration, plus "configDirectoryAbsPath" before the commands are reported.
    void initPluginCommands() override;
    //! The prototype DCmdStartStep that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace ExternalDataStep
