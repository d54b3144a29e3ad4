/*
 * Starts, steers and stops one sequence run at a time and keeps the results manager on a thread of
 * its own. Requests to that manager leave as queued signals, and its answers come back the same
 * way. Commands from the bus pass a sender check before they reach the run methods that direct
 * callers use too. A null m_sequence means there is no run; together with the function mode and
 * the state of the results database it decides whether the sequencer counts as available.
 * Directory paths come from the configured paths first and from the map given to initialize()
 * otherwise.
 */
#include <sequencer/controller/lib_sequencer.h>

#include <access_management/access_control_manager.h>
#include <sequencer/run/d_abstract_gui.h>
#include <core/d_directories_paths.h>
#include <plugins_management/plugin/d_element.h>
#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_field.h>
#include <sequencer/media/d_gui_media.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/run/d_gui_tool.h>
#include <sequencer/media/d_media_constants.h>
#include <sequencer/media/d_media_data.h>
#include <sequencer/media/d_media_panel.h>
#include <plugins_management/bus/d_messenger.h>
#include <results_management/d_results_manager.h>
#include <sequencer/run/d_sequence_node.h>
#include <sync/d_sync_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/run/run_endpoints.h>
#include "sequencer_connections.h"
#include <sequencer/sequencer_errors.h>

#include <QHash>
#include <QQmlEngine>

#include <mutex>

using SequencerConnections::c_queuedUnique;

namespace {

const QString c_keyComment = QStringLiteral("comment");
//! How long the destruction waits for the results thread, then for its termination.
constexpr int c_threadStopTimeoutMs = 2000;
// With the wait above, the destructor spends at most 2000 + 1000 = 3000 ms waiting for the thread.
// The blocking close of the database before it has no time limit.
constexpr int c_threadTerminateTimeoutMs = 1000;
//! The security log level of a refused remote command.
constexpr int c_securityLevel = 4;
// Also the category for results manager answers that arrive from another sender, not only for
// remote commands.
const QString c_securityCategory = QStringLiteral("REMOTE_COMMAND_REFUSED");

// Links the table below to the switch in cmdMsgCmdCallback(). The values are not the kinds that
// skip() takes: "seqSkipStep" is 4 here and ends as skip(1, comment).
enum EnRemoteCommand {
    CeRcStart = 0,
    CeRcStop = 1,
    CeRcPause = 2,
    CeRcResume = 3,
    CeRcSkipStep = 4,
    CeRcSkipAction = 5,
    CeRcSkipSequence = 6,
};

// A new command needs an entry here, one in c_remoteCommandCodes and a case in
// cmdMsgCmdCallback(). A code that is declared but not entered here is looked up as -1 and
// ignored; one that is entered but not declared gets no handler on the bus.
const QHash<QString, int> &remoteCommands()
{
    static const QHash<QString, int> table { { QStringLiteral("seqStartSequence"), CeRcStart },
        { QStringLiteral("seqStopSequence"), CeRcStop }, { QStringLiteral("seqPauseSequence"), CeRcPause },
        { QStringLiteral("seqResumeSequence"), CeRcResume }, { QStringLiteral("seqSkipStep"), CeRcSkipStep },
        { QStringLiteral("seqSkipAction"), CeRcSkipAction }, { QStringLiteral("seqSkipSequence"), CeRcSkipSequence } };
    return table;
}

// The declaration order of the endpoint's commands.
const char *const c_remoteCommandCodes[] = { "seqStartSequence", "seqStopSequence", "seqPauseSequence",
    "seqResumeSequence", "seqSkipStep", "seqSkipAction", "seqSkipSequence" };

} // namespace

const QString Sequencer::C_functionModeNormal = QStringLiteral("Normal");
const QString Sequencer::C_functionModeStepAmend = QStringLiteral("StepAmend");
const QString Sequencer::C_functionModeSequenceRework = QStringLiteral("SequenceRework");
// Has to stay below the three texts: statics of one source file are initialised from top to
// bottom, so a list placed above them would copy empty strings. The first entry also serves as the
// fallback in applyFunctionMode().
const QStringList Sequencer::C_functionModes
    = { Sequencer::C_functionModeNormal, Sequencer::C_functionModeSequenceRework, Sequencer::C_functionModeStepAmend };

