#pragma once

#include <utilities/utilslib_global.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

/*!
 * How one run of an external program ended.
 */
struct UTILSLIB_EXPORT DProcessResult
{
    //! Why the run ended.
    enum Status {
        FailedToStart, //!< the program was not found or could not be executed; nothing ran
        Finished, //!< the program exited by itself; see exitCode
        Crashed, //!< the program was ended by a signal nobody here sent (a crash, kill -9 from outside)
        TimedOut, //!< the time-out passed and the program was killed
        Stopped, //!< DProcessRunner::stop() ended it, whatever its exit
    };

    Status status = FailedToStart;
    //! The exit code the child reported; only meaningful once it started.
    int exitCode = -1;
    //! Whether the child exited normally or was ended by a signal (also by a kill of ours).
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    /*!
     * Why a run did not start or crashed, in QProcess's terms: FailedToStart
     * for a program that was not found or could not be executed, Timedout
     * for one that had not started when the start limit passed, Crashed for
     * a Crashed run. UnknownError for every other run.
     */
    QProcess::ProcessError processError = QProcess::UnknownError;
    //! Everything the child wrote on standard output; filled by DProcessRunner::run() only.
    QByteArray standardOutput;
    //! Everything the child wrote on standard error.
    QByteArray standardError;
    /*!
     * Empty for a run that succeeded, else one sentence naming the program
     * and what went wrong, for logs and user messages.
     */
    QString errorText;

    //! The program ran to its end by itself with exit code 0.
    bool succeeded() const { return status == Finished && exitCode == 0; }
    bool timedOut() const { return status == TimedOut; }
};

Q_DECLARE_METATYPE(DProcessResult)

/*!
 * Runs external programs: the one way the station starts a command.
 *
 * A program is given with its argument list, which reaches the child
 * verbatim: no shell ever sees it, so blanks, quotes, "$" and ";" in the
 * arguments mean nothing special. A program name without "/" is looked up
 * on the PATH of the child's environment at the time of the call (the
 * station's PATH unless the extra environment sets another); a path is
 * taken as it stands. The child inherits the station's environment plus
 * the extra variables, and reads an empty standard input.
 *
 * Short commands run blocking, always bounded by their time-out:
 * \code
 * DProcessRunner runner;
 * const DProcessResult result = runner.run("sync", {}, 10000);
 * if (!result.succeeded())
 *     D_LOG(critical) << "ERROR:" << result.errorText;
 * \endcode
 *
 * A long-running child runs asynchronously under the thread's event loop:
 * start() it, take its standard output line by line from
 * standardOutputLine() and its end from finished(); stop() asks it to end
 * and kills it when it does not. One runner runs one asynchronous child at
 * a time. Grandchildren are not tracked: a time-out or stop signals the
 * child only.
 *
 * A runner belongs to the thread it lives in; use it from that thread only.
 * It may be destroyed from a slot of its own signals; the child is then
 * killed and no further signal comes. Only while waitForFinished() runs must
 * it stay alive.
 */
class UTILSLIB_EXPORT DProcessRunner : public QObject
{
    Q_OBJECT

public:
    //! The time-out of run() when none is given.
    static constexpr int DefaultTimeoutMs = 30000;
    //! How long stop() lets a child end by itself before killing it.
    static constexpr int DefaultGraceMs = 3000;
    //! How long a program may take to start before the run counts as failed to start.
    static constexpr int StartTimeoutMs = 5000;

    explicit DProcessRunner(QObject *parent = nullptr);
    //! Kills an asynchronous child still running, without emitting finished().
    ~DProcessRunner() override;

    //! The folder the child starts in; empty (the default) is the station's current folder.
    void setWorkingDirectory(const QString &directory);
    QString workingDirectory() const { return m_workingDirectory; }

    //! Variables added to (or replacing those of) the station's environment for the child.
    void setExtraEnvironment(const QProcessEnvironment &variables);
    QProcessEnvironment extraEnvironment() const { return m_extraEnvironment; }

