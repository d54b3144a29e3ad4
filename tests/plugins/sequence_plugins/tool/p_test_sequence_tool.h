#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

namespace STATION_PLUGIN_NAMESPACE {

/*!
 * A tool plug-in (kind Tool) for the tests of running sequences: it takes
 * every instruction, as a tool that is always reachable, and records what
 * it receives (see TestBusTap).
 *
 * Commands:
 * - "connect" (stopped by "disconnect"): answers {"connected": true}, or an
 *   empty map when the element's configuration says "connectAnswersEmpty": true;
 * - "setValue" (stopped by "stopSetValue"): answers {"valueSet": true}.
 */
class PTestSequenceTool : public DAbstractPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid)
    Q_INTERFACES(IPlugin)

public:
    explicit PTestSequenceTool(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    IPlugin *createInstance(const QUuid &objectUuid) const override;
    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace STATION_PLUGIN_NAMESPACE