// One fixed identifier for the class, not one per object: the constructor copies it into m_uuid,
// and the messenger is made with it.
QUuid Sequencer::sequencerUuid()
{
    return RunEndpoints::c_sequencerId;
}

QUuid Sequencer::resultsManagerUuid()
{
    return RunEndpoints::c_resultsManagerId;
}

QUuid Sequencer::informationServerUuid()
{
    return RunEndpoints::c_informationServerId;
}

// ------------------------------------------------------------ construction

QSharedPointer<Sequencer> Sequencer::create(
    const QSharedPointer<QJsonObject> &mainConfiguration, bool autoLaunch, bool autoSerialNumber)
{
    QSharedPointer<Sequencer> sequencer(new Sequencer(mainConfiguration, autoLaunch, autoSerialNumber));
    // Can only be set once the constructor has returned and the shared pointer exists, so nothing
    // that runs inside the constructor may rely on m_self.
    sequencer->m_self = sequencer;
    return sequencer;
}

// The order matters: error codes, QML types and proxies first, then the results manager with its
// links and thread, and the messenger last, so that no bus command arrives before the results
// thread has been started. Automatic serial numbers hold only together with automatic launch:
// autoLaunch false with autoSerialNumber true gives m_autoSerialNumber false.
Sequencer::Sequencer(const QSharedPointer<QJsonObject> &mainConfiguration, bool autoLaunch, bool autoSerialNumber,
    QObject *parent)
    : QObject(parent)
    , m_uuid(sequencerUuid())
    , m_autoLaunch(autoLaunch)
    , m_autoSerialNumber(autoLaunch && autoSerialNumber)
    , m_graph(1000)
    , m_sequenceFilesModel(this)
    , m_sequencesProxyModel(this)
    , m_resultsFilesModel(this)
    , m_resultsProxyModel(this)
    , m_accessControlManager(AccessControlManager::getInstance(QString()))
    , m_mainConfiguration(mainConfiguration)
    , m_functionMode(C_functionModeNormal)
{
    SequencerErrors::registerAll();
    setObjectName(QStringLiteral("Sequencer"));
    registerQmlTypes();
    setUpProxies();

    if (m_accessControlManager) {
        // Who is logged in already, so that the first change tells a logout from nobody.
        m_userName = m_accessControlManager->getUserName();
        connect(m_accessControlManager, &AccessControlManager::sigCurrentLoggedUserChanged, this,
            &Sequencer::sltUserNameChanged, Qt::UniqueConnection);
    }
    // The object is connected to itself through the event loop: emitting one of these signals
    // returns at once, and the work is done later on the sequencer's thread.
    connect(this, &Sequencer::sigSetResultFilter, this, &Sequencer::sltSetResultFilter, Qt::QueuedConnection);
    connect(this, &Sequencer::sigSetSequencesFilter, this, &Sequencer::sltSetSequencesFilter, Qt::QueuedConnection);
    connect(this, &Sequencer::sigLoadSequencesDirectory, this, &Sequencer::sltLoadSequencesDirectory,
        Qt::QueuedConnection);
    connect(&m_sequenceFilesModel, &SequenceFilesModel::modelUpdated, this,
        &Sequencer::sltLoadingSequencesDirectoryDone, Qt::QueuedConnection);
    connect(&m_resultsFilesModel, &DResultsFilesModel::modelUpdated, this, &Sequencer::sltLoadingResultsDirectoryDone,
        Qt::QueuedConnection);

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("ThreadFor") + objectName());

    // Made without a parent, because Qt refuses to move an object that has one to another thread.
    // Until the thread is started, this constructor has to delete it on failure.
    auto *resultsManager = new DResultsManager();
    const int errorCode = connectResultsManager(resultsManager);
    if (errorCode != 0) {
        D_LOG(critical) << "ERROR: Failure to connect Sequencer object" << this << "to DResultsManager"
                        << resultsManager << ", errorCode =" << SequencerConnections::errorText(errorCode);
        m_thread->quit();
        if (!m_thread->wait(c_threadStopTimeoutMs))
            D_LOG(critical) << "ERROR: Failure to stop the Sequencer Thread";
        m_thread->deleteLater();
        // The thread never ran, so nothing else deletes the manager.
        delete resultsManager;
        // Leaves m_resultManager and m_messenger null. checkSequencerAvailable() then answers
        // false and sendCommandTo() refuses to send.
        return;
    }

    // The results thread deletes the manager when it finishes (its deferred
    // deletion is connected above); the shared pointer only refers to it.
    m_resultManager = QSharedPointer<DResultsManager>(resultsManager, [](DResultsManager *) {});
    // Has to be called here, on the thread that owns the manager now, since an object can only be
    // pushed away from its own thread. From here on it is reached through queued signals, and its
    // slots run on m_thread.
    resultsManager->moveToThreadWithChildren(m_thread);
    m_thread->start(QThread::InheritPriority);

    createMessenger();
}

