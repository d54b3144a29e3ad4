#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace StationTest {

/*!
 * What a power cut leaves of a folder that a program was writing, at any
 * moment of its run: the program's file calls are recorded by the write
 * recorder (recorderLibrary(), loaded with LD_PRELOAD, see
 * recorderEnvironment()), then replayed here up to a chosen call, keeping
 * only what had been synced by then, as a disk keeps it when the power
 * goes:
 *
 * - a file's content is what it held at its last fsync() or fdatasync()
 *   (or its last write through a descriptor opened O_SYNC or O_DSYNC), the
 *   content it had when the recording began if it was never synced since,
 *   and nothing at all for a file made since and never synced;
 * - a folder's entries (the names of its files and folders, and the file
 *   each name leads to) are those of its last fsync(), or those it had when
 *   the recording began: a file made, renamed or removed in it since is
 *   made, renamed or removed only once the folder was synced after it;
 * - sync() and syncfs() put everything on the disk.
 *
 * That is the most a power cut may take, the model of ALICE and
 * CrashMonkey without their reorderings of what was not synced: a program
 * that loses nothing here loses nothing to a disk that keeps less. The
 * moments the program reached (StationStopPoint) are recorded in their
 * place among the calls, so that a test knows what the program had done,
 * and told, at each cut.
 *
 * \code
 * WriteLogReplay replay;
 * replay.takeInitialState(root, skipped);       // before the program starts
 * // run the program with recorderEnvironment(root, skipped, log, moments)
 * replay.load(log);
 * for (int cut : replay.cutsThatMatter()) {
 *     replay.advanceTo(cut);
 *     replay.writeCutState(folder);             // what the cut leaves
 * }
 * \endcode
 *
 * Files are told apart by their inode as the program's calls name them,
 * and a file made anew under an inode number the system took back is
 * another file: what a folder synced earlier still names keeps its content.
 */
class WriteLogReplay
{
public:
    //! One call the program made, as recorded.
    struct Operation
    {
        enum Kind {
            Create = 1,
            TemporaryFile,
            Write,
            Truncate,
            SyncFile,
            SyncFolder,
            SyncAll,
            Rename,
            Unlink,
            MakeFolder,
            RemoveFolder,
            Link,
            Moment,
            Unsupported,
        };
        Kind kind = Create;
        quint64 inode = 0;
        qint64 offset = 0;
        QString path;
        QString secondPath;
        QByteArray data;
    };

    WriteLogReplay();
    ~WriteLogReplay();
    WriteLogReplay(const WriteLogReplay &) = delete;
    WriteLogReplay &operator=(const WriteLogReplay &) = delete;

    //! The write recorder, built beside the tests.
    static QString recorderLibrary();
    /*!
     * The environment under which a program records its calls about the
     * files below \a root, leaving out those below \a skipped, into \a log,
     * with the moments it reaches written to \a moments.
     */
    static QMap<QString, QString> recorderEnvironment(
        const QString &root, const QStringList &skipped, const QString &log, const QString &moments);

    /*!
     * Reads what \a root holds before the program starts (the folders below
     * \a skipped left out): the state every replay starts from, all of it
     * on the disk. False when a file cannot be read.
     */
    bool takeInitialState(const QString &root, const QStringList &skipped);
    //! Reads the log the recorder wrote; false when it cannot be read or was cut short.
    bool load(const QString &logPath);
    QString errorString() const { return m_error; }

    const QList<Operation> &operations() const { return m_operations; }
    /*!
     * The cuts whose states differ or whose moments do: after each sync
     * (where the disk's state changes) and after each moment (what the
     * program had reached grows), and 0. A cut is a number of calls.
     */
    QList<int> cutsThatMatter() const;
    //! The moments reached in the first \a cut calls, in order.
    QStringList momentsBefore(int cut) const;
    //! What the recording met and cannot replay (the call and its path); none when it was all replayed.
    QStringList unsupported() const;

    //! Replays the calls up to \a cut, which is not before the last one; starts again from the initial state otherwise.
    void advanceTo(int cut);
    int position() const { return m_position; }
    //! Writes into the empty folder \a folder what a power cut after the calls replayed leaves of the root.
    bool writeCutState(const QString &folder) const;
    //! Writes into \a folder the root as the program saw it after the calls replayed.
    bool writeLiveState(const QString &folder) const;

    /*!
     * The differences between the root as the whole replay rebuilt it and
     * the real folder \a root, one line each: a call the recorder did not
     * see shows there. None when they agree. Replays every call first.
     */
    QStringList differencesFrom(const QString &root);

private:
    struct State;
    void apply(const Operation &operation);
    bool fail(const QString &error);

    QString m_root;
    QStringList m_skipped;
    QList<Operation> m_operations;
    std::unique_ptr<State> m_initial;
    std::unique_ptr<State> m_state;
    int m_position = 0;
    QString m_error;
};

} // namespace StationTest
