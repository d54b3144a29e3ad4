#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/pluginframework_global.h>

/*!
 * The base of the tool plug-ins that drive a tightening tool: a plug-in of
 * type Tool that answers "startTightening" and "stopTightening" with the
 * generic commands (DAbstractCmdStartTightening, DAbstractCmdStopTightening).
 *
 * A tool with its own way of starting or stopping declares a command of
 * the same name in its initPluginCommands(), which runs after construction
 * and so replaces the generic one.
 */
class PLUGINFRAMEWORK_EXPORT DAbstractTighteningTool : public DAbstractPlugin
{
    Q_OBJECT

public:
    DAbstractTighteningTool(const QUuid &pluginUuid, const QString &name, quint64 version, const QUuid &objectId,
                            QObject *parent = nullptr);
};
