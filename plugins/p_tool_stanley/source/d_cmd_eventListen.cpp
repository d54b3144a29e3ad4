#include "d_cmd_eventListen.h"

namespace {

constexpr int c_fieldTorque = 15;
constexpr int c_fieldAngle = 19;

} // namespace

DCmdEventListen::DCmdEventListen(const QVariantMap &parameters, QObject *parent)
    : DStanleyEventListen(parameters, parent)
{
}

DCmdEventListen::DCmdEventListen(QObject *parent)
    : DCmdEventListen(QVariantMap(), parent)
{
}

DCmdEventListen::~DCmdEventListen() = default;

QSharedPointer<ICommand> DCmdEventListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdEventListen>(new DCmdEventListen(parameters, parent()));
}

void DCmdEventListen::addMeasurements(QVariantMap &event, const QVariantMap &fields) const
{
    event.insert(QStringLiteral("convertedTorque"), numberField(fields, c_fieldTorque));
    event.insert(QStringLiteral("snugTorqueAngle"), numberField(fields, c_fieldAngle));
}
