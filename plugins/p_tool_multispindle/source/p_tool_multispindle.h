#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace MultispindleTool {

/*!
 * The tool plug-in of a multispindle nutrunner: several tightening
 * spindles that work as one tool, run by one Open Protocol tightening
 * controller, its device (role "device").
 *
 * The tool has "spindleNumber" spindles (1 when not configured), numbered
 * from 1. Its commands send one device instruction per spindle, naming it
 * with "spindle_Id" (a configured or instructed "spindle_Id" names one
 * spindle for all of them), and gather the answers into one result for
 * the whole tool: "startTightening", "stopTightening", "startListening",
 * "getDirection" and "init". It has no generic tightening commands, and
 * no built-in connect, disconnect or init.
 */
class PToolMultispindle : public DPluginClass<PToolMultispindle, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolMultispindle")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{24a746f5-4ace-4a1c-a9c2-c28a3f333b51}", "Plugin Tool Multispindle", IPlugin::Tool };

    explicit PToolMultispindle(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PToolMultispindle() override;

    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace MultispindleTool
