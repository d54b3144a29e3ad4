/*
 * Prints one label and follows its job to a verdict. The start turns the label parameters into
 * JSON text and asks for the sequence parameters; their arrival fills the tags and starts the
 * print on a worker thread. The outcome returns to the step's thread in printHandedOver(), which
 * ends the step or puts a DPrintJobWatch on the job. While the job waits, the operator may keep
 * waiting or print again. The ways to the end meet in stepDone(), where m_finished lets one report
 * out; the verdict and m_printMessage must be set before it.
 */
#include "d_cmd_startStep.h"

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <sequencer/printing/label_printer.h>
#include <utilities/printing/d_print_job_watch.h>
#include <utilities/ui/user_text.h>
#include <plugins_management/plugin/d_abstract_plugin.h>

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace LabelPrintStep {

const QString DCmdStartStep::c_mediaDirectoryKey = QStringLiteral("mediaDirectoryPath");
const QString DCmdStartStep::c_outputPdfFileKey = QStringLiteral("outputPdfFile");
const QString DCmdStartStep::c_serialNumberKey = QStringLiteral("SERIAL_NUMBER");
const QString DCmdStartStep::c_printTimeoutKey = QStringLiteral("printTimeout");

namespace {

const QString c_parameters = QStringLiteral("parameters");
const QString c_printAgain = QStringLiteral("printAgain");
const QString c_keepWaiting = QStringLiteral("wait");

// What a print on the worker thread hands back.
struct PrintOutcome
{
    // What StartPrint() returned. It stays apart from the submission because an accepted print may
    // still have no job to follow.
    bool accepted = false;
    DPrintSystem::Submission submission;
};

// The contents of a JSON string holding \a text, without its quotes.
QString jsonStringContents(const QString &text)
{
    // The text is wrapped in an array to let Qt do the escaping: a"b becomes ["a\"b"], 8 bytes, of
    // which the middle 4, a\"b, are kept.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    // ["…"]: two characters on each side.
    return QString::fromUtf8(array.mid(2, array.size() - 4));
}

} // namespace

DCmdStartStep::DCmdStartStep(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Label print step"), parameters, parent, KeepAlive::None)
{
    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"),
                              [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
    declareStepSpecialCommand(QStringLiteral("userInput"), [this](const QVariantMap &data) { cmdUserInput(data); });
}

DCmdStartStep::DCmdStartStep(QObject *parent)
    : DCmdStartStep(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStartStep::clone(const QVariantMap &parameters)
{
    // The parent is passed on because printTimeoutMs() casts it to the plugin to read the main
    // configuration.
    return QSharedPointer<DCmdStartStep>::create(parameters, parent());
}

QString DCmdStartStep::fillLabelText(const QString &text, const QVariantMap &parameters)
{
    QVariantMap escaped;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        const QVariant &value = it.value();
        // Booleans are picked out first, since toString() would put "true" or "false" on the
        // label.
        const QString plain = value.userType() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("OK") : QStringLiteral("NOK"))
                                                                   : value.toString();
        // The label text is already JSON when the tags are replaced, so a quote or backslash in a
        // value must be escaped or it would break the string it lands in.
        escaped.insert(it.key(), jsonStringContents(plain));
    }
    return replaceTagsInText(text, escaped);
}

bool DCmdStartStep::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readStepIdAndFlags();
    const QVariant label = getParameterValue(QStringLiteral("labelParameters"));
    if (label.canConvert<QVariantMap>()) {
        // The parameters become one string so that a single replacement reaches tags at any depth.
        m_labelText = QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(label.toMap())).toJson(QJsonDocument::Compact));
    } else {
        D_LOG(critical) << "ERROR: print data cannot be converted to map";
    }
    // Printing does not start here: it waits for the answer, which arrives in
    // cmdRcvSeqParameters().
    sendUpdateSequenceParameters();
    sendStepStarted(1);
    return true;
}

void DCmdStartStep::cmdRcvSeqParameters(const QVariantMap &data)
{
    // A second set of parameters must not start another print while one is being handed over, nor
    // after the report went out.
    if (!data.contains(c_parameters) || m_printing || m_finished)
        return;
    const QVariantMap parameters = data.value(c_parameters).toMap();
    // The filled text replaces the one with tags, so a reprint uses it without asking for the
    // parameters again.
    m_labelText = fillLabelText(m_labelText, parameters);

    m_mediaFolder = getParameterValue(c_mediaDirectoryKey, QString()).toString();
    const QString unpacked = QStringLiteral("unpackedSequenceDirectoryPath");
    // The unpacked sequence wins over the configured media directory: "run1" gives "run1/media".
    if (parameters.contains(unpacked))
        m_mediaFolder = parameters.value(unpacked).toString() + QStringLiteral("/media");
    const QString serial = parameters.value(c_serialNumberKey).toString();
    // A serial number "SN42" gives the title "SN42 label". The title is never empty from here on,
    // which stepDone() takes as the sign that a print was tried.
    m_jobTitle = serial.isEmpty() ? QStringLiteral("label") : serial + QStringLiteral(" label");
    startPrint();
}

