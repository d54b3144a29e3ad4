#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace MeasurementStep {

/*!
 * The measurement step: a step plug-in serving the sub type
 * "measurement". Its one command, DCmdStartStep, answers "startStep" and
 * is ended by "stopStep"; each order of it is one run of the step, which
 * judges the measurements of the step's measuring tool (role "tool").
 */
class PStepMeasurement : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepMeasurement")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepMeasurement(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PStepMeasurement() override;

    static QUuid getPluginId();
    static QString getPluginName();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace MeasurementStep
