/*
 * Supplies the plug-in's step command: a new DCmdStartStep with empty parameters, parented to the
 * plug-in object.
 */
#include "p_step_measurement.h"

#include "d_cmd_startStep.h"

namespace MeasurementStep {

PStepMeasurement::PStepMeasurement(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "measurement", objectUuid, parent)
{
}

PStepMeasurement::~PStepMeasurement() = default;

DAbstractCommand *PStepMeasurement::newStepCommand()
{
    return new DCmdStartStep(QVariantMap(), this);
}

} // namespace MeasurementStep
