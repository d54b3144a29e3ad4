#include <sequencer/run/d_gui_step.h>

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/media/d_media_data.h>
#include <sequencer/run/d_sequence_node.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/run/run_endpoints.h>
#include <sequencer/model/sequence.h>

#include <access_management/access_control_manager.h>
#include <access_management/access_control_settings.h>
#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/plugin/d_element.h>
#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/d_utilities.h>

#include <QMetaObject>
#include <QQmlEngine>

#include <utility>

namespace {

const QString c_keyActions = QStringLiteral("actions");
const QString c_keyPluginId = QStringLiteral("pluginId");
const QString c_keyNextId = QStringLiteral("nextId");

constexpr auto c_queuedUnique = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);

// The string forms let any relay that offers the manager's instance
// signals and slots stand where the plug-in manager stands. Pointers, not
// arrays: without QT_NO_DEBUG, SIGNAL() and SLOT() are calls, not literals.
const char *const c_sigBuildInstance = SIGNAL(sigBuildInstance(QUuid, QUuid));
const char *const c_sigDeleteInstance = SIGNAL(sigDeleteInstance(QUuid));
const char *const c_sltCreateInstance = SLOT(sltCreatePluginInstance(QUuid, QUuid));
const char *const c_sltDeleteInstance = SLOT(sltDeletePluginInstance(QUuid));
const char *const c_sigInstanceCreated = SIGNAL(sigPluginInstanceCreated(QUuid, pDElement, bool));
const char *const c_sigInstanceDeleted = SIGNAL(sigPluginInstanceDeleted(QUuid));
const char *const c_sltInstanceBuilt = SLOT(sltPluginInstanceBuilt(QUuid, pDElement));
const char *const c_sltInstanceDeleted = SLOT(sltPluginInstanceDeleted(QUuid));

} // namespace

DGuiStep::DGuiStep(const QVariantMap &stepMap, int index, Sequence *sequence,
                   const QSharedPointer<Sequencer> &sequencer, QObject *parent)
    : DAbstractGui(stepMap, index, sequencer, parent)
    , m_messengerId(QUuid::createUuid())
    , m_actions(this)
    , m_tools(this)
    , m_sequence(sequence)
    , m_accessControlManager(AccessControlManager::getInstance(QString()))
{
    const QString label = getLabel();
    setObjectName(QStringLiteral("GuiStep_")
                  + (label.isEmpty() ? m_messengerId.toString().mid(1, 8) : label));

    connect(this, &DGuiStep::sigActionsChanged, this, &DGuiStep::sltCountersChanged);
    connect(this, &DGuiStep::sigCurrentActionChanged, this, &DGuiStep::sltCountersChanged);
    connect(this, &DAbstractGui::sigPropertiesChanged, this, &DGuiStep::sigMyPropertiesChanged);

    m_messenger = DMessenger::createAndInitMessenger(objectName(), m_messengerId, this);
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        return;
    }

    int errorCode = 0;
    if (!connect(m_messenger.data(), &DMessenger::sigReceiveAnError, this, &DGuiStep::sltReceiveAnError,
                 c_queuedUnique))
        errorCode |= 0x1;
    if (!connect(m_messenger.data(), &DMessenger::sigReceiveAnInitializationAcknowledge, this,
                 &DGuiStep::sltReceiveAnInitializationAcknowledge, c_queuedUnique))
        errorCode |= 0x2;
    if (errorCode) {
        D_LOG(critical) << "ERROR: Failure to connect plugins manager object" << m_messenger.data()
                        << "with old style to" << this << ", errorCode =" << QString::number(errorCode, 16);
        return;
    }

    // The step accepts no instructions, only acknowledgements, replies and errors.
    if (!m_messenger->connectToManager())
        return;
    m_onBus = true;

    fillReplyCommands();
    m_instructionRunner = new DInstructionRunner(m_messenger);
    connect(m_instructionRunner, &DInstructionRunner::sigInstructionIsRecurrent, this, &DGuiStep::startStepTaken);

    if (m_sequence) {
        m_mediaData = DMediaData::setFromSequenceStepMap(stepMap, m_sequence, this);
        setPropertyValue(QStringLiteral("toolBackupPath"), m_sequence->unpackedToolBackupsDirectoryPath());
        setPropertyValue(QStringLiteral("scriptsPath"), m_sequence->unpackedScriptsDirectoryPath());
    }

    if (m_accessControlManager) {
        setPropertyValue(QStringLiteral("isRavikCustom"),
                         AccessControlSettings::station().groupSet() == AccessControlSettings::RavikGroupSet);
    } else {
        D_LOG(critical) << "DGuiStep::DGuiStep: m_accessControlManager is null";
    }

    setPropertyValue(QStringLiteral("amendable"), isAmendableStep());
    setPropertyValue(QStringLiteral("reworkable"), isReworkableStep());
    const bool specialMode = isSpecialFunctionMode();
    setPropertyValue(QStringLiteral("isContinue"), specialMode);
    setPropertyValue(QStringLiteral("reworkMode"), specialMode);

    buildActions();
}