void DCmdStartStep::startPrint()
{
    m_printing = true;
    // Local copies go to the worker, so that it never reads members the step's thread may be
    // changing.
    const QString labelText = m_labelText;
    const QString mediaFolder = m_mediaFolder;
    const QString title = m_jobTitle;
    const QString fields = getParameterValue(QStringLiteral("dynamicFields"), QStringLiteral("[]")).toString();
    const QString outputPdf = getParameterValue(c_outputPdfFileKey, QString()).toString();
    // The print system may take its whole bound to answer, or more calls:
    // the step's thread keeps hearing skips meanwhile.
    auto *answer = new QFutureWatcher<PrintOutcome>(this);
    // Connected before setFuture(), so that a print that ends quickly cannot finish unnoticed. The
    // watcher is a child of the command, and with this as context the slot runs on the command's
    // thread.
    connect(answer, &QFutureWatcherBase::finished, this, [this, answer] {
        // The watcher is still emitting its signal, so it is deleted later; its result can be read
        // until then.
        answer->deleteLater();
        const PrintOutcome outcome = answer->result();
        printHandedOver(outcome.accepted, outcome.submission);
    });
    answer->setFuture(QtConcurrent::run([labelText, mediaFolder, title, fields, outputPdf] {
        LabelPrinter printer(mediaFolder);
        printer.setOutputPdfFile(outputPdf);
        printer.setJobTitle(title);
        printer.Execute(labelText, fields, false);
        PrintOutcome outcome;
        outcome.accepted = printer.StartPrint();
        // Read after StartPrint(), so that it describes the print just handed over.
        outcome.submission = printer.submission();
        return outcome;
    }));
}

void DCmdStartStep::printHandedOver(bool accepted, const DPrintSystem::Submission &submission)
{
    m_printing = false;
    // A skip may have sent the report while the worker was busy; the outcome then comes too late
    // to change the verdict.
    if (m_finished)
        return;
    m_printer = submission.printer;
    if (!accepted) {
        // Refused by the print system, or not even built.
        labelNotPrinted(submission.problem.isNone() ? QString() : submission.problem.operatorText());
        return;
    }
    if (submission.jobId <= 0) {
        // Written into the station's PDF file: nothing to follow.
        setDoneOk(true);
        stepDone();
        return;
    }
    // The watch is created once and reused for a reprint. Connecting again would make each signal
    // run its handler twice.
    if (!m_watch) {
        m_watch = new DPrintJobWatch(this);
        connect(m_watch, &DPrintJobWatch::printed, this, [this] {
            if (m_finished)
                return;
            // An empty message with waiting off takes back an earlier waiting notice.
            tellOperator(QString(), false);
            setDoneOk(true);
            stepDone();
        });
        connect(m_watch, &DPrintJobWatch::notPrinted, this,
            [this](const DPrintProblem &problem) { labelNotPrinted(problem.operatorText()); });
        // The step stays open after this notice; the operator's answer comes back through
        // cmdUserInput().
        connect(m_watch, &DPrintJobWatch::stillWaiting, this, [this](const QString &reason) {
            // The reason joins in the text's own words: French writes a space before its colon.
            QString message;
            if (reason.isEmpty()) {
                //% "The label is waiting at printer @1"
                message = qtTrId("LabelPrintStep_label_waiting_at_printer").replace(QLatin1String("@1"), m_printer);
            } else {
                //% "The label is waiting at printer %1: %2"
                message = UserText::filled(QT_TRID_NOOP("LabelPrintStep_label_waiting_at_printer_because"), { m_printer, reason });
            }
            tellOperator(message, true);
        });
    }
    // The time allowed depends on the printer that took the job, so it is looked up once the
    // submission has named it.
    m_watch->watch(submission.printer, submission.jobId, printTimeoutMs(submission.printer));
}

// Ends the step as not printed. The message is stored before stepDone(), which copies it into the
// results; an empty one is replaced by the general text.
void DCmdStartStep::labelNotPrinted(const QString &message)
{
    //% "The label was not printed"
    m_printMessage = message.isEmpty() ? qtTrId("LabelPrintStep_label_not_printed") : message;
    D_LOG(critical) << "ERROR: the label" << m_jobTitle << "was not printed:" << qUtf8Printable(m_printMessage);
    tellOperator(m_printMessage, false);
    setDoneOk(false);
    stepDone();
}

