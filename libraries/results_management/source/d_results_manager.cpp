/*
 * Ties the database of one run to the command bus: opens or creates it, recovers it when it fails
 * validation, closes it, and sends answers and errors to other components. The constructor
 * connects the messenger and binds the command codes of a table to member functions. The handler
 * pointer, the file info and the availability flag form the shared state; a load is refused while
 * a handler still exists, so a close has to finish first. Answers leave through sendReturnValue(),
 * which turns two codes addressed to this object itself into signals instead of bus messages.
 */
#include <results_management/d_results_manager.h>

#include "d_results_manager_texts.h"
#include <results_management/database.h>
#include <results_management/result_database_handler.h>
#include <results_management/results_database_definition.h>

#include <plugins_management/bus/d_messenger.h>
#include <utilities/logging/d_utilities_log.h>

#include <QFile>

const QString DResultsManager::c_buildReportExamplePreviewCode = QStringLiteral("buildReportExamplePreview");
const QString DResultsManager::c_generatePdfFromResultFileCode = QStringLiteral("generatePdfFromResultFile");

namespace {

const QString c_messengerName = QStringLiteral("Results Manager");
const QString c_databaseErrorCode = QStringLiteral("databaseError");
const QString c_defaultReturnCommand = QStringLiteral("ReturnValue");

} // namespace

// The bus knows the commands in this order; observers rely on the names.
const DResultsManager::CommandEntry DResultsManager::c_commands[] = {
    { "Initialize", &DResultsManager::cmdInitialize },
    { "SequenceStarted", &DResultsManager::cmdSequenceStarted },
    { "SequenceEnded", &DResultsManager::cmdSequenceEnded },
    { "RunOutputsReady", &DResultsManager::cmdRunOutputsReady },
    { "UpdateActionsData", &DResultsManager::cmdUpdateActionsData },
    { "RenameDatabase", &DResultsManager::cmdRenameDatabase },
    { "BeginStep", &DResultsManager::cmdBeginStep },
    { "StepResumed", &DResultsManager::cmdStepResumed },
    { "StepStopped", &DResultsManager::cmdStepStopped },
    { "EndStep", &DResultsManager::cmdEndStep },
    { "AddSequenceComment", &DResultsManager::cmdAddSequenceComment },
    { "AddStepComment", &DResultsManager::cmdAddStepComment },
    { "SetActionAsToDo", &DResultsManager::cmdSetActionAsToDo },
    { "SetActionAsDisabled", &DResultsManager::cmdSetActionAsDisabled },
    { "EndAction", &DResultsManager::cmdEndAction },
    { "SkipAllActions", &DResultsManager::cmdSkipAllActions },
    { "UpdateSequenceStatus", &DResultsManager::cmdUpdateSequenceStatus },
    { "UpdateSequenceData", &DResultsManager::cmdUpdateSequenceData },
    { "GetSequenceName", &DResultsManager::cmdGetSequenceName },
    { "UpdatePollingStatus", &DResultsManager::cmdUpdatePollingStatus },
    { "GetSequenceStatus", &DResultsManager::cmdGetSequenceStatus },
    { "GetCurrentStepExecOrder", &DResultsManager::cmdGetCurrentStepExecOrder },
    { "GetStepStatus", &DResultsManager::cmdGetStepStatus },
    { "GetSequenceData", &DResultsManager::cmdGetSequenceData },
    { "GetPlugin", &DResultsManager::cmdGetPlugin },
    { "GetUnit", &DResultsManager::cmdGetUnit },
    { "GetStep", &DResultsManager::cmdGetStep },
    { "GetSequenceInfo", &DResultsManager::cmdGetSequenceInfo },
    // Singular on the bus, although it lists every step execution.
    { "GetExecutedStep", &DResultsManager::cmdGetExecutedSteps },
    { "GetExecutedStepAction", &DResultsManager::cmdGetExecutedStepAction },
    { "GetEvents", &DResultsManager::cmdGetEvents },
    { "GetSequenceJson", &DResultsManager::cmdGetSequenceJson },
    { "GetActionStatus", &DResultsManager::cmdGetActionStatus },
    { "GetExecutedActions", &DResultsManager::cmdGetExecutedActions },
    { "GetLastExecutedActions", &DResultsManager::cmdGetLastExecutedActions },
    { "GetLastStepExecInProgress", &DResultsManager::cmdGetLastStepExecInProgress },
    { "GetLastError", &DResultsManager::cmdGetLastError },
    { "PreparePDFGenerator", &DResultsManager::cmdPreparePDFGenerator },
    { "PDFSetTemplateFromFile", &DResultsManager::cmdPDFSetTemplateFromFile },
    { "PDFGenerate", &DResultsManager::cmdPDFGenerate },
    { "PDFOpenDesigner", &DResultsManager::cmdPDFOpenDesigner },
};

