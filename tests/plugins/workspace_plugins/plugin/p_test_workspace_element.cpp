/*
 * Plays a driver, device or tool whose answers are scripted by a JSON behaviour, and records what
 * reaches it. setMainConfig() looks the behaviour up; from then on it decides the description, the
 * declared commands and the replies. An initialisation request is noted by takeInitialisation(),
 * run by the base, and then recorded and answered by answerInitialisation(), with m_initPending
 * tying the two ends together. Steering commands arrive over the bus and change the connection or
 * act on the newest open order.
 */
#include "p_test_workspace_element.h"

#include "d_cmd_scripted_answer.h"
#include "workspace_test_files.h"

#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/plugin/d_plugin_factory.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QJsonArray>
#include <QTimer>

namespace STATION_PLUGIN_NAMESPACE {

namespace {

// initPluginCommands() declares commands under these names and answerTo() matches them again, so
// both have to use the same constants. c_disconnect is only passed along with c_connect and has no
// answer of its own.
const QString c_connect = QStringLiteral("connect");
const QString c_disconnect = QStringLiteral("disconnect");
const QString c_init = QStringLiteral("init");
const QString c_getInfo = QStringLiteral("getInfo");

//! What an instance answers with a bus error, as a peer whose work failed.
QVariantMap errorAnswer()
{
    return { { QStringLiteral("error"), int(IMessenger::CeGeneralError) } };
}

// Wraps one reply in the same shape that a scripted "replies" list takes in answerTo(), so callers
// handle both alike.
QVariantMap repliesAnswer(const QVariantMap &reply)
{
    return { { QStringLiteral("replies"), QVariantList { reply } } };
}

/*!
 * The answer of a command steered by a mode: \a doneMode replies {key:
 * true}, "refused" {key: false}, "error" is a bus error, and anything
 * else ("silent") no answer.
 */
QVariantMap modeAnswer(const QString &mode, const QString &doneMode, const QString &key)
{
    // For example, mode "refused" with doneMode "ok" and key "doneOk" gives {"replies":
    // [{"doneOk": false}]}.
    if (mode == doneMode || mode == QLatin1String("refused"))
        return repliesAnswer({ { key, mode == doneMode } });
    if (mode == QLatin1String("error"))
        return errorAnswer();
    // A misspelt mode ends here as well, so a typing error in a behaviour shows up as a missing
    // answer.
    return {};
}

} // namespace

PTestWorkspaceElement::PTestWorkspaceElement(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral(WS_TEST_PLUGIN_UUID)), QStringLiteral(WS_TEST_PLUGIN_NAME),
                      IPlugin::Type(WS_TEST_PLUGIN_TYPE), versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')),
                      objectUuid, parent)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
    // This is the type set at build time; setMainConfig() may replace it with the behaviour's
    // "toolType".
    if (pluginType() == IPlugin::Tool)
        setProperty(QStringLiteral("toolType"), int(WS_TEST_TOOL_TYPE), false);
    // Everything about the manager's initialisation is wired from the start:
    // the request may come before the instance's thread has run
    // initPluginCommands(). takeInitialisation() is connected before the
    // factory connects the base's slot, so it runs first for every request;
    // the answer goes out by sigInitialisationAnswered() alone.
    if (DPluginFactory *factory = DPluginFactory::existingInstance()) {
        // Queued, so the slot runs in the event loop of whichever thread the instance lives in
        // when the request comes.
        connect(factory, &DPluginFactory::sigInitPluginInstance, this, &PTestWorkspaceElement::takeInitialisation,
                Qt::QueuedConnection);
        connect(this, &PTestWorkspaceElement::sigInitialisationAnswered, factory,
                &DPluginFactory::sigInstanceReadyToWork, Qt::QueuedConnection);
    }
    // Direct, so the answer is worked out while the base is still emitting, with the noted request
    // still in place.
    connect(this, &DAbstractPlugin::sigInstanceInitDone, this, &PTestWorkspaceElement::answerInitialisation,
            Qt::DirectConnection);
}

PTestWorkspaceElement::~PTestWorkspaceElement()
{
    // A null id marks the root object, which records no "build" either; each "delete" thus belongs
    // to a real instance.
    if (!objectUuid().isNull())
        appendRecord(QStringLiteral("delete"));
}

IPlugin *PTestWorkspaceElement::createInstance(const QUuid &objectUuid) const
{
    // No parent is passed: Qt does not move an object with a parent to another thread, and the
    // instance is moved to its own.
    return new PTestWorkspaceElement(objectUuid);
}

