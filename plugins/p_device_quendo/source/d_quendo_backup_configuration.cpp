/*
 * Turns the items of an identification list into the name of a register configuration, and the
 * text of such a configuration into entries. read() fills the identity fields and
 * configurationName() chooses a name from them; parse() cuts a text into entries, and
 * isBackupRange() tells whether one can serve as a register range. Nothing is logged here: bad
 * input shows as a false result, an empty name, or an interval whose numeric flag is off.
 */
#include "d_quendo_backup_configuration.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace QuendoDevice {

namespace {

const QString c_firstGenerationName = QStringLiteral("QNgen1V1");
const QString c_generationPrefix = QStringLiteral("QNgen");
constexpr qint32 c_highestRegister = 0xFFFF;

// Group 1 is the name, 2 and 3 bound the first interval, 4 and 5 the optional second. Bounds are
// digits only, so an interval with a minus sign does not match.
const QRegularExpression c_entryExpression(
    QStringLiteral("\"([^\"]+)\": \\[(\\d+)-(\\d+)\\](?:, \\[(\\d+)-(\\d+)\\])?;?"));

DQuendoRangeEntry::Interval interval(const QRegularExpressionMatch &match, int group)
{
    DQuendoRangeEntry::Interval bounds;
    bool firstOk = false;
    bool lastOk = false;
    bounds.first = match.captured(group).toInt(&firstOk);
    bounds.last = match.captured(group + 1).toInt(&lastOk);
    // toInt() gives 0 for a number too large for an int, so without the flag it would look like a
    // real 0.
    bounds.numeric = firstOk && lastOk;
    return bounds;
}

} // namespace

bool DQuendoDeviceInformation::read(const QVariantList &items)
{
    bool allMaps = true;
    for (const QVariant &entry : items) {
        if (!entry.canConvert<QVariantMap>()) {
            allMaps = false;
            continue;
        }
        const QVariantMap item = entry.toMap();
        const QString id = item.value(QStringLiteral("id")).toString();
        const QString value = item.value(QStringLiteral("value")).toString();
        if (id == QLatin1String("controllerModel"))
            controllerModel = value;
        else if (id == QLatin1String("version"))
            firmwareVersion = value;
        else if (id == QLatin1String("screwdriverSN"))
            screwdriverSerial = value;
        else if (id == QLatin1String("softwareVersion"))
            softwareVersion = quint16(value.toUInt());
    }
    return allMaps;
}

int DQuendoDeviceInformation::firmwareMajor() const
{
    return firmwareVersion.section(QLatin1Char('.'), 0, 0).toInt();
}

QString DQuendoDeviceInformation::configurationName() const
{
    if (softwareVersion == 0)
        return QString();
    if (softwareVersion == 1)
        return firmwareMajor() == 1 ? c_firstGenerationName : controllerModel;
    return c_generationPrefix + QString::number(softwareVersion);
}

bool DQuendoRangeEntry::isBackupRange() const
{
    if (name != QLatin1String("backup_range") || intervals.isEmpty())
        return false;
    const Interval &range = intervals.first();
    return range.numeric && range.first > 0 && range.first < range.last && range.last <= c_highestRegister;
}

QVector<DQuendoRangeEntry> DQuendoRangeEntry::parse(const QString &text)
{
    QVector<DQuendoRangeEntry> entries;
    QRegularExpressionMatchIterator matches = c_entryExpression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        DQuendoRangeEntry entry;
        entry.name = match.captured(1);
        entry.intervals.append(interval(match, 2));
        // An absent optional group starts at -1, so an entry without a second interval gets
        // exactly one.
        if (match.capturedStart(4) >= 0)
            entry.intervals.append(interval(match, 4));
        entries.append(entry);
    }
    return entries;
}

} // namespace QuendoDevice