QUuid DResultsManager::resultsManagerUuid()
{
    static const QUuid id(QStringLiteral("{eebad5e9-90c7-423b-be2b-3ede652443d6}"));
    return id;
}

QUuid DResultsManager::sequencerUuid()
{
    static const QUuid id(QStringLiteral("{08ce786e-b99a-4895-b8a5-c0177acfdde6}"));
    return id;
}

// When the connection fails, the constructor returns early and no command is declared. The slots
// still work on the database, which is why the senders test m_messenger for null before use.
DResultsManager::DResultsManager(QObject *parent)
    : DObject(parent)
    , m_uuid(resultsManagerUuid())
{
    // Registered before the messenger exists, so that variants and queued signals can already
    // carry these types when the first command arrives.
    qRegisterMetaType<pDResultsFileInfo>("pDResultsFileInfo");
    // Column lists in requests and typed rows in answers travel as these types.
    ResultsDatabaseDefinition::registerMetaTypes();
    m_messenger = DMessenger::createAndInitMessenger(c_messengerName, m_uuid, this);
    if (!m_messenger || !m_messenger->connectToManager()) {
        D_LOG(critical) << "ERROR: DResultsManager could not connect to messenger";
        return;
    }
    declareCommands();
}

DResultsManager::~DResultsManager()
{
    sltCloseDataBase();
    setDatabaseFileInfo(pDResultsFileInfo());
    m_currentUserName.clear();
    m_messenger.reset();
    m_databaseHandler.clear();
}

void DResultsManager::declareCommands()
{
    for (const CommandEntry &entry : c_commands)
        m_messenger->declareCommand(QString::fromLatin1(entry.code),
                                    DMessenger::CommandHandler(this, entry.handler));
}

// Reads the flag and not the handler pointer: after sltCloseDataBase() the answer is already
// false, although the handler may still wait for its deletion.
bool DResultsManager::isDatabaseAvailable() const
{
    return m_databaseAvailable.load();
}

// Sets the info and the flag together, so that a null info means no database. Changing one without
// the other would make isDatabaseAvailable() wrong.
void DResultsManager::setDatabaseFileInfo(const pDResultsFileInfo &info)
{
    m_databaseFileInfo = info;
    m_databaseAvailable.store(!info.isNull());
}

// The error lives in the handler and is gone once that is dropped, so it has to be read before
// dropHandlerNow(). Without a handler the text is empty.
QString DResultsManager::currentLastError() const
{
    return m_databaseHandler ? m_databaseHandler->lastError().text() : QString();
}

// An empty destination means that nobody waits for the answer. The two codes for this object's own
// uuid are handled without the messenger; anything else, its own uuid with another code included,
// goes over the bus.
void DResultsManager::sendReturnValue(const QString &srcCommand, const QString &destination, bool success,
                                      const QVariantMap &returnValues, const QString &returnCommand)
{
    if (destination.isEmpty())
        return;

    const bool toMyself = QUuid(destination) == m_uuid;
    if (toMyself && srcCommand == c_buildReportExamplePreviewCode) {
        // The output is copied and the database closed before the signal, so receivers find
        // isDatabaseAvailable() false. The handler itself goes later, from the event loop, so a
        // load started directly from a connected slot is refused.
        const QString output = returnValues.value(QStringLiteral("output")).toString();
        sltCloseDataBase();
        emit sigReportExamplePreviewBuilt(success, output);
        return;
    }
    if (toMyself && srcCommand == c_generatePdfFromResultFileCode) {
        const QString output = returnValues.value(QStringLiteral("output")).toString();
        const QString message = success ? QStringLiteral("PDF generated successfully")
                                        : returnValues.value(QStringLiteral("lastError")).toString();
        sltCloseDataBase();
        emit sigPdfGeneratedFromResultFile(success, output, message);
        return;
    }
    if (!m_messenger)
        return;

    // Both inserts replace entries of the same name, so on this path a caller cannot supply its
    // own "success" or "lastError".
    QVariantMap values = returnValues;
    values.insert(QStringLiteral("success"), success);
    values.insert(QStringLiteral("lastError"), currentLastError());
    // The answer is nested: a GetStepStatus request that names no return command comes back as
    // ReturnValue, with srcCommand telling which request it answers and the results under
    // returnValues.
    const QVariantMap data { { QStringLiteral("srcCommand"), srcCommand },
                             { QStringLiteral("returnValues"), values } };
    m_messenger->sendACommand(destination, returnCommand.isEmpty() ? c_defaultReturnCommand : returnCommand,
                              data);
}