DGuiStep::~DGuiStep()
{
    if (!m_objectId.isNull())
        emit sigDeleteInstance(m_objectId);
    delete m_instructionRunner.data();
    m_messenger.reset();
    m_seqTools.reset();
}

void DGuiStep::fillReplyCommands()
{
    m_replyCommands = {
        { QStringLiteral("stepStarted"), &DGuiStep::rcvResStepStarted },
        { QStringLiteral("stepReturn"), &DGuiStep::rcvResStepReturn },
        { QStringLiteral("stepInBackground"), &DGuiStep::rcvResStepInBackground },
        { QStringLiteral("stepEvent"), &DGuiStep::rcvResStepEvent },
        { QStringLiteral("stepFinished"), &DGuiStep::rcvResStepFinished },
        { QStringLiteral("stepSkipAllActions"), &DGuiStep::rcvResStepSkipAllActions },
        { QStringLiteral("actionStarted"), &DGuiStep::rcvResActionStarted },
        { QStringLiteral("actionReady"), &DGuiStep::rcvResActionReady },
        { QStringLiteral("actionChanged"), &DGuiStep::rcvResActionChanged },
        { QStringLiteral("actionFinished"), &DGuiStep::rcvResActionFinished },
        { QStringLiteral("actionLeaved"), &DGuiStep::rcvResActionLeaved },
        { QStringLiteral("running"), &DGuiStep::rcvResRunning },
        { QStringLiteral("updateSequenceParameters"), &DGuiStep::updateSequenceParameters },
        { QStringLiteral("playSound"), &DGuiStep::rcvPlaySound },
    };
}

void DGuiStep::buildActions()
{
    // The lists exist before the actions, so that an action that comes with
    // a final status is counted from the start.
    m_actionIdsByStatus = { { CeGsSuccess, QStringList() }, { CeGsFailure, QStringList() } };
    const QVariant actionsValue = getPropertyValue(c_keyActions);
    if (actionsValue.canConvert<QVariantList>()) {
        const QVariantList actions = actionsValue.toList();
        for (int i = 0; i < actions.size(); ++i) {
            const QVariant &element = actions.at(i);
            if (element.userType() != QMetaType::QVariantMap) {
                D_LOG(critical) << "ERROR: Invalid step actions data type :" << element.typeName() << "at index" << i;
                continue;
            }
            const QVariantMap actionMap = element.toMap();
            const QSharedPointer<DGuiAction> action = DGuiAction::create(actionMap, i, sequencer(), this);
            if (!action) {
                D_LOG(critical) << "ERROR: Failure to get a new DGuiAction at index" << i << "with data :"
                                << convVariantMapToString(actionMap);
                continue;
            }
            const QString actionId = action->getId();
            if (m_actionIndexes.contains(actionId)) {
                D_LOG(critical) << "ERROR: Failure to add action, its ID is already known :" << actionId
                                << ", index =" << action->getIndex();
                continue;
            }
            updateActionStatus(action.data(), action->getStatus());
            connect(action.data(), &DAbstractGui::sigStatusChanged, this, &DGuiStep::sltActionStatusChanged);
            m_actionIndexes.insert(actionId, action->getIndex());
            m_actions.append(action);
        }
    }
    emit sigActionsChanged();
}

