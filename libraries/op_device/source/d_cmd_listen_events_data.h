#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QPointer>

class DOrder;

namespace OpDevice {

/*!
 * "listenEventsData" (stopped by "stopListening"): subscribes, through the
 * driver's "subscribe", to a message of the controller and passes every
 * message that the controller sends on it up to the caller as the results
 * "response_id" (the MID number) and "parameters" (its data fields).
 *
 * The caller names the MIDs: "mid_id" subscribes, "mid_id_result" is the
 * message awaited, "mid_id_ack" acknowledges each one and
 * "mid_id_unsubscribe" ends the subscription; the defaults are the job-info
 * messages 34, 35, 36 and 37. The first reply of an accepted subscription
 * is {"response_id": 0, "parameters": {}}.
 *
 * "stopListening" ends the subscription at the driver ("unsubscribe") and
 * then the order. A subscription that the controller refuses, or whose
 * "subscribe" fails or goes unanswered, ends the caller's instruction with
 * a last reply that carries "doneOk" false, so that it is never taken for
 * an accepted one.
 */
class DCmdListenEventsData : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenEventsData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenEventsData(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &ok) override;
    void linkWithItsOrder(QObject *order) override;

private:
    bool replySubscription(quint64 instructionId, const QVariantMap &reply);
    //! Ends the order with \a results and "doneOk" false.
    void endInFailure(const QVariantMap &results);

    quint64 m_instructionId = 0;
    QPointer<DOrder> m_order;
    bool m_ended = false;
};

} // namespace OpDevice
