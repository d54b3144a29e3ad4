/*
 * Brings another run's status letter and, when wanted, its report PDF into the current run, from
 * folders or over HTTP. A states machine drives the work: the arriving sequence parameters submit
 * the event for one source, the source submits TrProccess once its data is held, and placing the
 * report starts a timer whose event leads to the closing reports. Both sources share m_tempPdf,
 * m_sequenceStatus and the doneOk flag, so the placing code need not know which one ran. A failure
 * reports the actions but submits no event, so the chart rests where it is until a skip.
 */
#include "d_cmd_start_externalResults.h"

#include "external_results_states_machine.h"
#include "external_results_timings.h"

#include <comm/d_connection_manager.h>
#include <comm/d_http_client.h>
#include <results_management/d_results_file_info.h>
#include <results_management/d_results_files_model.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace ExternalResultsStep {

namespace {

const QString c_stepReturn = QStringLiteral("stepReturn");
const QString c_message = QStringLiteral("message");
const QString c_apiServer = QStringLiteral("api_server");
// The pause between the report being placed, or found not to be wanted, and TrStepDone.
const int c_finishDelayMs = 1000;
// Only compared with m_retriesLeft, to tell the first failure from later ones in the log. The
// counter starts from its own 10 in the header, so the two numbers must stay equal.
const int c_retries = 10;

// QFileInfo::fileName() is empty for a path that ends in a slash, which would leave the folder out
// of notFoundText. "/data/reports/" becomes "/data/reports"; of two closing slashes one stays.
QString withoutOneTrailingSlash(QString path)
{
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

// Connects the chart and the special commands, but reads no parameter: the instance the plug-in
// creates has none, and executeTheCommand reads them later.
DCmdStartExternalResults::DCmdStartExternalResults(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Variables ec"), parameters, parent)
{
    // The keys are matched with their letter case: "o" has no text here and is refused by
    // takeStatusLetter.
    m_statusTexts = { { QStringLiteral("O"), QStringLiteral("OK") }, { QStringLiteral("K"), QStringLiteral("NOK") },
                      { QStringLiteral("P"), QStringLiteral("PENDING") } };
    // A code without an entry, such as 4, gives an empty text in processStatusReply, and the step
    // fails all the same.
    m_errorTexts = { { 1, QStringLiteral("File not found") }, { 2, QStringLiteral("Internal error") },
                     { 3, QStringLiteral("Invalid sequence id or serial number") } };
    // doneOk doubles as the go-on flag: the first failure lowers it, and later stages look at it
    // before they act.
    setDoneOk(true);
    setStatesMachine(QSharedPointer<QScxmlStateMachine>(new ExternalResultsStatesMachine));

    // No plain-text fallback: a station whose TLS settings cannot be built
    // is not asked at all (the step fails when it would ask it).
    m_http = DConnectionManager::instance()->createHttpClient(c_apiServer, QString());
    // Without a client the folder source still works, so a null one is no failure yet. As a child,
    // the client is deleted with the command.
    if (m_http) {
        m_http->setParent(this);
        m_http->setTimeout(Timings::requestTimeout.ms());
    }

    // The handlers are attached before startStatesMachine, so that a state entered early does not
    // go unheard.
    onStateEntered(QStringLiteral("PsHalvoTarget"), [this] { onHalvoTargetEntered(); });
    onStateEntered(QStringLiteral("PsFolderTarget"), [this] { onFolderTargetEntered(); });
    onStateEntered(QStringLiteral("PsProcessData"), [this] { onProcessDataEntered(); });
    onStateEntered(QStringLiteral("PsStepDone"), [this] { stepDone(); });
    startStatesMachine();

    // This is how the answer to sendUpdateSequenceParameters comes back.
    declareStepSpecialCommand(
        QStringLiteral("UpdateSequenceParameters"), [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    // Both skips share a handler that ignores their data, so skipping one action ends the whole
    // step.
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
}

DCmdStartExternalResults::DCmdStartExternalResults(QObject *parent)
    : DCmdStartExternalResults(QVariantMap(), parent)
{
}

DCmdStartExternalResults::~DCmdStartExternalResults() = default;

// Only the parent is carried over; the new command gets its own chart, client and flags.
QSharedPointer<ICommand> DCmdStartExternalResults::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartExternalResults>(new DCmdStartExternalResults(parameters, parent()));
}

// Missing identity fields do not make this return false: the command stays alive, so that it can
// still report its actions as failed and be skipped.
bool DCmdStartExternalResults::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readStepIdAndFlags();
    m_saveIn = getParameterValue(QStringLiteral("saveIn")).toString();
    m_resultLocationType = getParameterValue(QStringLiteral("resultLocationType")).toString();
    m_importAndMerge = getParameterValue(QStringLiteral("importAndMerge")).toBool();
    m_sequenceId = getParameterValue(QStringLiteral("sequenceId")).toString();
    m_sequenceName = getParameterValue(QStringLiteral("sequenceName")).toString();
    m_serialNumber = getParameterValue(QStringLiteral("serialNumber")).toString();
    // A first value: the station source keeps it, while the folder source works it out again from
    // "resultLocation".
    m_pdfWanted = m_importAndMerge;

    sendUpdateSequenceParameters();
    buildActionList(readActionMaps());

    // The fetched report waits in a folder of this command's own, gone with
    // it: no run of another step can take it, and the working folder need
    // not be writable.
    m_tempDir.reset(new QTemporaryDir);
    // An invalid folder leaves m_tempPdf empty and does not fail the step here, since a
    // status-only run needs no file. Both sources test for the empty path before they write.
    if (m_tempDir->isValid())
        m_tempPdf = m_tempDir->filePath(QStringLiteral("recieved_sequence_result_temp.pdf"));
    else
        D_LOG(critical) << "DCmdStartExternalResults: no temporary folder:" << m_tempDir->errorString();

    // All three fields are looked at before failing, so one message names every gap, for example
    // "Sequence ID, Serial number". The texts are seen before tag replacement, so
    // "{{SERIAL_NUMBER}}" counts as given.
    QStringList missing;
    if (m_sequenceId.isEmpty())
        missing << QStringLiteral("Sequence ID");
    if (m_sequenceName.isEmpty())
        missing << QStringLiteral("Sequence name");
    if (m_serialNumber.isEmpty())
        missing << QStringLiteral("Serial number");
    if (!missing.isEmpty()) {
        // The actions are reported when the sequence parameters arrive, with "stepStarted".
        const QString error = QStringLiteral("ERROR: Missing sequence field(s): %1").arg(missing.join(QStringLiteral(", ")));
        D_LOG(critical) << error;
        sendMessage(error);
        setDoneOk(false);
    }

    m_finishTimer = new QTimer(this);
    m_finishTimer->setSingleShot(true);
    m_finishTimer->setInterval(c_finishDelayMs);
    connect(m_finishTimer, &QTimer::timeout, this, [this] { submitChartEvent(QStringLiteral("TrStepDone")); });
    return true;
}

// Acts only while the chart is in PsStart, so parameters that come again after a source was chosen
// change nothing.
void DCmdStartExternalResults::cmdRcvSeqParameters(const QVariantMap &data)
{
    if (!statesMachine() || !statesMachine()->isActive(QStringLiteral("PsStart")))
        return;
    // The identity check in executeTheCommand has failed. The stepStarted event goes first, then
    // the failed actions, and no source is entered.
    if (!doneOk()) {
        sendStepStartedEvent();
        actionFinished();
        return;
    }
    const QVariantMap parameters = data.value(QStringLiteral("parameters")).toMap();
    // An empty map fails with neither stepStarted nor a message, and the chart stays in PsStart
    // until a skip.
    if (parameters.isEmpty()) {
        setDoneOk(false);
        actionFinished();
        return;
    }
    // Tags are replaced in the id and the serial number only; the sequence name is used as
    // configured.
    m_sequenceId = replaceTagsInText(m_sequenceId, parameters);
    m_serialNumber = replaceTagsInText(m_serialNumber, parameters);
    m_resultsFileBaseName = parameters.value(QStringLiteral("resultsFileBaseName")).toString();
    m_pdfReportsDirectorySavePath = parameters.value(QStringLiteral("pdfReportsDirectorySavePath")).toString();

    // The types are matched with their letter case, so "Folder" ends in the last branch, where the
    // error is logged but not sent as a message.
    if (m_resultLocationType == QLatin1String("socket")) {
        submitChartEvent(QStringLiteral("TrGetResultsFromHalvo"));
    } else if (m_resultLocationType == QLatin1String("folder")) {
        submitChartEvent(QStringLiteral("TrGetResultsFromFolder"));
    } else {
        fail(QStringLiteral("ERROR: result location type is incorrect"), false);
    }
}

void DCmdStartExternalResults::cmdSkip(const QVariantMap &)
{
    // Lowered before actionFinished, so that actions not yet reported go out as failed.
    setDoneOk(false);
    actionFinished();
    // A running retry timer would otherwise send one more status request after the skip.
    if (m_retryTimer)
        m_retryTimer->stop();
    // Cleared before abort, so that onReply drops a reply the abort may bring.
    m_outstanding = Request::None;
    if (m_http)
        m_http->abort();
    submitChartEvent(QStringLiteral("TrStepDone"));
}

// Folder source ---------------------------------------------------------------

void DCmdStartExternalResults::onFolderTargetEntered()
{
    // The checks run in stages: folders, report name, database status, copy. Each stage after the
    // first runs only while doneOk holds, so the first error is the one reported, and a missing
    // report is found before the status is stored.
    sendStepStartedEvent();
    const QString resultLocation = withoutOneTrailingSlash(getParameterValue(QStringLiteral("resultLocation")).toString());
    const QString rawResultLocation =
        withoutOneTrailingSlash(getParameterValue(QStringLiteral("rawResultLocation")).toString());
    // The status needs both a folder to read it from and a parameter to store it in. Without them
    // the step can still place a report, and its own status stays empty.
    const bool rawWanted = !m_saveIn.isEmpty() && !rawResultLocation.isEmpty();

    // Either part alone is a valid step, neither is not. With importAndMerge set, an empty
    // "resultLocation" and a raw folder given, only the status is brought.
    if (!resultLocation.isEmpty() && m_importAndMerge) {
        m_pdfWanted = true;
    } else {
        m_pdfWanted = false;
        if (!rawWanted) {
            fail(QStringLiteral("ERROR: Incorrect step configuration"));
            return;
        }
    }

    QString error;
    // Keeps the text instead of calling fail(), so that logging, sending and reporting happen
    // once, after the last stage.
    const auto failWith = [&](const QString &text) {
        error = text;
        setDoneOk(false);
    };
    if (m_pdfWanted && !QFileInfo(resultLocation).isDir())
        failWith(QStringLiteral("ERROR: PDF Results folder is not reachable"));
    if (doneOk() && rawWanted && !QFileInfo(rawResultLocation).isDir())
        failWith(QStringLiteral("ERROR: Raw Results folder is not reachable"));

    QString pdfName;
    if (doneOk() && m_pdfWanted) {
        QString notFound;
        pdfName = findResultFile(resultLocation, QStringLiteral("pdf"), notFound);
        if (pdfName.isEmpty())
            failWith(notFound);
    }
    if (doneOk() && rawWanted) {
        // The letter comes from the database found for the run: "SN1_SEQ1_3_Name_O.sqlite" gives
        // "O", which is stored as "OK". A null result means that the run has none.
        const pDResultsFileInfo database = DResultsFilesModel::getDatabaseFileFromModel(
            { { QStringLiteral("databasesDirectoryLoadPath"), rawResultLocation } }, m_sequenceId, m_sequenceName,
            m_serialNumber);
        if (!database)
            failWith(notFoundText(rawResultLocation));
        else if (!takeStatusLetter(database->getStatus()))
            failWith(QStringLiteral("ERROR: raw result file does not have the correct status format"));
    }
    // QFile::copy does not overwrite, so the temporary path is cleared first. The report goes
    // there and not straight to its target because both sources hand it over to
    // onProcessDataEntered in the same place.
    if (doneOk() && m_pdfWanted) {
        removeExistingFile(m_tempPdf);
        if (m_tempPdf.isEmpty() || !QFile::copy(resultLocation + QLatin1Char('/') + pdfName, m_tempPdf))
            failWith(QStringLiteral("ERROR: could not copy result file from the target folder"));
    }

    if (!error.isEmpty()) {
        D_LOG(critical) << error;
        sendMessage(error);
    }
    if (doneOk())
        submitChartEvent(QStringLiteral("TrProccess"));
    else
        actionFinished();
}

// SN1, SEQ1, Name and pdf give "^SN1_SEQ1_.*_Name\.pdf$", which matches "SN1_SEQ1_10_Name.pdf".
// The anchors keep out longer names such as "XSN1_SEQ1_10_Name.pdf".
QString DCmdStartExternalResults::fileNamePattern(const QString &serialNumber, const QString &sequenceId,
                                                  const QString &sequenceName, const QString &extension)
{
    // The values may come from a scanned serial: a "*", "?" or "[" in them
    // is a character of the name, never a wildcard that selects another run.
    const auto part = [](const QString &value) {
        return value.isEmpty() ? QStringLiteral(".*") : QRegularExpression::escape(value);
    };
    return QStringLiteral("^%1_%2_.*_%3\\.%4$")
        .arg(part(serialNumber), part(sequenceId), part(sequenceName), part(extension));
}

QString DCmdStartExternalResults::findResultFile(const QString &folder, const QString &extension,
                                                 QString &error) const
{
    const QRegularExpression pattern(fileNamePattern(m_serialNumber, m_sequenceId, m_sequenceName, extension),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    // A folder that cannot be read gives an empty list and so ends in the not-found text.
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (const QString &name : entries) {
        if (pattern.match(name).hasMatch())
            names << name;
    }
    if (names.isEmpty()) {
        error = notFoundText(folder);
        return QString();
    }
    // Plain character order, so "_9_" is taken over "_10_".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a > b; });
    return names.first();
}

// Serves reports and databases alike, and shows only the last part of the folder's path:
// "/data/reports" appears as "reports".
QString DCmdStartExternalResults::notFoundText(const QString &folder) const
{
    return QStringLiteral("ERROR: result file not found in the target folder: ") + QFileInfo(folder).fileName()
        + QStringLiteral("\n Sequence: ") + m_sequenceId + QLatin1Char('_') + m_sequenceName
        + QStringLiteral(", Serial number: ") + m_serialNumber;
}

// Placing and finishing ------------------------------------------------------

void DCmdStartExternalResults::onProcessDataEntered()
{
    // Each way out without starting the timer leaves the chart in this state, so the timer may
    // only be started once nothing is left that can fail.
    if (!doneOk())
        return;
    if (!m_pdfWanted) {
        // Calling start() on a running timer would begin its interval anew.
        if (!m_finishTimer->isActive())
            m_finishTimer->start();
        return;
    }
    // With the save path "/out/pdf", the base name "run-7" and stepExecOrder 1, the report becomes
    // "/out/pdf/run-7/1.pdf". mkpath creates missing parent folders too.
    const QString folder = m_pdfReportsDirectorySavePath + QLatin1Char('/') + m_resultsFileBaseName;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        fail(QStringLiteral("ERROR: could not create results folder"));
        return;
    }
    const QString target =
        folder + QLatin1Char('/') + getParameterValue(QStringLiteral("stepExecOrder")).toString() + QStringLiteral(".pdf");
    // QFile::copy refuses an existing target, so a report placed by an earlier run of this step
    // has to go first. This failure and that of the copy are logged but not sent as messages.
    if (!removeExistingFile(target)) {
        fail(QStringLiteral("ERROR: could not copy result file (a result file with the same name could not be deleted)"),
             false);
        return;
    }
    if (!QFile::copy(m_tempPdf, target)) {
        fail(QStringLiteral("ERROR: could not copy result file to the sequence folder"), false);
        return;
    }
    // The result does not matter here: the report is in place, and the temporary folder takes what
    // is left with it.
    removeExistingFile(m_tempPdf);
    if (!m_finishTimer->isActive())
        m_finishTimer->start();
}

// After a skip the actions have already gone out and actionFinished does nothing; the closing
// stepReturn and stepFinished are sent in either case, in this order.
void DCmdStartExternalResults::stepDone()
{
    actionFinished();
    sendStepEvent(c_stepReturn, { { QStringLiteral("doneOk"), 2 } });
    sendStepFinished(finalReturns({ { QStringLiteral("sequenceStatus"), m_sequenceStatus } }));
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

void DCmdStartExternalResults::actionFinished()
{
    // fail(), cmdSkip and stepDone can follow one another in one step. The flag keeps the action
    // events to a single set, with the outcome known at the first call.
    if (m_actionsReported)
        return;
    m_actionsReported = true;
    // The values are taken at this moment: after a failure that came before the status was read,
    // "status" is empty.
    const QVariantMap returns { { QStringLiteral("stepId"), stepId() },
                                { QStringLiteral("toolsData"), QVariantMap() },
                                { QStringLiteral("results"),
                                  QVariantMap { { QStringLiteral("status"), m_sequenceStatus },
                                                { QStringLiteral("sequenceId"), m_sequenceId },
                                                { QStringLiteral("serialNumber"), m_serialNumber } } } };
    const int status = doneOk() ? c_statusDone : c_statusFailed;
    for (const QSharedPointer<Action> &action : actions().m_items) {
        if (action)
            sendActionEvents(returns, action->getParameter(QStringLiteral("id")).toString(), doneOk(), status);
    }
}

// Station source ---------------------------------------------------------------

void DCmdStartExternalResults::onHalvoTargetEntered()
{
    // Sent before the checks, so that a failure below still follows a stepStarted event.
    sendStepStartedEvent();
    m_targetIp = getParameterValue(QStringLiteral("targetIp")).toString();
    if (m_targetIp.isEmpty()) {
        fail(QStringLiteral("ERROR: Target ip is empty"));
        return;
    }
    if (!m_http) {
        fail(QStringLiteral("ERROR: the station service \"api_server\" is not available (disabled, or its TLS "
                            "settings cannot be built)"));
        return;
    }
    //% "Connecting to the other station..."
    sendMessage(qtTrId("DCmdStartExternalResults_connecting_to_halvo"));
    sendStatusRequest();
}

// Both requests carry the same three values, so the status and the report are asked for the same
// run. The sequence name travels as "label".
QVariantMap DCmdStartExternalResults::requestQuery() const
{
    return { { QStringLiteral("label"), m_sequenceName }, { QStringLiteral("sequenceId"), m_sequenceId },
             { QStringLiteral("serialNumber"), m_serialNumber } };
}

// Used for the first request and for every retry. m_http must not be null, which
// onHalvoTargetEntered has checked. m_outstanding is set before the request goes out, so that the
// reply finds it however soon it comes.
void DCmdStartExternalResults::sendStatusRequest()
{
    m_outstanding = Request::Status;
    m_http->getWithCallback(m_http->buildServiceUrl(m_targetIp, QStringLiteral("checkStatus")), requestQuery(),
                            [this](bool ok, int, const QVariantMap &data) { onReply(Request::Status, ok, data); });
}

void DCmdStartExternalResults::onReply(Request request, bool ok, const QVariantMap &data)
{
    // A reply that comes after a skip, or one the step no longer waits for, changes nothing.
    if (request != m_outstanding || hasFinished())
        return;
    // Cleared before the reply is handled, because processStatusReply may set it to File; clearing
    // it afterwards would make the report's reply be dropped.
    m_outstanding = Request::None;
    if (!ok) {
        const QString error = data.value(QStringLiteral("error")).toString();
        if (request == Request::Status) {
            D_LOG(critical) << (m_retriesLeft == c_retries ? "DCmdStartExternalResults: HTTP error:"
                                                           : "DCmdStartExternalResults (retry): HTTP error:")
                            << error;
            // The first failure lowers the counter from 10 to 9 and announces 9. The eleventh
            // finds 0 and falls through to fail(), so at most eleven status requests are sent.
            // Only the status request has retries.
            if (m_retriesLeft > 0) {
                --m_retriesLeft;
                D_LOG(critical) << "Retrying... Attempts left: " << m_retriesLeft;
                //% "Connection failed, retrying"
                sendMessage(qtTrId("DCmdStartExternalResults_connection_failed_retrying") + QStringLiteral(": ")
                            + QString::number(m_retriesLeft));
                // A timer, not a blocking wait: skips and keep-alives are served meanwhile.
                if (!m_retryTimer) {
                    m_retryTimer = new QTimer(this);
                    m_retryTimer->setSingleShot(true);
                    connect(m_retryTimer, &QTimer::timeout, this, [this] { sendStatusRequest(); });
                }
                m_retryTimer->start(Timings::retryPause.ms());
                return;
            }
        } else {
            D_LOG(critical) << "DCmdStartExternalResults (file): HTTP error:" << error;
            sendMessage(QStringLiteral("Internal error: ") + error);
        }
        //% "The other station did not answer"
        fail(qtTrId("DCmdStartExternalResults_failed_to_get_response_from_halvo"));
        return;
    }
    setDoneOk(true);
    if (request == Request::Status)
        processStatusReply(data);
    else
        processFileReply(data);
}

void DCmdStartExternalResults::processStatusReply(const QVariantMap &reply)
{
    if (reply.contains(QStringLiteral("errorCode"))) {
        // Set before actionFinished, so that the failed actions carry "NOK". The sequence
        // parameter named by m_saveIn is left as it was, since takeStatusLetter is not reached.
        m_sequenceStatus = QStringLiteral("NOK");
        const int code = reply.value(QStringLiteral("errorCode")).toInt();
        const QString text = m_errorTexts.value(code);
        sendMessage(QStringLiteral("ERROR: ") + text + QStringLiteral(" - ") + m_serialNumber + QLatin1Char(' ')
                    + m_sequenceId + QLatin1Char(' ') + m_sequenceName);
        D_LOG(critical) << "[STEP RESULT] ERROR: status failed, error: " << code << text;
        setDoneOk(false);
        actionFinished();
        return;
    }
    if (!reply.contains(QStringLiteral("sequenceStatus"))) {
        fail(QStringLiteral("ERROR: Server response does not contain wanted data"));
        return;
    }
    // An unknown letter fails as it does in the folder source: a run whose
    // status cannot be read is not passed on as a sound step.
    if (!takeStatusLetter(reply.value(QStringLiteral("sequenceStatus")).toString())) {
        fail(QStringLiteral("ERROR: raw result file does not have the correct status format"));
        return;
    }
    // The report is asked for only once the status is accepted and stored. TrProccess then waits
    // for processFileReply.
    if (m_pdfWanted) {
        m_outstanding = Request::File;
        m_http->getWithCallback(m_http->buildServiceUrl(m_targetIp, QStringLiteral("getResultfile")), requestQuery(),
                                [this](bool ok, int, const QVariantMap &data) { onReply(Request::File, ok, data); });
        return;
    }
    submitChartEvent(QStringLiteral("TrProccess"));
}

void DCmdStartExternalResults::processFileReply(const QVariantMap &reply)
{
    if (!reply.contains(QStringLiteral("file"))) {
        fail(QStringLiteral("ERROR: Server response does not contain wanted data"));
        return;
    }
    const QByteArray content = reply.value(QStringLiteral("file")).toByteArray();
    if (content.isEmpty()) {
        fail(QStringLiteral("Failed to decode the file content from Base64."));
        return;
    }
    QFile file(m_tempPdf);
    if (m_tempPdf.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Failed to open file for writing"));
        return;
    }
    // A short write would leave a cut-off report, so the file is removed and the chart does not go
    // on. Closing comes first: it flushes the buffer before PsProcessData copies the file.
    const bool written = file.write(content) == content.size();
    file.close();
    if (!written) {
        file.remove();
        fail(QStringLiteral("Failed to open file for writing"));
        return;
    }
    submitChartEvent(QStringLiteral("TrProccess"));
}

// Shared -----------------------------------------------------------------------

bool DCmdStartExternalResults::takeStatusLetter(const QString &letter)
{
    // Checked before anything is stored. What is stored is the text and not the letter: "K" gives
    // "NOK".
    if (!m_statusTexts.contains(letter))
        return false;
    m_sequenceStatus = m_statusTexts.value(letter);
    storeSequenceParameter(m_saveIn, m_sequenceStatus, QStringLiteral("the other run's status"));
    return true;
}

// Submits no event and does not stop the caller, which has to return by itself.
void DCmdStartExternalResults::fail(const QString &error, bool shown)
{
    D_LOG(critical) << error;
    if (shown)
        sendMessage(error);
    setDoneOk(false);
    actionFinished();
}

void DCmdStartExternalResults::sendStepStartedEvent()
{
    sendStepStarted(1, { { QStringLiteral("toolsData"), QVariantList() } });
}

void DCmdStartExternalResults::sendMessage(const QString &message)
{
    sendStepEvent(c_stepReturn, { { c_message, message } });
}

// True means that nothing is left at the path, also when there was no file or the path is empty.
bool DCmdStartExternalResults::removeExistingFile(const QString &path)
{
    if (path.isEmpty())
        return true;
    QFile file(path);
    if (file.exists() && !file.remove()) {
        D_STATIC_LOG(critical) << "ERROR: Impossible de supprimer le fichier : " << file.errorString();
        return false;
    }
    return true;
}

} // namespace ExternalResultsStep
