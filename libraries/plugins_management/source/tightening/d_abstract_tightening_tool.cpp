/*
 * Declares a tool plugin that offers two instruction commands, one to start and one to stop
 * tightening; the plugin is the parent of both, and their clones take that same parent.
 */
#include <plugins_management/tightening/d_abstract_tightening_tool.h>

#include <plugins_management/tightening/d_cmd_start_tightening.h>
#include <plugins_management/tightening/d_cmd_stop_tightening.h>

DAbstractTighteningTool::DAbstractTighteningTool(const QUuid &pluginUuid, const QString &name, quint64 version,
                                                 const QUuid &objectId, QObject *parent)
    : DAbstractPlugin(pluginUuid, name, IPlugin::Tool, version, objectId, parent, false)
{
    declareInstructionCommand(new DAbstractCmdStartTightening(this));
    declareInstructionCommand(new DAbstractCmdStopTightening(this));
}
