#include <sequencer/run/d_gui_sequence.h>

#include <sequencer/run/d_sequence_node.h>
#include <sequencer/run/run_endpoints.h>
#include <sequencer/model/sequence.h>

#include <plugins_management/bus/d_messenger.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

#include <QJsonArray>
#include <QQmlEngine>

namespace {
const QString c_invalidStepId = QStringLiteral("Invalid");

QVariantMap invalidStepProperties()
{
    return QVariantMap { { QStringLiteral("id"), c_invalidStepId }, { QStringLiteral("name"), c_invalidStepId },
        { QStringLiteral("label"), QString() } };
}
} // namespace

DGuiSequence::DGuiSequence(const QSharedPointer<QJsonObject> &configMainObject, Sequence *sequenceFile,
    const QSharedPointer<Sequencer> &sequencer, QObject *parent)
    : DAbstractGui(QVariantMap(), 0, sequencer, parent)
    , m_chrono(configMainObject, this)
    , m_initTimer(this)
    , m_backgroundStepsTimer(this)
    , m_uuid(QUuid::createUuid())
    , m_sequenceFile(sequenceFile)
    , m_configMainObject(configMainObject)
    , m_invalidStep(invalidStepProperties(), -1, sequenceFile, QSharedPointer<Sequencer>(), nullptr)
{
    setObjectName(QStringLiteral("GuiSeq_") + getLabel());
    // QML reads the placeholder as currentStep; it belongs to the sequence.
    QQmlEngine::setObjectOwnership(&m_invalidStep, QQmlEngine::CppOwnership);

    connect(this, &DAbstractGui::sigPropertiesChanged, this, &DGuiSequence::sigMyPropertiesChanged);
    connect(this, &DAbstractGui::sigStatusChanged, this, &DGuiSequence::sigMyStatusChanged);

    m_messenger = DMessenger::createAndInitMessenger(objectName(), m_uuid, this);
    if (m_messenger.isNull()) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
    } else if (connect(m_messenger.data(), &DMessenger::sigReceiveAnError, this, &DGuiSequence::sltReceiveAnError,
                   Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection))) {
        // The sequence only sends: no Initialization handler.
        m_messenger->connectToManager();
    } else {
        D_LOG(critical) << "ERROR: Failure to connect plugins manager object" << m_messenger.data()
                        << "with old style to" << this << ", errorCode =" << Qt::hex << 1;
    }

    connect(
        &m_chrono, &DGuiChrono::sigDisplayValueUpdated, this, &DGuiSequence::sigChronoUpdated, Qt::UniqueConnection);
    connect(
        &m_chrono, &DGuiChrono::sigStatusChanged, this, &DGuiSequence::sigChronoStatusUpdated, Qt::UniqueConnection);
    // The run's time is kept with each action's result too: a run taken up
    // again after a stop in the middle of a step (a restart, a power cut)
    // goes on from its last result, not from nothing. It goes out after
    // that result: the step sends the action's "EndAction" as soon as this
    // signal returns, and the results manager records its commands in turn,
    // so a run time sent first would hold the result behind a commit of
    // its own.
    connect(this, &DGuiSequence::sigActionFinished, this, [this] { sendChronoState(false); }, Qt::QueuedConnection);
    connect(&m_initTimer, &QTimer::timeout, this, &DGuiSequence::sltInitializationTimeout, Qt::UniqueConnection);
    m_initTimer.setSingleShot(true);
    m_initTimer.setInterval(InitializationTimeoutMs);
    connect(&m_backgroundStepsTimer, &QTimer::timeout, this, &DGuiSequence::sltBackgroundStepsTimeout,
        Qt::UniqueConnection);
    m_backgroundStepsTimer.setSingleShot(true);
    m_backgroundStepsTimer.setInterval(backgroundStepsTimeout());
}

int DGuiSequence::backgroundStepsTimeout()
{
    const int ms = BackgroundStepsTimeoutTiming.ms();
    return ms > 0 ? ms : DefaultBackgroundStepsTimeoutMs;
}

DGuiSequence::~DGuiSequence()
{
    m_initTimer.stop();
    m_backgroundStepsTimer.stop();
    m_stepIndexById.clear();
    m_orderedSteps.clear();
    m_steps.clear();
    m_sequenceTools.reset();
    m_nodes.clear();
    m_messenger.reset();
}