Sequencer::~Sequencer()
{
    // The run goes first, while its results manager is there to close its
    // database; the manager goes with its thread below.
    resetParams();
    // The check for a running thread guards the blocking call: with no event loop on the other
    // side to answer it, the destructor would wait forever. For the same reason the sequencer must
    // not be destroyed on the results thread itself.
    if (m_thread && m_thread->isRunning() && m_resultManager) {
        // The run's database is closed on its own thread before that thread goes.
        QMetaObject::invokeMethod(m_resultManager.data(), "sltCloseDataBaseSync", Qt::BlockingQueuedConnection);
    }
    if (m_thread) {
        // Ends the event loop only after the call in progress has returned, so a long job on the
        // results thread can use up the whole wait below.
        m_thread->quit();
        if (!m_thread->wait(c_threadStopTimeoutMs)) {
            D_LOG(critical) << "ERROR: Failure to stop the Sequencer Thread";
            // The last resort: the thread is cut off wherever it is, and its normal clean-up does
            // not run. The short wait after it lets the termination take effect before the QThread
            // object goes.
            m_thread->terminate();
            m_thread->wait(c_threadTerminateTimeoutMs);
        }
    }
    // A finished thread has deleted the manager with its deferred deletions.
    m_resultManager.reset();
    // Released explicitly while the sequencer's members still exist, because the command handlers
    // capture this object.
    m_messenger.reset();
}

void Sequencer::registerQmlTypes()
{
    static std::once_flag registered;
    // QML and meta-type registrations hold for the whole process, so they are made once, however
    // many sequencers are created and on whichever thread.
    std::call_once(registered, [] {
        const char *uri = "App";
        const QString reason = QStringLiteral("interface");
        qmlRegisterUncreatableType<DAbstractGui>(uri, 1, 0, "DAbstractGui", reason);
        qmlRegisterUncreatableType<DGuiAction>(uri, 1, 0, "DGuiAction", reason);
        qmlRegisterUncreatableType<DGuiField>(uri, 1, 0, "DGuiField", reason);
        qmlRegisterUncreatableType<DGuiMedia>(uri, 1, 0, "DGuiMedia", reason);
        qmlRegisterUncreatableType<DGuiSequence>(uri, 1, 0, "DGuiSequence", reason);
        qmlRegisterUncreatableType<DGuiStep>(uri, 1, 0, "DGuiStep", reason);
        qmlRegisterUncreatableType<DGuiTool>(uri, 1, 0, "DGuiTool", reason);
        qmlRegisterUncreatableType<DMediaData>(uri, 1, 0, "DMediaData", reason);
        qmlRegisterUncreatableType<DMediaPanel>(uri, 1, 0, "DMediaPanel", reason);
        qmlRegisterUncreatableType<DStepInfo>(uri, 1, 0, "DStepInfo", reason);
        // The QML engine calls this factory when the singleton is first used and takes ownership
        // of the object, so nothing here keeps or deletes it.
        qmlRegisterSingletonType<DMediaConstants>(uri, 1, 0, "MediaConstants",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new DMediaConstants(); });
        // Queued connections copy their arguments through the meta-type system, which has to know
        // these types by name.
        qRegisterMetaType<SequenceLaunchValidation>("SequenceLaunchValidation");
        qRegisterMetaType<DErrorInfo>("DErrorInfo");
    });
}