const char *PTestWorkspaceElement::pluginSubTypeName() const
{
    return WS_TEST_PLUGIN_SUBTYPE;
}

bool PTestWorkspaceElement::setMainConfig(QSharedPointer<QJsonObject> mainConfig)
{
    // The base has to take the configuration first, because lookUpBehaviour() reads the element's
    // own "testBehaviour" through it.
    const bool done = DAbstractPlugin::setMainConfig(mainConfig);
    // The root object only makes instances: it has no behaviour.
    if (objectUuid().isNull())
        return done;
    m_behaviour = lookUpBehaviour();
    // Members of "description" take precedence over the plug-in's configuration in
    // getInPluginConfig().
    m_description = m_behaviour.value(QStringLiteral("description")).toObject();
    // The factory reads the description right after this, before the
    // instance moves to its thread.
    if (m_description.contains(QStringLiteral("features")))
        setProperty(QStringLiteral("features"), m_description.value(QStringLiteral("features")).toVariant(), true);
    if (pluginType() == IPlugin::Tool) {
        // A missing or non-numeric "toolType" falls back to the type set at build time.
        setProperty(QStringLiteral("toolType"),
                    m_behaviour.value(QStringLiteral("toolType")).toInt(int(WS_TEST_TOOL_TYPE)), true);
    }
    // A repeated call looks the behaviour up again, but "build" is recorded once per instance.
    if (!m_built)
        appendRecord(QStringLiteral("build"));
    m_built = true;
    return done;
}

QJsonValue PTestWorkspaceElement::getInPluginConfig(const QString &key, const QJsonValue &defaultValue,
                                                    bool *found) const
{
    const auto described = m_description.constFind(key);
    // A key present in the description counts as found even when its value is null, and the base
    // is then not asked.
    if (described != m_description.constEnd()) {
        if (found)
            *found = true;
        return described.value();
    }
    return DAbstractPlugin::getInPluginConfig(key, defaultValue, found);
}

QJsonObject PTestWorkspaceElement::lookUpBehaviour() const
{
    bool found = false;
    // The base's lookup is called by name: the override would search m_description first, which
    // itself comes from the behaviour sought here.
    const QJsonValue own = DAbstractPlugin::getInPluginConfig(QStringLiteral("testBehaviour"), QJsonValue(), &found);
    if (found && own.isObject())
        return own.toObject();
    const QJsonObject steered = WorkspaceTestFiles::readBehaviours();
    // The keys run from the most specific to the most general, ids with or without braces. The
    // first one holding an object wins whole, with no merging: given entries for "*" and for the
    // plug-in id, an instance of that plug-in gets only the latter.
    const QStringList keys { objectUuid().toString(), objectUuid().toString(QUuid::WithoutBraces),
                             pluginUuid().toString(), pluginUuid().toString(QUuid::WithoutBraces),
                             QStringLiteral("*") };
    for (const QString &key : keys) {
        const QJsonValue behaviour = steered.value(key);
        if (behaviour.isObject())
            return behaviour.toObject();
    }
    return {};
}

bool PTestWorkspaceElement::hasConnectCommand() const
{
    // Other types have no connect command unless the behaviour lists it under "commands".
    return pluginType() == IPlugin::Driver || pluginType() == IPlugin::Device;
}

