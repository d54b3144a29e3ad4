#include "d_wrench_record.h"

#include <QtMath>

#include <limits>

namespace StahlwilleDevice {

namespace {

/*!
 * A decimal field, blanks around it allowed, in any locale; 0 when it is no
 * number. "nan" and "inf" read as numbers, but no wrench measures them: the
 * tool would show and store them as torques.
 */
double decimalField(const QByteArray &field)
{
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    return ok && qIsFinite(value) ? value : 0.0;
}

qint32 integerField(const QByteArray &field)
{
    bool ok = false;
    const qint64 value = field.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(value);
}

QString textField(const QByteArray &field)
{
    return QString::fromUtf8(field);
}

} // namespace

std::optional<QList<QByteArray>> DWrenchRecord::fieldsOf(const QByteArray &line)
{
    if (line.count(',') < fieldCount - 1)
        return std::nullopt;
    return line.split(',');
}

QVariantMap DWrenchRecord::eventOf(const QList<QByteArray> &fields)
{
    if (fields.size() < fieldCount)
        return {};
    return {
        { QStringLiteral("convertedTorque"), decimalField(fields.at(1)) / 10 },
        { QStringLiteral("setpointTorque"), decimalField(fields.at(2)) / 10 },
        { QStringLiteral("torqueTolPos"), decimalField(fields.at(3)) / 10 },
        { QStringLiteral("torqueTolNeg"), decimalField(fields.at(4)) / 10 },
        { QStringLiteral("snugTorqueAngle"), decimalField(fields.at(5)) / 10 },
        { QStringLiteral("setpointAngle"), decimalField(fields.at(6)) / 10 },
        { QStringLiteral("angleTolPos"), decimalField(fields.at(7)) / 10 },
        { QStringLiteral("angleTolNeg"), decimalField(fields.at(8)) / 10 },
        { QStringLiteral("timestamp"), integerField(fields.at(keyField)) },
        { QStringLiteral("eventStatus"), textField(fields.at(11)).toUpper() },
        { QStringLiteral("mode"), textField(fields.at(12)) },
        { QStringLiteral("method"), textField(fields.at(13)) },
        { QStringLiteral("torqueUnit"), textField(fields.at(14)).toLower() },
    };
}

} // namespace StahlwilleDevice
