#include "p_step_measurement.h"

#include "d_cmd_startStep.h"

namespace MeasurementStep {

PStepMeasurement::PStepMeasurement(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "measurement", objectUuid, parent)
{
}

PStepMeasurement::~PStepMeasurement() = default;

QUuid PStepMeasurement::getPluginId()
{
    return QUuid(QStringLiteral("{e84c3136-bb81-4c06-af64-1c9adc4439b5}"));
}

QString PStepMeasurement::getPluginName()
{
    return QStringLiteral("Plugin PStepMeasurement");
}

IPlugin *PStepMeasurement::createInstance(const QUuid &objectUuid) const
{
    return new PStepMeasurement(objectUuid);
}

DAbstractCommand *PStepMeasurement::newStepCommand()
{
    return new DCmdStartStep(QVariantMap(), this);
}

} // namespace MeasurementStep
