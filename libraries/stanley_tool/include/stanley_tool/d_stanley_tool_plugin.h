#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <stanley_tool/stanley_tool_global.h>

class DAbstractCommand;

namespace StanleyToolCore {

/*!
 * The frame of a tool plug-in for a STANLEY tool on an Open Protocol
 * controller device, which it reaches by the role "device".
 *
 * The generic "startTightening" and "stopTightening" come from the
 * tightening-tool base. initPluginCommands() adds, in this order, "init",
 * the plug-in's own "startListening" (createEventListen()),
 * "getDirection" and "getPresetInfo", and then announces the commands.
 * The tools differ only in their identity and in what a tightening event
 * measures.
 */
class STANLEY_TOOL_EXPORT DStanleyToolPlugin : public DAbstractTighteningTool
{
    Q_OBJECT

public:
    ~DStanleyToolPlugin() override;

    //! The packed version of "1.0", that of both tools.
    static quint64 toolVersion();

    //! "tightening".
    const char *pluginSubTypeName() const override;

protected:
    DStanleyToolPlugin(const QUuid &pluginUuid, const QString &pluginName, const QUuid &objectUuid, QObject *parent);

    void initPluginCommands() override;

    //! The prototype of the tool's "startListening", with this plug-in as parent.
    virtual DAbstractCommand *createEventListen() = 0;
};

} // namespace StanleyToolCore
