#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>

class DAbstractCommand;

namespace ToolStep {

/*!
 * Tells a step when one of the instructions it sent to a tool has ended,
 * whatever ended it: an Error or a missing acknowledgement at the bus, the
 * tool ending its order, or the step's own stop.
 *
 * The command base reacts to the end first (an instruction ended undone
 * has it call finishTheCommand()); the watch reports afterwards, in the
 * same call, so a step whose finishTheCommand() leaves the command's end
 * to a queued call can still send its final report before the end.
 *
 * Lives on the command's thread, as a child of the command.
 */
class DInstructionEndWatch : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(quint64 instructionId, bool doneOk)>;

    /*!
     * Watches the instruction \a instructionId that \a command sent; false
     * (and nothing watched) when the command holds no such instruction.
     */
    static bool watch(DAbstractCommand *command, quint64 instructionId, const Handler &onEnd);

private:
    DInstructionEndWatch(quint64 instructionId, const Handler &onEnd, QObject *parent);

private slots:
    void sltFinished(qulonglong instructionId, bool doneOk);

private:
    quint64 m_instructionId;
    Handler m_onEnd;
};

} // namespace ToolStep
