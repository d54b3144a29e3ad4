/*
 * Plays the elements below a tightening step from one table per role, which is read when the
 * commands are declared and again when an answer is chosen. initPluginCommands() fixes the role
 * and declares a command for each row; answerTo() then picks silent mode first, the test's script
 * next and the role's own answer last. The test steers this through the invokable methods, which
 * change m_answers and m_silent. That state has no lock, so these methods have to run on the
 * instance's own thread.
 */
#include "p_test_tightening_tool.h"

#include "d_cmd_scripted_answer.h"
#include "monotonic_clock.h"

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>

namespace TighteningTestTool {

namespace {

// One row of a role's table: an instruction the role takes and what it answers by default.
struct RoleCommand
{
    QString name;
    // Empty for a one-shot command; a name here is what makes answerOf() treat the command as
    // recurrent.
    QString stopName;
    //! The reply of a one-shot command; a recurrent one waits for the test's pushes.
    QVariantMap reply;
};

// The same name may stand in several roles with its own meaning, as "startListening" does for
// "tool" and "bitSocket", so a name has to be looked up within its role. An unknown role gives an
// empty list.
QList<RoleCommand> roleCommands(const QString &role)
{
    if (role == QLatin1String("tool")) {
        return {
            { QStringLiteral("getDirection"), QString(), { { QStringLiteral("direction"), false } } },
            { QStringLiteral("startTightening"), QString(),
              { { QStringLiteral("lockingData"), QVariantMap { { QStringLiteral("lockStatus"), QStringLiteral("unlocked") } } },
                { QStringLiteral("presetData"),
                  QVariantMap { { QStringLiteral("tcamActm"), 0 }, { QStringLiteral("torque"), 1250 } } } } },
            { QStringLiteral("stopTightening"), QString(), { { QStringLiteral("lockStatus"), QStringLiteral("locked") } } },
            { QStringLiteral("startListening"), QStringLiteral("stopListening"), {} },
            // A screwdriver writing presets from a backup file, reporting its progress as it goes.
            { QStringLiteral("restore"), QStringLiteral("stopListening"), {} },
        };
    }
    if (role == QLatin1String("positioning")) {
        return {
            { QStringLiteral("loadPoints"), QString(), { { QStringLiteral("doneOk"), true } } },
            { QStringLiteral("setTarget"), QString(), { { QStringLiteral("doneOk"), true } } },
            { QStringLiteral("pollPointState"), QStringLiteral("stopPollPointState"), {} },
            { QStringLiteral("getPointState"), QString(),
              { { QStringLiteral("pointId"), 0 }, { QStringLiteral("pointState"), 0 } } },
        };
    }
    if (role == QLatin1String("detector")) {
        // A wireless torque device scanning its neighbourhood for units.
        return { { QStringLiteral("startDetection"), QStringLiteral("stopListening"), {} } };
    }
    if (role == QLatin1String("pickToLight")) {
        // A pick-to-light rack counting the picks at one position.
        return { { QStringLiteral("startPicking"), QStringLiteral("stopPicking"), {} } };
    }
    if (role == QLatin1String("bitSocket")) {
        return {
            { QStringLiteral("setBit"), QString(), {} },
            { QStringLiteral("getAlarmStatus"), QString(), { { QStringLiteral("ready"), false } } },
            { QStringLiteral("startListening"), QStringLiteral("stopListening"), {} },
        };
    }
    return {};
}

// "stopTightening" gives {"replies": [{"lockStatus": "locked"}]}. "setBit" gives {"replies":
// [{}]}, one empty reply, which is not the same as none. "startListening" has a stop name and
// gives an empty map, with nothing to send.
QVariantMap answerOf(const RoleCommand &command)
{
    if (!command.stopName.isEmpty())
        return {};
    return { { QStringLiteral("replies"), QVariantList { command.reply } } };
}

} // namespace

PTestTighteningTool::PTestTighteningTool(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral(TEST_TIGHTENING_TOOL_UUID)), QStringLiteral("TestTighteningTool"),
                      IPlugin::Tool, versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid,
                      parent)
{
    // A virtual call in a constructor resolves to this class's own version, so a subclass could
    // not change the type name set here.
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
    setProperty(QStringLiteral("toolType"), int(IPlugin::Others), false);
}

PTestTighteningTool::~PTestTighteningTool() = default;

// The new instance has no parent, and its role stays empty until initPluginCommands() has read the
// configuration.
IPlugin *PTestTighteningTool::createInstance(const QUuid &objectUuid) const
{
    return new PTestTighteningTool(objectUuid);
}

const char *PTestTighteningTool::pluginSubTypeName() const
{
    return "testTighteningTool";
}

void PTestTighteningTool::initPluginCommands()
{
    m_role = getInPluginConfig(QStringLiteral("role"), QStringLiteral("tool")).toString();
    const QList<RoleCommand> commands = roleCommands(m_role);
    // An unknown role is logged and does not stop the initialisation: the loop below then declares
    // nothing.
    if (commands.isEmpty())
        D_LOG(critical) << "ERROR: unknown role of the test tightening tool:" << m_role;
    for (const RoleCommand &command : commands)
        declareInstructionCommand(new DCmdScriptedAnswer(command.name, command.stopName, QVariantMap(), this));
    // No hardware below: the tool is reachable as soon as its commands are there.
    followLowersConnection();
    // Comes after the declarations, so that commandNames() holds the role's instructions when
    // listeners get it.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

// Replaces an earlier script for the same command. The name is not compared with the role's table.
void PTestTighteningTool::setAnswer(const QString &command, const QVariantMap &answer)
{
    m_answers.insert(command, answer);
}

// Leaves silent mode as it is; that is switched back with setSilent(false).
void PTestTighteningTool::clearAnswers()
{
    m_answers.clear();
}

void PTestTighteningTool::setSilent(bool silent)
{
    m_silent = silent;
}

// Silent mode hides the scripts without deleting them, so they apply again once it is switched
// off.
QVariantMap PTestTighteningTool::answerTo(const QString &command, const QVariantMap &parameters)
{
    Q_UNUSED(parameters)
    if (m_silent)
        return { { QStringLiteral("silent"), true } };
    // Looks for the key rather than for a non-empty value: an empty map set by the test counts as
    // a script and hides the role's answer.
    const auto scripted = m_answers.constFind(command);
    if (scripted != m_answers.constEnd())
        return scripted.value();
    for (const RoleCommand &declared : roleCommands(m_role)) {
        if (declared.name == command)
            return answerOf(declared);
    }
    // Reached for a name that is not an instruction of the role; the empty map holds no replies.
    return {};
}

// The time is read here, before the signal is queued to the test's thread, so a test that is slow
// to take the record in does not shift it.
void PTestTighteningTool::record(const QString &command, const QVariantMap &parameters, int replyTimeout)
{
    emit sigRecorded(command, parameters, replyTimeout, TighteningTest::monotonicMs());
}

int PTestTighteningTool::push(const QString &command, const QVariantMap &reply)
{
    return pushOnOpenOrders(command, reply);
}

int PTestTighteningTool::endOrders(const QString &command)
{
    return endOpenOrders(command, true);
}

int PTestTighteningTool::openOrders(const QString &command) const
{
    return countOpenOrders(command);
}

// Emits the present state even when it has not changed, which is what lets a late listener catch
// up.
void PTestTighteningTool::announceConnection()
{
    emit sigPluginConnectionChanged(objectUuid(), isConnected());
}

} // namespace TighteningTestTool