// Views work with the rows of the proxies, whereas the file models count their own rows. An index
// that crosses from one side to the other has to be mapped, as getSequenceIndexFromBaseName() and
// getSerialNumberByProxyIndex() do.
void Sequencer::setUpProxies()
{
    m_sequencesProxyModel.setSourceModel(&m_sequenceFilesModel);
    m_sequencesProxyModel.setFilterRole(SequenceFilesModel::BaseNameRole);
    m_sequencesProxyModel.setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_sequencesProxyModel.setSortRole(SequenceFilesModel::SortingValueRole);
    // One call is enough: a sort filter proxy keeps its order by default when the source rows
    // change. The results proxy gets no sort here and so follows the order of its source.
    m_sequencesProxyModel.sort(0, Qt::AscendingOrder);

    m_resultsProxyModel.setSourceModel(&m_resultsFilesModel);
    m_resultsProxyModel.setFilterRole(DResultsFilesModel::FileNameRole);
    m_resultsProxyModel.setFilterCaseSensitivity(Qt::CaseInsensitive);
}

// Needs m_thread to exist, since one link starts at its finished signal, and has to run before the
// thread is started, so that no signal of the manager is missed. The constructor takes 0 as
// success and any other value as a reason to give up the manager.
int Sequencer::connectResultsManager(DResultsManager *resultsManager)
{
    SequencerConnections::Group links;
    links.add(connect(this, &Sequencer::sigLoadDatabase, resultsManager, &DResultsManager::sltLoadDataBase,
                  c_queuedUnique),
        0x1);
    links.add(connect(this, &Sequencer::sigCloseDatabase, resultsManager, &DResultsManager::sltCloseDataBase,
                  c_queuedUnique),
        0x2);
    links.add(connect(this, &Sequencer::sigUpdateUserNameToDatabase, resultsManager,
                  &DResultsManager::sltSetCurrentUserName, c_queuedUnique),
        0x4);
    // Report work comes in pairs of request and answer: the sequencer emits the request, the
    // manager does the job on its own thread, and its signal brings the outcome back to a slot on
    // the sequencer's thread. The emitter of a request never gets a result directly.
    links.add(connect(this, &Sequencer::sigBuildReportExamplePreview, resultsManager,
                  &DResultsManager::sltBuildReportExamplePreview, c_queuedUnique),
        0x8);
    links.add(connect(resultsManager, &DResultsManager::sigReportExamplePreviewBuilt, this,
                  &Sequencer::sltReportExamplePreviewBuilt, c_queuedUnique),
        0x10);
    links.add(connect(this, &Sequencer::sigGeneratePdfFromResultFile, resultsManager,
                  &DResultsManager::sltGeneratePdfFromResultFile, c_queuedUnique),
        0x20);
    links.add(connect(resultsManager, &DResultsManager::sigPdfGeneratedFromResultFile, this,
                  &Sequencer::sltPdfGeneratedFromResultFile, c_queuedUnique),
        0x40);
    links.add(connect(this, &Sequencer::sigGetReportTemplateFromFile, resultsManager,
                  &DResultsManager::sltGetReportTemplateFromFile, c_queuedUnique),
        0x100);
    links.add(connect(resultsManager, &DResultsManager::sigReportTemplateRetrieved, this,
                  &Sequencer::sltReportTemplateRetrieved, c_queuedUnique),
        0x200);
    // Direct: a finishing thread runs its deferred deletions, never its queued calls.
    links.add(connect(m_thread, &QThread::finished, resultsManager, &QObject::deleteLater,
                  static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection)),
        0x80);
    // Begins the chain that tells the outside about availability: this slot emits
    // sigSequencerAvailableChange, whose slot works out the state anew and sends it with
    // sigSequencerStatusChange.
    links.add(connect(resultsManager, &DResultsManager::sigDatabaseAvailableChanged, this,
                  &Sequencer::sltDatabaseAvailableChanged, c_queuedUnique),
        0x2);
    links.add(connect(resultsManager, &DResultsManager::sigDatabaseRenamed, this, &Sequencer::sltDatabaseRenamed,
                  c_queuedUnique),
        0x400);
    links.add(connect(resultsManager, &DResultsManager::sigPdfGenerated, this, &Sequencer::sltPdfGenerated,
                  c_queuedUnique),
        0x800);
    // Not queued, unlike the links to the manager: emitted on the sequencer's own thread, the
    // signal has its status sent before the emit returns.
    links.add(connect(this, &Sequencer::sigSequencerAvailableChange, this, &Sequencer::sltSequencerAvailableChange),
        0x90);
    return links.errorCode();
}

