#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace ExternalResultsStep {

/*!
 * The external-results step (sub-type "externalResults"): brings the
 * status and the report PDF of a run made elsewhere, found in folders or
 * asked of another station, into the current run. Its command is
 * DCmdStartExternalResults.
 */
class PStepExternalResults : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepExternalResults")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepExternalResults(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace ExternalResultsStep
