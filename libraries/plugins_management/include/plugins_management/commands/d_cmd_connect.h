#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/pluginframework_global.h>

/*!
 * The built-in "connect" of devices, drivers and tools that have lower
 * elements: passes "connect" on to every lower element and reports whether
 * the connection is up as the result "connected".
 *
 * The driver also gets "opRev", the Open Protocol revision, from the
 * instruction or the element's parameters ("-1" when neither has one; an
 * empty text sends none). The command is recurrent: it runs until its stop
 * "disconnect" arrives, or until a lower element reports the connection
 * down after it was up. A lower element whose "connect" ends by itself
 * before the link was ever up (a driver's attempt refused by its peer) has
 * given its outcome: the command reports "connected" false and ends, done.
 * Its end stops the lower elements' own "connect", so a "disconnect" runs
 * down the element tree.
 */
class PLUGINFRAMEWORK_EXPORT DCmdConnect : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdConnect(const QVariantMap &parameters, QObject *parent);
    explicit DCmdConnect(QObject *parent);

    bool executeTheCommand() override;
    //! Reports "connected" false first when the connection was up.
    bool finishTheCommand(bool &done) override;
    //! A lower "connect" that ended by itself with the link down is the failed attempt's outcome.
    bool takeEndAsOutcome(quint64 instructionId) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! Takes the reply of every lower element's "connect"; false when it has no "connected".
    bool receiveConnectReply(quint64 instructionId, const QVariantMap &reply);

private:
    quint64 m_instructionId = 0;
    //! One state for all lower elements: the last one reported.
    bool m_isConnected = false;
};