void DResultsManager::sendDatabaseError(const char *messageId)
{
    if (!m_messenger)
        return;
    m_messenger->sendACommand(sequencerUuid(), c_databaseErrorCode,
                              { { QStringLiteral("message"), ResultsManagerTexts::userText(messageId) } });
}

void DResultsManager::sendDbLostConnectionError(int line)
{
    D_LOG(critical) << "Database acces failure from file line" << line;
    sendDatabaseError(ResultsManagerTexts::c_accessLost);
}

// Overwrites the member without deleting what it held, so the previous handler must be gone:
// sltLoadDataBase() checks this, and the fallback steps call dropHandlerNow() first. The idle
// delay is set before the caller validates or queries anything.
ResultDatabaseHandler *DResultsManager::createHandler(const QString &path, bool createNew)
{
    m_databaseHandler = new ResultDatabaseHandler(path, createNew ? Database::CreateNew : Database::OpenExisting,
                                                  this);
    m_databaseHandler->database()->setIdleCloseDelay(m_databaseIdleCloseDelayMs);
    return m_databaseHandler;
}

// Deletes at once instead of through the event loop, because the fallback replaces the file and
// opens a new handler within the same call.
void DResultsManager::dropHandlerNow()
{
    delete m_databaseHandler.data();
    m_databaseHandler.clear();
}

// A new run (isContinue false) creates the file and skips validation, fallback and planning; a
// resumed one goes through them in that order. The two guards return without a signal and leave
// the availability as it was.
void DResultsManager::sltLoadDataBase(pDResultsFileInfo databaseFileInfo, const QVariantMap &extraParameters,
                                      bool isContinue)
{
    if (m_databaseHandler) {
        D_LOG(critical) << "ERROR: base de données toujours en utilisation";
        return;
    }
    if (databaseFileInfo.isNull() || !databaseFileInfo->isValid()) {
        D_LOG(critical) << "ERROR: Invalid data to load database";
        return;
    }

    createHandler(databaseFileInfo->getDatabaseFilePathToSave(false), !isContinue);
    // The fallback starts only after a failed validation. If it succeeds, m_databaseHandler points
    // to another handler than the one created above; if it fails, the handler is already dropped
    // and no file info was set, so a further load is not refused.
    if (isContinue && !m_databaseHandler->validateDatabase() && !loadWithFallback(databaseFileInfo))
        return;
    if (isContinue)
        planExecutionsInProgress();

    // Reached only with a usable database. The extra values are written before the signal, so that
    // listeners already find them.
    setDatabaseFileInfo(databaseFileInfo);
    for (auto it = extraParameters.cbegin(); it != extraParameters.cend(); ++it)
        m_databaseHandler->setSequenceDataValue(it.key(), it.value());
    emit sigDatabaseAvailableChanged();
}

void DResultsManager::planExecutionsInProgress()
{
    int planned = 0;
    if (!m_databaseHandler->planExecutionsInProgress(&planned)) {
        D_LOG(critical) << "ERROR: the planned actions of the step in progress could not be completed:"
                        << currentLastError();
        return;
    }
    if (planned > 0)
        D_LOG(warning) << "WARNING: the step in progress lacked" << planned
                       << "planned actions: they are planned again before the run goes on";
}

