#pragma once

#include <utilities/utilslib_global.h>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

struct DProcessResult;

/*!
 * What went wrong in a call into the print system, in the operator's words
 * (operatorText()) and in the command's own (commandText, for the log).
 */
struct UTILSLIB_EXPORT DPrintProblem
{
    enum Kind {
        None, //!< no problem
        NotAnswering, //!< the print server is down, frozen or cannot be reached
        NotInstalled, //!< the print system's commands are not on this station
        UnknownPrinter, //!< the server answers but has no queue of that name
        NoDefaultPrinter, //!< no printer was named and the server has no default one
        RefusesJobs, //!< the queue rejects jobs (cupsreject)
        NotAllowed, //!< the server refuses this station the operation
        JobCanceled, //!< the job was canceled or aborted before it printed
        JobLost, //!< the server no longer knows the job
        Failed, //!< anything else the server said
    };

    Kind kind = None;
    //! The printer the call was about; empty for the default printer.
    QString printer;
    //! What the command said (standard error, or why it did not run), for the log.
    QString commandText;
    //! The server's own reason, where it gave one (a queue's rejection or state message).
    QString reason;

    bool isNone() const { return kind == None; }
    //! One sentence for the operator: "The print system does not answer", "The printer P is unknown", …
    QString operatorText() const;
};

Q_DECLARE_METATYPE(DPrintProblem)

/*!
 * One print queue as the print system has it.
 */
struct UTILSLIB_EXPORT DPrintQueue
{
    enum State { Idle, Printing, Disabled };

    QString name;
    State state = Idle;
    bool accepting = true;
    //! The server's message about the queue (why it is disabled or rejects, what its device says).
    QString reason;
    //! The queue's device address ("socket://10.0.0.5:9100", "usb://…"), where the server told it.
    QString device;

    /*!
     * "rejecting" for a queue that refuses jobs, else "disabled",
     * "printing" or "idle": the words the print system uses.
     */
    QString stateName() const;
};

Q_DECLARE_METATYPE(DPrintQueue)

/*!
 * A print job's progress as the print system reports it.
 */
struct UTILSLIB_EXPORT DPrintJobState
{
    enum Stage {
        Unknown, //!< the call failed; see problem
        Waiting, //!< queued, not printing yet (the queue may be disabled or busy)
        Held, //!< held in the queue
        Processing, //!< being sent to the printer
        Printed, //!< completed
        NotPrinted, //!< canceled, aborted, or no longer known; see problem
    };

    Stage stage = Unknown;
    //! Why the job waits or ended unprinted, in the server's words.
    QString reason;
    DPrintProblem problem;

    bool isFinal() const { return stage == Printed || stage == NotPrinted; }
};

/*!
 * The station's one way into the print system (CUPS): every call runs one
 * of its commands (lp, lpstat, lpinfo, lpadmin, cancel) through
 * DProcessRunner with an argument list, and every call is bounded, so
 * that a print server that stopped answering costs a caller at most
 * callTimeout() and an answer saying so, never a hang.
 *
 * \code
 * DPrintSystem printSystem;
 * const DPrintSystem::Submission job = printSystem.submit("Labels", pdf, "SN-42 label", {});
 * if (!job.problem.isNone())
 *     operatorMessage(job.problem.operatorText());
 * else
 *     … follow job.jobId with jobState() …
 * \endcode
 *
 * The calls block their thread and need no event loop: threads that must
 * not wait (the window's) run them on a worker (QtConcurrent). An object
 * may be used from several threads at once. The server is the one the
 * commands find (CUPS_SERVER, the client settings), as for every other
 * CUPS client on the station.
 */
class UTILSLIB_EXPORT DPrintSystem
{
public:
    //! The bound of one call into the print system.
    static constexpr int DefaultCallTimeoutMs = 5000;

    struct Submission
    {
        DPrintProblem problem;
        //! The queue the server took the job into (the default one's name when none was named).
        QString printer;
        int jobId = 0;
        bool accepted() const { return problem.isNone() && jobId > 0; }
    };

    struct Queues
    {
        DPrintProblem problem;
        QList<DPrintQueue> queues;
        //! The server's default destination; empty when it has none.
        QString defaultPrinter;
    };

    struct Devices
    {
        DPrintProblem problem;
        //! The "lpinfo -v" listing: one "class uri" line per device.
        QString listing;
    };

    explicit DPrintSystem(int callTimeoutMs = DefaultCallTimeoutMs);

    int callTimeout() const { return m_callTimeoutMs; }

    /*!
     * Hands \a file to the queue \a printer (the server's default when
     * empty), titled \a title, with the "-o" \a options ("media=…",
     * "orientation-requested=4"). A job the server does not accept gives
     * its problem at once, with the queue's reason for a rejecting one.
     */
    Submission submit(const QString &printer, const QString &file, const QString &title,
        const QStringList &options = QStringList()) const;
    //! Where the job \a jobId of \a printer is, with why it waits.
    DPrintJobState jobState(const QString &printer, int jobId) const;
    //! Cancels the job \a jobId of \a printer; a job that ended already is left as it is.
    DPrintProblem cancel(const QString &printer, int jobId) const;
    //! The queues the server has, with their state, and its default destination.
    Queues queues() const;
    //! The devices the server finds (bounded by the call time-out too).
    Devices devices() const;
    /*!
     * Creates (or changes) the queue \a name sending to \a deviceUri, taken
     * as given, and enables it to accept and print jobs. NotAllowed when
     * the server refuses this station the change.
     */
    DPrintProblem createQueue(const QString &name, const QString &deviceUri) const;
    //! Whether the scheduler answers now.
    bool isAnswering() const;
    /*!
     * What went wrong in a run of one of the print system's commands that
     * the caller ran itself (\a result, about \a printer); none for a run
     * that succeeded. May ask the scheduler whether it answers.
     */
    DPrintProblem problemOf(const DProcessResult &result, const QString &printer) const;

    /*!
     * The "-o" options of a PDF printed as it was made: fitted to the
     * paper ("fit-to-page"), and a \a landscape one asked for on a
     * landscape page ("orientation-requested=4"), which fitting alone
     * would turn to portrait.
     */
    static QStringList documentOptions(bool landscape);
    /*!
     * The title of the job printing the report file \a path: "<serial>
     * report", the serial being the file's name up to its first "_" as
     * the station names its reports ("SN-42_SEQ7_3_door.pdf" gives "SN-42
     * report"); "report" for a name that starts with "_".
     */
    static QString reportJobTitle(const QString &path);

    /*!
     * The job id in an "lp" answer ("request id is Labels-12 (1 file(s))"),
     * with the queue's name in \a printer; 0 when the text holds none.
     */
    static int jobIdFromAnswer(const QString &text, QString *printer = nullptr);
    /*!
     * The queues of an "lpstat -l -p" listing and, merged into them, the
     * accepting flag and reason of an "lpstat -a" listing and the devices
     * of an "lpstat -v" listing.
     */
    static QList<DPrintQueue> queuesFromListings(
        const QString &printers, const QString &acceptance, const QString &devices);

private:
    struct Outcome;
    Outcome runCommand(const QString &program, const QStringList &arguments) const;
    DPrintProblem problemOf(const Outcome &outcome, const QString &printer) const;
    QString rejectionReason(const QString &printer) const;

    int m_callTimeoutMs;
};