QSharedPointer<DGuiStep> DGuiStep::newStep(DSequenceNode *node, int index, Sequence *sequence,
                                           QSharedPointer<Sequencer> sequencer, DGuiSequence *sequenceObject)
{
    if (!node) {
        D_STATIC_LOG(critical) << "newStep: node is null";
        return {};
    }
    QVariantMap map = node->node().toVariantMap();
    map.insert(c_keyNextId, node->getNextNodeId());
    map.insert(c_keyPluginId, node->getPluginTypeId());

    auto *step = new DGuiStep(map, index, sequence, sequencer);
    QQmlEngine::setObjectOwnership(step, QQmlEngine::CppOwnership);

    if (!sequenceObject) {
        D_STATIC_LOG(critical) << "ERROR: No parent defined to make connections with DGuiStep" << step;
        delete step;
        return {};
    }

    // Bits 0 to 9 for the step's signals, 16 to 24 for the sequence's.
    const auto unique = Qt::UniqueConnection;
    const bool connected[] = {
        bool(connect(step, &DGuiStep::sigStepInitialized, sequenceObject, &DGuiSequence::sltStepInitialized, unique)),
        bool(connect(step, &DGuiStep::sigStepStarted, sequenceObject, &DGuiSequence::sigStepStarted, unique)),
        bool(connect(step, &DGuiStep::sigStepFinished, sequenceObject, &DGuiSequence::sltStepFinished,
                     c_queuedUnique)),
        bool(connect(step, &DGuiStep::sigStepInBackground, sequenceObject, &DGuiSequence::sltAddStepInBackground,
                     unique)),
        bool(connect(step, &DGuiStep::sigStopStepInBackground, sequenceObject,
                     &DGuiSequence::sltStopStepInBackground, unique)),
        bool(connect(step, &DGuiStep::sigAbortSequence, sequenceObject, &DGuiSequence::sltAbortSequence, unique)),
        bool(connect(step, &DGuiStep::sigActionStarted, sequenceObject, &DGuiSequence::sigActionStarted, unique)),
        bool(connect(step, &DGuiStep::sigActionFinished, sequenceObject, &DGuiSequence::sigActionFinished, unique)),
        bool(connect(step, &DGuiStep::sigActionFailed, sequenceObject, &DGuiSequence::sltActionFailed, unique)),
        bool(connect(step, &DGuiStep::sigUpdateSequenceParameters, sequenceObject,
                     &DGuiSequence::sltUpdateSequenceParameters, unique)),
        bool(connect(sequenceObject, &DGuiSequence::sigSetSeqTools, step, &DGuiStep::sltSetSeqTools, unique)),
        bool(connect(sequenceObject, &DGuiSequence::sigStartStep, step, &DGuiStep::sltStartStep, unique)),
        bool(connect(sequenceObject, &DGuiSequence::sigStopStep, step, &DGuiStep::sltStopStep, unique)),
        bool(connect(sequenceObject, &DGuiSequence::sigFinishPollingStep, step, &DGuiStep::sltFinishPollingStep,
                     unique)),
        bool(connect(sequenceObject, &DGuiSequence::sigPauseStep, step, &DGuiStep::sltPauseStep, unique)),
        bool(connect(sequenceObject, &DGuiSequence::sigResumeStep, step, &DGuiStep::sltResumeStep, unique)),
        bool(connect(sequenceObject, &DGuiSequence::sigSkipStep, step, &DGuiStep::sltSkipStep, unique)),
        bool(connect(sequenceObject, &DGuiSequence::sigSkipStepAction, step, &DGuiStep::sltSkipStepAction, unique)),
        bool(connect(sequenceObject, &DGuiSequence::sigSequenceUpdateStatus, step,
                     &DGuiStep::sltSequenceUpdateStatus, unique)),
    };
    quint32 errorCode = 0;
    for (int k = 1; k <= int(sizeof(connected) / sizeof(connected[0])); ++k) {
        if (!connected[k - 1])
            errorCode |= 1u << (k <= 10 ? k - 1 : k + 5);
    }
    if (errorCode) {
        D_STATIC_LOG(critical) << "ERROR: Failure to connect DGuiStep object" << step << "to DGuiSequence"
                               << sequenceObject << ", errorCode =" << QString::number(errorCode, 16);
        delete step;
        return {};
    }
    return QSharedPointer<DGuiStep>(step);
}

