/*
 * Sends one instruction per spindle and gathers the replies into a single state for the tool. Each
 * id that sending returns is registered as expected, and a later reply is matched to its spindle
 * by that id.
 */
#include <op_tool/d_spindle_answers.h>

#include <plugins_management/commands/d_abstract_command.h>
#include <op_tool/d_op_tool_device.h>
#include <utilities/logging/d_utilities_log.h>

#include <algorithm>

namespace OpTool {

namespace Spindles {

quint16 spindleCount(const DAbstractCommand &command)
{
    return static_cast<quint16>(command.getParameterValue(QStringLiteral("spindleNumber"), QVariant(1)).toUInt());
}

QVariant spindleId(const DAbstractCommand &command, int spindle)
{
    return command.getParameterValue(QStringLiteral("spindle_Id"), QVariant(spindle));
}

bool sendToEverySpindle(DAbstractCommand &command, const QString &name, const QVariantMap &parameters,
    const DReplyCallback &reply, DSpindleAnswers &answers)
{
    const quint16 spindles = spindleCount(command);
    // Spindles count from 1. A count of 0 sends nothing and still returns true.
    for (int spindle = 1; spindle <= spindles; ++spindle) {
        QVariantMap request = parameters;
        request.insert(QStringLiteral("spindle_Id"), spindleId(command, spindle));
        const quint64 id = OpToolDevice::send(command, name, request, reply);
        // Id 0 means the instruction was not sent. Spindles asked before it stay expected.
        if (id == 0)
            return false;
        answers.expect(id);
    }
    return true;
}

} // namespace Spindles

bool DSpindleAnswers::answerLockStatus(quint64 instructionId, const QVariantMap &reply, const QString &awaited)
{
    const QString lockStatus = QStringLiteral("lockStatus");
    if (!isExpected(instructionId)) {
        D_STATIC_LOG(critical) << "ERROR: recieved unknown instruction id";
        // An unknown id is logged and otherwise ignored; only a reply without a lock status
        // returns false.
        return true;
    }
    if (!reply.contains(lockStatus)) {
        D_STATIC_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    answer(instructionId, reply.value(lockStatus).toString() == awaited);
    return true;
}

DSpindleAnswers::EnState DSpindleAnswers::state() const
{
    if (m_states.isEmpty())
        return CeAwaited;
    // The lowest state speaks for all spindles, so the order of the EnState values matters here.
    // The empty case is handled above because there would be no element to dereference.
    return *std::min_element(m_states.cbegin(), m_states.cend());
}

} // namespace OpTool
