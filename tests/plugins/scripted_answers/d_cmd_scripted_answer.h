#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/bus/i_messenger.h>

#include <QPointer>

class DOrder;

// Built into each test plug-in that answers from a script, in its namespace.
namespace STATION_PLUGIN_NAMESPACE {

class ScriptedAnswerOwner;

/*!
 * A command of a test plug-in that records each instruction it gets and
 * answers it as its plug-in, a ScriptedAnswerOwner, says. A one-shot order
 * ends after its replies; one without a reply stays open, as a stuck peer's
 * would. A recurrent order stays open until its stop, and takes more
 * replies through its owner.
 */
class DCmdScriptedAnswer : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdScriptedAnswer(const QString &name, const QString &stopName, const QVariantMap &parameters, QObject *parent);
    ~DCmdScriptedAnswer() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &done) override;
    void linkWithItsOrder(QObject *order) override;

    //! Sends \a results as a reply of the order.
    void reply(const QVariantMap &results);
    //! Sends the last reply again, as the order's keep-alive does.
    void repeatLastReply();
    //! Ends the order with \a doneOk, as the peer's own doing.
    void end(bool doneOk = true);
    //! Sends an Error of \a code about the instruction and ends the order undone, as a time-out would.
    void fail(IMessenger::EnErrorCode code);
    //! The id of the order running this command, 0 before it is linked.
    qulonglong orderId() const;

private:
    ScriptedAnswerOwner *owner() const;
    void answerWith(const QVariantMap &answer);
    //! An Error of \a code about the instruction, naming the command and the order.
    void sendError(IMessenger::EnErrorCode code);
    //! An Error on the bus that names the running order by its id, as its message id.
    void sendOrderError(IMessenger::EnErrorCode code);

    QVariantMap m_parameters;
    QPointer<DOrder> m_order;
    QVariantMap m_lastReply;
    bool m_replied = false;
    bool m_ended = false;
};

} // namespace STATION_PLUGIN_NAMESPACE