// -------------------------------------------------------------- QML view

QString DGuiStep::getInfo() const
{
    return getProperty(QStringLiteral("info"));
}

QString DGuiStep::getSequenceType() const
{
    return getProperty(QStringLiteral("sequenceType"));
}

QString DGuiStep::getActionType() const
{
    return getProperty(QStringLiteral("actionType"));
}

OLM_DGuiAction *DGuiStep::getActions()
{
    return &m_actions;
}

int DGuiStep::totalActions() const
{
    return m_actions.length();
}

int DGuiStep::getCurrentActionIndex() const
{
    return m_currentAction ? m_currentAction->getIndex() : -1;
}

DGuiAction *DGuiStep::getCurrentAction() const
{
    return m_currentAction.data();
}

OLM_DGuiTool *DGuiStep::getTools()
{
    return &m_tools;
}

DMediaData *DGuiStep::mediaData() const
{
    return m_mediaData.data();
}

QUrl DGuiStep::getTargetMediaUrl() const
{
    return m_mediaData ? m_mediaData->getTargetMediaUrl() : QUrl();
}

QString DGuiStep::getInstructionsText() const
{
    return m_mediaData ? m_mediaData->getInstructionsText(QVariantMap()) : QString();
}

QVariantList DGuiStep::getCounterDetails() const
{
    return m_counterDetails;
}

bool DGuiStep::showCounterTile() const
{
    return getProperty(QStringLiteral("showCounter"), false);
}

QString DGuiStep::getDetailImageSource() const
{
    return m_currentAction ? m_currentAction->getPropertyValue(QStringLiteral("detailsImageFilename")).toString()
                           : QString();
}

QString DGuiStep::getDetailText() const
{
    return m_currentAction ? m_currentAction->getProperty(QStringLiteral("detailsText")) : QString();
}

bool DGuiStep::showDetailsTile() const
{
    return getProperty(QStringLiteral("showDetails"), false);
}

int DGuiStep::getUnavailablePointIndex() const
{
    return m_unavailablePointIndex;
}

void DGuiStep::setUnavailablePointIndex(int index)
{
    if (m_unavailablePointIndex == index)
        return;
    m_unavailablePointIndex = index;
    emit sigUnavailablePointChanged();
}

// ------------------------------------------------------------ shared help

bool DGuiStep::sendCommand(const QUuid &destination, const QString &code, const QVariantMap &data)
{
    if (!m_messenger)
        return false;
    // The step may show as running before its instance has an order for
    // "startStep": a command sent then would find nobody to take it.
    if (m_startPending && destination == m_objectId && !m_objectId.isNull()) {
        m_heldCommands.append({ code, data });
        return true;
    }
    return m_messenger->sendACommand(destination, code, data) != 0;
}

void DGuiStep::startStepTaken(qulonglong instructionId)
{
    if (instructionId != 0 && instructionId == m_startInstructionId)
        endPendingStart(true);
}

void DGuiStep::endPendingStart(bool sendHeld)
{
    m_startPending = false;
    const QList<QPair<QString, QVariantMap>> held = std::exchange(m_heldCommands, {});
    if (!sendHeld && !held.isEmpty())
        D_LOG(warning) << "WARNING: The step" << getId() << "ended before its instance started:" << held.size()
                       << "step commands are dropped";
    for (const QPair<QString, QVariantMap> &command : held) {
        if (sendHeld)
            sendCommand(m_objectId, command.first, command.second);
    }
}

bool DGuiStep::sendStopStep()
{
    if (!m_instructionRunner) {
        D_LOG(critical) << "ERROR: InstructionRunner not available";
        return false;
    }
    // Without a bound instance the instruction would reach nobody and only
    // come back, minutes later, as an acknowledgement time-out.
    if (m_objectId.isNull())
        return true;
    // The commands held for a start still under way go first: the instance
    // hears everything in the order it was given, the stop last.
    if (m_startPending)
        endPendingStart(true);
    m_instructionRunner->sendAnInstruction(m_objectId, QStringLiteral("stopStep"),
                                           { { QStringLiteral("removeAll"), true } },
                                           DReplyCallback(this, &DGuiStep::rcvStepResults), 5000, DErrorCallback());
    return true;
}

