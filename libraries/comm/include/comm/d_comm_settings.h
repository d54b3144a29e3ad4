#pragma once

#include <comm/commlib_global.h>

#include <QString>
#include <QtGlobal>

/*!
 * The station settings of the communication library, provisioned with each
 * station and read once per process, at the first use.
 *
 * They live in the INI file fileName() ("/etc/xdg/station/communication.ini"
 * on Debian), readable by the station's account only:
 *
 * \code
 * [communication]
 * passwordScramblerKey=0x....   ; 64-bit key of the passwords kept in configuration files
 * stationCertificatePassword=…   ; password of the built-in station container
 * editorCertificatePassword=…    ; password of the built-in editor container
 * \endcode
 *
 * The key is shared by every writer and reader of stored passwords (the
 * service configuration files, the certificate manager, the main program's
 * service settings): a deployment has one value, and changing it makes every
 * stored password unreadable. Its default is the value stations have always
 * used, so that passwords scrambled before the setting existed still read.
 * The key is never written to a log line.
 *
 * The built-in TLS material (DCertificateManager's DefaultMode) is made for
 * each build with a random password per container; those passwords are the
 * defaults of the two certificate settings, which a deployment that
 * re-exports the built-in containers sets to its own. None of the three
 * values is ever logged.
 */
class COMMLIB_EXPORT DCommSettings
{
public:
    static const QString c_group;
    static const QString c_keyPasswordScramblerKey;
    static const QString c_keyStationCertificatePassword;
    static const QString c_keyEditorCertificatePassword;
    //! The key of stations that do not set one.
    static const quint64 c_defaultPasswordScramblerKey;

    DCommSettings() = default;
    explicit DCommSettings(quint64 passwordScramblerKey);

    //! The station file of the running program.
    static QString fileName();
    //! Reads the settings of the INI file \a filePath; a missing file or key gives the defaults.
    static DCommSettings readFile(const QString &filePath);
    //! The station's settings: the station file, read at the first call (thread-safe).
    static DCommSettings station();
    //! Replaces the station's settings for the rest of the process; for tests.
    static void overrideStation(const DCommSettings &settings);

    quint64 passwordScramblerKey() const { return m_passwordScramblerKey; }
    //! The password of the built-in container of a station; the build's own by default.
    QString stationCertificatePassword() const { return m_stationCertificatePassword; }
    void setStationCertificatePassword(const QString &password) { m_stationCertificatePassword = password; }
    //! The password of the built-in container of an editor-only installation; the build's own by default.
    QString editorCertificatePassword() const { return m_editorCertificatePassword; }
    void setEditorCertificatePassword(const QString &password) { m_editorCertificatePassword = password; }

private:
    quint64 m_passwordScramblerKey = c_defaultPasswordScramblerKey;
    QString m_stationCertificatePassword = defaultStationCertificatePassword();
    QString m_editorCertificatePassword = defaultEditorCertificatePassword();

    static QString defaultStationCertificatePassword();
    static QString defaultEditorCertificatePassword();
};
