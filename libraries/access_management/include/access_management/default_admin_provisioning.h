#pragma once

#include <access_management/accessguard_global.h>

#include <QString>

/*!
 * Gives a station that was not provisioned with a default administrator's
 * name one of its own, on its first start.
 *
 * The name is the one identifier that logs in with every right, so no
 * value is built into the program and no two stations share one: when
 * neither the system file nor the account's own file of
 * AccessControlSettings gives a name, provision() makes eight random
 * characters (lower-case letters and digits, without the look-alikes 0, o,
 * 1, l and i) and writes them into the account's own file, readable and
 * writable by its owner only (mode 0600, in a folder made 0700). The
 * default administrator then exists for the rest of the process and every
 * later start, until the name is changed in that file or a provisioned
 * system file gives another.
 *
 * The name itself is never logged or returned: the caller tells where it
 * is kept (filePath()).
 */
class ACCESSGUARD_EXPORT DefaultAdminProvisioning
{
public:
    //! Where the station's reserved name came from.
    enum Outcome {
        //! The system file gives it: the station was provisioned.
        Provisioned,
        //! The account's own file gives it, made on an earlier start or written by hand (a demo station's).
        LocalFile,
        //! There was none: it was made now and stored in the account's own file.
        Created,
        //! There was none and it could not be stored: the station has no default administrator.
        Failed,
    };

    static constexpr int c_nameLength = 8;

    /*!
     * Makes sure the station has a reserved name, looking at \a systemFile
     * then \a localFile, and writing \a localFile when it must; then makes
     * the result the station's settings (AccessControlSettings::station()).
     * The start-up calls it once, before the access control reads its users.
     */
    static DefaultAdminProvisioning provision(const QString &systemFile, const QString &localFile);
    //! provision() of the station's own two files.
    static DefaultAdminProvisioning provision();

    Outcome outcome() const { return m_outcome; }
    //! The file that holds the name (for Failed: the file that could not be written).
    QString filePath() const { return m_filePath; }
    //! Why the name could not be stored; empty unless Failed.
    QString errorString() const { return m_error; }

    //! A new random name of c_nameLength characters.
    static QString makeName();

    /*!
     * Writes \a name as the reserved name into the INI file \a filePath,
     * keeping its other settings, readable by its owner only (a folder it
     * makes is owner-only too): how provision() stores a name it made, and
     * how a demo station gets the documented name of its administrator.
     * False, with \a error, when it cannot.
     */
    static bool storeName(const QString &filePath, const QString &name, QString *error);

private:
    DefaultAdminProvisioning(Outcome outcome, const QString &filePath, const QString &error = QString())
        : m_outcome(outcome)
        , m_filePath(filePath)
        , m_error(error)
    {
    }

    Outcome m_outcome;
    QString m_filePath;
    QString m_error;
};
