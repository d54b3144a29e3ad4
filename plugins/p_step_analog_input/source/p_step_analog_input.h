#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace AnalogInputStep {

/*!
 * The analog-input step: a step plug-in serving the sub type
 * "analogInput". Its one command, DCmdStartStep, answers "startStep" and
 * is ended by "stopStep"; each order of it is one run of the step, which
 * listens to one channel of the step's tool (role "tool").
 */
class PStepAnalogInput : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepAnalogInput")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepAnalogInput(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PStepAnalogInput() override;

    static QUuid getPluginId();
    static QString getPluginName();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace AnalogInputStep
