#pragma once

#include <QString>

namespace StationApplication {

/*!
 * The station's recovery code: a text that, typed into the login field,
 * brings back the default administrator when nobody with full access can
 * log in any more.
 *
 * The program holds no code of its own. A station is provisioned with
 * the file c_fileName in its configuration directory, readable and
 * writable by the station's account only, holding one line
 *
 * \code
 * pbkdf2-sha256:<iterations>:<salt, hex>:<derived key, hex>
 * \endcode
 *
 * the key being PBKDF2-HMAC-SHA256 of the code's UTF-8 bytes (any
 * standard tool makes it, e.g. Python's hashlib.pbkdf2_hmac). Without
 * the file recovery is off. A file that other accounts may read or
 * write, or that is malformed, is refused with a warning that names the
 * file, never its content, and recovery stays off. The file is read at
 * each check, so a station provisioned while running needs no restart.
 */
class RecoveryCode
{
public:
    //! The file name in the configuration directory.
    static const QString c_fileName;
    //! The most iterations a file may ask for, so that a bad file cannot stall the login.
    static constexpr int c_maxIterations = 1000000;

    explicit RecoveryCode(const QString &filePath)
        : m_filePath(filePath)
    {
    }

    QString filePath() const { return m_filePath; }

    /*!
     * Whether \a text is the recovery code. The derived keys are compared
     * in constant time; \a text is never logged.
     */
    bool matches(const QString &text) const;

private:
    QString m_filePath;
};

} // namespace StationApplication
