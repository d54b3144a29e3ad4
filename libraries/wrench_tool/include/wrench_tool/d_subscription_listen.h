#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <wrench_tool/wrench_tool_global.h>

namespace WrenchTool {

/*!
 * "startListening" (stop "stopListening") of a tool that subscribes to its
 * device's readings: it sends the device "listenEventsData"
 * {"subscription": true} with 4000 ms and hands every reply to
 * eventDataReceived(), which turns it into the result "eventData"
 * ("Data from subscription").
 *
 * Stopping it stops the device's listening and ends the order with its
 * final reply: a recurrent order ends only then, and without it the step
 * would wait for ever for that reply while the device listened on.
 *
 * Each tool derives its own listening from it, with its reply handling
 * and its clone().
 */
class WRENCH_TOOL_EXPORT DSubscriptionListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DSubscriptionListen(const QVariantMap &parameters, QObject *parent);
    ~DSubscriptionListen() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override = 0;

protected:
    /*!
     * One reply of the device's listening: true once dealt with (an event
     * sent, or a reading dropped), false to leave it to the default
     * handling of the command base.
     */
    virtual bool eventDataReceived(quint64 instructionId, const QVariantMap &reply) = 0;

private:
    //! The device's listening instruction; 0 before it is sent and once it is stopped.
    quint64 m_listenId = 0;
};

} // namespace WrenchTool