// Leaves m_messenger null when the endpoint cannot be made. When it is made but does not connect,
// the function ends before any command is declared.
void Sequencer::createMessenger()
{
    m_messenger = DMessenger::createAndInitMessenger(objectName(), m_uuid, this);
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        return;
    }
    if (!m_messenger->connectToManager())
        return;

    for (const char *code : c_remoteCommandCodes) {
        // The check of the sender sits in this handler, not in cmdMsgCmdCallback(), so a command
        // that is declared in another way would run unchecked.
        m_messenger->declareCommand(QString::fromLatin1(code),
            DMessenger::CommandHandler(this, [this](const QUuid &src, const QString &code, const QVariantMap &data) {
                if (isRemoteControlSenderAllowed(src, code))
                    cmdMsgCmdCallback(src, code, data);
            }));
    }
    using Handler = void (Sequencer::*)(const QUuid &, const QString &, const QVariantMap &);
    const QList<QPair<QString, Handler>> answers { { QStringLiteral("sequenceInfo"), &Sequencer::cmdRcvSequenceInfo },
        { QStringLiteral("databaseError"), &Sequencer::cmdRcvDatabaseError },
        { QStringLiteral("reportFinished"), &Sequencer::cmdRcvReportFinished } };
    for (const auto &answer : answers) {
        // Copied out of the loop variable because the lambda below runs long after the loop has
        // ended; it must capture the value, not a reference.
        const Handler handler = answer.second;
        m_messenger->declareCommand(answer.first,
            DMessenger::CommandHandler(
                this, [this, handler](const QUuid &src, const QString &code, const QVariantMap &data) {
                    if (isResultsManagerSender(src, code))
                        (this->*handler)(src, code, data);
                }));
    }
}

// ------------------------------------------------------------------ set-up

void Sequencer::initialize(const QVariantMap &directories)
{
    // A key that is absent from the map gives an empty path. These values are only the fallback of
    // currentPath(), which prefers a configured path that is not empty.
    m_sequencesDirectoryPath = directories.value(QStringLiteral("sequencesDirectoryPath")).toString();
    m_databasesDirectoryLoadPath = directories.value(QStringLiteral("databasesDirectoryLoadPath")).toString();
    m_pdfReportsDirectoryLoadPath = directories.value(QStringLiteral("pdfReportsDirectoryLoadPath")).toString();
    m_templatesDirectoryPath = directories.value(QStringLiteral("templatesDirectoryPath")).toString();
    m_databasesDirectorySavePath = directories.value(QStringLiteral("databasesDirectorySavePath")).toString();
    m_pdfReportsDirectorySavePath = directories.value(QStringLiteral("pdfReportsDirectorySavePath")).toString();
}

void Sequencer::setSyncManager(DSyncManager *syncManager)
{
    // A null manager is stored like any other and connects nothing, so users of m_syncManager have
    // to expect null.
    m_syncManager = syncManager;
    if (!syncManager)
        return;
    // Unique: the same manager given twice must not answer a waiting load twice.
    connect(syncManager, &DSyncManager::fileReady, this, &Sequencer::sltFileReadyForLoading, c_queuedUnique);
    connect(this, &Sequencer::askSync, syncManager, &DSyncManager::requestSync, Qt::UniqueConnection);
}

void Sequencer::setDirectoriesPaths(const QSharedPointer<DDirectoriesPaths> &directoriesPaths)
{
    // Takes effect with the next call of currentPath(). Directories that are already listed are
    // not read again by this.
    m_directoriesPaths = directoriesPaths;
}

