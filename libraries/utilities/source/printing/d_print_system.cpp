/*
 * Talks to CUPS by running its command line tools and reading their English text. Requests go
 * through runCommand(), which bounds the wait and collects the output; problemOf() then turns a
 * failed outcome into a DPrintProblem, and operatorText() turns that into a translated sentence.
 * Listings are first folded by entries() into one string per queue or job, which the parsers take
 * apart by words and prefixes. The calls block until the command ends or its bound passes, and
 * some of them run a second or third command to explain what the first one said.
 */
#include <utilities/printing/d_print_system.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/processes/d_process_runner.h>

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

const QString c_submitCommand = QStringLiteral("lp");
const QString c_statusCommand = QStringLiteral("lpstat");
const QString c_devicesCommand = QStringLiteral("lpinfo");
const QString c_adminCommand = QStringLiteral("lpadmin");
const QString c_cancelCommand = QStringLiteral("cancel");

// What a command wrote on standard error, up to a NUL it may hold.
QString errorText(const QByteArray &standardError)
{
    const int end = standardError.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? standardError : standardError.left(end)).trimmed();
}

bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (text.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The lines of a listing, their tab-indented continuation lines joined to
// the line they belong to ("\n" between them).
QStringList entries(const QString &listing)
{
    // "printer Labels disabled since Monday" followed by a tab and "Out of paper" becomes one
    // entry, "printer Labels disabled since Monday\nOut of paper". The indentation is lost in the
    // joining, so a caller that wants to fold the result again has to put it back. An indented
    // line with nothing before it stays an entry of its own.
    QStringList result;
    const QStringList lines = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if ((line.startsWith(QLatin1Char('\t')) || line.startsWith(QLatin1Char(' '))) && !result.isEmpty())
            result.last() += QLatin1Char('\n') + line.trimmed();
        else
            result << line;
    }
    return result;
}

// The first continuation line of an entry: the server's message.
QString messageOf(const QString &entry)
{
    const int lineEnd = entry.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0)
        return QString();
    return entry.mid(lineEnd + 1).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// A job's entry of an "lpstat -l -o" listing: "Labels-12  user  size  date"
// then "Status: …", "Alerts: …", "queued for …".
struct JobEntry
{
    bool found = false;
    QString status;
    QString alerts;
};

JobEntry jobEntry(const QString &listing, const QString &printer, int jobId)
{
    // The whole first word must equal this id; a prefix test would take "Labels-12" for job 1 of
    // the same printer.
    const QString id = printer + QLatin1Char('-') + QString::number(jobId);
    const QStringList all = entries(listing);
    for (const QString &entry : all) {
        if (entry.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 0, 0) != id)
            continue;
        JobEntry job;
        job.found = true;
        // Skips the heading line, leaving only the details that followed it.
        const QStringList details = entry.split(QLatin1Char('\n')).mid(1);
        for (const QString &detail : details) {
            // Both prefixes are 7 characters long, hence the mid(7) in either branch. Details with
            // another prefix are ignored.
            if (detail.startsWith(QLatin1String("Status:")))
                job.status = detail.mid(7).trimmed();
            else if (detail.startsWith(QLatin1String("Alerts:")))
                job.alerts = detail.mid(7).trimmed();
        }
        return job;
    }
    // found stays false, which tells a job that is not listed from one listed without status or
    // alerts.
    return {};
}

} // namespace

