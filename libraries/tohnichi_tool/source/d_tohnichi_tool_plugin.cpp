/*
 * Sets up one tool object for either kind of wrench, with its type properties in the constructor
 * and its commands in initPluginCommands. The commands get the tool as parent and reach the shared
 * preset and lock through it. The listening and the start also get the kind, as they behave
 * differently for FD and FH.
 */
#include <tohnichi_tool/d_tohnichi_tool_plugin.h>

#include <wrench_tool/d_cmd_getDirection.h>
#include "d_cmd_get_preset_info_tohnichi.h"
#include <wrench_tool/d_cmd_init.h>
#include "d_cmd_listen_tohnichi.h"
#include "d_cmd_start_tightening_tohnichi.h"
#include "d_cmd_stop_tightening_tohnichi.h"
#include <utilities/tools/d_utilities_versions.h>

namespace TohnichiTool {

namespace {

// Must have static storage, as pluginSubTypeName hands out a pointer to it.
const char c_subType[] = "tightening";

} // namespace

DTohnichiToolPlugin::DTohnichiToolPlugin(const QUuid &pluginUuid, const QString &pluginName, Kind kind,
                                         const QUuid &objectUuid, QObject *parent)
    : DAbstractTighteningTool(pluginUuid, pluginName, toolVersion(), objectUuid, parent)
    , m_kind(kind)
{
    setProperty(QStringLiteral("toolType"), 0);
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType));
}

DTohnichiToolPlugin::~DTohnichiToolPlugin() = default;

quint64 DTohnichiToolPlugin::toolVersion()
{
    return versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.'));
}

const char *DTohnichiToolPlugin::pluginSubTypeName() const
{
    return c_subType;
}

void DTohnichiToolPlugin::initPluginCommands()
{
    if (m_kind == Kind::Fd)
        declareInstructionCommand(new WrenchTool::DCmdInit(QVariantMap(), QStringLiteral("Set initial state"), this));
    else
        declareInstructionCommand(new WrenchTool::DCmdInit(this));
    declareInstructionCommand(new DCmdListenTohnichi(m_kind, this));
    declareInstructionCommand(new WrenchTool::DCmdGetDirection(this));
    declareInstructionCommand(new DCmdStartTighteningTohnichi(m_kind, this));
    declareInstructionCommand(new DCmdStopTighteningTohnichi(this));
    // Declared for the FD kind only; the FH verdict uses no preset limits.
    if (m_kind == Kind::Fd)
        declareInstructionCommand(new DCmdGetPresetInfo(this));
    // Emitted last, so that commandNames() is read after the declarations above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace TohnichiTool
