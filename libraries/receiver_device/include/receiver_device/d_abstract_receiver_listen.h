#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ReceiverDevice {

/*!
 * The frame of a receiver device's "listenEventsData" (recurrent, stopped
 * by "stopListening"): it listens on the serial driver below (role
 * "driver", "listenEventsData" {"subscription": true}, 2000 ms, no
 * validator) and hands each delivery of the driver to takeDelivery().
 *
 * A subclass declares its results, reads its parameters in
 * prepareListening() and turns the bytes into its replies in
 * takeDelivery(), with commandUpdateResults().
 *
 * The stop ends the driver's listening and then the order itself, so that
 * the caller gets its final reply ("orderFinished") and the order's clone
 * goes away.
 */
class DAbstractReceiverListen : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The driver's listening instruction's reply time-out.
    static constexpr int c_driverListenTimeoutMs = 2000;

    //! Names the command "listenEventsData" and its stop "stopListening", with the receivers' description.
    DAbstractReceiverListen(const QVariantMap &parameters, QObject *parent);
    ~DAbstractReceiverListen() override;

    //! Starts the driver's listening; false, and the order refused, when it could not be sent.
    bool executeTheCommand() override;
    //! Ends the order, and with it the driver's listening.
    bool finishTheCommand(bool &done) override;

protected:
    //! Reads the order's parameters once it started, before the driver is asked; false refuses the start.
    virtual bool prepareListening();
    /*!
     * One delivery of the driver: its bytes and its "number" (0 when absent).
     * The return value is the reply handler's: false hands the reply to the
     * command base's default handling.
     */
    virtual bool takeDelivery(const QByteArray &chunk, quint32 number) = 0;
    /*!
     * The reply handler of the driver's listening. A reply without "frame"
     * is logged ("ERROR: replyData contains no frame for instructionId =")
     * and left to the base (false); any other goes to takeDelivery().
     */
    virtual bool onDriverReply(quint64 instructionId, const QVariantMap &reply);

    //! The driver's listening instruction; 0 before the start or when it could not be sent.
    quint64 listenInstructionId() const { return m_listenInstructionId; }

private:
    quint64 m_listenInstructionId = 0;
};

} // namespace ReceiverDevice