// Asks the configured paths first and falls back to the path from initialize() when there are none
// or the answer is empty. Sequences and templates have a fallback for loading only: without a
// configured path, the save path of the sequences role is empty, and callers have to cope with
// that.
QString Sequencer::currentPath(const QString &role, const QString &pathType) const
{
    if (m_directoriesPaths) {
        const QString configured = m_directoriesPaths->getPath(role, pathType);
        if (!configured.isEmpty())
            return configured;
    }
    if (pathType == DDirectoriesPaths::C_pathTypeLoad) {
        if (role == DDirectoriesPaths::C_roleRawResults)
            return m_databasesDirectoryLoadPath;
        if (role == DDirectoriesPaths::C_rolePdfResults)
            return m_pdfReportsDirectoryLoadPath;
        if (role == DDirectoriesPaths::C_roleSequences)
            return m_sequencesDirectoryPath;
        if (role == DDirectoriesPaths::C_roleTemplates)
            return m_templatesDirectoryPath;
    } else if (pathType == DDirectoriesPaths::C_pathTypeSave) {
        if (role == DDirectoriesPaths::C_roleRawResults)
            return m_databasesDirectorySavePath;
        if (role == DDirectoriesPaths::C_rolePdfResults)
            return m_pdfReportsDirectorySavePath;
    }
    return QString();
}

// Resolves the four paths at the moment of the call, so the map is a snapshot that does not follow
// later changes. The keys are the ones that initialize() reads.
QVariantMap Sequencer::resultsDirectoriesMap() const
{
    return { { QStringLiteral("databasesDirectoryLoadPath"),
                 currentPath(DDirectoriesPaths::C_roleRawResults, DDirectoriesPaths::C_pathTypeLoad) },
        { QStringLiteral("databasesDirectorySavePath"),
            currentPath(DDirectoriesPaths::C_roleRawResults, DDirectoriesPaths::C_pathTypeSave) },
        { QStringLiteral("pdfReportsDirectoryLoadPath"),
            currentPath(DDirectoriesPaths::C_rolePdfResults, DDirectoriesPaths::C_pathTypeLoad) },
        { QStringLiteral("pdfReportsDirectorySavePath"),
            currentPath(DDirectoriesPaths::C_rolePdfResults, DDirectoriesPaths::C_pathTypeSave) } };
}

// ---------------------------------------------------------- remote control

void Sequencer::allowRemoteControlSender(const QUuid &sender)
{
    // A null identifier names no sender and is left out without a message. Adding a sender twice
    // changes nothing.
    if (!sender.isNull())
        m_remoteControlSenders.insert(sender);
}

void Sequencer::setRemoteControlSenders(const QList<QUuid> &senders)
{
    // Replaces the earlier senders instead of adding to them. An empty list therefore leaves
    // nobody who may control the sequencer remotely.
    m_remoteControlSenders.clear();
    for (const QUuid &sender : senders)
        allowRemoteControlSender(sender);
}

QList<QUuid> Sequencer::remoteControlSenders() const
{
    // The values come in no fixed order, so the list need not match the one given to
    // setRemoteControlSenders().
    return m_remoteControlSenders.values();
}

// Refuses by default: until a sender has been allowed, each remote command is dropped and leaves
// an entry in the security log.
bool Sequencer::isRemoteControlSenderAllowed(const QUuid &sender, const QString &code) const
{
    if (m_remoteControlSenders.contains(sender))
        return true;
    securityLog(c_securityLevel, c_securityCategory,
        QStringLiteral("Command %1 from %2 dropped: the sender may not control the sequencer")
            .arg(code, sender.toString()));
    return false;
}

// Compares with one fixed identifier. Being allowed as a remote-control sender does not help here,
// nor does being the results manager help with remote commands.
bool Sequencer::isResultsManagerSender(const QUuid &sender, const QString &code) const
{
    if (sender == resultsManagerUuid())
        return true;
    securityLog(c_securityLevel, c_securityCategory,
        QStringLiteral("Command %1 from %2 dropped: only the results manager sends it").arg(code, sender.toString()));
    return false;
}