// Tries the distant copy before a second local attempt and stops at the first that validates. On
// success the handler is open on the save path in both cases; on failure it is null and the
// sequencer has been told.
bool DResultsManager::loadWithFallback(const pDResultsFileInfo &info)
{
    const QString savePath = info->getDatabaseFilePathToSave(false);
    const QString loadPath = info->getDatabaseFilePathToLoad(false);
    D_LOG(warning) << "[DResultsManager] Fallback START: primary path failed validation."
                   << "savePath =" << savePath << ", loadPath =" << loadPath << ", reason =" << currentLastError();
    dropHandlerNow();

    // With equal paths the restore would remove its own source, so that case goes straight to the
    // local retry.
    if (!loadPath.isEmpty() && loadPath != savePath && restoreFromDistantCopy(savePath, loadPath))
        return true;
    if (retryLocal(savePath))
        return true;

    D_LOG(critical) << "[DResultsManager] Fallback END: all sources failed for" << info->getDatabaseFileName(false);
    sendDatabaseError(ResultsManagerTexts::c_initError);
    return false;
}

bool DResultsManager::restoreFromDistantCopy(const QString &savePath, const QString &loadPath)
{
    if (!QFile::exists(loadPath)) {
        D_LOG(warning) << "[DResultsManager] Fallback step 2: distant path configured but file is missing:"
                       << loadPath;
        return false;
    }

    D_LOG(warning) << "[DResultsManager] Fallback step 2: testing distant copy:" << loadPath;
    // The scope below destroys the temporary handler before the file is copied, which is why the
    // result and the error text are carried out in variables.
    QString reason;
    bool distantValid = false;
    {
        ResultDatabaseHandler distant(loadPath, Database::OpenExisting, this);
        distantValid = distant.validateDatabase();
        reason = distant.lastError().text();
    }
    if (!distantValid) {
        D_LOG(warning) << "[DResultsManager] Fallback step 2: distant copy is also invalid, reason:" << reason;
        return false;
    }

    D_LOG(warning) << "[DResultsManager] Fallback step 2: distant copy is valid,"
                   << "restoring local from distant:" << loadPath << "->" << savePath;
    // QFile::copy() refuses to overwrite, so the local file has to go first, and only after the
    // distant copy has passed validation.
    QFile local(savePath);
    if (local.exists() && !local.remove()) {
        D_LOG(critical) << "[DResultsManager] Fallback step 2: cannot remove corrupted local file:" << savePath
                        << ", reason:" << local.errorString();
        return false;
    }
    if (!QFile::copy(loadPath, savePath)) {
        D_LOG(critical) << "[DResultsManager] Fallback step 2: copy from distant to local failed:" << loadPath
                        << "->" << savePath;
        return false;
    }

    // The file is validated again at its new place; on failure the handler is dropped, so that
    // retryLocal() starts with none.
    if (createHandler(savePath, false)->validateDatabase())
        return true;
    D_LOG(critical) << "[DResultsManager] Fallback step 2: restored local file is still invalid";
    dropHandlerNow();
    return false;
}

bool DResultsManager::retryLocal(const QString &savePath)
{
    D_LOG(warning) << "[DResultsManager] Fallback step 3: retrying local path:" << savePath;
    if (createHandler(savePath, false)->validateDatabase())
        return true;
    D_LOG(critical) << "[DResultsManager] Fallback step 3: local retry failed, reason:" << currentLastError();
    dropHandlerNow();
    return false;
}

void DResultsManager::sltCloseDataBase()
{
    if (!m_databaseHandler)
        return;
    // The guarded pointer clears itself once the deletion has run; until
    // then a new load is refused.
    m_databaseHandler->deleteLater();
    setDatabaseFileInfo(pDResultsFileInfo());
    emit sigDatabaseAvailableChanged();
}

// Unlike with sltCloseDataBase(), the handler is closed and deleted before this returns, so a new
// load can follow at once.
void DResultsManager::sltCloseDataBaseSync()
{
    if (!m_databaseHandler)
        return;
    m_databaseHandler->closeDatabaseSync();
    dropHandlerNow();
    setDatabaseFileInfo(pDResultsFileInfo());
    emit sigDatabaseAvailableChanged();
}

void DResultsManager::sltSetCurrentUserName(const QString &userName)
{
    m_currentUserName = userName;
}