    /*!
     * How long run() and start() wait for the program to start, StartTimeoutMs
     * unless set; a program not started by then counts as failed to start,
     * with the process error Timedout.
     */
    void setStartTimeout(int timeoutMs);
    int startTimeout() const { return m_startTimeoutMs; }

    /*!
     * Runs \a program with \a arguments and waits for its end, at most
     * \a timeoutMs from its start (a negative value waits without limit):
     * a child still running then is killed and the result says TimedOut.
     * Independent of any asynchronous child; needs no event loop.
     */
    DProcessResult run(const QString &program, const QStringList &arguments, int timeoutMs = DefaultTimeoutMs) const;

    /*!
     * Starts \a program with \a arguments asynchronously; after
     * \a timeoutMs (none when negative) a child still running is killed and
     * its result says TimedOut. Returns whether the child started.
     *
     * Every call made while no child runs ends with exactly one finished():
     * a failed start emits it from the event loop, with FailedToStart, so
     * that start() never re-enters the caller. A call while a child runs is
     * refused (false, logged, nothing emitted).
     */
    bool start(const QString &program, const QStringList &arguments, int timeoutMs = -1);

    //! Whether an asynchronous child is running (from a successful start() to its finished()).
    bool isRunning() const { return m_process != nullptr; }
    //! The running child's process id, or 0.
    qint64 processId() const;

    /*!
     * Asks the running child to end (SIGTERM) and kills it (SIGKILL) when it
     * has not ended after \a graceMs; 0 kills at once. The result says
     * Stopped however the child ended. Does nothing when no child runs; a
     * second call can only bring the kill forward.
     */
    void stop(int graceMs = DefaultGraceMs);

    /*!
     * Blocks until the running child has ended and finished() has been
     * emitted, at most \a timeoutMs (negative: without limit). Time-outs and
     * pending kills of stop() are carried out meanwhile. For threads that
     * must wait, such as a worker shutting down; returns whether no child
     * runs any more.
     *
     * After a failed start() it emits that start's finished() at once
     * instead of from the event loop, so a thread that waits in a slot has
     * its result without returning; finished() still comes only once.
     */
    bool waitForFinished(int timeoutMs = DefaultGraceMs + 1000);

    /*!
     * Whether the line that standardOutputLine() is delivering ended with a
     * line end; false only for a last line the child left unterminated.
     * Meaningful inside a receiver of that signal.
     */
    bool lineTerminated() const { return m_lineTerminated; }

signals:
    /*!
     * One complete line of the child's standard output, without its line
     * end ("\n" or "\r\n"), in the order written. A last line without line
     * end follows when the child ends, before finished().
     */
    void standardOutputLine(const QByteArray &line);
    //! The asynchronous run has ended; its standard output came as lines, so the result holds none.
    void finished(const DProcessResult &result);

private:
    QString prepare(QProcess &process, const QString &program, const QStringList &arguments) const;
    void emitLines();
    void onFinished();
    void enforceDeadlines();
    void armDeadlineTimer();
    void emitStartFailures();

    QString m_workingDirectory;
    QProcessEnvironment m_extraEnvironment;
    int m_startTimeoutMs = StartTimeoutMs;
    // The results of failed start() calls whose finished() is still owed, oldest first.
    QList<DProcessResult> m_startFailures;

    // The asynchronous run.
    QProcess *m_process = nullptr;
    QString m_program;
    int m_timeoutMs = -1;
    // Finished while nothing of ours ends the child, else TimedOut or Stopped.
    DProcessResult::Status m_ending = DProcessResult::Finished;
    QDeadlineTimer m_timeoutDeadline { QDeadlineTimer::Forever };
    QDeadlineTimer m_killDeadline { QDeadlineTimer::Forever };
    // Fires at the nearer of the two deadlines.
    QTimer m_deadlineTimer;
    // How deep we are inside a signal of m_process: a receiver of ours may
    // destroy us there, and the process must then outlive its own signal.
    int m_processSignalDepth = 0;
    bool m_lineTerminated = true;
};
