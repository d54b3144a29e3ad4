/*
 * Turns the body of a wrench record into a map of field codes, then widens that map into a preset.
 * parseRecord() leaves every value as text, and presetOf() works on a copy of such a map, calling
 * hundredthsOf() for the torque. Nothing is kept between calls, so a result depends on the
 * arguments alone.
 */
#include "d_haitor_program.h"

#include <utilities/tools/d_utilities_conversions.h>

#include <QStringList>
#include <QVector>

namespace HaitorDevice {

namespace HaitorProgram {

namespace {
// The position in the list is the unit code, so reordering it changes the unit shown for a record.
const QStringList c_units { QStringLiteral("N.m"), QStringLiteral("ft.lb"), QStringLiteral("lbf.ft"),
    QStringLiteral("kgf.m") };
} // namespace

QVariantMap parseRecord(const QString &body)
{
    QVariantMap record;
    // Cut in place: each field's code and value are the only texts made.
    const QVector<QStringRef> fields = body.splitRef(QLatin1Char(','));
    for (const QStringRef &field : fields) {
        // A field of exactly three characters gives an entry with an empty value; shorter ones,
        // such as the empty field after a trailing comma, are skipped.
        if (field.size() >= 3)
            record.insert(field.left(3).toString(), field.mid(3).toString());
    }
    return record;
}

int hundredthsOf(const QString &text)
{
    // Read from the digits, not through a double: 0.29 must give 29, not 28.
    return convDecimalToHundredths(text);
}

QVariantMap presetOf(const QVariantMap &record, PresetRule rule)
{
    QVariantMap preset = record;
    // toInt() gives 0 for a missing or non-numeric UNT, so such a record gets N.m under both
    // rules.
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
    // The comparison is on the text: a missing NUM stays empty.
    if (rule == PresetRule::StoredList && readings == QLatin1String("0"))
        readings = QStringLiteral("1");
    preset.insert(QStringLiteral("numberOfReadings"), readings);
    return preset;
}

} // namespace HaitorProgram

} // namespace HaitorDevice
