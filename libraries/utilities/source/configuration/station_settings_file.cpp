/*
 * Reads single values of INI files by path, group and key. A missing file, a missing key and a
 * blank value all come back as no value, so the caller supplies the default; readUInt64() builds
 * on readString() and adds the number check.
 */
#include <utilities/configuration/station_settings_file.h>

#include <utilities/logging/d_utilities_log.h>

#include <QFileInfo>
#include <QSettings>

namespace StationSettingsFile {

QString systemFileName(const QString &name)
{
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("station"), name).fileName();
}

std::optional<QString> readString(const QString &filePath, const QString &group, const QString &key)
{
    // QSettings takes a missing file for an empty one without an error.
    if (!QFileInfo::exists(filePath))
        return std::nullopt;
    QSettings file(filePath, QSettings::IniFormat);
    file.beginGroup(group);
    const QString text = file.value(key).toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<quint64> readUInt64(const QString &filePath, const QString &group, const QString &key)
{
    const std::optional<QString> text = readString(filePath, group, key);
    if (!text)
        return std::nullopt;
    // With base 0 a leading zero means octal: "010" gives 8.
    bool ok = false;
    // Base 0 reads "0x…" as hexadecimal and plain digits as decimal.
    const quint64 value = text->toULongLong(&ok, 0);
    if (!ok) {
        D_STATIC_LOG(warning) << "WARNING: The station setting" << key << "of" << filePath
                              << "is not a 64-bit number, the default is used";
        return std::nullopt;
    }
    return value;
}

} // namespace StationSettingsFile
