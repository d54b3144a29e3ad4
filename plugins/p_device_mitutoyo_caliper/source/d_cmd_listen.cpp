/*
 * Cuts the driver's deliveries into caliper readings and reports a value for each. takeDelivery()
 * drops repeated deliveries, lets the line assembler complete readings, and has measuredValue()
 * find the number in each one. The filter, the assembler and the id sequence keep their state from
 * one delivery to the next.
 */
#include "d_cmd_listen.h"

#include <utilities/logging/d_utilities_log.h>

#include <QRegularExpression>

namespace MitutoyoCaliperDevice {

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractReceiverListen(parameters, parent)
{
    declareAResult(QStringLiteral("value"), QStringLiteral("vart"), QStringLiteral("value"));
    declareAResult(QStringLiteral("frameId"), QStringLiteral("int"), QStringLiteral("frame id"), 0);
}

DCmdListen::DCmdListen(QObject *parent)
    : DCmdListen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    // The copy starts with a new filter, assembler and id sequence; a half-received reading is not
    // carried over.
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

std::optional<double> DCmdListen::measuredValue(const QByteArray &reading)
{
    // Digits are required on both sides of the point, so "12" and ".5" do not match.
    static const QRegularExpression number(QStringLiteral("[+-]?\\d+\\.\\d+"));
    const QRegularExpressionMatch match = number.match(QString::fromUtf8(reading));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool DCmdListen::takeDelivery(const QByteArray &chunk, quint32 number)
{
    // A repeat returns true like a delivery that was used.
    if (!m_deliveries.take(number))
        return true;
    D_LOG(info) << "INFO: frame =" << QString::fromUtf8(chunk);
    // One delivery may complete no reading, one or several; an unfinished rest waits for the next.
    const QList<QByteArray> readings = m_readings.append(chunk);
    for (const QByteArray &reading : readings) {
        const std::optional<double> value = measuredValue(reading);
        if (!value) {
            D_LOG(warning) << "WARNING: No measured value in the caliper reading" << reading << ", it is skipped";
            continue;
        }
        // The id is drawn only here, so a skipped reading uses none up.
        commandUpdateResults({ { QStringLiteral("value"), *value },
            { QStringLiteral("frameId"), QVariant::fromValue(m_frameIds.next(number)) } });
    }
    return true;
}

} // namespace MitutoyoCaliperDevice