bool DGuiSequence::loadSequenceNodes(const QJsonObject &node)
{
    auto *sequenceNode = new DSequenceNode(node, this);
    if (!sequenceNode->isValid()) {
        D_LOG(critical) << "ERROR: Invalid node instance";
        delete sequenceNode;
        return false;
    }

    const QString nodeId = sequenceNode->getId();
    switch (sequenceNode->getNodeType()) {
    case DSequenceNode::CeNtLinkIn:
        m_linkInNodeId = nodeId;
        break;
    case DSequenceNode::CeNtLinkOut:
        m_linkOutNodeId = nodeId;
        break;
    case DSequenceNode::CeNtStep: {
        const QSharedPointer<DGuiStep> step
            = DGuiStep::newStep(sequenceNode, m_steps.length(), m_sequenceFile.data(), sequencer(), this);
        if (step.isNull()) {
            D_LOG(critical) << "ERROR: Failure to create step";
            break;
        }
        connect(this, &DGuiSequence::sigFunctionModeChanged, step.data(), &DGuiStep::sltFunctionModeChanged,
            Qt::UniqueConnection);
        const int index = m_steps.length();
        m_steps.append(step);
        m_stepIndexById.insert(step->getId(), index);
        break;
    }
    case DSequenceNode::CeNtTab: {
        setObjectName(QStringLiteral("GuiSeq_") + node.value(QStringLiteral("label")).toString());
        setPropertyValue(QStringLiteral("id"), nodeId);
        setPropertyValue(QStringLiteral("label"), node.value(QStringLiteral("label")).toString());
        setPropertyValue(QStringLiteral("info"), node.value(QStringLiteral("info")).toString());
        setPropertyValue(QStringLiteral("version"), node.value(QStringLiteral("version")).toVariant());
        setPropertyValue(QStringLiteral("sequenceTime"), node.value(QStringLiteral("sequenceTime")).toInt(0));
        m_sequenceParameters = node.value(QStringLiteral("parameters")).toObject().toVariantMap();
        m_reportTemplate = node.value(QStringLiteral("reportTemplate")).toString();
        m_printerName = node.value(QStringLiteral("printerName")).toString();
        if (!buildSequenceTools(node.value(QStringLiteral("toolsTable")))) {
            delete sequenceNode;
            return false;
        }
        break;
    }
    }

    m_nodes.insert(nodeId, sequenceNode);
    return true;
}

bool DGuiSequence::buildSequenceTools(const QJsonValue &toolsTable)
{
    if (!toolsTable.isArray()) {
        D_LOG(critical) << "ERROR: Unexpected tools list format";
        return false;
    }

    // Emptied in place: steps that already hold the shared map see the change.
    if (m_sequenceTools)
        m_sequenceTools->clear();
    else
        m_sequenceTools = QSharedPointer<ToolsMap>::create();

    bool succeeded = true;
    const QJsonArray tools = toolsTable.toArray();
    for (const QJsonValue &element : tools) {
        if (!element.isObject()) {
            D_LOG(critical) << "ERROR: Unexpected tools list element format";
            succeeded = false;
            continue;
        }
        const QVariantMap toolData = element.toObject().toVariantMap();
        if (!toolData.contains(QStringLiteral("label"))) {
            D_LOG(critical) << "ERROR: Missing field in sequence tool data :" << convVariantMapToString(toolData);
            succeeded = false;
            continue;
        }
        const QString label = toolData.value(QStringLiteral("label")).toString();
        const pDGuiTool tool = DGuiTool::create(label, this);
        if (tool.isNull()) {
            D_LOG(critical) << "ERROR: Failure to get new tool" << label;
            succeeded = false;
            continue;
        }
        m_sequenceTools->insert(label, tool);
    }
    return succeeded;
}

bool DGuiSequence::restoreToolsValues(const QVariantMap &values)
{
    if (m_sequenceTools.isNull()) {
        D_LOG(critical) << "ERROR: No sequence tools defined";
        return false;
    }

    bool succeeded = true;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString &label = it.key();
        if (!m_sequenceTools->contains(label)) {
            D_LOG(critical) << "ERROR: Unknown tool name:" << label;
            succeeded = false;
            continue;
        }
        const pDGuiTool tool = m_sequenceTools->value(label);
        if (tool.isNull()) {
            D_LOG(critical) << "ERROR: Invalid data of sequence tool :" << label;
            succeeded = false;
            continue;
        }
        if (it.value().userType() != QMetaType::QVariantList) {
            D_LOG(critical) << "ERROR: Invalid data type of sequence tool :" << label << ", data =" << it.value();
            succeeded = false;
            continue;
        }
        const QVariantList channels = it.value().toList();
        for (const QVariant &channel : channels) {
            if (channel.userType() != QMetaType::QVariantMap) {
                D_LOG(critical) << "ERROR: Invalid channel data type of sequence tool :" << label
                                << ", channel =" << channel;
                succeeded = false;
                continue;
            }
            tool->sendCommand(QStringLiteral("setValue"), channel.toMap());
        }
    }
    return succeeded;
}

