#include "information_server_settings.h"

#include "station_settings_file.h"

#include <limits>

namespace {

InformationServerSettings readStationFile()
{
    return InformationServerSettings::readFile(InformationServerSettings::fileName());
}

// Read by the HTTP worker on its own thread.
StationSettingsFile::Cache<InformationServerSettings> s_station(&readStationFile);

} // namespace

const QString InformationServerSettings::c_group = QStringLiteral("informationServer");
const QString InformationServerSettings::c_keyMaxRequestBodySize = QStringLiteral("maxRequestBodySize");
const QString InformationServerSettings::c_keyRequestIdleTimeoutMs = QStringLiteral("requestIdleTimeoutMs");

QString InformationServerSettings::fileName()
{
    return StationSettingsFile::systemFileName(QStringLiteral("information_server"));
}

InformationServerSettings InformationServerSettings::readFile(const QString &filePath)
{
    InformationServerSettings settings;
    if (const std::optional<quint64> bytes = StationSettingsFile::readUInt64(filePath, c_group, c_keyMaxRequestBodySize)) {
        if (*bytes <= quint64(std::numeric_limits<qint64>::max()))
            settings.setMaxRequestBodySize(qint64(*bytes));
    }
    if (const std::optional<quint64> ms = StationSettingsFile::readUInt64(filePath, c_group, c_keyRequestIdleTimeoutMs)) {
        if (*ms <= quint64(std::numeric_limits<int>::max()))
            settings.setRequestIdleTimeoutMs(int(*ms));
    }
    return settings;
}

InformationServerSettings InformationServerSettings::station()
{
    return s_station.value();
}

void InformationServerSettings::overrideStation(const InformationServerSettings &settings)
{
    s_station.replace(settings);
}

void InformationServerSettings::setMaxRequestBodySize(qint64 bytes)
{
    if (bytes > 0)
        m_maxRequestBodySize = bytes;
}

void InformationServerSettings::setRequestIdleTimeoutMs(int milliseconds)
{
    if (milliseconds > 0)
        m_requestIdleTimeoutMs = milliseconds;
}
