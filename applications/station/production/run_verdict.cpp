#include <station/production/run_verdict.h>

#include <station/common/display_numbers.h>

#include <configuration/d_be_configuration.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>

#include <QQmlEngine>

namespace {

//! The action \a actionId of \a step, or null.
DGuiAction *actionOf(DGuiStep *step, const QString &actionId)
{
    if (!step)
        return nullptr;
    for (const QSharedPointer<DGuiAction> &action : qAsConst(step->getActions()->m_items))
        if (action && action->getId() == actionId)
            return action.data();
    return nullptr;
}

} // namespace

RunVerdict::RunVerdict(QObject *parent)
    : QObject(parent)
{
}

RunVerdict::~RunVerdict() = default;

void RunVerdict::registerQmlType()
{
    static const bool registered = [] {
        qmlRegisterUncreatableType<RunVerdict>("Station.Production", 1, 0, "RunVerdict",
                                               QStringLiteral("the launch controller's runVerdict"));
        return true;
    }();
    Q_UNUSED(registered)
}

void RunVerdict::followSequencer(Sequencer *sequencer)
{
    if (!sequencer || sequencer == m_sequencer)
        return;
    m_sequencer = sequencer;
    connect(sequencer, &Sequencer::sigSequenceChanged, this,
            [this, sequencer] { followSequence(sequencer->currentSequence()); });
    connect(sequencer, &Sequencer::sigRunEnded, this, &RunVerdict::recordRunEnd);
    followSequence(sequencer->currentSequence());
}

void RunVerdict::followSequence(DGuiSequence *sequence)
{
    if (sequence == m_sequence)
        return;
    for (const QMetaObject::Connection &connection : qAsConst(m_sequenceConnections))
        disconnect(connection);
    m_sequenceConnections.clear();
    m_sequence = sequence;
    if (!sequence)
        return;
    // A new run's sequence: nothing of it is known yet.
    m_runSkips = 0;
    m_runLastActionName.clear();
    m_runLastActionInfo.clear();
    m_runLastActionOk = false;
    m_sequenceConnections
        << connect(sequence, &DGuiSequence::sigActionFinished, this,
                   [this](const QString &actionId) { recordActionEnd(actionId); })
        << connect(sequence, &DGuiSequence::sigSkipStep, this, [this] { ++m_runSkips; })
        << connect(sequence, &DGuiSequence::sigSkipStepAction, this, [this] { ++m_runSkips; })
        // Whoever started it (the operator, a plant system, a start input), a
        // run under way makes the last one's verdict out of date.
        << connect(sequence, &DGuiSequence::sigMyStatusChanged, this, [this](DAbstractGui::EnGuiStatus status) {
               if (status == DAbstractGui::CeGsRunning)
                   clear();
           });
}

void RunVerdict::recordActionEnd(const QString &actionId)
{
    if (!m_sequence)
        return;
    // The action that ended is the current step's; a step in the background may end one too.
    DGuiAction *action = actionOf(m_sequence->getCurrentStep(), actionId);
    for (int i = 0; !action && i < m_sequence->steps()->m_items.size(); ++i)
        action = actionOf(m_sequence->steps()->m_items.at(i).data(), actionId);
    if (!action)
        return;
    // The last result is the last one with values (a screw's torque and
    // angle): an action that ends without any, an operator's input say,
    // does not hide it. Without any values, the last action's verdict.
    const QString info = action->getDisplayInfo();
    if (info.isEmpty() && !m_runLastActionInfo.isEmpty())
        return;
    m_runLastActionName = action->getName();
    m_runLastActionInfo = info;
    m_runLastActionOk = action->getStatus() == DAbstractGui::CeGsSuccess;
}

void RunVerdict::noteSkip()
{
    ++m_runSkips;
}

void RunVerdict::recordRunEnd(bool stopped, bool succeeded)
{
    m_outcome = stopped ? QStringLiteral("stopped") : succeeded ? QStringLiteral("ok") : QStringLiteral("nok");
    m_rework = m_sequencer && m_sequencer->functionMode() == Sequencer::C_functionModeSequenceRework;
    m_serialNumber = m_sequence ? m_sequence->getSerialNumber() : QString();
    m_sequenceId = m_sequence ? m_sequence->getId() : QString();
    m_sequenceName = m_sequence ? m_sequence->getLabel() : QString();
    m_lastActionName = m_runLastActionName;
    m_lastActionInfo = m_runLastActionInfo;
    m_lastResultOk = m_runLastActionOk;
    m_skips = m_runSkips;
    m_endTime = QDateTime::currentDateTime();
    emit changed();
}

void RunVerdict::clear()
{
    if (m_outcome.isEmpty())
        return;
    m_outcome.clear();
    emit changed();
}

void RunVerdict::dismiss()
{
    clear();
}

QString RunVerdict::headline() const
{
    if (m_outcome == QLatin1String("ok"))
        return m_rework
            //% "%1: the rework ended OK"
            ? qtTrId("RunVerdict_Rework_ended_OK").arg(m_serialNumber)
            //% "%1: the run ended OK"
            : qtTrId("RunVerdict_Run_ended_OK").arg(m_serialNumber);
    if (m_outcome == QLatin1String("nok"))
        return m_rework
            //% "%1: the rework ended not OK"
            ? qtTrId("RunVerdict_Rework_ended_NOK").arg(m_serialNumber)
            //% "%1: the run ended not OK"
            : qtTrId("RunVerdict_Run_ended_NOK").arg(m_serialNumber);
    if (m_outcome == QLatin1String("stopped"))
        return m_rework
            //% "%1: the rework was stopped before its end"
            ? qtTrId("RunVerdict_Rework_stopped").arg(m_serialNumber)
            //% "%1: the run was stopped before its end"
            : qtTrId("RunVerdict_Run_stopped").arg(m_serialNumber);
    return QString();
}

QString RunVerdict::lastResult() const
{
    if (!isShown() || m_lastActionName.isEmpty())
        return QString();
    const QString values = DisplayNumbers::text(m_lastActionInfo);
    if (values.isEmpty())
        //% "Last result, %1: %2"
        return qtTrId("RunVerdict_Last_result").arg(m_lastActionName, m_lastResultOk ? QStringLiteral("OK") : QStringLiteral("NOK"));
    return qtTrId("RunVerdict_Last_result").arg(m_lastActionName, values);
}

QString RunVerdict::skipsText() const
{
    //% "Skipped: %1"
    return skips() > 0 ? qtTrId("RunVerdict_Skipped").arg(m_skips) : QString();
}

QString RunVerdict::endTime() const
{
    if (!isShown())
        return QString();
    const DBeConfiguration *configuration = DBeConfiguration::getInstance();
    return configuration ? configuration->timeToString(m_endTime) : m_endTime.toString(QStringLiteral("HH:mm"));
}
