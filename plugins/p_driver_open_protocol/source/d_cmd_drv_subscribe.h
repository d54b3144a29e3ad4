#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace OpenProtocolDriver {

/*!
 * "subscribe", stopped by "unsubscribe": subscribes to data the controller
 * pushes and reports every pushed message until it is stopped.
 *
 * The first reply tells whether the controller took the subscription,
 * {"is_subscripted", "response_id": 0, "parameters": {}}; then every pushed
 * message numbered "mid_id_result" gives {"response_id", "parameters"}, with
 * the message's "spindleId" in "parameters". The worker acknowledges each
 * with "mid_id_ack" by itself. Listenings of one result MID share the
 * link's one subscription at the controller: the stop ends this listening
 * and has the worker send "mid_id_unsubscribe" when it was the last one,
 * without letting its answer change the results: the order ends on that
 * answer, or when it does not come. The defaults name MIDs 0034 to 0037.
 */
class DCmdDrvSubscribe : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDrvSubscribe(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvSubscribe(QObject *parent);

    bool executeTheCommand() override;
    bool finishTheCommand(bool &ok) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Ends the command on the answer to the unsubscription MID.
    bool receiveUnsubscribeReply(quint64 instructionId, const QVariantMap &reply);

private:
    int m_midIdUnsubscribe = 0;
    int m_midIdResult = 0;
    int m_midIdAck = 0;
    int m_spindleId = 0;
    int m_revision = -1;
    quint64 m_subscribeInstructionId = 0;
    //! The unsubscription sent at the stop, 0 before.
    quint64 m_unsubscribeInstructionId = 0;
    //! Whether the subscription was stopped and the unsubscription sent.
    bool m_unsubscribed = false;
};

} // namespace OpenProtocolDriver
