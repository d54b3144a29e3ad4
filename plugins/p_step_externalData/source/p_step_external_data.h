#pragma once

#include <step_frame/d_abstract_step_plugin.h>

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
class PStepExternalData : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepExternalData")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepExternalData(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    //! The frame's declaration, plus "configDirectoryAbsPath" before the commands are reported.
    void initPluginCommands() override;
    //! The prototype DCmdStartStep that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace ExternalDataStep
