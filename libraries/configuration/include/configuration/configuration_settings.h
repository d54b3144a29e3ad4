#pragma once

#include <configuration/sysconfig_global.h>

#include <QString>
#include <QtGlobal>

/*!
 * The station settings of the configuration library, provisioned with each
 * station and read once per process, at the first use.
 *
 * They live in the INI file fileName() (QSettings' system scope:
 * "/etc/xdg/station/configuration.ini" on Debian), readable by the
 * station's account only:
 *
 * \code
 * [configuration]
 * passwordScramblerKey=0x....   ; 64-bit key of the stored share passwords
 * \endcode
 *
 * The key scrambles the share passwords of the configuration file. Its
 * default is the value stations have always used, so files written before
 * the setting existed still read; a station that sets its own key must
 * re-enter its share passwords. The key is never written to a log line: a
 * value that does not read as a 64-bit number is reported by name only and
 * the default is used.
 */
class SYSCONFIG_EXPORT ConfigurationSettings
{
public:
    static const QString c_group;
    static const QString c_keyPasswordScramblerKey;
    //! The key of stations that do not set one.
    static const quint64 c_defaultPasswordScramblerKey;

    ConfigurationSettings() = default;
    explicit ConfigurationSettings(quint64 passwordScramblerKey);

    //! The station file of the running program.
    static QString fileName();
    //! Reads the settings of the INI file \a filePath; a missing file gives the defaults.
    static ConfigurationSettings readFile(const QString &filePath);
    //! The station's settings: the station file, read at the first call (thread-safe).
    static ConfigurationSettings station();
    //! Replaces the station's settings for the rest of the process; for tests, before the first use.
    static void overrideStation(const ConfigurationSettings &settings);

    quint64 passwordScramblerKey() const { return m_passwordScramblerKey; }

private:
    quint64 m_passwordScramblerKey = c_defaultPasswordScramblerKey;
};