bool DGuiStep::isMyStep(const QString &stepId) const
{
    return stepId == getId();
}

bool DGuiStep::hasRequiredKeys(const QVariantMap &returns, const QStringList &keys) const
{
    for (const QString &key : keys) {
        if (!returns.contains(key)) {
            D_LOG(critical) << "ERROR: Missing field in data :" << convVariantMapToString(returns);
            return false;
        }
    }
    return true;
}

bool DGuiStep::checkStepId(const QVariantMap &returns) const
{
    const QString received = returns.value(QStringLiteral("stepId")).toString();
    if (isMyStep(received))
        return true;
    D_LOG(critical) << "ERROR: Step ID difference detected : expected" << getId() << ", have" << received;
    return false;
}

// --------------------------------------------------------- start of a run

void DGuiStep::sltStartStep(const QString &stepId, const int &stepExecOrder)
{
    if (!isMyStep(stepId))
        return;
    if (stepExecOrder == 0)
        D_LOG(critical) << "[-- STEP --] :" << "void DGuiStep::sltStartStep(const QString&, const int&)"
                        << "null stepExecOrder";
    m_stepExecOrder = stepExecOrder;

    if (!prepareStart(-1)) {
        D_LOG(critical) << "ERROR step already finished";
        emit sigMessageError({
            //% "Error: step already done"
            { QStringLiteral("title"), qtTrId("DGuiStep_Error__Step_already_done") },
            { QStringLiteral("message"),
                //% "The step you are trying to run has already been done. "
                //% "Please change the sequence in the editor to avoid loops."
                qtTrId("DGuiStep_The_step_you_are_attempting_to_execute_has_already_been_done__Please_modify_your_"
                       "sequence_in_the_editor_to_avoid_loops_") },
        });
        return;
    }

    const QString type = getType();
    if (type == QLatin1String("subIn") || type == QLatin1String("subOut")) {
        emit sigStepFinished(stepId, QVariantMap());
        return;
    }
    if (type == QLatin1String("stopInputPolling")) {
        if (!m_messenger) {
            D_LOG(critical) << "DGuiStep::sltStartStep: m_messenger is null";
            return;
        }
        const QString destination = getProperty(QStringLiteral("destination"));
        sendCommand(RunEndpoints::c_resultsManagerId, QStringLiteral("UpdatePollingStatus"),
                    { { QStringLiteral("name"), QStringLiteral("stopPolling") },
                      { QStringLiteral("value"), destination } });
        emit sigStopStepInBackground(destination);
        emit sigStepFinished(stepId, QVariantMap());
        return;
    }

    // A start already waiting for its tools takes this one as it stands.
    if (m_startAwaitsTools)
        return;
    // Started before its tools are up, the instance would run its first
    // commands into a tool that cannot take them, and the run would be
    // paused and resumed around a step already begun.
    if (m_objectId.isNull() && !isSpecialFunctionMode() && awaitTools())
        return;
    startInstance();
}

void DGuiStep::startInstance()
{
    const QString stepId = getId();
    QUuid objectId(stepId);
    if (objectId.isNull())
        objectId = QUuid::createUuid();
    const QUuid pluginId = getPropertyValue(c_keyPluginId).toUuid();
    if (pluginId.isNull()) {
        D_LOG(critical) << "ERROR: Failure to get information about the element" << stepId << "(" << getLabel()
                        << ")";
        return;
    }

    QObject *manager = getPluginsManagerToConnect();
    if (!manager) {
        D_LOG(critical) << "DGuiStep::initialize: plgMng is null";
        return;
    }

    // The instance being made or initialised takes the start as it stands.
    if (m_startAwaitsInstance && !m_objectId.isNull())
        return;
    if (!m_objectId.isNull()) {
        m_startAwaitsInstance = true;
        m_startPending = true;
        // The instance is still bound: initialise it again with the current properties.
        const QSharedPointer<IPluginsManager> queries = getPluginsManager();
        sltPluginInstanceBuilt(m_objectId, queries ? queries->getElement(m_objectId) : pDElement());
        return;
    }

    if (objectId == m_releasingId) {
        // The previous instance of this id is still being deleted. Made now,
        // the new one would be taken for it: its late deletion report would
        // unbind the step, and the factory, which files instances by id,
        // would stop the new one's thread.
        m_deferredPluginId = pluginId;
        return;
    }
    buildInstance(manager, pluginId, objectId);
}