bool DGuiSequence::startNewSequence(const QString &serialNumber)
{
    if (!serialNumber.isEmpty())
        setSerialNumber(serialNumber);
    emit sigStepsChanged();
    m_initializedStepsCount = 0;
    m_initTimer.start();
    emit sigSetSeqTools(m_sequenceTools);
    return !serialNumber.isEmpty();
}

void DGuiSequence::sltStepInitialized(QString stepId, bool doneOk)
{
    if (!doneOk) {
        D_LOG(critical) << "ERROR: Failure of the initialization of the step" << stepId;
        return;
    }
    if (m_stepIndexById.contains(stepId))
        ++m_initializedStepsCount;
    else
        D_LOG(critical) << "ERROR: Unknown stepId =" << stepId;

    if (m_initializedStepsCount != m_steps.length())
        return;
    m_initTimer.stop();
    // A continued run whose steps were all executed stands at the link-out node: it ends as it starts.
    if (m_currentStepIndex == -1 && m_currentStepId != m_linkOutNodeId)
        setCurrentNodeId(m_linkInNodeId);
    emit sigSequenceReady(true);
}

void DGuiSequence::sltInitializationTimeout()
{
    D_LOG(critical) << "TIMEOUT: Steps initialization done :" << m_initializedStepsCount << "/" << m_steps.length();
    const bool ready = m_initializedStepsCount == m_steps.length();
    // A graph without steps gets no answer at all: its start must still
    // leave from the link-in node, or the run could never reach its end.
    if (ready && m_currentStepIndex == -1 && m_currentStepId.isEmpty())
        setCurrentNodeId(m_linkInNodeId);
    emit sigSequenceReady(ready);
}

void DGuiSequence::start()
{
    // A running status counts as reached for the status checks, so a second
    // start would pass them and send the current step its start again: its
    // instance would begin once more and record the step a second time.
    // The station starts a run on its own once the steps are ready, and an
    // operator, a scanned command or a remote client may ask again meanwhile.
    if (getStatus() == CeGsRunning) {
        D_LOG(warning) << "WARNING: Start of the sequence refused: the run is already started";
        return;
    }
    if (!prepareStart(-1))
        return;

    restartBackgroundSteps();
    if (m_currentStepId == m_linkInNodeId)
        goToNode(QString());

    m_chrono.setSequenceTime(getProperty(QStringLiteral("sequenceTime"), 0));
    m_chrono.startChrono();
    setStatus(_CeGsUseNext);

    if (isWalkableNode(m_currentStepId))
        emit sigStartStep(m_currentStepId, m_currentStepExecOrder + 1);
    else if (!atEndNode())
        abortOnInvalidNode();

    sendStatusToInformationServer({ { QStringLiteral("sequenceStatus"), int(getStatus()) } });

    // A graph without steps: the run is at its end as soon as it starts.
    if (atEndNode()) {
        m_sequenceEnded = true;
        checkSequenceEnd(QString());
    }
}

void DGuiSequence::pause()
{
    if (!preparePause(-1))
        return;
    m_chrono.pauseChrono();
    // Kept as the pause found it: the station may stop before the run goes on.
    sendChronoState(false);
    emit sigPauseStep(m_currentStepId);
    setStatus(_CeGsUseNext);
}

void DGuiSequence::resume()
{
    if (!prepareResume(-1))
        return;
    m_chrono.setSequenceTime(getProperty(QStringLiteral("sequenceTime"), 0));
    m_chrono.startChrono();
    emit sigResumeStep(m_currentStepId);
    setStatus(_CeGsUseNext);
}

void DGuiSequence::sltAbortSequence(QVariantMap data)
{
    if (m_aborted)
        return;
    emit sigMessageError(data);
    pause();
    m_aborted = true;
}

