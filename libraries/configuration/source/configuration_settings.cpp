#include "configuration_settings.h"

#include "d_utilities_log.h"

#include <QFileInfo>
#include <QSettings>

#include <optional>

namespace {

const QString c_organization = QStringLiteral("station");
const QString c_application = QStringLiteral("configuration");

std::optional<ConfigurationSettings> &stationSettings()
{
    static std::optional<ConfigurationSettings> settings;
    return settings;
}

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
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, c_organization, c_application).fileName();
}

ConfigurationSettings ConfigurationSettings::readFile(const QString &filePath)
{
    if (!QFileInfo::exists(filePath))
        return ConfigurationSettings();
    QSettings file(filePath, QSettings::IniFormat);
    file.beginGroup(c_group);
    const QString text = file.value(c_keyPasswordScramblerKey).toString().trimmed();
    if (text.isEmpty())
        return ConfigurationSettings();
    bool ok = false;
    // Base 0 reads "0x…" as hexadecimal and plain digits as decimal.
    const quint64 key = text.toULongLong(&ok, 0);
    if (!ok) {
        D_STATIC_LOG(warning) << "WARNING: The station setting" << c_keyPasswordScramblerKey
                              << "is not a 64-bit number, the default key is used";
        return ConfigurationSettings();
    }
    return ConfigurationSettings(key);
}

const ConfigurationSettings &ConfigurationSettings::station()
{
    std::optional<ConfigurationSettings> &settings = stationSettings();
    if (!settings)
        settings = readFile(fileName());
    return *settings;
}

void ConfigurationSettings::overrideStation(const ConfigurationSettings &settings)
{
    stationSettings() = settings;
}