void DGuiStep::buildInstance(QObject *manager, const QUuid &pluginId, const QUuid &objectId)
{
    const int errorCode = connectToPluginsManager(manager, objectId);
    if (errorCode) {
        D_LOG(critical) << "ERROR: Failure to make connections between" << manager << "and the element" << getId()
                        << "(" << getLabel() << "); errorCode =" << QString::number(errorCode, 16);
        return;
    }
    m_objectId = objectId;
    m_awaitsBuildReport = true;
    m_startAwaitsInstance = true;
    m_startPending = true;
    emit sigBuildInstance(pluginId, objectId);
}

int DGuiStep::connectToPluginsManager(QObject *manager, const QUuid &objectId)
{
    // An instance that was never made, or that the manager deleted on its
    // own, leaves these connections behind; as unique connections they
    // would refuse to be made again and the step could never start again.
    disconnectFromPluginsManager();
    int errorCode = 0;
    if (!connect(this, c_sigBuildInstance, manager, c_sltCreateInstance, c_queuedUnique))
        errorCode |= 0x1;
    if (!connect(this, c_sigDeleteInstance, manager, c_sltDeleteInstance, c_queuedUnique))
        errorCode |= 0x2;
    // Runs in the manager's thread once the step is gone; it holds nothing of the step.
    const QPointer<QObject> guardedManager(manager);
    if (!connect(this, &QObject::destroyed, manager,
                 [guardedManager, objectId] {
                     if (guardedManager)
                         QMetaObject::invokeMethod(guardedManager, "sltDeletePluginInstance", Qt::DirectConnection,
                                                   Q_ARG(QUuid, objectId));
                 },
                 Qt::QueuedConnection))
        errorCode |= 0x4;
    if (!connect(manager, c_sigInstanceCreated, this, c_sltInstanceBuilt, c_queuedUnique))
        errorCode |= 0x10;
    if (!connect(manager, c_sigInstanceDeleted, this, c_sltInstanceDeleted, c_queuedUnique))
        errorCode |= 0x20;
    return errorCode;
}

void DGuiStep::disconnectFromPluginsManager()
{
    QObject *manager = getPluginsManagerToConnect();
    if (!manager)
        return;
    disconnect(this, c_sigBuildInstance, manager, c_sltCreateInstance);
    disconnect(this, c_sigDeleteInstance, manager, c_sltDeleteInstance);
    disconnect(manager, c_sigInstanceCreated, this, c_sltInstanceBuilt);
    disconnect(manager, c_sigInstanceDeleted, this, c_sltInstanceDeleted);
}

void DGuiStep::releaseInstance()
{
    m_startAwaitsInstance = false;
    endPendingStart(false);
    emit sigDeleteInstance(m_objectId);
    // Still connected: the manager's deletion report ends the release.
    if (!m_objectId.isNull())
        m_releasingId = m_objectId;
    m_objectId = QUuid();
    m_awaitsBuildReport = false;
}

