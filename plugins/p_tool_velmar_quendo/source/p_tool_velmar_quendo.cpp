/*
 * Sets the tool's properties on construction and, when initPluginCommands() runs, declares one
 * object of each of its commands to the base and announces their names.
 */
#include "p_tool_velmar_quendo.h"

#include "be_maintenance_tool_quendo.h"
#include "d_cmd_eventListen.h"
#include "d_cmd_getDirection.h"
#include "d_cmd_getPresetInfo.h"
#include "d_cmd_init_quendo.h"
#include "d_cmd_restore.h"
#include "d_cmd_startTightening.h"
#include "d_cmd_stopTightening.h"
#include "d_cmd_triggerListen.h"
#include <utilities/tools/d_utilities_versions.h>

#include <QStringList>
#include <QtQml>

namespace VelmarQuendoTool {

namespace {

const char c_subType[] = "tightening";

} // namespace

PToolVelmarQuendo::PToolVelmarQuendo(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')),
        objectId, parent)
{
    setProperty(QStringLiteral("toolType"), 0);
    setProperty(QStringLiteral("features"), QStringList { QStringLiteral("allow_loosening") });
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subType));
}

PToolVelmarQuendo::~PToolVelmarQuendo() = default;

void PToolVelmarQuendo::initPluginCommands()
{
    // The parent given here is the one that DCmdStopTightening::clone() and
    // DCmdTriggerListen::clone() pass on to their copies.
    declareInstructionCommand(new DCmdStartTightening(this));
    declareInstructionCommand(new DCmdStopTightening(this));
    declareInstructionCommand(new DCmdEventListen(this));
    declareInstructionCommand(new DCmdGetDirection(this));
    declareInstructionCommand(new DCmdInitQuendo(this));
    declareInstructionCommand(new DCmdRestore(this));
    declareInstructionCommand(new DCmdTriggerListen(this));
    declareInstructionCommand(new DCmdGetPresetInfo(this));
    // Comes last because commandNames() is read at this moment; a command declared after it would
    // be absent from the announced list.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

const char *PToolVelmarQuendo::pluginSubTypeName() const
{
    // Points to a constant of static storage, so the pointer outlives the call.
    return c_subType;
}

} // namespace VelmarQuendoTool
