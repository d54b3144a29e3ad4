/*
 * A driver plug-in without hardware that answers instructions from a table the test fills. Its
 * commands ask answerTo() for their answer and report through record(), while push(), repeat(),
 * abort() and finish() act on the orders still open. The table has no lock, so its methods must
 * run on the plug-in's own thread.
 */
#include "p_test_scripted_driver.h"

#include <plugins_management/commands/d_cmd_init_gen.h>
#include "d_cmd_scripted_answer.h"
#include <utilities/tools/d_utilities_versions.h>

namespace ScriptedTestDriver {

namespace {

// "sendMid" with 30 gives "sendMid/30", and without a valid number just "sendMid". The number
// passes through toInt(), so the text "0030" gives the same key as 30.
QString answerKey(const QString &command, const QVariant &midId)
{
    return midId.isValid() ? command + QLatin1Char('/') + QString::number(midId.toInt()) : command;
}

} // namespace

PTestScriptedDriver::PTestScriptedDriver(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral("{5c1d7e0a-8b2f-4e61-9a3d-2f7c6b5e4d01}")),
        QStringLiteral("Test Scripted Driver"), IPlugin::Driver,
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent)
{
    setProperty(QStringLiteral("typeName"), QString(), false);
}

PTestScriptedDriver::~PTestScriptedDriver() = default;

IPlugin *PTestScriptedDriver::createInstance(const QUuid &objectUuid) const
{
    // Made without a parent, so the caller owns it; a QObject with a parent could not be moved to
    // a thread of its own.
    return new PTestScriptedDriver(objectUuid, nullptr);
}

const char *PTestScriptedDriver::pluginSubTypeName() const
{
    return "";
}

void PTestScriptedDriver::initPluginCommands()
{
    initAbstractCommands();
    // Each pair holds a command and its stop command, empty where it has none. Two listening
    // commands share the stop name "stopListening".
    const QList<QPair<QString, QString>> names {
        { QStringLiteral("connect"), QStringLiteral("disconnect") },
        { QStringLiteral("sendMid"), QString() },
        { QStringLiteral("subscribe"), QStringLiteral("unsubscribe") },
        { QStringLiteral("read"), QString() },
        { QStringLiteral("write"), QString() },
        { QStringLiteral("listen"), QStringLiteral("stopListening") },
        { QStringLiteral("deviceInformation"), QString() },
        // The serial driver's own instructions, for the devices that sit on it.
        { QStringLiteral("listenEventsData"), QStringLiteral("stopListening") },
        { QStringLiteral("setParallelListening"), QString() },
        { QStringLiteral("setKeepAliveFonction"), QString() },
        { QStringLiteral("changeDevicePath"), QString() },
        { QStringLiteral("closeConnection"), QString() },
    };
    for (const auto &name : names)
        declareInstructionCommand(new DCmdScriptedAnswer(name.first, name.second, QVariantMap(), this));
    // Sent last, so that the names it carries include all the commands declared above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

void PTestScriptedDriver::setAnswer(const QString &command, const QVariant &midId, const QVariantMap &answer)
{
    // A second answer for the same key replaces the first.
    m_answers.insert(answerKey(command, midId), answer);
}

void PTestScriptedDriver::clearAnswers()
{
    m_answers.clear();
}

// The most specific answer wins. With A set for "sendMid" and 30, and B for "sendMid" alone, a
// "mid_id" of 30 gets A and 31 gets B. The link goes up before the lookup, so it is up whatever
// answer was set for "connect".
QVariantMap PTestScriptedDriver::answerTo(const QString &command, const QVariantMap &parameters)
{
    if (command == QLatin1String("connect")) {
        // The link is up at once: the devices above count on it before they take instructions.
        setLinkUp(true);
    }
    // An Open Protocol instruction names its message, a Modbus one its register.
    for (const char *key : { "mid_id", "register" }) {
        const QVariant selector = parameters.value(QLatin1String(key));
        // Presence is tested, not content, so an empty answer set for one number still hides the
        // command's general answer.
        if (selector.isValid() && m_answers.contains(answerKey(command, selector)))
            return m_answers.value(answerKey(command, selector));
    }
    const QVariantMap answer = m_answers.value(command);
    // An empty general answer counts as none here, so "connect" then reports {"connected": true};
    // other commands get the empty map.
    if (answer.isEmpty() && command == QLatin1String("connect"))
        return { { QStringLiteral("replies"), QVariantList { QVariantMap { { QStringLiteral("connected"), true } } } } };
    return answer;
}

// Nothing is kept here: whoever is connected to the signal collects the records.
void PTestScriptedDriver::record(const QString &command, const QVariantMap &parameters, int replyTimeout)
{
    emit sigRecorded(command, parameters, replyTimeout);
}

// Stopping any other command leaves the link as it is.
void PTestScriptedDriver::orderStopped(const QString &command)
{
    if (command == QLatin1String("connect"))
        setLinkUp(false);
}

int PTestScriptedDriver::push(const QString &command, const QVariantMap &reply)
{
    return pushOnOpenOrders(command, reply);
}

int PTestScriptedDriver::repeat(const QString &command)
{
    return repeatOnOpenOrders(command);
}

// Differs from finish() only in the flag passed on: false ends the orders as failed, true as done.
int PTestScriptedDriver::abort(const QString &command)
{
    return endOpenOrders(command, false);
}

int PTestScriptedDriver::finish(const QString &command)
{
    return endOpenOrders(command, true);
}

int PTestScriptedDriver::openOrders(const QString &command) const
{
    return countOpenOrders(command);
}

// The direct call changes the state before it returns, so the link is already up when answerTo()
// hands back its answer. As the slot is found by its name at run time, renaming it in the base
// would still compile, but the link state would no longer change.
void PTestScriptedDriver::setLinkUp(bool up)
{
    // The base keeps its connection state behind a private slot, which its
    // local worker reaches; this driver has no worker, so it calls it by name.
    QMetaObject::invokeMethod(this, "sltPluginConnexionChanged", Qt::DirectConnection, Q_ARG(bool, up));
}

} // namespace ScriptedTestDriver