QString DPrintProblem::operatorText() const
{
    QString text;
    switch (kind) {
    case None:
        return QString();
    case NotAnswering:
        //% "The print system does not answer"
        text = qtTrId("PrintSystem_does_not_answer");
        break;
    case NotInstalled:
        //% "The print system is not installed on this station"
        text = qtTrId("PrintSystem_not_installed");
        break;
    case UnknownPrinter:
        //% "The printer @1 is unknown to the print system"
        text = qtTrId("PrintSystem_printer_unknown").replace(QLatin1String("@1"), printer);
        break;
    case NoDefaultPrinter:
        //% "The print system has no default printer"
        text = qtTrId("PrintSystem_no_default_printer");
        break;
    case RefusesJobs:
        //% "The printer @1 refuses jobs"
        text = qtTrId("PrintSystem_printer_refuses_jobs").replace(QLatin1String("@1"), printer);
        break;
    case NotAllowed:
        //% "The print system does not allow this station to change its printers"
        text = qtTrId("PrintSystem_not_allowed");
        break;
    case JobCanceled:
        //% "The job was canceled at printer @1"
        text = qtTrId("PrintSystem_job_canceled").replace(QLatin1String("@1"), printer);
        break;
    case JobLost:
        //% "The print system lost the job of printer @1"
        text = qtTrId("PrintSystem_job_lost").replace(QLatin1String("@1"), printer);
        break;
    case Failed:
        //% "The print system refused the request"
        text = qtTrId("PrintSystem_request_refused");
        // The command's own words are only a fallback here. With a reason set, the reason alone is
        // appended below, so the text does not say the same thing twice.
        if (!commandText.isEmpty() && reason.isEmpty())
            text += QStringLiteral(": ") + commandText;
        break;
    }
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
}

QString DPrintQueue::stateName() const
{
    // Rejection wins over the state: a queue that is still printing its last job but takes no new
    // ones is "rejecting", not "printing".
    if (!accepting)
        return QStringLiteral("rejecting");
    switch (state) {
    case Disabled:
        return QStringLiteral("disabled");
    case Printing:
        return QStringLiteral("printing");
    case Idle:
        break;
    }
    return QStringLiteral("idle");
}

// One finished call: the raw result, with its output and error decoded once for the parsers.
struct DPrintSystem::Outcome
{
    DProcessResult result;
    QString output;
    QString error;
    bool succeeded() const { return result.succeeded(); }
};

DPrintSystem::DPrintSystem(int callTimeoutMs)
    : m_callTimeoutMs(callTimeoutMs)
{
}

// Failure is logged here, so callers only have to interpret the outcome. The same bound limits the
// start of the program and its run.
DPrintSystem::Outcome DPrintSystem::runCommand(const QString &program, const QStringList &arguments) const
{
    DProcessRunner runner;
    // The answers are read by their English words.
    QProcessEnvironment locale;
    locale.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    runner.setExtraEnvironment(locale);
    runner.setStartTimeout(m_callTimeoutMs);
    Outcome outcome;
    outcome.result = runner.run(program, arguments, m_callTimeoutMs);
    outcome.output = QString::fromLocal8Bit(outcome.result.standardOutput);
    outcome.error = errorText(outcome.result.standardError);
    if (!outcome.succeeded()) {
        D_LOG(warning) << "WARNING: print system:" << program << arguments << "->"
                       << qUtf8Printable(outcome.result.errorText) << qUtf8Printable(outcome.error);
    }
    return outcome;
}

bool DPrintSystem::isAnswering() const
{
    // "-r" alone only connects, which a frozen server still lets happen:
    // "-d" asks it something, and must be answered within the bound.
    const Outcome outcome = runCommand(c_statusCommand, { QStringLiteral("-r"), QStringLiteral("-d") });
    // The exit code is not asked for: a run that ended by itself and reports the scheduler as
    // running is an answer, even if the command counts something else as a failure.
    return outcome.result.status == DProcessResult::Finished
        && outcome.output.contains(QLatin1String("scheduler is running"));
}

