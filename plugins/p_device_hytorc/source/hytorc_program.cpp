/*
 * Turns one comma-separated profile line of the tool into a map, and derives from that map the
 * presets the device answers and the text that activates the profile. parseProgramLine() builds
 * the entry; the other three methods read it through the same key constants. A key missing from
 * the entry marks a field the line did not have, and each reader decides what that means. Nothing
 * but constants is kept between calls.
 */
#include "hytorc_program.h"

#include "hytorc_hcp_text.h"

#include <QStringList>

namespace HytorcDevice {

namespace {

const QString c_name = QStringLiteral("name");
const QString c_type = QStringLiteral("type");
const QString c_unit = QStringLiteral("unit");
const QString c_torque = QStringLiteral("torque");
const QString c_angle = QStringLiteral("angle");
const QString c_release = QStringLiteral("release");
const QString c_fastener = QStringLiteral("fastener");
const QString c_progId = QStringLiteral("progId");
const QString c_targetAngle = QStringLiteral("targetAngle");

} // namespace

QVariantMap HytorcProgram::parseProgramLine(const QString &line, int progId)
{
    // Empty parts are kept, so "A,,NM,0.29" is still four fields and the torque stays in fourth
    // place.
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() < 4)
        return {};
    static const QStringList keys = { c_name, c_type, c_unit, c_torque, c_angle, c_release, c_fastener };
    QVariantMap entry;
    // Stops at the shorter list: a four-field line leaves angle, release and fastener out of the
    // entry instead of storing them empty.
    for (int i = 0; i < fields.size() && i < keys.size(); ++i)
        entry.insert(keys.at(i), fields.at(i).trimmed());
    entry.insert(c_progId, progId);
    return entry;
}

QVariantMap HytorcProgram::buildPresetData(const QVariantMap &entry)
{
    QString unit = entry.value(c_unit).toString().toUpper();
    if (unit == QLatin1String("NM"))
        unit = QStringLiteral("N.m");
    else if (unit == QLatin1String("FTLB"))
        unit = QStringLiteral("ft.lb");
    QVariantMap preset {
        { c_name, entry.value(c_name) },
        { c_type, entry.value(c_type) },
        { c_unit, unit },
        { c_torque, HytorcHcpText::hundredths(entry.value(c_torque).toString()) },
        { c_progId, entry.value(c_progId) },
    };
    if (entry.contains(c_angle)) {
        bool whole = false;
        // Only a whole number passes: "45" gives 45, while "45.5" or an empty text gives 0.
        const int angle = entry.value(c_angle).toString().trimmed().toInt(&whole);
        preset.insert(c_targetAngle, whole ? angle : 0);
    }
    if (entry.contains(c_release))
        preset.insert(c_release, entry.value(c_release));
    if (entry.contains(c_fastener))
        preset.insert(c_fastener, entry.value(c_fastener));
    return preset;
}

QString HytorcProgram::profileText(const QVariantMap &entry)
{
    const auto field = [&entry](const QString &key, const QString &absent) {
        return entry.contains(key) ? entry.value(key).toString() : absent;
    };
    // One arg() call fills all seven places at once, so a "%1" inside a profile name stays as it
    // is. An entry made from "A,B,NM,0.29" ends as "A,B,NM,0.29,0,0,RH".
    return QString::fromUtf8(HytorcHcpText::jobsProfileSetCommand())
        + QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
              .arg(field(c_name, QString()), field(c_type, QString()), field(c_unit, QString()),
                   field(c_torque, QString()), field(c_angle, QStringLiteral("0")), field(c_release, QStringLiteral("0")),
                   field(c_fastener, QStringLiteral("RH")));
}

QVariantMap HytorcProgram::selectionPreset(const QVariantMap &entry)
{
    // The angle stays a text here: "45.5" is passed on unchanged, where buildPresetData() would
    // give 0.
    return {
        { c_targetAngle, entry.contains(c_angle) ? entry.value(c_angle).toString() : QStringLiteral("0") },
        { c_torque, HytorcHcpText::hundredths(entry.value(c_torque).toString()) },
    };
}

} // namespace HytorcDevice