// Expects the sender to have been checked by the caller. A comment that is absent from the data
// becomes an empty text and is still handed on with the skip commands.
void Sequencer::cmdMsgCmdCallback(const QUuid &src, const QString &code, const QVariantMap &data)
{
    Q_UNUSED(src)
    const QString comment = data.value(c_keyComment).toString();
    switch (remoteCommands().value(code, -1)) {
    case CeRcStart:
        start();
        break;
    case CeRcStop:
        abort();
        break;
    case CeRcPause:
        pause();
        break;
    case CeRcResume:
        resume();
        break;
    case CeRcSkipStep:
        skip(1, comment);
        break;
    case CeRcSkipAction:
        skip(0, comment);
        break;
    case CeRcSkipSequence:
        skip(2, comment);
        break;
    default:
        break;
    }
}

// True only says that there is an endpoint to send through, not that the destination received or
// carried out the command.
bool Sequencer::sendCommandTo(const QUuid &destination, const QString &code, const QVariantMap &data)
{
    if (!m_messenger)
        return false;
    m_messenger->sendACommand(destination, code, data);
    return true;
}

// Every error is logged and emitted as a record; its text goes out separately only when the error
// is meant for the user. Codes kept for the log thus reach listeners of sigSetError, but not those
// of sigSetErrorMessage.
void Sequencer::reportError(const DErrorInfo &error)
{
    D_LOG(critical) << "ERROR:" << error;
    emit sigSetError(error);
    if (error.isUserVisible())
        emit sigSetErrorMessage(error.message());
}

// ------------------------------------------------------------- run control

void Sequencer::start()
{
    // A start without a loaded sequence is logged as an error, while pause, resume, skip and abort
    // do nothing silently in that case.
    if (!m_sequence) {
        D_LOG(critical) << "ERROR: Sequencer::start() m_sequence is null";
        return;
    }
    m_sequence->start();
}

void Sequencer::pause()
{
    if (m_sequence)
        m_sequence->pause();
}

void Sequencer::resume()
{
    if (m_sequence)
        m_sequence->resume();
}

// The kind grows with the extent: 0 skips the current action, 1 the step, 2 the whole sequence.
// Other values are ignored, so 3 changes nothing and reports nothing.
void Sequencer::skip(int kind, const QString &comment)
{
    if (!m_sequence)
        return;
    switch (kind) {
    case 0:
        m_sequence->skipStepAction(comment);
        break;
    case 1:
        m_sequence->skipStep(comment);
        break;
    case 2:
        m_sequence->skipSequence(comment);
        break;
    default:
        break;
    }
}

// Only asks the sequence to stop. This method does not release m_sequence itself, and as long as
// that is set checkSequencerAvailable() stays false.
void Sequencer::abort()
{
    if (m_sequence)
        m_sequence->stopSequence();
}

void Sequencer::goToNextReworkStep()
{
    if (m_sequence)
        m_sequence->goToNextReworkStep();
}

bool Sequencer::assignPlugins()
{
    return true;
}

// ------------------------------------------------------------------- state

DGuiSequence *Sequencer::currentSequence() const
{
    // The sequencer keeps the ownership: the caller must not delete the object and has to expect
    // null when no sequence is loaded.
    return m_sequence.data();
}

QString Sequencer::mediaDir() const
{
    return m_sequenceFile.unpackedMediaDirectoryPath();
}

void Sequencer::applyFunctionMode(const QString &functionMode)
{
    // An unknown text stands for the first mode: it is that mode which must
    // differ from the current one for anything to change.
    const QString mode = C_functionModes.contains(functionMode) ? functionMode : C_functionModes.constFirst();
    if (mode == m_functionMode)
        return;
    m_functionMode = mode;
    emit functionModeChanged(m_functionMode);
}

// Available means ready to take a new sequence: none is loaded, the mode is not the rework of a
// sequence, and the results manager exists with no database open. A closed sequence whose database
// is still open thus gives false.
bool Sequencer::checkSequencerAvailable() const
{
    if (m_sequence || m_functionMode == C_functionModeSequenceRework || !m_resultManager)
        return false;
    return !m_resultManager->isDatabaseAvailable();
}

// Not the opposite of checkSequencerAvailable(): while a sequence is loaded but its database is
// not available yet, both answer false.
bool Sequencer::sequenceProductionOpened() const
{
    return m_sequence && m_resultManager && m_resultManager->isDatabaseAvailable();
}