void DGuiStep::sltPluginInstanceBuilt(const QUuid &objectId, const pDElement &element)
{
    if (objectId != m_objectId)
        return;
    m_awaitsBuildReport = false;
    if (QObject *manager = getPluginsManagerToConnect())
        disconnect(manager, c_sigInstanceCreated, this, c_sltInstanceBuilt);

    if (!element) {
        D_LOG(critical) << "ERROR: Failure to create instance of the element" << getId() << "(" << getLabel()
                        << ")";
        m_objectId = QUuid();
        if (std::exchange(m_startAwaitsInstance, false))
            abortStartWithoutInstance();
        return;
    }

    QVariantMap lowers;
    for (auto it = m_toolRoles.constBegin(); it != m_toolRoles.constEnd(); ++it) {
        const int row = it.value();
        const QSharedPointer<DGuiTool> tool =
            row >= 0 && row < m_tools.m_items.size() ? m_tools.m_items.at(row) : QSharedPointer<DGuiTool>();
        const QUuid toolElementId = tool ? tool->toolElementId() : QUuid();
        if (!it.key().isEmpty() && !toolElementId.isNull()) {
            lowers.insert(it.key(), toolElementId);
        } else {
            D_LOG(critical) << "ERROR: Failure to get information about the element" << getId() << "("
                            << getLabel() << ")";
        }
    }

    // A messenger that never reached the bus would send the initialisation
    // nowhere: its acknowledgement, and so the start, would never come.
    if (m_messenger && m_onBus) {
        m_initMessageId = m_messenger->sendAnInitialization(m_objectId, lowers, getProperties());
    } else {
        D_LOG(critical) << "ERROR: Messenger not available";
        m_initMessageId = 0;
    }

    if (m_initMessageId == 0) {
        // The instance was made for a start that cannot happen: it goes, so
        // that it holds neither the step's id nor its tools, and the run is
        // told instead of waiting on the step.
        const bool startAwaited = m_startAwaitsInstance;
        releaseInstance();
        if (startAwaited)
            abortStartWithoutInstance();
    }
}

void DGuiStep::abortStartWithoutInstance()
{
    // Nothing will ever answer a step whose element was not made or refused
    // its initialisation: the run is told and held, so that someone ends it,
    // instead of waiting on the step for ever.
    const int status = getStatus();
    if (status == CeGsStopped || status >= _CeGsFirstDone)
        return;
    //% "The run cannot go on: the step \"%1\" could not be started"
    emit sigAbortSequence({ { QStringLiteral("message"), qtTrId("DGuiStep_step_could_not_be_started").arg(getLabel()) } });
}

void DGuiStep::sltPluginInstanceDeleted(const QUuid &objectId)
{
    if (!objectId.isNull() && objectId == m_releasingId) {
        m_releasingId = QUuid();
        const QUuid pluginId = std::exchange(m_deferredPluginId, QUuid());
        QObject *manager = getPluginsManagerToConnect();
        if (!pluginId.isNull() && manager)
            buildInstance(manager, pluginId, objectId);
        else if (m_objectId.isNull())
            disconnectFromPluginsManager();
        return;
    }
    // Before its build is reported, the step's id can only name an instance
    // of an earlier run, whose end the factory reports before it makes ours.
    if (objectId == m_objectId && !m_awaitsBuildReport)
        m_objectId = QUuid();
}

