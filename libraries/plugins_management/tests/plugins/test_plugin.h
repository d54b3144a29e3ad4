#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

// Built once per test plug-in file, each in a namespace of its own.
namespace STATION_PLUGIN_NAMESPACE {

/*
 * One plug-in class for every test plug-in file: each file is built from
 * this source with its own identity, kind and commands (compile
 * definitions), so the tests load real, distinct libraries.
 */
class TestPlugin : public DAbstractPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid)
    Q_INTERFACES(IPlugin)

public:
    explicit TestPlugin(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    IPlugin *createInstance(const QUuid &objectUuid) const override;
    const char *pluginSubTypeName() const override;

protected:
    void initPluginCommands() override;
};

} // namespace STATION_PLUGIN_NAMESPACE