void Sequencer::sltSequencerAvailableChange()
{
    emit sigSequencerStatusChange(checkSequencerAvailable());
}

void Sequencer::sltDatabaseAvailableChanged()
{
    emit sigSequencerAvailableChange();
}

// ------------------------------------------------- sequences and selection

void Sequencer::loadSequencesDirectory()
{
    // Returns before anything is read, since the slot is queued. The end of the listing is
    // announced by sigSequencesChanged, so the models should be read only after that signal.
    emit sigLoadSequencesDirectory();
}

void Sequencer::sltLoadSequencesDirectory()
{
    // The path is looked up when the listing starts, not when it was requested, so a change of
    // directory in between is taken into account.
    m_sequenceFilesModel.listFilesInDirectory(
        currentPath(DDirectoriesPaths::C_roleSequences, DDirectoriesPaths::C_pathTypeLoad));
}

void Sequencer::sltLoadingSequencesDirectoryDone()
{
    emit sigSequencesChanged();
}

void Sequencer::sltLoadingResultsDirectoryDone()
{
    m_resultsProxyModel.setSourceModel(&m_resultsFilesModel);
    emit sigResultsChanged();
}

void Sequencer::setLastSequenceId(const QString &sequenceId)
{
    // Despite its name the text is compared with base names, and only when lastSequenceIndex() is
    // called. A text that matches no file is accepted here and gives -1 there.
    m_lastSequenceId = sequenceId;
}

int Sequencer::lastSequenceIndex() const
{
    return getSequenceIndexFromBaseName(m_lastSequenceId);
}

// Returns a row of the filtered and sorted list, or -1 when the file is unknown or hidden by the
// filter. The row is valid only until the filter or the files change: source row 5 may be proxy
// row 0 under one filter and -1 under another.
int Sequencer::getSequenceIndexFromBaseName(const QString &baseName) const
{
    const int row = m_sequenceFilesModel.getIndexByBaseName(baseName);
    if (row < 0)
        return -1;
    const QModelIndex proxyIndex = m_sequencesProxyModel.mapFromSource(m_sequenceFilesModel.index(row, 0));
    return proxyIndex.isValid() ? proxyIndex.row() : -1;
}

// Takes a row of the filtered results, not of the file model: when the filter leaves source rows 3
// and 7 in that order, index 1 reads row 7. An index out of range, such as -1 or 2 here, returns
// an error text in place of a serial number, so callers have to tell the two apart.
QString Sequencer::getSerialNumberByProxyIndex(int selectedIndex) const
{
    if (selectedIndex < 0 || selectedIndex >= m_resultsProxyModel.rowCount())
        return QStringLiteral("Error: sequence not found");
    const QModelIndex sourceIndex = m_resultsProxyModel.mapToSource(m_resultsProxyModel.index(selectedIndex, 0));
    return m_resultsFilesModel.data(sourceIndex, DResultsFilesModel::SerialNumberRole).toString();
}

QString Sequencer::resolveSequenceBaseName(
    const QString &sequenceId, const QString &version, const QString &sequenceName) const
{
    // Joins the parts with underscores, so "P10", "2" and "Pump" become "P10_2_Pump". The file
    // model decides which base name that stands for, and its answer is returned unchanged.
    return m_sequenceFilesModel.getLastValidBaseName(sequenceId + QLatin1Char('_') + version + QLatin1Char('_')
        + sequenceName);
}

// ------------------------------------------------ answers of the results side

void Sequencer::sltReportExamplePreviewBuilt(bool doneOk, const QString &filePath)
{
    // Emitted whether or not the preview succeeded, and before the listeners are told. A database
    // that a listener loads in response is therefore queued behind this close and is not closed by
    // it.
    emit sigCloseDatabase();
    emit sigBuildReportExamplePreviewDone(doneOk, filePath);
}

void Sequencer::sltReportTemplateRetrieved(const QString &resultFileName, const QString &templateName)
{
    // Passes the manager's answer on under the same signal name, now from the sequencer's thread,
    // so outside listeners need no link to the manager.
    emit sigReportTemplateRetrieved(resultFileName, templateName);
}