void DGuiSequence::sltActionFailed()
{
    emit sigStatusChanged(getStatus());
}

void DGuiSequence::stopSequence()
{
    if (m_sequenceEnded || !prepareReset())
        return;

    sendChronoState(true);
    m_chrono.resetChrono();
    emit sigStopStep(m_currentStepId);
    m_failureOccurred = true;
    m_sequenceStopped = true;
    m_sequenceEnded = true;
    setStatus(_CeGsUseNext);
    sendStatusToInformationServer({ { QStringLiteral("lastStepStatus"), int(CeGsFailure) } });

    if (m_stepsInBackground.isEmpty()) {
        m_endReported = true;
        emit sigSequenceFinished(getSerialNumber(), stoppedReport());
    } else {
        // The run ends when the last background step has reported its end.
        finishBackgroundSteps();
    }
}

void DGuiSequence::skipStepAction(const QString &comment)
{
    m_failureOccurred = true;
    emit sigSkipStepAction(m_currentStepId, comment);
}

void DGuiSequence::skipStep(const QString &comment)
{
    m_lastStepOk = false;
    emit sigSkipStep(m_currentStepId, comment);
    if (m_currentStepId == m_linkOutNodeId)
        emit sigSequenceFinished(getSerialNumber(), { { QStringLiteral("doneOk"), false } });
}

void DGuiSequence::skipSequence(const QString &comment)
{
    if (prepareSkip(-1, comment)) {
        sendChronoState(false);
        m_chrono.resetChrono();
        emit sigStopStep(m_currentStepId);
        finishBackgroundSteps();
        setCurrentNodeId(m_linkOutNodeId);
        setStatus(_CeGsUseNext);
    }
    emit sigSequenceFinished(getSerialNumber(), { { QStringLiteral("doneOk"), false } });
}

void DGuiSequence::finishRework()
{
    if (m_sequenceEnded)
        return;
    sendChronoState(true);
    m_chrono.resetChrono();
    m_sequenceEnded = true;
    checkFailureOccurred();
    m_endReported = true;
    emit sigSequenceFinished(getSerialNumber(),
        { { QStringLiteral("doneOk"), !m_failureOccurred }, { QStringLiteral("sequenceStopped"), false },
            { QStringLiteral("sequenceStartDatabaseState"), m_sequenceStartDatabaseState } });
}

void DGuiSequence::goToNextReworkStep()
{
    if (m_currentStepIndex < 0 || m_currentStepIndex >= m_steps.length())
        return;
    const QSharedPointer<DGuiStep> step = m_steps.m_items.at(m_currentStepIndex);
    if (step.isNull()) {
        D_LOG(critical) << "ERROR: No step available at index" << m_currentStepIndex;
        return;
    }
    step->endStepOfSequenceRework();
}

DGuiStep *DGuiSequence::getCurrentStep()
{
    if (m_currentStepIndex >= 0 && m_currentStepIndex < m_steps.length()) {
        DGuiStep *step = m_steps.m_items.at(m_currentStepIndex).data();
        if (step)
            return step;
    }
    return &m_invalidStep;
}

bool DGuiSequence::checkFailureOccurred()
{
    bool failure = false;
    for (int i = 0; i < m_steps.length(); ++i) {
        const QSharedPointer<DGuiStep> &step = m_steps.m_items.at(i);
        if (step.isNull()) {
            D_LOG(critical) << "DGuiSequence::checkFailureOccurred: step is null at index" << i;
            continue;
        }
        // A step that ended NOK without a failed action (a step without actions) fails the run too.
        failure = failure || step->failureOccurred() || step->getStatus() == CeGsFailure;
    }
    if (failure != m_failureOccurred) {
        emit sigSequenceUpdateStatus(failure ? ResultsDatabaseStatus::SequenceStatus::Failed
                                             : ResultsDatabaseStatus::SequenceStatus::InProgress);
    }
    m_failureOccurred = failure;
    return m_failureOccurred;
}

QString DGuiSequence::getSequenceStatus()
{
    checkFailureOccurred();
    switch (getStatus()) {
    case CeGsWaiting:
        return QStringLiteral("notStarted");
    case CeGsRunning:
        return m_failureOccurred ? QStringLiteral("failure") : QStringLiteral("inProgress");
    case CeGsPaused:
        return QStringLiteral("paused");
    case CeGsStopped:
    case CeGsFailure:
        return QStringLiteral("failure");
    case CeGsSuccess:
        return QStringLiteral("success");
    default:
        return QStringLiteral("notStarted");
    }
}

