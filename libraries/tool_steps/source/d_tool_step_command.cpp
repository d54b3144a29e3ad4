/*
 * Runs a step's tool instruction and decides what its end means for the step.
 * startToolInstruction() sends it and watches its end; an end the step did not ask for, while it
 * needs the tool, goes through onToolInstructionEnded() to toolLost(). stopToolInstruction() marks
 * the end as the step's own. An m_toolInstructionId of 0 means that no instruction is tracked.
 */
#include <tool_steps/d_tool_step_command.h>

#include <tool_steps/d_instruction_end_watch.h>

#include <utilities/logging/d_utilities_log.h>

#include <QMetaObject>

DToolStepCommand::DToolStepCommand(const QString &description, const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(description, parameters, parent)
{
}

DToolStepCommand::~DToolStepCommand() = default;

quint64 DToolStepCommand::startToolInstruction(const QString &name, const QVariantMap &parameters,
    const DReplyCallback &onReply)
{
    m_toolInstructionName = name;
    m_ownStop = false;
    m_toolInstructionId = addInstruction(QStringLiteral("tool"), name, parameters, c_toolTimeoutMs, onReply);
    const bool watched = m_toolInstructionId != 0
        && ToolStep::DInstructionEndWatch::watch(this, m_toolInstructionId,
            [this](quint64 instructionId, bool doneOk) { onToolInstructionEnded(instructionId, doneOk); });
    // toolLost() runs before this call returns 0, so a caller must expect its effects by then.
    if (!watched) {
        D_LOG(critical) << "ERROR: Instruction" << name << "could not be sent to the tool: the step ends not OK";
        m_toolInstructionId = 0;
        toolLost();
    }
    return m_toolInstructionId;
}

void DToolStepCommand::stopToolInstruction()
{
    if (m_toolInstructionId == 0)
        return;
    // Set before the stop, because the end may be reported while the id still matches.
    m_ownStop = true;
    stopTheInstruction(m_toolInstructionId);
    m_toolInstructionId = 0;
}

void DToolStepCommand::onToolInstructionEnded(quint64 instructionId, bool doneOk)
{
    if (instructionId != m_toolInstructionId || m_ownStop)
        return;
    // Cleared first, so that a stopToolInstruction() reached from toolLost() finds nothing to
    // stop.
    m_toolInstructionId = 0;
    if (!needsTool())
        return;
    D_LOG(critical) << "ERROR: Instruction" << m_toolInstructionName << "of the tool ended"
                    << (doneOk ? "" : "undone") << "while the step needed it: the step ends not OK";
    toolLost();
}

bool DToolStepCommand::finishTheCommand(bool &done)
{
    Q_UNUSED(done)
    // The base calls again whenever an instruction fails; the end is already on its way.
    if (m_finishing)
        return true;
    m_finishing = true;
    // Queued, so the caller returns first; the tool's instruction is then stopped before the base
    // finishes.
    QMetaObject::invokeMethod(this, [this] {
        stopToolInstruction();
        bool finished = false;
        DAbstractStepCommand::finishTheCommand(finished);
    }, Qt::QueuedConnection);
    return true;
}
