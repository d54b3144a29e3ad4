#pragma once

#include "scripted_answer_owner.h"

#include <plugins_management/plugin/d_abstract_plugin.h>

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

namespace STATION_PLUGIN_NAMESPACE {

/*!
 * A driver, device or tool of the workspace under test. One set of
 * sources is built in several variants that differ only by plug-in id,
 * name, kind and default tool type, so that a test can play any element
 * the workspace treats apart (the GPIO device and tool, the nutrunner, the
 * positioning tools …).
 *
 * \section1 Behaviour
 * When the instance is built it takes a JSON object, its behaviour: the
 * "testBehaviour" member of its element, else the entry of the bench's
 * behaviours file keyed by its object id, else by its plug-in id, else
 * "*", else none. Its keys, all optional:
 * - "description": merged over the instance description the manager
 *   hands to the workspace ("channels", "parameters", "presets",
 *   "channelModel", "driverDefaultParameters", "features");
 * - "toolType": the tool type of a tool;
 * - "commands": more command names to declare; "replies": {name: [reply
 *   maps]} sent at once in order; "recurrent": {name: stop name}. A
 *   declared command without replies stays open until the test replies;
 * - "initOk" (true), "initDelayMs" (0), "initSilent" (false): the answer
 *   to the manager's initialisation;
 * - "connect" for a driver or device: "connected" (the default: replies
 *   {"connected": true} and reports itself connected), "refused"
 *   ({"connected": false}), "silent", "error" (an Error ends the order);
 * - "busInit" for the instruction "init": "ok" ({"doneOk": true}),
 *   "refused" ({"doneOk": false}), "error", "silent";
 * - "getInfo": a model name, replied as {"deviceInformation":
 *   {"modelName": …}}; without it "getInfo" stays unanswered.
 *
 * A tool has no "connect": it is up while its device is, as a real tool
 * follows its device's link.
 *
 * \section1 Records
 * Every build, initialisation, instruction, stop and deletion is appended
 * to the records file of the test's temporary folder (see
 * WorkspaceTestFiles).
 *
 * \section1 Steering
 * The bench reaches a live instance with the Commands "testSetConnected",
 * "testReply" and "testEndWithError" on the instance's own bus identity.
 */
class PTestWorkspaceElement : public DAbstractPlugin, public ScriptedAnswerOwner
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid)
    Q_INTERFACES(IPlugin)

public:
    explicit PTestWorkspaceElement(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PTestWorkspaceElement() override;

    IPlugin *createInstance(const QUuid &objectUuid) const override;
    const char *pluginSubTypeName() const override;

    //! Takes the behaviour, once the element's configuration is known.
    bool setMainConfig(QSharedPointer<QJsonObject> mainConfig) override;
    //! The behaviour's "description" stands over the configured keys it names.
    QJsonValue getInPluginConfig(const QString &key, const QJsonValue &defaultValue,
                                 bool *found = nullptr) const override;

    QVariantMap answerTo(const QString &command, const QVariantMap &parameters) override;
    void record(const QString &command, const QVariantMap &parameters, int replyTimeout) override;
    void instructionReceived(const QString &command, const QVariantMap &parameters, int replyTimeout,
                             qulonglong orderId) override;
    void stopReceived(const QString &stopName, const QString &command, qulonglong orderId) override;
    bool tracksEveryOpenOrder() const override { return true; }
    bool repeatsEqualReplies() const override { return true; }
    //! Errors go to the instruction's sender, whose instruction then ends with them.
    QUuid senderOf(qulonglong instructionMessageId) const override;

signals:
    //! The answer to the manager's initialisation, in place of the base's own.
    void sigInitialisationAnswered(QUuid objectId, bool doneOk);

protected:
    void initPluginCommands() override;

private:
    QJsonObject lookUpBehaviour() const;
    bool hasConnectCommand() const;
    void takeInitialisation(const QUuid &objectId, const QVariantMap &lowerIds, const QVariantMap &parameters);
    void answerInitialisation(const QUuid &objectId, bool initialised);
    void reportConnection(bool connected);
    void steer(const QString &code, const QVariantMap &data);
    void appendRecord(const QString &event, const QVariantMap &fields = {}) const;

    //! The sender of each instruction message received, for the errors about it.
    QHash<qulonglong, QUuid> m_senders;
    QJsonObject m_behaviour;
    QJsonObject m_description;
    bool m_built = false;
    //! A manager's initialisation request taken and not answered yet.
    bool m_initPending = false;
    //! The manager's initialisation request, kept until the base has run it.
    QVariantMap m_initLowerIds;
    QVariantMap m_initParameters;
};

} // namespace STATION_PLUGIN_NAMESPACE
