/*
 * Sets up the tool plug-in: the constructor passes its identity to the base, sets its properties
 * and registers the panel's QML types, while initPluginCommands declares the three commands and
 * then announces their names.
 */
#include "p_tool_mitutoyo_caliper.h"

#include "be_maintenance_plugin.h"

#include <wrench_tool/d_cmd_get_preset_limits.h>
#include <wrench_tool/d_cmd_init.h>
#include "d_cmd_listen.h"
#include <utilities/tools/d_utilities_versions.h>

namespace MitutoyoCaliperTool {

namespace {

const char c_subType[] = "tightening";
// The station lists its tools by this number: 8 is a caliper.
constexpr int c_toolTypeCaliper = 8;

} // namespace

PToolMitutoyoCaliper::PToolMitutoyoCaliper(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent)
{
    setProperty(QStringLiteral("toolType"), c_toolTypeCaliper);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType));
}

PToolMitutoyoCaliper::~PToolMitutoyoCaliper() = default;

void PToolMitutoyoCaliper::initPluginCommands()
{
    declareInstructionCommand(new WrenchTool::DCmdInit(this));
    declareInstructionCommand(new DCmdListen(this));
    // The caliper's program parameter is "preset", where the wrenches have "prog".
    declareInstructionCommand(new WrenchTool::DCmdGetPresetLimits(QStringLiteral("preset"), this));
    // Emitted last, because the names are collected here; a command declared after this line would
    // be missing from the announcement.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

const char *PToolMitutoyoCaliper::pluginSubTypeName() const
{
    // The array has static storage, so the returned pointer stays valid for as long as the plug-in
    // is loaded.
    return c_subType;
}

} // namespace MitutoyoCaliperTool
