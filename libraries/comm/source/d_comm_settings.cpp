#include <comm/d_comm_settings.h>

#include "default_certificate_passwords.h"
#include <utilities/configuration/station_settings_file.h>

namespace {

DCommSettings readStationFile()
{
    return DCommSettings::readFile(DCommSettings::fileName());
}

// The scramblers run on any thread (trace, information server, main).
StationSettingsFile::Cache<DCommSettings> s_station(&readStationFile);

} // namespace

const QString DCommSettings::c_group = QStringLiteral("communication");
const QString DCommSettings::c_keyPasswordScramblerKey = QStringLiteral("passwordScramblerKey");
const QString DCommSettings::c_keyStationCertificatePassword = QStringLiteral("stationCertificatePassword");
const QString DCommSettings::c_keyEditorCertificatePassword = QStringLiteral("editorCertificatePassword");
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
    if (const std::optional<QString> password =
            StationSettingsFile::readString(filePath, c_group, c_keyStationCertificatePassword))
        settings.m_stationCertificatePassword = *password;
    if (const std::optional<QString> password =
            StationSettingsFile::readString(filePath, c_group, c_keyEditorCertificatePassword))
        settings.m_editorCertificatePassword = *password;
    return settings;
}

QString DCommSettings::defaultStationCertificatePassword()
{
    return QString::fromLatin1(DefaultCertificatePasswords::c_station);
}

QString DCommSettings::defaultEditorCertificatePassword()
{
    return QString::fromLatin1(DefaultCertificatePasswords::c_editor);
}

DCommSettings DCommSettings::station()
{
    return s_station.value();
}

void DCommSettings::overrideStation(const DCommSettings &settings)
{
    s_station.replace(settings);
}
