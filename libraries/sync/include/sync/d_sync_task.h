#pragma once

#include <sync/synclib_global.h>

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

//! What a synchronisation task does with its two paths.
enum EnSyncTaskOperation : int {
    //! Secured copy source -> destination, then the source's associated directory.
    ceStoCopy = 0,
    //! As ceStoCopy, then the source file and its associated directory are deleted.
    ceStoMove = 1,
    //! Secured copy destination -> source, then the destination file is deleted.
    ceStoMoveBack = 2,
    //! Rename of the source path to the destination path, both on the distant side.
    ceStoRename = 3,
};

class DSyncTask;

/*!
 * The handle through which tasks travel between threads. Register it under
 * the name "pDSyncTask" before queuing it:
 * \code
 * qRegisterMetaType<pDSyncTask>("pDSyncTask");
 * \endcode
 */
using pDSyncTask = QSharedPointer<DSyncTask>;

/*!
 * One file operation of synchronisation: a copy, a move into the trash, a
 * move back, or a rename on the share.
 *
 * A task runs once each time the worker is handed it, and records every
 * failure as a message (errors(), never cleared) and an error code of
 * EnSyncErrorCode (errorCode(), the last failure's), announcing each with
 * errorOccurred(). Its owner counts failed runs by the number of messages.
 *
 * A copy never leaves a half-written destination: an existing destination
 * is written through a temporary file beside it ("<destination>.xxxx") that
 * replaces it by one atomic rename once its size matches the source's, so
 * a failed copy leaves the old destination as it was. The temporary file
 * bears that name for the whole copy, and isTemporaryFileInUse() reports
 * it until it has been renamed or removed.
 *
 * A copy or a move tells which version it copied: the modification time
 * of the source as it read it (copiedLastModified()), not as the source
 * may be by the time its owner hears of it. A move removes
 * its source only once the destination holds the same bytes.
 *
 * A task is created on the thread of its owner and run on the worker's;
 * the hand-overs are queued signals, so no lock protects it, apart from
 * withdraw().
 */
class SYNCLIB_EXPORT DSyncTask : public QObject
{
    Q_OBJECT

public:
    /*!
     * A task without parent for \a operation, or a null handle when nothing
     * exists at \a srcFilePath.
     */
    static pDSyncTask create(const QString &srcFilePath, const QString &dstFilePath, int operation);
    //! "ceStoCopy", "ceStoMove", "ceStoMoveBack" or "ceStoRename"; empty for any other value.
    static QString operationName(int operation);
    /*!
     * Whether \a path is the temporary file of a copy under way, by any
     * task on any thread. A pass that lists a folder skips such files: they
     * are no files of their own, and vanish when their copy ends.
     */
    static bool isTemporaryFileInUse(const QString &path);

    explicit DSyncTask(QObject *parent = nullptr);

    QString srcFilePath() const { return m_srcFilePath; }
    QString dstFilePath() const { return m_dstFilePath; }
    int operation() const { return m_operation; }
    //! Code of the last recorded failure; ceSecNone until one is recorded.
    int errorCode() const { return m_errorCode; }
    //! Every failure message recorded, oldest first.
    QStringList errors() const { return m_errors; }
    //! The last failure message, or an empty text.
    QString lastError() const { return m_errors.isEmpty() ? QString() : m_errors.constLast(); }

    /*!
     * Modification time of the source when the last successful copy read
     * it; invalid when the source changed while it was read, so that the
     * destination may hold neither version whole, or before any copy.
     */
    QDateTime copiedLastModified() const { return m_copiedLastModified; }
    //! When the last copy began to read its source (local time); invalid before any copy.
    QDateTime copyStartedAt() const { return m_copyStartedAt; }

    //! Runs the operation once; true on success. Only the worker calls it.
    bool runTask();
    /*!
     * Withdraws the task, from any thread: a run that has not begun yet
     * fails at once and touches nothing, and a copy under way no longer
     * replaces an existing destination. For an owner that stopped waiting:
     * files written since would otherwise be replaced by a late copy. A
     * replacement already under way ends first, so that none follows once
     * this returns.
     */
    void withdraw();
    bool isWithdrawn() const;

signals:
    //! One recorded failure, emitted on the thread that runs the task.
    void errorOccurred(const QString &message);

private:
    bool checkFilePath(const QString &path);
    bool doCopy();
    bool doMove();
    bool doMoveBack();
    bool doRename();
    bool copySource(const QString &from, const QString &to);
    bool runSecuredCopy(const QString &from, const QString &to, int overrideCode);
    bool checkSameContents(const QString &kept, const QString &removed);
    bool replaceUnlessWithdrawn(const QString &from, const QString &to, bool &withdrawn);
    bool handleAssociatedDirectory(const QString &src, const QString &dst);
    void setError(const QString &message, int code);

    QString m_srcFilePath;
    QString m_dstFilePath;
    int m_operation = ceStoCopy;
    QStringList m_errors;
    int m_errorCode = 0;
    QDateTime m_copiedLastModified;
    QDateTime m_copyStartedAt;
    // Held over the check and the rename that replaces a destination.
    mutable QMutex m_withdrawMutex;
    bool m_withdrawn = false;
};
