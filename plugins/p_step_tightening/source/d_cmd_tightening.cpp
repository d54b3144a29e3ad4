#include "d_cmd_tightening.h"

#include <plugins_management/bus/d_instruction.h>
#include <utilities/logging/d_state_tracer.h>
#include <utilities/kernel/d_timer.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

namespace TighteningStep {

namespace {

const QString c_sequential = QStringLiteral("sequential");
const QString c_nonSequential = QStringLiteral("non-sequential");
const QString c_tool = QStringLiteral("tool");
const QString c_positioning = QStringLiteral("positioning");
const QString c_bitSocket = QStringLiteral("bitSocket");
const QString c_locked = QStringLiteral("locked");
const QString c_loosening = QStringLiteral("loosening");
const QString c_fastening = QStringLiteral("fastening");

const int c_toolTimeoutMs = 5000;
const int c_finishDelayMs = 2000;
const int c_oneSecondMs = 1000;

bool isNamedTool(const QVariantMap &tools, const QString &role)
{
    const QVariant tool = tools.value(role);
    return tool.isValid() && !tool.toString().isEmpty();
}

} // namespace

DCmdStart::DCmdStart(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startStep"), QStringLiteral("stopStep"), parameters, parent)
    , m_stateMachine(new TighteningStatesMachine)
    , m_parameterKeys { { QStringLiteral("Label"), QStringLiteral("label") },
                        { QStringLiteral("Point Id"), QStringLiteral("pointId") },
                        { QStringLiteral("Program"), QStringLiteral("prog") },
                        { QStringLiteral("Bit Id"), QStringLiteral("bitId") },
                        { QStringLiteral("Retries"), QStringLiteral("retries") },
                        { QStringLiteral("Retry Prog"), QStringLiteral("retryProg") },
                        { QStringLiteral("Details text"), QStringLiteral("detailsText") },
                        { QStringLiteral("Details image filename"), QStringLiteral("detailsImageFilename") } }
{
    setDescription(QStringLiteral("Tightening step"));
    declareAParameter(QStringLiteral("parameters"), QStringLiteral("vart"), QStringLiteral("Parameters of the step"),
                      QString());
    declareAResult(QStringLiteral("eventType"), QStringLiteral("strg"), QStringLiteral("Return the type of the event"));
    declareAResult(QStringLiteral("returns"), QStringLiteral("varM"), QStringLiteral("Return the state of the step"));

    using Handler = void (DCmdStart::*)();
    const QList<QPair<QString, Handler>> onEntry {
        { QStringLiteral("PsSequential"), &DCmdStart::enterSequential },
        { QStringLiteral("PsNonSequential"), &DCmdStart::enterNonSequential },
        { QStringLiteral("PsGetNextAction"), &DCmdStart::enterGetNextAction },
        { QStringLiteral("PsActionDone"), &DCmdStart::enterActionDone },
        { QStringLiteral("PsStepDone"), &DCmdStart::completeStep },
        { QStringLiteral("PsRunAction"), &DCmdStart::enterRunAction },
        { QStringLiteral("PsWaitingForAction"), &DCmdStart::enterWaitingForAction },
        { QStringLiteral("PsProcessing"), &DCmdStart::enterProcessing },
    };
    for (const auto &entry : onEntry)
        m_stateMachine->connectToState(entry.first, this, QScxmlStateMachine::onEntry(this, entry.second));
    m_stateMachine->start();
    traceStateMachineChanges(m_stateMachine);

    declareAKeepAliveCallback(DKeepAliveCallback(this, &DCmdStart::keepAliveReply));
    declareSpecialCommand(QStringLiteral("skipStep"), DSpecialCommandHandler(this, &DCmdStart::onSkipStep));
    declareSpecialCommand(QStringLiteral("skipAction"), DSpecialCommandHandler(this, &DCmdStart::onSkipAction));
    declareSpecialCommand(QStringLiteral("stopAction"), DSpecialCommandHandler(this, &DCmdStart::onStopAction));
    declareSpecialCommand(QStringLiteral("rework"), DSpecialCommandHandler(this, &DCmdStart::onRework));
    declareSpecialCommand(QStringLiteral("UpdateSequenceParameters"),
                          DSpecialCommandHandler(this, &DCmdStart::onUpdateSequenceParameters));
}

DCmdStart::~DCmdStart()
{
    // The tracing registry keeps every traced chart alive: release ours with the command.
    stopStateMachineTracing(m_stateMachine);
}

QSharedPointer<ICommand> DCmdStart::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStart>(new DCmdStart(parameters, parent()));
}

bool DCmdStart::executeTheCommand()
{
    if (!commandExecute())
        return false;

    m_stepId = getParameterValue(QStringLiteral("id"), QString()).toString();
    m_currentIndex = 0;
    // Steps saved without a type run their actions in order, as the results
    // database records them; only a type nobody knows is refused.
    m_sequenceType = getParameterValue(QStringLiteral("sequenceType"), QString()).toString();
    if (m_sequenceType.isEmpty())
        m_sequenceType = c_sequential;
    m_continueOnNok = getParameterValue(QStringLiteral("continueOnNok"), true).toBool();
    m_reworkMode = getParameterValue(QStringLiteral("reworkMode"), false).toBool();

    const QVariantMap tools = getParameterValue(QStringLiteral("tools"), QVariantMap()).toMap();
    if (!isNamedTool(tools, c_tool)) {
        D_LOG(critical) << "ERROR: Step does not contain a main tool :" << convVariantMapToString(tools);
        return false;
    }
    m_toolName = tools.value(c_tool).toString();
    // A run taken up again after a restart of the station stored results of
    // this tool already: its numbers go on after them.
    const QVariantMap storedCounts = getParameterValue(QStringLiteral("lastEventCounts"), QVariantMap()).toMap();
    m_lastStoredEventCount = storedCounts.value(m_toolName);
    m_hasPositioning = isNamedTool(tools, c_positioning);
    m_hasBitSocket = isNamedTool(tools, c_bitSocket);
    if (m_sequenceType == c_nonSequential && !m_hasPositioning)
        m_sequenceType = c_sequential;

    const QVariantList actions = getParameterValue(QStringLiteral("actions"), QVariantList()).toList();
    for (const QVariant &item : actions) {
        const QSharedPointer<Action> action(new Action(item.toMap()));
        if (m_sequenceType == c_sequential) {
            m_todoActions.append(action);
        } else if (m_sequenceType == c_nonSequential) {
            const Action::Status status = action->getStatus();
            if (status == Action::PENDING || status == Action::IN_PROGRESS)
                m_todoActions.append(action);
            else
                m_doneActions.append(action);
        } else {
            // The chart is still in PsStart and drops these; the step ends not OK once processing decides.
            m_stepValid = false;
            D_LOG(critical) << "ERROR: Step type is incorrect:" << m_sequenceType;
            m_stateMachine->submitEvent(QStringLiteral("TrStepAborted"));
        }
    }
    m_todoCount = m_todoActions.length();
    // Without actions to drop the step would still be wrong, and must not end OK.
    if (m_sequenceType != c_sequential && m_sequenceType != c_nonSequential)
        m_stepValid = false;

    m_actionType = getParameterValue(QStringLiteral("actionType"), c_fastening).toString();
    if (m_actionType.isEmpty())
        m_actionType = c_fastening;
    m_isLoosening = m_actionType == c_loosening;
    m_isContinue = getParameterValue(QStringLiteral("isContinue"), false).toBool();

    if (m_reworkMode) {
        m_currentIndex = -1;
    } else if (m_sequenceType == c_sequential && m_isContinue) {
        m_currentIndex = getNextTodoActionIndex();
        if (m_currentIndex < m_todoActions.length())
            m_todoActions.m_items.at(m_currentIndex)->setParameter(QStringLiteral("continueMode"), true);
    }
    if (!m_reworkMode && m_isContinue && !m_continueOnNok)
        keepFailureBlock();

    m_lastActionTimer = new QTimer(this);
    m_lastActionTimer->setSingleShot(true);
    m_lastActionTimer->setInterval(c_oneSecondMs);
    connect(m_lastActionTimer, &QTimer::timeout, this, [this] { m_lastPointId = -1; });
    m_pointStateTimer = new QTimer(this);
    m_pointStateTimer->setSingleShot(true);
    m_pointStateTimer->setInterval(c_oneSecondMs);
    connect(m_pointStateTimer, &QTimer::timeout, this, &DCmdStart::onPointStateTimer);

    if (!m_hasBitSocket)
        m_bitSocketReady = true;
    if (!m_hasPositioning)
        m_positioningReady = true;

    m_runStarted = true;
    m_stateMachine->submitEvent(QStringLiteral("TrStartProcessing"));
    return true;
}

bool DCmdStart::finishTheCommand(bool &done)
{
    // A step that never ran has no tool to release.
    if (!m_runStarted)
        return commandFinish(done);
    // The base calls again whenever an instruction fails; the end is already on its way.
    if (m_finishing)
        return true;
    m_finishing = true;

    // Called for a tool order that ended undone (a listening its device
    // refused, say), not for a stop: no result can come any more, and the
    // runner hears of it as a failed step rather than wait for a
    // "stepFinished" that would never come.
    if (hasEndedUndone() && !m_stepCompleted) {
        D_LOG(critical) << "ERROR: A tool order of the step" << m_stepId << "ended undone: the step ends not OK";
        m_stepValid = false;
        completeStep();
    }

    // A late answer (the lock that closes an action, a point or tray report)
    // must not move the run on, nor free the tool, once it is being released.
    m_stateMachine->stop();
    if (m_pointStateTimer)
        m_pointStateTimer->stop();
    closeListeners();
    if (m_sequenceType == c_sequential && m_hasPositioning)
        addInstruction(c_positioning, QStringLiteral("setTarget"), QVariantMap { { QStringLiteral("targetId"), 0 } },
                       c_toolTimeoutMs, DReplyCallback(this, &DCmdStart::onTargetReply));

    const auto *unlock = m_unlockId ? dynamic_cast<DInstruction *>(getInstruction(m_unlockId).data()) : nullptr;
    if (unlock) {
        connect(unlock, &DInstruction::sigInstructionFinished, this, [this] { releaseTool(); });
        return true;
    }
    m_unlockId = 0;
    return releaseTool();
}

bool DCmdStart::releaseTool()
{
    if (m_finishTimer)
        return true;
    m_finishTimer = new DTimer(this);
    m_finishTimer->setSingleShot(true);
    m_finishTimer->setTimerType(Qt::PreciseTimer);
    connect(m_finishTimer, &QTimer::timeout, this, &DCmdStart::onFinishTimeout);

    const quint64 stopId = addInstruction(c_tool, QStringLiteral("stopTightening"), QVariantMap(), c_toolTimeoutMs,
                                          DReplyCallback(this, &DCmdStart::onFinishReply));
    const auto *stop = dynamic_cast<DInstruction *>(getInstruction(stopId).data());
    if (!stop) {
        // Nothing went out, so no answer can come to end the order.
        bool finished = false;
        return commandFinish(finished);
    }
    // A silent tool must not keep the order open: its failure or time-out ends it too.
    connect(stop, &DInstruction::sigInstructionFinished, this, [this](qulonglong, bool doneOk) {
        if (doneOk)
            return;
        bool finished = false;
        commandFinish(finished);
    });
    m_finishTimer->start(c_finishDelayMs);
    return true;
}

quint64 DCmdStart::addInstruction(const QString &destination, const QString &name, const QVariantMap &parameters,
                                  int timeoutMs, const DReplyCallback &replyCallback)
{
    // A late report of a guidance tool (the tray, asked again when its bit is
    // freed at the end) must not free the tool once the step's work is over.
    if (isWorkOver() && name == QLatin1String("startTightening")) {
        D_LOG(warning) << "WARNING: the step's work is over, the tool stays locked: startTightening not sent";
        return 0;
    }
    const quint64 id = DAbstractCommand::addInstruction(destination, name, parameters, timeoutMs, replyCallback);
    const auto *unlock = name == QLatin1String("startTightening") && id != 0
        ? dynamic_cast<DInstruction *>(getInstruction(id).data())
        : nullptr;
    if (unlock) {
        // Outstanding until it has reported its end, answered, refused or timed out.
        m_unlockId = id;
        connect(unlock, &DInstruction::sigInstructionFinished, this, [this, id] {
            if (m_unlockId == id)
                m_unlockId = 0;
        });
    }
    return id;
}

QVariantMap DCmdStart::keepAliveReply() const
{
    return QVariantMap { { QStringLiteral("eventType"), QStringLiteral("running") },
                         { QStringLiteral("returns"), QVariantMap { { QStringLiteral("stepId"), m_stepId } } } };
}

bool DCmdStart::onFinishReply(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    if (m_finishTimer)
        m_finishTimer->stop();
    bool finished = false;
    commandFinish(finished);
    return true;
}

void DCmdStart::onFinishTimeout()
{
    // A locked tool is left to answer, or to fail, its "stopTightening".
    if (m_lockStatus == c_locked)
        return;
    bool finished = false;
    commandFinish(finished);
}

void DCmdStart::closeListeners()
{
    if (m_toolListenId != 0) {
        stopTheInstruction(m_toolListenId);
        m_toolListenId = 0;
    }
    if (m_hasPositioning && m_positioningPollId != 0) {
        stopTheInstruction(m_positioningPollId);
        m_positioningPollId = 0;
    }
    if (m_hasBitSocket) {
        selectBit(0);
        if (m_bitSocketListenId != 0) {
            stopTheInstruction(m_bitSocketListenId);
            m_bitSocketListenId = 0;
        }
    }
}

void DCmdStart::onStopAction(const QUuid &sender, const QString &command, const QVariantMap &parameters)
{
    Q_UNUSED(sender)
    Q_UNUSED(command)
    Q_UNUSED(parameters)
}

} // namespace TighteningStep