void DCmdStartStep::tellOperator(const QString &message, bool waiting)
{
    QVariantMap returns { { QStringLiteral("stepId"), stepId() }, { QStringLiteral("message"), message },
        { QStringLiteral("labelWaiting"), waiting }, { QStringLiteral("printer"), m_printer } };
    // An empty message clears the notice and therefore carries no error mark.
    if (!message.isEmpty())
        returns.insert(QStringLiteral("isError"), true);
    sendStepEvent(QStringLiteral("stepReturn"), returns);
}

int DCmdStartStep::printTimeoutMs(const QString &printer) const
{
    // The station's printers are in the main configuration, which the
    // instance (this command's parent) reads.
    const auto *plugin = qobject_cast<const DAbstractPlugin *>(parent());
    if (!plugin)
        return c_defaultPrintTimeoutMs;
    const QJsonArray printers = plugin->getInMainConfig(QStringLiteral("printers"), QJsonValue())
                                    .toObject()
                                    .value(QStringLiteral("list"))
                                    .toArray();
    for (const QJsonValue &entry : printers) {
        const QJsonObject object = entry.toObject();
        if (object.value(QStringLiteral("name")).toString() != printer)
            continue;
        // The configuration holds seconds: 2.5 becomes 2500 ms. A missing, non-numeric, zero or
        // negative value gives no timeout here, and the default applies unless a later entry of
        // the same name has one.
        const double seconds = object.value(c_printTimeoutKey).toDouble(0);
        if (seconds > 0)
            return int(seconds * 1000);
    }
    return c_defaultPrintTimeoutMs;
}

void DCmdStartStep::cmdUserInput(const QVariantMap &data)
{
    // An answer counts just while a job is being watched. One that arrives after the job was
    // printed or given up is ignored.
    if (data.value(QStringLiteral("stepId")).toString() != stepId() || !m_watch || !m_watch->isWatching())
        return;
    const QString answer = data.value(QStringLiteral("userInput")).toString();
    if (answer == c_keepWaiting) {
        tellOperator(QString(), false);
        m_watch->waitAgain();
    } else if (answer == c_printAgain) {
        // The waiting job goes, so that the label is not printed twice when
        // the printer comes back.
        const QString printer = m_watch->printer();
        // Printer and job are read before stop() and captured by value, so the cancel keeps its
        // target while the watch moves on to the new job.
        const int jobId = m_watch->jobId();
        m_watch->stop();
        tellOperator(QString(), false);
        // Cancelling asks the print system, which may be slow to answer, so it runs on a worker
        // thread too.
        QtConcurrent::run([printer, jobId] { DPrintSystem().cancel(printer, jobId); });
        startPrint();
    }
}

void DCmdStartStep::cmdSkip(const QVariantMap &data)
{
    if (data.value(QStringLiteral("stepId")).toString() != stepId())
        return;
    // With no watch running there is no known job to cancel, and the skip just reports.
    if (m_watch && m_watch->isWatching()) {
        // A skipped label must not come out later for this run.
        const QString printer = m_watch->printer();
        const int jobId = m_watch->jobId();
        m_watch->stop();
        QtConcurrent::run([printer, jobId] { DPrintSystem().cancel(printer, jobId); });
    }
    //% "The label print was skipped"
    m_printMessage = qtTrId("LabelPrintStep_label_skipped");
    setDoneOk(false);
    stepDone();
}

void DCmdStartStep::cmdRework(const QVariantMap &data)
{
    // Just an explicit "reworkMode" false ends the step; a missing key or true is ignored.
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool())
        return;
    // The flag is passed on, negated, in the final report. The verdict stays as it was.
    m_reworkEnded = true;
    stepDone();
}

void DCmdStartStep::stepDone()
{
    if (m_finished)
        return;
    m_finished = true;
    // Stopped before the report goes out, so that the watch does not go on following the job of a
    // finished step.
    if (m_watch)
        m_watch->stop();
    QVariantMap results;
    // With neither a title nor a message no print was tried or skipped, as when a rework ends
    // before the parameters arrive; the results then stay empty.
    if (!m_jobTitle.isEmpty() || !m_printMessage.isEmpty()) {
        results.insert(QStringLiteral("printed"), doneOk());
        results.insert(QStringLiteral("printer"), m_printer);
        if (!doneOk())
            results.insert(QStringLiteral("printMessage"), m_printMessage);
    }
    sendFinalReportInOneMap(finalReturns(results), doneOk() ? c_statusDone : c_statusFailed, QVariantMap(),
        !m_reworkEnded);
}

} // namespace LabelPrintStep
