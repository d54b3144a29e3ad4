/*
 * Loads the station's password scrambler key from its settings file and hands the settings out
 * through one shared cache. station() asks the cache, which is given readStationFile() as its
 * loader, and overrideStation() replaces what the cache holds. A file that yields no key gives
 * default-constructed settings.
 */
#include <configuration/configuration_settings.h>

#include <utilities/configuration/station_settings_file.h>

namespace {

const QString c_application = QStringLiteral("configuration");

ConfigurationSettings readStationFile()
{
    return ConfigurationSettings::readFile(ConfigurationSettings::fileName());
}

// Folders are made on the plug-ins' threads as well as the main one.
StationSettingsFile::Cache<ConfigurationSettings> s_station(&readStationFile);

} // namespace

const QString ConfigurationSettings::c_group = QStringLiteral("configuration");
const QString ConfigurationSettings::c_keyPasswordScramblerKey = QStringLiteral("passwordScramblerKey");
const quint64 ConfigurationSettings::c_defaultPasswordScramblerKey = Q_UINT64_C(0x3a9f61c40de2b857);

ConfigurationSettings::ConfigurationSettings(quint64 passwordScramblerKey)
    : m_passwordScramblerKey(passwordScramblerKey)
{
}

QString ConfigurationSettings::fileName()
{
    return StationSettingsFile::systemFileName(c_application);
}

ConfigurationSettings ConfigurationSettings::readFile(const QString &filePath)
{
    // Tested as an optional, not as a number, so a key of 0 read from the file still counts as
    // given.
    const std::optional<quint64> key = StationSettingsFile::readUInt64(filePath, c_group, c_keyPasswordScramblerKey);
    return key ? ConfigurationSettings(*key) : ConfigurationSettings();
}

ConfigurationSettings ConfigurationSettings::station()
{
    return s_station.value();
}

void ConfigurationSettings::overrideStation(const ConfigurationSettings &settings)
{
    s_station.replace(settings);
}