void PTestWorkspaceElement::initPluginCommands()
{
    declareInstructionCommand(new DCmdScriptedAnswer(c_init, QString(), QVariantMap(), this));
    declareInstructionCommand(new DCmdScriptedAnswer(c_getInfo, QString(), QVariantMap(), this));
    if (hasConnectCommand())
        declareInstructionCommand(new DCmdScriptedAnswer(c_connect, c_disconnect, QVariantMap(), this));
    // "recurrent" maps a command to the name that stops it: with "commands" ["watch"] and
    // "recurrent" {"watch": "unwatch"}, watch is declared the way connect is with disconnect.
    const QJsonObject recurrent = m_behaviour.value(QStringLiteral("recurrent")).toObject();
    for (const QJsonValue &name : m_behaviour.value(QStringLiteral("commands")).toArray()) {
        const QString command = name.toString();
        // An entry that is not a string turns into empty text and is skipped.
        if (!command.isEmpty())
            declareInstructionCommand(
                new DCmdScriptedAnswer(command, recurrent.value(command).toString(), QVariantMap(), this));
    }

    if (const QSharedPointer<DMessenger> bus = messenger()) {
        // Direct: the sender is known before the base, called later through
        // its queued connection, runs the instruction.
        connect(bus.data(), &DMessenger::sigReceiveAnInstruction, this,
                [this](qulonglong messageId, const QUuid &senderId) { m_senders.insert(messageId, senderId); },
                Qt::DirectConnection);
        const DMessenger::CommandHandler steering(this, [this](const QUuid &, const QString &code,
                                                               const QVariantMap &data) { steer(code, data); });
        // One handler serves all three codes; steer() tells them apart by the code it is given.
        for (const QLatin1String code : { WorkspaceTestFiles::c_setConnectedCommand, WorkspaceTestFiles::c_replyCommand,
                                          WorkspaceTestFiles::c_endWithErrorCommand })
            bus->declareCommand(code, steering);
    }

    // The constructor wires the initialisation only where a factory exists, so without one
    // takeInitialisation() is never called by a request; the log explains a test that waits in
    // vain.
    if (!DPluginFactory::existingInstance())
        D_LOG(critical) << "ERROR: no plug-in factory for the workspace test element" << objectUuid();
    // Emitted last, so that a listener finds every command declared and the steering in place.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

// The factory's signal reaches each connected instance, so the id picks the one that is meant.
// Nothing is answered here; the request is only noted for answerInitialisation().
void PTestWorkspaceElement::takeInitialisation(const QUuid &objectId, const QVariantMap &lowerIds,
                                               const QVariantMap &parameters)
{
    // The base runs only a request that finds it uninitialised, and then
    // answers it once: so does the instance, in the behaviour's way.
    if (objectId != objectUuid() || isInitDone() || m_initPending)
        return;
    // The base's own answer never reaches the manager: the factory linked it
    // when the instance was made, before any request could come.
    if (DPluginFactory *factory = DPluginFactory::existingInstance())
        disconnect(this, &DAbstractPlugin::sigInstanceInitDone, factory, &DPluginFactory::sigInstanceReadyToWork);
    // Until this flag is cleared, a further request is dropped by the check above, so the noted
    // ids and parameters stay those of the first.
    m_initPending = true;
    m_initLowerIds = lowerIds;
    m_initParameters = parameters;
}

void PTestWorkspaceElement::answerInitialisation(const QUuid &objectId, bool initialised)
{
    if (objectId != objectUuid() || !m_initPending)
        return;
    // Cleared before the silent case returns, so a request left unanswered on purpose does not
    // stay pending.
    m_initPending = false;
    appendRecord(QStringLiteral("init"), { { QStringLiteral("lowerIds"), m_initLowerIds },
                                           { QStringLiteral("parameters"), m_initParameters } });
    // The request is already on record by now, so a test can tell a silent instance from one that
    // was never asked.
    if (m_behaviour.value(QStringLiteral("initSilent")).toBool())
        return;
    // The behaviour can turn a success into a failure but not the reverse: if the base reports
    // false, "initOk": true still gives false. A missing "initOk" counts as true.
    const bool doneOk = initialised && m_behaviour.value(QStringLiteral("initOk")).toBool(true);
    const int delayMs = m_behaviour.value(QStringLiteral("initDelayMs")).toInt();
    // A missing, zero or negative delay answers at once. With a delay, the timer has the instance
    // as its context, so the answer is dropped if the instance is destroyed first.
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, [this, doneOk] { emit sigInitialisationAnswered(objectUuid(), doneOk); });
    else
        emit sigInitialisationAnswered(objectUuid(), doneOk);
}

QVariantMap PTestWorkspaceElement::answerTo(const QString &command, const QVariantMap &parameters)
{
    Q_UNUSED(parameters)
    const QJsonObject replies = m_behaviour.value(QStringLiteral("replies")).toObject();
    // Scripted replies win over all the defaults below, side effects included: a scripted
    // "connect" does not report the connection, which then has to be steered. An empty list also
    // counts as scripted.
    if (replies.contains(command))
        return { { QStringLiteral("replies"), replies.value(command).toArray().toVariantList() } };

    if (command == c_connect) {
        const QString mode = m_behaviour.value(QStringLiteral("connect")).toString(QStringLiteral("connected"));
        // Up before the reply goes: whoever hears the reply finds the record connected.
        if (mode == QLatin1String("connected"))
            reportConnection(true);
        return modeAnswer(mode, QStringLiteral("connected"), QStringLiteral("connected"));
    }
    if (command == c_init) {
        // "busInit" steers the init command sent over the bus; "initOk", "initSilent" and
        // "initDelayMs" steer the manager's request instead.
        const QString mode = m_behaviour.value(QStringLiteral("busInit")).toString(QStringLiteral("ok"));
        return modeAnswer(mode, QStringLiteral("ok"), QStringLiteral("doneOk"));
    }
    if (command == c_getInfo) {
        const QJsonValue model = m_behaviour.value(QStringLiteral("getInfo"));
        // Without a model name in the behaviour, getInfo stays unanswered.
        if (!model.isString())
            return {};
        return repliesAnswer({ { QStringLiteral("deviceInformation"),
                                 QVariantMap { { QStringLiteral("modelName"), model.toString() } } } });
    }
    // Commands named only in the behaviour get no answer unless "replies" has them, which leaves
    // them to a steered reply or error.
    return {};
}

