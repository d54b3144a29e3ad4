#include "test_plugin.h"

#include "test_plugin_commands.h"

#include <utilities/tools/d_utilities_versions.h>

namespace STATION_PLUGIN_NAMESPACE {

TestPlugin::TestPlugin(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral(TEST_PLUGIN_UUID)), QStringLiteral(TEST_PLUGIN_NAME),
                      IPlugin::Type(TEST_PLUGIN_TYPE), versionFromString(QStringLiteral("1.0"), nullptr, QChar('.')),
                      objectUuid, parent, TEST_PLUGIN_BYPASS)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
    if (TEST_PLUGIN_TOOL_TYPE != -1)
        setProperty(QStringLiteral("toolType"), TEST_PLUGIN_TOOL_TYPE, false);
}

IPlugin *TestPlugin::createInstance(const QUuid &objectUuid) const
{
    if (TEST_PLUGIN_NO_INSTANCE)
        return nullptr;
    return new TestPlugin(objectUuid);
}

const char *TestPlugin::pluginSubTypeName() const
{
    return TEST_PLUGIN_SUBTYPE;
}

void TestPlugin::initPluginCommands()
{
    // The command sets: "abstract" the built-in "connect" (stopped by
    // "disconnect") and "init"; "channels" "read", "fail" and "mute";
    // "none" nothing.
    const QLatin1String set(TEST_PLUGIN_COMMANDS);
    if (set == QLatin1String("abstract")) {
        initAbstractCommands();
    } else if (set == QLatin1String("channels")) {
        declareInstructionCommand(new TestReadCommand({}, this));
        declareInstructionCommand(new TestFailCommand(this));
        declareInstructionCommand(new TestMuteCommand({}, this));
    }
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace STATION_PLUGIN_NAMESPACE