// Sorts a failure by how the process ended first, and by its error text only if it ran to its end.
// commandText is filled in even on success, so callers must test the kind and not the text.
DPrintProblem DPrintSystem::problemOf(const Outcome &outcome, const QString &printer) const
{
    DPrintProblem problem;
    problem.printer = printer;
    problem.commandText = outcome.error.isEmpty() ? outcome.result.errorText : outcome.error;
    if (outcome.succeeded())
        return problem;
    switch (outcome.result.status) {
    case DProcessResult::FailedToStart:
        // A program that could not be launched at all is taken as missing. Any other failure to
        // start, such as running out of time, is put down to the print system.
        problem.kind = outcome.result.processError == QProcess::FailedToStart ? DPrintProblem::NotInstalled
                                                                              : DPrintProblem::NotAnswering;
        return problem;
    case DProcessResult::TimedOut:
    case DProcessResult::Crashed:
    case DProcessResult::Stopped:
        problem.kind = DPrintProblem::NotAnswering;
        return problem;
    case DProcessResult::Finished:
        break;
    }
    // The order matters: wording that is clear by itself is tested first and costs nothing more.
    // The last three branches run isAnswering(), a further command with its own bound, so a
    // failing call can take about twice as long. isAnswering() does not come back here, so there
    // is no recursion.
    const QString &text = outcome.error;
    if (containsAny(text, { "Bad file descriptor", "Unable to connect", "Connection refused",
                              "Scheduler is not running", "Connection timed out", "No route to host" })) {
        problem.kind = DPrintProblem::NotAnswering;
    } else if (containsAny(text, { "not accepting jobs", "not accepting requests" })) {
        problem.kind = DPrintProblem::RefusesJobs;
    } else if (containsAny(text, { "Forbidden", "Unauthorized", "not authorized", "Permission denied" })) {
        problem.kind = DPrintProblem::NotAllowed;
    } else if (containsAny(text, { "does not exist", "Invalid destination", "Unknown destination",
                                     "No such destination", "not found" })) {
        // CUPS says the same of a queue it lacks and of itself when down.
        problem.kind = isAnswering() ? DPrintProblem::UnknownPrinter : DPrintProblem::NotAnswering;
    } else if (containsAny(text, { "No default destination", "no system default destination" })) {
        problem.kind = isAnswering() ? DPrintProblem::NoDefaultPrinter : DPrintProblem::NotAnswering;
    } else {
        problem.kind = isAnswering() ? DPrintProblem::Failed : DPrintProblem::NotAnswering;
    }
    return problem;
}

// For commands run elsewhere, of which only the process result is at hand. The output stays empty,
// as the sorting reads only the status and the error text.
DPrintProblem DPrintSystem::problemOf(const DProcessResult &result, const QString &printer) const
{
    Outcome outcome;
    outcome.result = result;
    outcome.error = errorText(result.standardError);
    DPrintProblem problem = problemOf(outcome, printer);
    // The other overload leaves the reason empty; it is looked up here because that takes another
    // command.
    if (problem.kind == DPrintProblem::RefusesJobs)
        problem.reason = rejectionReason(printer);
    return problem;
}

// Best effort: an empty name, a failed command or a queue not listed gives an empty string, and
// the caller's problem stands without a reason.
QString DPrintSystem::rejectionReason(const QString &printer) const
{
    if (printer.isEmpty())
        return QString();
    const Outcome outcome = runCommand(c_statusCommand, { QStringLiteral("-a"), printer });
    if (!outcome.succeeded())
        return QString();
    const QStringList all = entries(outcome.output);
    for (const QString &entry : all) {
        // Compares the whole first word, so "Labels" does not pick up the message of "Labels2".
        if (entry.section(QLatin1Char(' '), 0, 0) == printer)
            return messageOf(entry);
    }
    return QString();
}

// Returns 0 if there is no id, leaving *printer untouched. A number too large for an int also
// gives 0, because toInt() fails.
int DPrintSystem::jobIdFromAnswer(const QString &text, QString *printer)
{
    // The first group is greedy, so the split falls at the last hyphen before the number: "request
    // id is Front-Desk-12" gives printer "Front-Desk" and job 12.
    static const QRegularExpression requestId(QStringLiteral("request id is (\\S+)-(\\d+)"));
    const QRegularExpressionMatch match = requestId.match(text);
    if (!match.hasMatch())
        return 0;
    if (printer)
        *printer = match.captured(1);
    return match.captured(2).toInt();
}

// The options come without "-o", which submit() puts before each of them.
QStringList DPrintSystem::documentOptions(bool landscape)
{
    QStringList options { QStringLiteral("fit-to-page") };
    if (landscape)
        options << QStringLiteral("orientation-requested=4");
    return options;
}

