#pragma once

#include <comm/commlib_global.h>

#include <QString>
#include <QStringList>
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
 * passwordScramblerKey=0x....                     ; 64-bit key of the passwords kept in configuration files
 * certificateNames=st-12.plant.example, 10.3.0.12 ; further names of the station's own certificate
 * \endcode
 *
 * The key is shared by every writer and reader of stored passwords (the
 * service configuration files, the certificate manager, the main program's
 * service settings): a deployment has one value, and changing it makes every
 * stored password unreadable. Its default is the value stations have always
 * used, so that passwords scrambled before the setting existed still read.
 * The key is never written to a log line.
 *
 * The station's own certificate names its computer's host name, localhost
 * and addresses (DStationCertificates::namesOfThisComputer()); the
 * certificate names are what the plant's clients reach it by besides: DNS
 * names or addresses, separated by commas or blanks. A station whose
 * certificate lacks one of them renews it at its next start.
 */
class COMMLIB_EXPORT DCommSettings
{
public:
    static const QString c_group;
    static const QString c_keyPasswordScramblerKey;
    static const QString c_keyCertificateNames;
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
    //! The further names of the station's own certificate; none by default.
    QStringList certificateNames() const { return m_certificateNames; }
    void setCertificateNames(const QStringList &names) { m_certificateNames = names; }

private:
    quint64 m_passwordScramblerKey = c_defaultPasswordScramblerKey;
    QStringList m_certificateNames;
};