void DGuiStep::sltReceiveAnInitializationAcknowledge(qulonglong messageId, const QUuid &src, bool doneOk)
{
    if (messageId != m_initMessageId)
        return;
    // Refused or not, the start no longer waits: a later one must not be held back.
    m_startAwaitsInstance = false;
    if (src != m_objectId || !doneOk) {
        D_LOG(critical) << "ERROR: Failure to initialize element" << m_objectId;
        // No start follows: what was held goes to the instance as it stands.
        endPendingStart(true);
        abortStartWithoutInstance();
        return;
    }
    setStatus(_CeGsUseNext);
    // A stop, pause or skip that came while the instance was being made has
    // already ended this start, and the request never reached the instance:
    // starting it now would bring the step back to life behind the run.
    if (getStatus() != CeGsRunning) {
        D_LOG(warning) << "WARNING: Start withdrawn before the instance was initialised, releasing" << m_objectId;
        releaseInstance();
        return;
    }

    if (!m_instructionRunner) {
        D_LOG(critical) << "ERROR: InstructionRunner not available";
        endPendingStart(false);
        return;
    }
    // The runner follows an order only while its callback answers true, but
    // the dispatcher answers whether one reply was valid: followed by that
    // answer, a single refused reply would leave the step deaf to the rest
    // of the order, its end and "commandStopped" included, and the run would
    // wait on this step with its instance never released.
    const auto followStartOrder = [this](qulonglong instructionId, const QVariantMap &reply) {
        rcvStepResults(instructionId, reply);
        return !reply.contains(QStringLiteral("commandStopped"));
    };
    QVariantMap startData { { QStringLiteral("stepExecOrder"), int(m_stepExecOrder) } };
    // An instance initialised before keeps the properties it was given
    // then: a step that continues tells it so, with what its actions have
    // done, in the start itself, so that done actions are not done again.
    if (getPropertyValue(QStringLiteral("isContinue")).toBool()) {
        startData.insert(QStringLiteral("isContinue"), true);
        startData.insert(QStringLiteral("actions"), getPropertyValue(QStringLiteral("actions")));
    }
    // A run taken up after a restart of the station tells where the result
    // numbers of its tools stand, so that none repeats within the run.
    const QVariantMap eventCounts = getPropertyValue(QStringLiteral("lastEventCounts")).toMap();
    if (!eventCounts.isEmpty())
        startData.insert(QStringLiteral("lastEventCounts"), eventCounts);
    m_startInstructionId = m_instructionRunner->sendAnInstruction(m_objectId, QStringLiteral("startStep"), startData,
        DReplyCallback(this, followStartOrder), -1, DErrorCallback());
    if (m_startInstructionId == 0)
        endPendingStart(true);

    if (sequencerFunctionMode() == QLatin1String("SequenceRework")) {
        activeStepPluginRework(isSpecialFunctionMode());
        emit isActionsClickableChanged();
    }
}

bool DGuiStep::runCmdStart(const QString &stepId, const QVariantMap &data)
{
    if (!prepareStart(getIndex()))
        return false;
    const auto toolsData = data.constFind(QStringLiteral("toolsData"));
    const bool resumed = std::exchange(m_resuming, false);
    if (toolsData != data.constEnd() && !declareTools(toolsData.value(), resumed))
        return false;
    setStatus(_CeGsUseNext);
    emit sigStepStarted(stepId, m_toolNames);

    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Messenger not available";
        return false;
    }

    // The results keep one beginning per step execution: a second one is
    // refused there and shows twice to a plant system that follows the run.
    // An instance that does not read what its start tells it may not say
    // that it continues.
    const bool begunAlready
        = !isSpecialFunctionMode() && m_beginReported && m_begunExecOrder == m_stepExecOrder;
    const bool isContinue = data.value(QStringLiteral("isContinue"), false).toBool() || begunAlready;
    if (!isContinue) {
        m_beginReported = true;
        m_begunExecOrder = m_stepExecOrder;
    }
    QVariantMap report = data;
    report.insert(QStringLiteral("stepName"), getLabel());
    report.insert(QStringLiteral("stepLabel"), getInfo());
    report.insert(QStringLiteral("stepType"), getType());
    report.insert(QStringLiteral("stepIndex"), getIndex());
    QVariantMap actionsLabels;
    for (const QSharedPointer<DGuiAction> &action : qAsConst(m_actions.m_items)) {
        if (action)
            actionsLabels.insert(action->getId(), action->getLabel());
    }
    report.insert(QStringLiteral("actionsLabels"), actionsLabels);
    const QSharedPointer<Sequencer> owner = sequencer();
    if (owner && owner->m_mqttEnabled) {
        report.insert(QStringLiteral("stepTools"), m_toolNames);
        report.insert(QStringLiteral("stepPluginId"), m_objectId.toString());
    }

    sendCommand(RunEndpoints::c_resultsManagerId, isContinue ? QStringLiteral("StepResumed") : QStringLiteral("BeginStep"), report);
    sendCommand(RunEndpoints::c_informationServerId, QStringLiteral("updateStatus"),
                { { QStringLiteral("currentStepIndex"), getIndex() }, { QStringLiteral("stepType"), getType() } });
    return true;
}

void DGuiStep::sltReceiveAnError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                                 const QVariantMap &errorData)
{
    D_LOG(critical) << "ERROR: sltReceiveAnError : msgId =" << messageId << ", src =" << src
                    << ", errCode =" << int(errorCode) << ", errData =" << convVariantMapToString(errorData);
}