QString DPrintSystem::reportJobTitle(const QString &path)
{
    // Takes the file name up to its first underscore: "/tmp/A17_final.pdf" gives "A17 report",
    // while "_final.pdf" has nothing before the underscore and gives "report".
    const QString serial = QFileInfo(path).completeBaseName().section(QLatin1Char('_'), 0, 0);
    return serial.isEmpty() ? QStringLiteral("report") : serial + QStringLiteral(" report");
}

DPrintSystem::Submission DPrintSystem::submit(
    const QString &printer, const QString &file, const QString &title, const QStringList &options) const
{
    QStringList arguments;
    // Without "-d" the command picks the default printer itself.
    if (!printer.isEmpty())
        arguments << QStringLiteral("-d") << printer;
    if (!title.isEmpty())
        arguments << QStringLiteral("-t") << title;
    for (const QString &option : options)
        arguments << QStringLiteral("-o") << option;
    // An absolute path is never taken for an option, whatever its name.
    arguments << QStringLiteral("--") << QFileInfo(file).absoluteFilePath();

    Submission submission;
    submission.printer = printer;
    const Outcome outcome = runCommand(c_submitCommand, arguments);
    submission.problem = problemOf(outcome, printer);
    if (!submission.problem.isNone()) {
        // The reason is asked for by printer name. A job sent to the default printer has none yet,
        // so the name is first taken from the error text; if that does not match either,
        // rejectionReason() gets an empty name and returns at once.
        if (submission.problem.kind == DPrintProblem::RefusesJobs) {
            if (submission.problem.printer.isEmpty()) {
                // "lp: Destination "Labels" is not accepting jobs."
                static const QRegularExpression destination(QStringLiteral("Destination \"([^\"]+)\""));
                submission.problem.printer = destination.match(outcome.error).captured(1);
            }
            submission.problem.reason = rejectionReason(submission.problem.printer);
        }
        return submission;
    }
    QString queue;
    submission.jobId = jobIdFromAnswer(outcome.output, &queue);
    // The command succeeded but named no job. Without an id the job could not be followed or
    // canceled, so this counts as a failure and the answer is kept as its text.
    if (submission.jobId <= 0) {
        submission.problem.kind = DPrintProblem::Failed;
        submission.problem.commandText = outcome.output.trimmed();
        return submission;
    }
    // The queue named in the answer replaces the requested one; for an empty request this is where
    // the real printer becomes known. jobState() needs that name to build the job's id.
    submission.printer = queue;
    return submission;
}

// Looks through the pending jobs first and the completed ones second. A job that ends between the
// two calls is then found in the second; the other way round it could be missed by both and be
// reported as lost.
DPrintJobState DPrintSystem::jobState(const QString &printer, int jobId) const
{
    DPrintJobState state;
    const Outcome pending = runCommand(c_statusCommand, { QStringLiteral("-l"), QStringLiteral("-o"), printer });
    state.problem = problemOf(pending, printer);
    // A failed query says nothing about the job, so the stage is left as it was initialised and
    // only the problem is set. DPrintJobWatch keeps polling on such a state.
    if (!state.problem.isNone())
        return state;

    const JobEntry waiting = jobEntry(pending.output, printer, jobId);
    if (waiting.found) {
        // A hold is tested before printing, so it wins if the alerts name both.
        if (waiting.alerts.contains(QLatin1String("job-hold")))
            state.stage = DPrintJobState::Held;
        else if (waiting.alerts.contains(QLatin1String("job-printing")))
            state.stage = DPrintJobState::Processing;
        else
            state.stage = DPrintJobState::Waiting;
        state.reason = waiting.status;
        // A job being processed that has a status of its own skips this extra command. If queues()
        // fails, its list is empty and the reason stays as it is.
        if (state.reason.isEmpty() || state.stage == DPrintJobState::Waiting) {
            // A queue that does not print says why in its own state.
            const Queues all = queues();
            for (const DPrintQueue &queue : all.queues) {
                if (queue.name != printer)
                    continue;
                // A disabled queue overrides the job's status, since nothing moves until it is
                // enabled: with the message "Paused" the reason reads "the printer is disabled
                // (Paused)". Any other queue state only fills in a missing reason.
                if (queue.state == DPrintQueue::Disabled) {
                    //% "the printer is disabled"
                    const QString disabled = qtTrId("PrintSystem_printer_disabled");
                    state.reason = queue.reason.isEmpty() ? disabled : disabled + QStringLiteral(" (") + queue.reason + QLatin1Char(')');
                } else if (state.reason.isEmpty()) {
                    state.reason = queue.reason;
                }
            }
        }
        return state;
    }

    const Outcome done = runCommand(
        c_statusCommand, { QStringLiteral("-l"), QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), printer });
    state.problem = problemOf(done, printer);
    if (!state.problem.isNone())
        return state;
    const JobEntry ended = jobEntry(done.output, printer, jobId);
    // In neither listing: the server no longer knows the job, so whether it was printed cannot be
    // told.
    if (!ended.found) {
        state.stage = DPrintJobState::NotPrinted;
        state.problem.kind = DPrintProblem::JobLost;
        return state;
    }
    if (containsAny(ended.alerts, { "canceled", "aborted" })) {
        state.stage = DPrintJobState::NotPrinted;
        state.reason = ended.status;
        state.problem.kind = DPrintProblem::JobCanceled;
        state.problem.reason = ended.status;
        state.problem.commandText = ended.alerts;
        return state;
    }
    // Reached by an ended job whose alerts hold neither word; being in the completed listing is
    // not enough by itself, as canceled jobs are listed there too.
    state.stage = DPrintJobState::Printed;
    return state;
}