bool DGuiSequence::isCurrentStep(const QString &stepId) const
{
    if (stepId.isEmpty() || m_currentStepId.isEmpty())
        return false;
    return stepId == m_currentStepId;
}

bool DGuiSequence::isSequenceInTest() const
{
    if (m_sequenceFile.isNull())
        return false;
    return m_sequenceFile->status() == QLatin1String("T");
}

void DGuiSequence::setSerialNumber(const QString &serialNumber)
{
    setPropertyValue(QStringLiteral("SERIAL_NUMBER"), serialNumber);
}

void DGuiSequence::setRawInput(const QString &rawInput)
{
    m_rawInput = rawInput;
}

void DGuiSequence::setSequenceParameter(const QString &name, const QString &value)
{
    m_sequenceParameters.insert(name, value);
}

DAbstractGui::EnGuiStatus DGuiSequence::guiStatusFromText(const QString &text)
{
    if (text == QLatin1String("IN_PROGRESS"))
        return CeGsRunning;
    if (text == QLatin1String("FAILED") || text == QLatin1String("NOK") || text == QLatin1String("SKIP"))
        return CeGsFailure;
    if (text == QLatin1String("DONE") || text == QLatin1String("OK"))
        return CeGsSuccess;
    return CeGsWaiting;
}

QString DGuiSequence::makeOrderKey(int a, int b)
{
    return QStringLiteral("%1.%2").arg(a, 4, 10, QLatin1Char('0')).arg(b, 4, 10, QLatin1Char('0'));
}

QString DGuiSequence::chrono()
{
    return m_chrono.displayValue();
}

int DGuiSequence::chronoStatus() const
{
    return int(m_chrono.status());
}

DStepInfo *DGuiSequence::previousStepInfo() const
{
    return m_previousStepInfo.data();
}

DStepInfo *DGuiSequence::currentStepInfo() const
{
    return m_currentStepInfo.data();
}

DStepInfo *DGuiSequence::nextStepInfo() const
{
    return m_nextStepInfo.data();
}

void DGuiSequence::sltReceiveAnError(
    qulonglong messageId, QUuid src, IMessenger::EnErrorCode errorCode, QVariantMap errorData)
{
    D_LOG(critical) << "ERROR: sltReceiveAnError : msgId =" << messageId << ", src =" << src
                    << ", errCode =" << errorCode << ", errData =" << convVariantMapToString(errorData);
}

void DGuiSequence::sendChronoState(bool logMissingMessenger)
{
    if (m_messenger.isNull()) {
        if (logMissingMessenger)
            D_LOG(critical) << "ERROR: Messenger not available";
        return;
    }
    m_messenger->sendACommand(RunEndpoints::c_resultsManagerId, QStringLiteral("UpdateSequenceData"),
        { { QStringLiteral("name"), QStringLiteral("lastChronoState") },
            { QStringLiteral("value"), m_chrono.getElapsedSeconds() } });
}

void DGuiSequence::sendStatusToInformationServer(const QVariantMap &status)
{
    if (m_messenger.isNull()) {
        D_LOG(critical) << "ERROR: Messenger not available";
        return;
    }
    m_messenger->sendACommand(RunEndpoints::c_informationServerId, QStringLiteral("updateStatus"), status);
}

QVariantMap DGuiSequence::stoppedReport() const
{
    return { { QStringLiteral("doneOk"), true }, { QStringLiteral("sequenceStopped"), true },
        { QStringLiteral("sequenceStartDatabaseState"), m_sequenceStartDatabaseState } };
}

QDebug operator<<(QDebug debug, const DGuiSequence *sequence)
{
    QDebugStateSaver saver(debug);
    if (!sequence) {
        debug.nospace() << "DGuiSequence(null)";
        return debug;
    }
    auto *mutableSequence = const_cast<DGuiSequence *>(sequence);
    debug.nospace() << "DGuiSequence(id=" << sequence->getId() << ", name=" << sequence->getLabel()
                    << ", sn=" << sequence->getSerialNumber() << ", nbSteps=" << sequence->totalSteps()
                    << ", chrono=" << sequence->chronoStatus() << "s"
                    << ", status=" << mutableSequence->getSequenceStatus() << ")";
    return debug;
}
