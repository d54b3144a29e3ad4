#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace PickingStep {

/*!
 * The picking step: a step plug-in serving the sub type
 * "picking". Its one command, DCmdStartPicking, answers "startStep" and
 * is ended by "stopStep"; each order of it is one run of the step, which
 * guides the operator through the step's pick-to-light tool (role "tool").
 */
class PStepPicking : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepPicking")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepPicking(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PStepPicking() override;

    static QUuid getPluginId();
    static QString getPluginName();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace PickingStep