// Succeeds as well when the job is already over, so callers may cancel without first asking for
// the state.
DPrintProblem DPrintSystem::cancel(const QString &printer, int jobId) const
{
    const Outcome outcome
        = runCommand(c_cancelCommand, { printer + QLatin1Char('-') + QString::number(jobId) });
    DPrintProblem problem = problemOf(outcome, printer);
    // A job that ended meanwhile cannot be canceled, and need not be.
    if (containsAny(outcome.error, { "already canceled", "already completed", "already aborted", "not found" }))
        problem.kind = DPrintProblem::None;
    // Only the kind is cleared in that case; the printer and the command's text stay filled in.
    return problem;
}

// The printer listing decides which queues exist and in what order. The other two only add to
// queues already found, and names they alone mention are dropped.
QList<DPrintQueue> DPrintSystem::queuesFromListings(
    const QString &printers, const QString &acceptance, const QString &devices)
{
    QList<DPrintQueue> queues;
    const QStringList printerEntries = entries(printers);
    for (const QString &entry : printerEntries) {
        const QString line = entry.section(QLatin1Char('\n'), 0, 0);
        if (!line.startsWith(QLatin1String("printer ")))
            continue;
        DPrintQueue queue;
        // The second word: "printer Labels is idle" gives "Labels". A line that is neither
        // disabled nor printing keeps the queue's initial state.
        queue.name = line.section(QLatin1Char(' '), 1, 1);
        if (line.contains(QLatin1String(" disabled since")))
            queue.state = DPrintQueue::Disabled;
        else if (line.contains(QLatin1String(" now printing")))
            queue.state = DPrintQueue::Printing;
        queue.reason = messageOf(entry);
        queues << queue;
    }
    const QStringList acceptanceEntries = entries(acceptance);
    for (const QString &entry : acceptanceEntries) {
        const QString line = entry.section(QLatin1Char('\n'), 0, 0);
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        for (DPrintQueue &queue : queues) {
            if (queue.name != name)
                continue;
            // The leading space belongs to the match: it separates the phrase from the queue name,
            // as in "Labels not accepting requests since Monday".
            queue.accepting = !line.contains(QLatin1String(" not accepting"));
            // The rejection's reason says more than the state's message.
            if (!queue.accepting && !messageOf(entry).isEmpty())
                queue.reason = messageOf(entry);
        }
    }
    const QStringList deviceLines = devices.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The name runs up to the last colon and space that leave a rest without blanks, so a URI
    // containing colons stays whole. Lines of another form are skipped.
    static const QRegularExpression deviceLine(QStringLiteral("^device for (.+): (\\S+)$"));
    for (const QString &line : deviceLines) {
        const QRegularExpressionMatch match = deviceLine.match(line.trimmed());
        if (!match.hasMatch())
            continue;
        for (DPrintQueue &queue : queues) {
            if (queue.name == match.captured(1))
                queue.device = match.captured(2);
        }
    }
    return queues;
}

