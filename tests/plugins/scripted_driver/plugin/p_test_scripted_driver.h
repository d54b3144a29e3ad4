#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include "scripted_answer_owner.h"

#include <QHash>

namespace ScriptedTestDriver {

/*!
 * A driver (type Driv) that plays the lower element of a device under
 * test: each of its commands records the instruction it receives and
 * answers from a table that the test writes.
 *
 * Commands: "connect" (stopped by "disconnect"; it brings the link up
 * and answers {"connected": true} unless the table says otherwise), "init", "sendMid",
 * "subscribe" (stopped by "unsubscribe"), "read", "write", "listen"
 * (stopped by "stopListening") and "deviceInformation"; and the serial
 * driver's "listenEventsData" (stopped by "stopListening"),
 * "setParallelListening", "setKeepAliveFonction", "changeDevicePath" and
 * "closeConnection".
 *
 * Each instruction, and each stop, is told by sigRecorded() with its
 * command name, its parameters (without the plug-in parameters and the
 * reply time-out) and its reply time-out. The answer is looked up by the
 * command name and the instruction's "mid_id" or, for a Modbus
 * instruction, its "register" (setAnswer() with a valid \c midId), then
 * by the command name alone; without one the driver stays
 * silent. An answer is a map:
 * - "replies": the list of reply maps sent at once, in order;
 * - "keepAlive": the number of keep-alive repeats of the last reply sent after them;
 * - "error": an Error of that code about the instruction (its message id and
 *   order id), sent instead of replies; the order stays open;
 * - "silent": true, nothing at all (also what an empty answer does).
 * A one-shot command ends after its replies. A recurrent one stays open
 * until its stop; push() and repeat() then send more on every open order
 * of a command.
 *
 * The test reaches the instance on its thread with queued or blocking
 * calls of the invokable methods.
 */
class PTestScriptedDriver : public DAbstractPlugin, public ScriptedAnswerOwner
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PTestScriptedDriver")
    Q_INTERFACES(IPlugin)

public:
    explicit PTestScriptedDriver(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PTestScriptedDriver() override;

    IPlugin *createInstance(const QUuid &objectUuid) const override;
    const char *pluginSubTypeName() const override;

    Q_INVOKABLE void setAnswer(const QString &command, const QVariant &midId, const QVariantMap &answer);
    Q_INVOKABLE void clearAnswers();
    //! Sends \a reply on every open order of \a command; the number of orders reached.
    Q_INVOKABLE int push(const QString &command, const QVariantMap &reply);
    //! Repeats the last reply of every open order of \a command, as its keep-alive does.
    Q_INVOKABLE int repeat(const QString &command);
    //! Ends every open order of \a command undone; the number of orders ended.
    Q_INVOKABLE int abort(const QString &command);
    //! Ends every open order of \a command well, as a driver whose order ends by itself does.
    Q_INVOKABLE int finish(const QString &command);
    //! The number of orders of \a command still open.
    Q_INVOKABLE int openOrders(const QString &command) const;

    QVariantMap answerTo(const QString &command, const QVariantMap &parameters) override;
    void record(const QString &command, const QVariantMap &parameters, int replyTimeout) override;
    void orderStopped(const QString &command) override;
    //! Tells the station that the driver's link is up or down, as a real driver's worker does.
    void setLinkUp(bool up);

signals:
    void sigRecorded(QString command, QVariantMap parameters, int replyTimeout);

protected:
    void initPluginCommands() override;

private:
    QHash<QString, QVariantMap> m_answers;
};

} // namespace ScriptedTestDriver
