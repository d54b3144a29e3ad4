#pragma once

#include <utilities/utilslib_global.h>

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

/*!
 * A configuration file of the station, which must survive a power cut while
 * it is written and a hand that breaks it.
 *
 * write() replaces the file whole (a temporary file beside it, synced to
 * the disk, renamed over it), then keeps the same content beside it as its
 * last good version, "<name>.last-good", written whole the same way.
 *
 * read() gives the file's content when it is good (by default: a JSON
 * object), and keeps it as the last good version when that differs (a file
 * the station did not write itself has one from its first good read on). A file that is not good (cut short, random bytes, empty) is
 * never read as empty and then overwritten: it is moved aside with the time
 * in its name, "<name>.broken-yyyyMMdd-HHmmss", and its last good version,
 * when it has one, takes its place; without one, the caller uses its
 * default. A missing file is restored from its last good version only when
 * the caller asks (its main files: a station never runs without them). A
 * file that cannot be read at all (its permissions) is left as it is and
 * not used.
 *
 * Every such recovery is a critical line of the station's messages and is
 * kept (recoveries()), and DConfigurationRecoveries::instance() tells of
 * each as it happens, so that the screen says which file was broken and
 * what was used.
 *
 * Thread-safe: the files of a station are read from several threads, and
 * one recovery of a file is made once.
 */
class UTILSLIB_EXPORT DConfigurationFile
{
public:
    enum class Outcome {
        Read, //!< the file is good
        Missing, //!< there is no file (and no last good version was restored)
        RestoredLastGood, //!< broken or missing: its last good version took its place
        NoGoodVersion, //!< broken, moved aside, and no good version: the caller's default applies
    };

    //! What a read made of a file that was not good, or missing.
    struct Recovery
    {
        QString filePath;
        Outcome outcome = Outcome::Read;
        //! Where the broken file was moved; empty when it was missing.
        QString movedTo;
        //! When the last good version used was written; invalid without one.
        QDateTime lastGoodTime;
    };

    struct Reading
    {
        Outcome outcome = Outcome::Missing;
        QByteArray contents;
    };

    //! Whether \a contents are a good file.
    using Check = std::function<bool(const QByteArray &contents)>;

    //! The default check: the whole content parses as a JSON object.
    static bool isJsonObject(const QByteArray &contents);

    /*!
     * The content of the file at \a path, as described above; \a isGood
     * tells a good file. With \a restoreMissing, a missing file is restored
     * from its last good version too.
     */
    static Reading read(const QString &path, const Check &isGood = isJsonObject, bool restoreMissing = false);
    //! read() of a JSON object: its object, empty unless the outcome is Read or RestoredLastGood.
    static QJsonObject readObject(const QString &path, Outcome *outcome = nullptr, bool restoreMissing = false);

    /*!
     * Replaces the file at \a path with \a contents, and keeps them as its
     * last good version; false on failure. With \a permissions, both files
     * have them from their first byte (a file that holds a password).
     */
    static bool write(const QString &path, const QByteArray &contents, QFileDevice::Permissions permissions = {});

    static QString lastGoodPath(const QString &path);
    /*!
     * Whether the configuration file \a path left a trace beside it (its
     * last good version, or a copy moved aside): its folder is the
     * station's, even while the file itself is missing.
     */
    static bool hasKeptVersions(const QString &path);
    //! The names a file \a fileName leaves beside it, as name filters of its folder.
    static QStringList keptVersionFilters(const QString &fileName);

    //! Every recovery this process made, oldest first.
    static QList<Recovery> recoveries();
};

/*!
 * Tells of each recovery of a configuration file as it happens, on the
 * thread that made it; a receiver on another thread gets it queued.
 */
class UTILSLIB_EXPORT DConfigurationRecoveries : public QObject
{
    Q_OBJECT

public:
    static DConfigurationRecoveries *instance();

Q_SIGNALS:
    //! \a filePath was broken or missing: \a outcome says what was used, \a movedTo where the broken one went.
    void recovered(const QString &filePath, int outcome, const QString &movedTo, const QDateTime &lastGoodTime);

private:
    DConfigurationRecoveries() = default;
};
