#pragma once

#include <utilities/utilslib_global.h>

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QtGlobal>

#include <optional>

/*!
 * The INI files of settings provisioned with each station, one per library
 * ("/etc/xdg/station/<name>.ini" on Debian: QSettings' system scope),
 * readable by the station's account only. They carry what must not be
 * built into the program, such as the keys of stored passwords.
 */
namespace StationSettingsFile {

//! The system-scope file of the settings named \a name.
UTILSLIB_EXPORT QString systemFileName(const QString &name);

/*!
 * The 64-bit number under \a group / \a key of the INI file \a filePath,
 * written in decimal or as "0x…". Nothing for a missing file, group or key;
 * nothing too, and a warning that names the key but never the value, for a
 * text that does not read as such a number: the values are secrets.
 */
UTILSLIB_EXPORT std::optional<quint64> readUInt64(const QString &filePath, const QString &group,
                                                  const QString &key);

/*!
 * The text under \a group / \a key of the INI file \a filePath, with
 * surrounding white space removed. Nothing for a missing file, group or key
 * or an empty text. Texts read here are secrets and are never logged.
 */
UTILSLIB_EXPORT std::optional<QString> readString(const QString &filePath, const QString &group,
                                                  const QString &key);

/*!
 * The settings of one library as the running program sees them: read by
 * \a read at the first value() call, from whichever thread comes first,
 * then kept for the process. replace() replaces them, for tests.
 */
template <typename Settings>
class Cache
{
public:
    using Reader = Settings (*)();

    explicit Cache(Reader read)
        : m_read(read)
    {
    }

    Settings value()
    {
        QMutexLocker locker(&m_mutex);
        if (!m_value)
            m_value = m_read();
        return *m_value;
    }

    void replace(const Settings &settings)
    {
        QMutexLocker locker(&m_mutex);
        m_value = settings;
    }

private:
    QMutex m_mutex;
    std::optional<Settings> m_value;
    Reader m_read;
};

} // namespace StationSettingsFile
