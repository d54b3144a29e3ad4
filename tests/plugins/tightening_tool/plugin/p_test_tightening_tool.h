#pragma once

#include "scripted_answer_owner.h"

#include <plugins_management/plugin/d_abstract_plugin.h>

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace TighteningTestTool {

/*!
 * A tool (kind Tool) that plays the lower elements of a tightening step
 * under test. The element's configuration key "role" chooses what it
 * plays, and so which instructions it takes ("tool" when absent):
 *
 * | role | instruction | stop | answer unless the test scripts another |
 * |---|---|---|---|
 * | "tool" | "getDirection" | | {"direction": false} |
 * | "tool" | "startTightening" | | {"lockingData": {"lockStatus": "unlocked"}, "presetData": {"tcamActm": 0, "torque": 1250}} |
 * | "tool" | "stopTightening" | | {"lockStatus": "locked"} |
 * | "tool" | "startListening" | "stopListening" | none: the test pushes the replies |
 * | "tool" | "restore" | "stopListening" | none: the test pushes the {"statusData"} replies |
 * | "positioning" | "loadPoints" | | {"doneOk": true} |
 * | "positioning" | "setTarget" | | {"doneOk": true} |
 * | "positioning" | "pollPointState" | "stopPollPointState" | none: the test pushes the replies |
 * | "positioning" | "getPointState" | | {"pointId": 0, "pointState": 0} |
 * | "bitSocket" | "setBit" | | {} |
 * | "bitSocket" | "getAlarmStatus" | | {"ready": false} |
 * | "bitSocket" | "startListening" | "stopListening" | none: the test pushes the replies |
 * | "detector" | "startDetection" | "stopListening" | none: the test pushes the replies |
 * | "pickToLight" | "startPicking" | "stopPicking" | none: the test pushes the counts |
 *
 * Any other instruction is unknown to the instance (bus error 6), as it
 * would be to a real tool of that role.
 *
 * An answer is a map: "replies", the list of reply maps sent in order
 * ("delayMs" after the instruction came, when given); "silent" true, no
 * answer at all; "error", an Error of that code about the instruction and
 * no reply. A one-shot order ends after its replies; a silent one, or one
 * answered with an error, stays open as a stuck tool's would. A recurrent
 * order sends its scripted replies, if any, and stays open until its stop;
 * push() sends more on it. In silent mode every instruction goes
 * unanswered.
 *
 * Every instruction, and every stop of a recurrent order, is told by
 * sigRecorded() with its name, its parameters (without the bus's own keys),
 * its reply time-out (which a sending command puts among the parameters; 0
 * when the sender did not) and the monotonic time it came.
 *
 * The test reaches the instance on its thread with queued or blocking
 * calls of the invokable methods (see StationTest::TestTighteningTool).
 */
class PTestTighteningTool : public DAbstractPlugin, public ScriptedAnswerOwner
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PTestTighteningTool")
    Q_INTERFACES(IPlugin)

public:
    explicit PTestTighteningTool(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PTestTighteningTool() override;

    IPlugin *createInstance(const QUuid &objectUuid) const override;
    const char *pluginSubTypeName() const override;

    //! The role the instance plays, from its configuration.
    QString role() const { return m_role; }

    //! From now on \a command is answered with \a answer (see the class text).
    Q_INVOKABLE void setAnswer(const QString &command, const QVariantMap &answer);
    //! Back to the answers of the role.
    Q_INVOKABLE void clearAnswers();
    //! While \a silent, no instruction gets an answer.
    Q_INVOKABLE void setSilent(bool silent);
    //! Sends \a reply on every open order of \a command; the number of orders reached.
    Q_INVOKABLE int push(const QString &command, const QVariantMap &reply);
    //! Ends every open order of \a command as the tool's own doing; the number of orders ended.
    Q_INVOKABLE int endOrders(const QString &command);
    //! The number of orders of \a command still open.
    Q_INVOKABLE int openOrders(const QString &command) const;
    /*!
     * Tells the manager again whether the instance is up. The instance comes
     * up on its own thread while the manager may not listen yet.
     */
    Q_INVOKABLE void announceConnection();

    //! The answer to give to \a command now.
    QVariantMap answerTo(const QString &command, const QVariantMap &parameters) override;
    void record(const QString &command, const QVariantMap &parameters, int replyTimeout) override;
    //! A tool that reports the same thing twice is heard twice.
    bool repeatsEqualReplies() const override { return true; }

signals:
    void sigRecorded(QString command, QVariantMap parameters, int replyTimeout, qint64 atMs);

protected:
    void initPluginCommands() override;

private:
    QString m_role;
    QHash<QString, QVariantMap> m_answers;
    bool m_silent = false;
};

} // namespace TighteningTestTool
