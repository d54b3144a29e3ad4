/*
 * Supplies what the STANLEY tool plug-ins share: version, sub-type and commands. A derived class
 * adds its own listening through createEventListen().
 */
#include <stanley_tool/d_stanley_tool_plugin.h>

#include <op_tool/d_cmd_getDirection.h>
#include <stanley_tool/d_cmd_getPresetInfo.h>
#include <op_tool/d_cmd_init.h>
#include <utilities/tools/d_utilities_versions.h>

namespace StanleyToolCore {

using namespace OpTool;

DStanleyToolPlugin::DStanleyToolPlugin(
    const QUuid &pluginUuid, const QString &pluginName, const QUuid &objectUuid, QObject *parent)
    : DAbstractTighteningTool(pluginUuid, pluginName, toolVersion(), objectUuid, parent)
{
}

DStanleyToolPlugin::~DStanleyToolPlugin() = default;

quint64 DStanleyToolPlugin::toolVersion()
{
    return versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.'));
}

const char *DStanleyToolPlugin::pluginSubTypeName() const
{
    return "tightening";
}

void DStanleyToolPlugin::initPluginCommands()
{
    declareInstructionCommand(new DCmdInit(QStringLiteral("Init stanley"), this));
    // A pure virtual call at this level, so initPluginCommands() must not run from this class's
    // constructor.
    declareInstructionCommand(createEventListen());
    declareInstructionCommand(new DCmdGetDirection(this));
    declareInstructionCommand(new DCmdGetPresetInfo(this));
    // Comes last because commandNames() is read here: a command declared further down would be
    // left out of the announcement.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace StanleyToolCore
