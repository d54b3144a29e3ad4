#pragma once

#include <utilities/utilslib_global.h>

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QThread;

/*!
 * The process-wide arbiter between mount checks and folder synchronisations.
 *
 * A mount check of a network share can hang, and a synchronisation writes
 * into the very folder a check would probe, so the process lets one check
 * and one synchronisation run at a time, and never checks the folder being
 * synchronised. No caller ever waits: a request is answered at once, a
 * refused request is remembered, and the release of a slot announces the
 * oldest refused path through allowCheck() or allowSync().
 *
 * A slot belongs to the thread that obtained it, and only that thread can
 * release it. Call canCheck(), canSync(), checkFinished() and syncFinished()
 * directly, never through a queued connection: the calling thread is what
 * identifies the owner.
 */
class UTILSLIB_EXPORT DirectoriesAccessMutex : public QObject
{
    Q_OBJECT

public:
    //! The one arbiter of the process, created on first use and kept until the process ends.
    static DirectoriesAccessMutex *instance();

    /*!
     * Asks for the check slot for \a path. True when the calling thread now
     * holds it. An empty path is refused; a path being synchronised and a
     * slot held elsewhere refuse the check and queue \a path for a later
     * allowCheck().
     */
    bool canCheck(const QString &path);

    /*!
     * Asks for the synchronisation slot for \a path. True when the calling
     * thread now holds it; a check in progress does not refuse it. An empty
     * path is refused; a slot held elsewhere queues \a path for a later
     * allowSync().
     */
    bool canSync(const QString &path);

public slots:
    /*!
     * Releases the check slot when the calling thread holds it, whatever
     * \a path names, and announces the oldest refused check. Ignored for an
     * empty path and from any other thread.
     */
    void checkFinished(const QString &path);

    /*!
     * Releases the synchronisation slot like checkFinished(), and announces
     * the oldest refused synchronisation, then, while no check runs, the
     * check refused for the synchronised path, if any.
     */
    void syncFinished(const QString &path);

signals:
    /*!
     * The check of \a path, refused earlier, may be asked for again. The
     * announcement grants nothing: connect queued and call canCheck().
     */
    void allowCheck(const QString &path);

    //! The synchronisation of \a path, refused earlier, may be asked for again with canSync().
    void allowSync(const QString &path);

private:
    DirectoriesAccessMutex();

    QMutex m_guard;
    QMutex m_checkLock;
    QMutex m_syncLock;
    QString m_syncPath;
    QStringList m_pendingChecks;
    QStringList m_pendingSyncs;
    QPointer<QThread> m_checkOwner;
    QPointer<QThread> m_syncOwner;
};
