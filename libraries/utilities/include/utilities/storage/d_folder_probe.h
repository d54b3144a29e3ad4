#pragma once

#include <utilities/kernel/station_timings.h>
#include <utilities/utilslib_global.h>

#include <QByteArray>
#include <QFileInfoList>
#include <QString>

#include <functional>

class QObject;

/*!
 * Looks at folders that may lie on a network share, without ever holding
 * the caller for long.
 *
 * On a share whose server went away even a look at whether a folder exists
 * waits, for minutes or for good. A window that looked itself would freeze
 * with it. Here the look (a stat, or the making of a missing folder) runs
 * on a thread of its own, and the caller waits for its answer at most a
 * bounded time (waitMs(), 200 ms by default). A look that has not returned
 * by then is answered NotAnswering.
 *
 * A folder whose look is still out stays NotAnswering until that look
 * returns: a new look at it, or at anything below it, is not started and is
 * answered NotAnswering at once. So one dead share holds at most one
 * thread, and costs the caller one bounded wait, not one per call. Once the
 * look returns, the next look asks the folder again.
 *
 * Every function is safe to call from any thread; the state is shared by
 * the whole process.
 */
class UTILSLIB_EXPORT DFolderProbe
{
public:
    enum Answer {
        Present, //!< the folder is there (made, for makeFolder())
        Missing, //!< no folder there (or it cannot be made, for makeFolder())
        NotAnswering, //!< the look did not return in time, or one is still out
    };

    //! Whether \a path is a folder, waiting at most waitMs() for the answer.
    static Answer lookAt(const QString &path);
    //! Whether \a path exists (a file or a folder), as lookAt().
    static Answer exists(const QString &path);
    //! Whether \a path is a file (or a link to one), as lookAt().
    static Answer lookAtFile(const QString &path);
    //! Makes \a path and its missing parents unless it is a folder already, as lookAt().
    static Answer makeFolder(const QString &path);
    /*!
     * makeFolder() without waiting at all: the caller goes on at once, and
     * \a done is called on \a context's thread with the answer makeFolder()
     * gives (NotAnswering after waitMs() for a share that is silent). The
     * window's thread makes its folders so. Nothing is called once
     * \a context is gone.
     */
    static void makeFolderLater(const QString &path, QObject *context, std::function<void(Answer)> done);
    /*!
     * Runs \a work on a look's own thread, as a look at \a path, without
     * waiting: the caller goes on at once, and \a done is called on
     * \a context's thread with what \a work answered, or NotAnswering
     * after waitMs() (and at once while a look at \a path, or above it, is
     * still out). Until \a work returns, \a path counts as waited for like
     * any look. \a work gets the cleaned absolute \a path and may do any
     * file-system work below it: everything a screen shows of a folder on
     * a share is gathered so. Nothing is called once \a context is gone.
     */
    static void runLater(const QString &path, QObject *context, std::function<Answer(const QString &path)> work,
        std::function<void(Answer)> done);
    /*!
     * Runs \a work on a look's own thread as a look at \a path, as
     * runLater(), but waits for its answer as lookAt() does: at most
     * waitMs(), NotAnswering after (and at once while a look at \a path,
     * or above it, is still out). For the callers that must answer now.
     */
    static Answer run(const QString &path, std::function<Answer(const QString &path)> work);
    /*!
     * Runs \a ask on a thread of its own without waiting: the caller goes
     * on at once, and \a done is called on \a context's thread with what
     * \a ask answered. \a ask makes its own looks (lookAt(), readFile() …),
     * each bounded as when asked directly, so it returns within their
     * bounds whatever the share does; several looks in a row are asked so.
     * Nothing is called once \a context is gone.
     */
    static void askLater(QObject *context, std::function<Answer()> ask, std::function<void(Answer)> done);
    /*!
     * Whether \a path is a folder, as lookAt(), and its sub-folders in
     * \a folders: links left out, sorted by name. \a folders is empty unless
     * the answer is Present.
     */
    static Answer listFolders(const QString &path, QFileInfoList *folders);
    /*!
     * The whole file \a path in \a contents, read on the look's thread:
     * Present once read, Missing when it is no file, cannot be read or
     * holds more than \a maxBytes, NotAnswering as for lookAt() but after
     * readWaitMs(), as a whole file takes longer than a look. \a contents
     * is empty unless the answer is Present, and takes the file's size:
     * \a maxBytes only bounds it.
     */
    static Answer readFile(const QString &path, QByteArray *contents, qint64 maxBytes);

    //! Whether a look at \a path, or at a folder above it, did not answer in time and is still out.
    static bool isWaitedFor(const QString &path);
    /*!
     * Whether a look at \a folder, or at anything below it, did not answer
     * in time and is still out: the looks a share that went away holds,
     * whatever they looked at inside it.
     */
    static bool isWaitedForWithin(const QString &folder);

    //! The longest a caller waits for one look (WaitTiming); values below 1 ms become 1 ms.
    static int waitMs();

    //! The longest a caller waits for readFile() (ReadWaitTiming); values below 1 ms become 1 ms.
    static int readWaitMs();

    //! The default of waitMs().
    static constexpr int DefaultWaitMs = 200;
    //! The default of readWaitMs().
    static constexpr int DefaultReadWaitMs = 2000;
    //! The wait for one whole file as a station timing.
    static constexpr StationTiming ReadWaitTiming { "folderProbe.read.wait", DefaultReadWaitMs };
    //! The wait for one look as a station timing, which tests lengthen or shorten.
    static constexpr StationTiming WaitTiming { "folderProbe.look.wait", DefaultWaitMs };

    //! Runs on the look's own thread before each look, with the path looked at.
    using LookHook = std::function<void(const QString &path)>;
    //! For tests: a share that stops answering is a hook that blocks. An empty hook removes it.
    static void setLookHook(LookHook hook);
};
