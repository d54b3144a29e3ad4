#include "d_cmd_eventListen.h"

#include <op_tool/d_op_result_subscription.h>

#include <QCoreApplication>

namespace StanleyRiveterTool {

using namespace StanleyToolCore;
using namespace OpTool;

using namespace OpResultSubscription;

namespace {

// A riveter fills the torque field with the force and the angle field with the stroke.
constexpr int c_fieldForce = CeFieldTorque;
constexpr int c_fieldStroke = CeFieldAngle;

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

QString DCmdEventListen::summary(quint32 program, quint32 force, quint32 stroke)
{
    //% "Prog %1 - F %2 N - S %3"
    const QString text = qtTrId("DCmdStart_Prog_1_F_2N_S_3");
    // Without the station's language files the id itself comes back: it has
    // no place for the values, and filling it would only warn at every cycle.
    if (!text.contains(QLatin1String("%1")))
        return text;
    return text.arg(QString::number(program), QString::number(force / 100.0, 'g', 6), QString::number(stroke));
}

void DCmdEventListen::addMeasurements(QVariantMap &event, const QVariantMap &fields) const
{
    const quint32 force = numberField(fields, c_fieldForce);
    const quint32 stroke = numberField(fields, c_fieldStroke);
    event.insert(QStringLiteral("force"), force);
    event.insert(QStringLiteral("stroke"), stroke);
    event.insert(QStringLiteral("abstract"), summary(event.value(QStringLiteral("presetNo")).toUInt(), force, stroke));
}

} // namespace StanleyRiveterTool
