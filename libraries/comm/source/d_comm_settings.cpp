/*
 * Reads the station's communication settings, a scrambler key and a list of certificate names,
 * from an INI file. readFile() starts from a default object and replaces the key only when the
 * file yields one, so a missing file still gives complete settings. The whole process shares one
 * copy in s_station, which overrideStation() can replace.
 */
#include <comm/d_comm_settings.h>

#include <utilities/configuration/station_settings_file.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

DCommSettings readStationFile()
{
    return DCommSettings::readFile(DCommSettings::fileName());
}

// The scramblers run on any thread (trace, information server, main).
StationSettingsFile::Cache<DCommSettings> s_station(&readStationFile);

//! The certificate names of the file \a filePath: INI reads a list with commas, each item may hold blanks too.
QStringList readNames(const QString &filePath)
{
    // A missing file is no error and gives an empty list.
    if (!QFileInfo::exists(filePath))
        return {};
    QSettings file(filePath, QSettings::IniFormat);
    file.beginGroup(DCommSettings::c_group);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList names;
    // The entry "a, b c" is read as the two items "a" and "b c"; splitting at blanks makes the
    // three names a, b and c of them.
    for (const QString &item : file.value(DCommSettings::c_keyCertificateNames).toStringList())
        names += item.split(blanks, Qt::SkipEmptyParts);
    return names;
}

} // namespace

const QString DCommSettings::c_group = QStringLiteral("communication");
const QString DCommSettings::c_keyPasswordScramblerKey = QStringLiteral("passwordScramblerKey");
const QString DCommSettings::c_keyCertificateNames = QStringLiteral("certificateNames");
const quint64 DCommSettings::c_defaultPasswordScramblerKey = Q_UINT64_C(0x5E3A91C07B2D4F68);

DCommSettings::DCommSettings(quint64 passwordScramblerKey)
    : m_passwordScramblerKey(passwordScramblerKey)
{
}

QString DCommSettings::fileName()
{
    return StationSettingsFile::systemFileName(QStringLiteral("communication"));
}

DCommSettings DCommSettings::readFile(const QString &filePath)
{
    DCommSettings settings;
    if (const std::optional<quint64> key = StationSettingsFile::readUInt64(filePath, c_group, c_keyPasswordScramblerKey))
        settings.m_passwordScramblerKey = *key;
    settings.m_certificateNames = readNames(filePath);
    return settings;
}

DCommSettings DCommSettings::station()
{
    return s_station.value();
}

void DCommSettings::overrideStation(const DCommSettings &settings)
{
    s_station.replace(settings);
}
