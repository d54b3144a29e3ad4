#include <tool_steps/d_instruction_end_watch.h>

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/bus/i_instruction.h>

namespace ToolStep {

DInstructionEndWatch::DInstructionEndWatch(quint64 instructionId, const Handler &onEnd, QObject *parent)
    : QObject(parent)
    , m_instructionId(instructionId)
    , m_onEnd(onEnd)
{
}

bool DInstructionEndWatch::watch(DAbstractCommand *command, quint64 instructionId, const Handler &onEnd)
{
    if (!command || instructionId == 0)
        return false;
    const QSharedPointer<IInstruction> instruction = command->getInstruction(instructionId);
    QObject *emitter = dynamic_cast<QObject *>(instruction.data());
    if (!emitter)
        return false;
    auto *watch = new DInstructionEndWatch(instructionId, onEnd, command);
    // Connected after the command base's own slot, so it runs after it.
    if (!connect(emitter, SIGNAL(sigInstructionFinished(qulonglong, bool)), watch,
            SLOT(sltFinished(qulonglong, bool)), Qt::DirectConnection)) {
        delete watch;
        return false;
    }
    return true;
}

void DInstructionEndWatch::sltFinished(qulonglong instructionId, bool doneOk)
{
    if (instructionId != m_instructionId || !m_onEnd)
        return;
    const Handler onEnd = m_onEnd;
    // One end only: a later report of the same instruction changes nothing.
    m_onEnd = nullptr;
    onEnd(instructionId, doneOk);
}

} // namespace ToolStep
