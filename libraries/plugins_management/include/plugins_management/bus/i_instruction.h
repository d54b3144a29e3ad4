#pragma once

#include <plugins_management/bus/d_callback.h>
#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/pluginframework_global.h>

#include <QObject>
#include <QString>
#include <QVariantMap>

/*!
 * An outstanding instruction: one command run by another element on behalf
 * of a running command, or one order given to the plug-in's own worker.
 *
 * Commands hold their instructions only through this interface, as
 * QSharedPointer<IInstruction> made from the implementing class. The four
 * sig… operations are the Qt signals of the implementing class; they report
 * the instruction's course to the command that sent it.
 */
class PLUGINFRAMEWORK_EXPORT IInstruction
{
public:
    //! Sends the instruction.
    virtual void executeTheInstruction() = 0;
    //! Stops the instruction; it ends with sigInstructionFinished().
    virtual void stopTheInstruction() = 0;
    //! The name of the command the instruction runs.
    virtual QString commandName() const = 0;
    //! The instruction's own id.
    virtual qulonglong getInstructionId() const = 0;
    //! The order id that the destination gave the instruction, 0 until then.
    virtual qulonglong getOrderId() const = 0;
    /*!
     * Whether the destination runs the instruction as a standing order (one
     * that names a stop command, or a worker's recurrent order or
     * subscription): such an order ends only when it is stopped, unless it
     * fails or loses what it stands on.
     */
    virtual bool isRecurrent() const = 0;
    /*!
     * Why the instruction ended undone, in the words of whoever could not do
     * the work: the "errDetails" of the destination's Error or of the failed
     * end of its order, or the instruction's own account of a reply that
     * never came. Empty while it runs, after a good end, or when nobody said.
     */
    virtual QString errorDetails() const = 0;

    //! No reply came in time; the instruction goes on unless it ends otherwise.
    virtual void sigInstructionFailed(qulonglong instructionId) = 0;
    //! The destination accepted the instruction as order \a orderId.
    virtual void sigInstructionSent(qulonglong instructionId, qulonglong orderId) = 0;
    //! A reply of the destination.
    virtual void sigReplyReceived(qulonglong instructionId, const QVariantMap &replyData) = 0;
    //! The instruction has ended; \a doneOk is false when it was refused or failed.
    virtual void sigInstructionFinished(qulonglong instructionId, bool doneOk) = 0;

protected:
    ~IInstruction() = default;
};

#define IInstruction_iid "fr.velmar.rd.box.IInstruction/1.0"
Q_DECLARE_INTERFACE(IInstruction, IInstruction_iid)

//! Takes a reply of an instruction; true when the reply was handled (a recurrent one then goes on).
using DReplyCallback = DCallback<bool(qulonglong instructionId, const QVariantMap &replyData)>;
//! Takes an error of an instruction; true when the error was handled.
using DErrorCallback = DCallback<bool(qulonglong instructionId, IMessenger::EnErrorCode errorCode,
                                      const QVariantMap &errorData)>;
