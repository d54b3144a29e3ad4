#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace InputPollingStep {

/*!
 * The input-polling step (sub-type "inputPolling"): watches inputs of a tool in the background and asks for an abort of the run when they meet its combination.
 */
class PStepInputPolling : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepInputPolling")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepInputPolling(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    //! The prototype DCmdStartStep that every "startStep" order clones.
    DAbstractCommand *newStepCommand() override;
};

} // namespace InputPollingStep
