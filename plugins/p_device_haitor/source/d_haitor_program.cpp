#include "d_haitor_program.h"

#include <QRegularExpression>
#include <QStringList>

namespace HaitorDevice {

namespace HaitorProgram {

namespace {
const QStringList c_units { QStringLiteral("N.m"), QStringLiteral("ft.lb"), QStringLiteral("lbf.ft"),
    QStringLiteral("kgf.m") };
} // namespace

QVariantMap parseRecord(const QString &body)
{
    QVariantMap record;
    const QStringList fields = body.split(QLatin1Char(','));
    for (const QString &field : fields) {
        if (field.size() >= 3)
            record.insert(field.left(3), field.mid(3));
    }
    return record;
}

int hundredthsOf(const QString &text)
{
    // Read from the digits, not through a double: 0.29 must give 29, not 28.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return 0;
    bool ok = true;
    const qint64 whole = match.captured(2).isEmpty() ? 0 : match.captured(2).toLongLong(&ok);
    if (!ok || whole > 21474835)
        return 0;
    const QString decimals = QString(match.captured(3) + QStringLiteral("00")).left(2);
    const qint64 value = whole * 100 + decimals.toInt();
    return int(match.captured(1) == QLatin1String("-") ? -value : value);
}

QVariantMap presetOf(const QVariantMap &record, PresetRule rule)
{
    QVariantMap preset = record;
    const int unitCode = record.value(QStringLiteral("UNT")).toString().toInt();
    if (unitCode >= 0 && unitCode < c_units.size())
        preset.insert(QStringLiteral("unit"), c_units.at(unitCode));
    else
        preset.insert(QStringLiteral("unit"), rule == PresetRule::StoredList ? c_units.first() : QString());
    preset.insert(QStringLiteral("targetAngle"), record.value(QStringLiteral("ANG")).toString());
    preset.insert(QStringLiteral("torque"), hundredthsOf(record.value(QStringLiteral("TRQ")).toString()));
    preset.insert(QStringLiteral("snugTorque"), record.value(QStringLiteral("SNG")).toString());
    preset.insert(QStringLiteral("auditMode"), record.value(QStringLiteral("ADT")).toString());
    QString readings = record.value(QStringLiteral("NUM")).toString();
    if (rule == PresetRule::StoredList && readings == QLatin1String("0"))
        readings = QStringLiteral("1");
    preset.insert(QStringLiteral("numberOfReadings"), readings);
    return preset;
}

} // namespace HaitorProgram

} // namespace HaitorDevice
