#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/pluginframework_global.h>

/*!
 * The "connect" of a network driver, stopped by "disconnect": hands the
 * connection settings to the driver's own worker as its function "connect",
 * reports the link as the result "connected" for as long as the order runs,
 * and asks the worker for "disconnect" when the order is stopped.
 *
 * The command never touches a socket. While the link is up, or when the
 * Open Protocol worker (which keeps trying by itself) reports it down, the
 * order stays open until its requester stops it, so the requester keeps
 * hearing of every change of the link. A Modbus or TCP worker makes one
 * attempt per "connect" and tries no more once it answers "connected"
 * false: the order then reports false and finishes as if stopped (the
 * worker is asked for "disconnect"), so that nothing waits on an attempt
 * that is over and the next "connect" finds the worker clean.
 *
 * One class serves every network driver; the driver it is made for decides
 * what it declares and sends:
 *
 * | | Modbus | Open Protocol | TCP |
 * |---|---|---|---|
 * | parameters | host, port, timeout, keepAlive, httpPort | host, port, timeout | host, port, timeout, keepAlive |
 * | extra keys sent | keepAliveFunction, keepAliveFunctionRegister, httpPort | opRev | keepAliveFunction |
 * | "connected" false reported | every time it comes | only on a change | every time it comes |
 * | "disconnect" time-out | 0 (the worker's own) | 2000 ms | 0 (the worker's own) |
 *
 * "keepAlive" is only published: the worker learns of its keep-alive
 * through "keepAliveFunction" and "keepAliveFunctionRegister".
 */
class PLUGINFRAMEWORK_EXPORT DCmdDrvConnect : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The driver the command speaks for.
    enum class Driver { Modbus, OpenProtocol, Tcp };
    Q_ENUM(Driver)

    DCmdDrvConnect(Driver driver, const QVariantMap &parameters, QObject *parent);
    DCmdDrvConnect(Driver driver, QObject *parent);

    Driver driver() const { return m_driver; }

    //! Sends "connect" to the worker; false when it could not be sent.
    bool executeTheCommand() override;
    /*!
     * Stops the "connect" instruction and, while one was running, asks the
     * worker for "disconnect": the command then finishes on its answer, or
     * when that instruction ends without one. Without a running "connect"
     * it finishes at once.
     */
    bool finishTheCommand(bool &ok) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes each answer of the worker's "connect"; false hands an answer without a link state to the base.
    bool receiveConnectReply(quint64 instructionId, const QVariantMap &reply);
    //! Takes the answer of the worker's "disconnect" and finishes; false for an answer without "disconnected".
    bool receiveDisconnectReply(quint64 instructionId, const QVariantMap &reply);

private:
    //! Whether the link state \a connected is news under this driver's rule.
    bool isNews(bool connected) const;

    Driver m_driver;
    //! The link state last reported as "connected".
    bool m_connected = false;
    //! The running "connect" instruction to the worker, 0 when none.
    quint64 m_connectInstructionId = 0;
    //! The "disconnect" instruction sent when the order was stopped, 0 before.
    quint64 m_disconnectInstructionId = 0;
};