void PTestWorkspaceElement::record(const QString &command, const QVariantMap &parameters, int replyTimeout)
{
    // Everything is recorded with its order id, in instructionReceived() and stopReceived().
    Q_UNUSED(command)
    Q_UNUSED(parameters)
    Q_UNUSED(replyTimeout)
}

void PTestWorkspaceElement::instructionReceived(const QString &command, const QVariantMap &parameters,
                                                int replyTimeout, qulonglong orderId)
{
    Q_UNUSED(replyTimeout)
    appendRecord(QStringLiteral("instruction"), { { QStringLiteral("name"), command },
                                                  { QStringLiteral("parameters"), parameters },
                                                  { QStringLiteral("orderId"), orderId } });
}

void PTestWorkspaceElement::stopReceived(const QString &stopName, const QString &command, qulonglong orderId)
{
    // Here "name" is the stop and "instruction" the command it ends: stopping connect gives
    // "disconnect" and "connect". The order id matches the stop to its "instruction" record.
    appendRecord(QStringLiteral("stop"), { { QStringLiteral("name"), stopName },
                                           { QStringLiteral("instruction"), command },
                                           { QStringLiteral("orderId"), orderId } });
    // A device whose connection is stopped lets its link go.
    if (command == c_connect)
        reportConnection(false);
}

QUuid PTestWorkspaceElement::senderOf(qulonglong instructionMessageId) const
{
    // An id that was not noted gives a null QUuid.
    return m_senders.value(instructionMessageId);
}

void PTestWorkspaceElement::reportConnection(bool connected)
{
    // The base keeps the connection flag behind the slot its worker would
    // call; a test element has no worker, so it calls that slot itself.
    QMetaObject::invokeMethod(this, "sltPluginConnexionChanged", Qt::DirectConnection, Q_ARG(bool, connected));
}

void PTestWorkspaceElement::steer(const QString &code, const QVariantMap &data)
{
    if (code == WorkspaceTestFiles::c_setConnectedCommand) {
        // Connection steering needs no open order; a missing "connected" counts as false.
        reportConnection(data.value(QStringLiteral("connected")).toBool());
        return;
    }
    const QString instruction = data.value(QStringLiteral("instruction")).toString();
    // With two open orders of the same instruction, only the later one is touched.
    DCmdScriptedAnswer *order = newestOpenOrder(instruction);
    if (!order) {
        D_LOG(critical) << "ERROR: no open order of" << instruction << "at the workspace test element" << objectUuid();
        return;
    }
    if (code == WorkspaceTestFiles::c_replyCommand) {
        // A one-shot order ends with its steered reply, while a recurrent one stays open for more.
        order->reply(data.value(QStringLiteral("data")).toMap());
        if (!order->isRecurrent())
            order->end();
    } else if (code == WorkspaceTestFiles::c_endWithErrorCommand) {
        // This is the time-out code, unlike the general error that a scripted "error" mode answers
        // with.
        order->fail(IMessenger::CeReplyTimeout);
    }
}

void PTestWorkspaceElement::appendRecord(const QString &event, const QVariantMap &fields) const
{
    // Ids inside the fields become text, nested ones too. The three fixed keys go in afterwards,
    // so they replace any field of the same name.
    QJsonObject record = WorkspaceTestFiles::recordable(fields).toObject();
    record.insert(QStringLiteral("event"), event);
    record.insert(QStringLiteral("objectId"), objectUuid().toString());
    record.insert(QStringLiteral("pluginId"), pluginUuid().toString());
    if (!WorkspaceTestFiles::appendRecord(record))
        D_LOG(critical) << "ERROR: cannot append to" << WorkspaceTestFiles::recordsFilePath();
}

} // namespace STATION_PLUGIN_NAMESPACE
