#pragma once

#include <plugins_management/bus/i_instruction.h>
#include <op_tool/op_tool_global.h>

#include <QMap>
#include <QVariant>
#include <QVariantMap>

class DAbstractCommand;

namespace OpTool {

class DSpindleAnswers;

/*!
 * The spindles of a tool on an Open Protocol controller device as its
 * commands address them: a STANLEY tool has one, the multispindle
 * "spindleNumber" of them. The commands shared by those tools ask every
 * spindle and gather the answers an order awaits from them.
 */
namespace Spindles {

//! "spindleNumber" of \a command (1 when not given), kept to its low 16 bits.
OP_TOOL_EXPORT quint16 spindleCount(const DAbstractCommand &command);

/*!
 * The "spindle_Id" that an instruction for \a spindle names: the
 * instruction's or the tool's "spindle_Id" when one is given (it then
 * names one spindle for every instruction), else \a spindle itself.
 */
OP_TOOL_EXPORT QVariant spindleId(const DAbstractCommand &command, int spindle);

/*!
 * Sends \a name with \a parameters to the device once per spindle, spindle
 * 1 first, each naming its spindle (spindleId()), \a reply taking the
 * replies, and awaits every answer in \a answers. False when one could not
 * be sent.
 */
OP_TOOL_EXPORT bool sendToEverySpindle(DAbstractCommand &command, const QString &name,
    const QVariantMap &parameters, const DReplyCallback &reply, DSpindleAnswers &answers);

} // namespace Spindles

/*!
 * One order's answers from its spindles, by the id of the instruction that
 * asked each spindle: an answer is either the awaited one (every spindle
 * locked, unlocked, set to tighten, as the command awaits) or another.
 */
class OP_TOOL_EXPORT DSpindleAnswers
{
public:
    //! The state of one spindle, and of the whole tool: the lowest over the spindles.
    enum EnState : int {
        CeWaiting = 1,
        CeOther = 2,
        CeAwaited = 3,
    };

    //! Awaits an answer to \a instructionId.
    void expect(quint64 instructionId) { m_states.insert(instructionId, CeWaiting); }
    bool isExpected(quint64 instructionId) const { return m_states.contains(instructionId); }
    //! Records the answer to \a instructionId; a later answer replaces an earlier one.
    void answer(quint64 instructionId, bool awaited) { m_states.insert(instructionId, awaited ? CeAwaited : CeOther); }
    /*!
     * Records a spindle's "setLock" answer \a reply to \a instructionId:
     * the awaited one when its "lockStatus" is \a awaited (exactly so). An
     * answer to no awaited instruction is logged and left out; one without
     * "lockStatus" is logged, leaves its spindle unanswered and gives false.
     */
    bool answerLockStatus(quint64 instructionId, const QVariantMap &reply, const QString &awaited);
    /*!
     * CeWaiting while a spindle has not answered; then CeOther when one
     * gave another answer, CeAwaited when all gave the awaited one (also
     * when none was asked).
     */
    EnState state() const;

private:
    QMap<quint64, EnState> m_states;
};

} // namespace OpTool