// Splits the combined answer back into the three listings that queuesFromListings() expects. An
// empty list with no problem set means a server without queues, which differs from a failed call.
DPrintSystem::Queues DPrintSystem::queues() const
{
    Queues result;
    // One call for all four listings: one bound for the whole answer.
    const Outcome outcome = runCommand(
        c_statusCommand, { QStringLiteral("-d"), QStringLiteral("-v"), QStringLiteral("-a"), QStringLiteral("-p") });
    if (!outcome.succeeded()) {
        // A server without any queue says so and fails; it answered all the same.
        if (outcome.result.status == DProcessResult::Finished
            && containsAny(outcome.error, { "No destinations added" })) {
            return result;
        }
        result.problem = problemOf(outcome, QString());
        return result;
    }
    QString printers, acceptance, devices;
    const QStringList all = entries(outcome.output);
    // entries() has already folded the message lines and removed their tabs. The tab is put back
    // after each line break because queuesFromListings() folds the text once more; without it a
    // message would become an entry of its own and be lost as a reason. The acceptance test
    // matches "not accepting requests" too, so rejecting queues are kept.
    for (const QString &entry : all) {
        // A server without a default printer words this line differently, and defaultPrinter then
        // stays empty.
        if (entry.startsWith(QLatin1String("system default destination:")))
            result.defaultPrinter = entry.section(QLatin1Char(':'), 1).trimmed();
        else if (entry.startsWith(QLatin1String("device for ")))
            devices += entry + QLatin1Char('\n');
        else if (entry.startsWith(QLatin1String("printer ")))
            printers += QString(entry).replace(QLatin1Char('\n'), QLatin1String("\n\t")) + QLatin1Char('\n');
        else if (entry.contains(QLatin1String(" accepting requests")))
            acceptance += QString(entry).replace(QLatin1Char('\n'), QLatin1String("\n\t")) + QLatin1Char('\n');
    }
    result.queues = queuesFromListings(printers, acceptance, devices);
    return result;
}

// The search time is the bound in whole seconds less one, but at least 1: 10000 ms gives 9, and
// 1500 ms gives 1 - 1 = 0, raised to 1.
DPrintSystem::Devices DPrintSystem::devices() const
{
    Devices result;
    // The network backends look for printers until their own time-out:
    // it stays within this call's bound.
    const int seconds = qMax(1, m_callTimeoutMs / 1000 - 1);
    const Outcome outcome
        = runCommand(c_devicesCommand, { QStringLiteral("--timeout"), QString::number(seconds), QStringLiteral("-v") });
    result.problem = problemOf(outcome, QString());
    // The listing is handed over unparsed, and stays empty when there is a problem.
    if (result.problem.isNone())
        result.listing = outcome.output;
    return result;
}

DPrintProblem DPrintSystem::createQueue(const QString &name, const QString &deviceUri) const
{
    // "-E" after "-p" enables the queue and makes it accept jobs.
    const Outcome outcome = runCommand(
        c_adminCommand, { QStringLiteral("-p"), name, QStringLiteral("-v"), deviceUri, QStringLiteral("-E") });
    DPrintProblem problem = problemOf(outcome, name);
    // While a queue is being created, "not found" cannot usefully mean that the printer is
    // unknown, so it is reported as a refused request.
    if (problem.kind == DPrintProblem::Failed || problem.kind == DPrintProblem::UnknownPrinter) {
        problem.kind = DPrintProblem::Failed;
        // Drops the program's prefix: "lpadmin: Bad device" gives "Bad device". Text without a
        // colon and space gives an empty reason, and operatorText() then falls back to
        // commandText.
        problem.reason = outcome.error.section(QLatin1String(": "), 1).trimmed();
    }
    return problem;
}
