#pragma once

#include <step_frame/d_abstract_step_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace STATION_PLUGIN_NAMESPACE {

/*!
 * The frame's test step, sub-type "testStep" ("testStepSilent" for the
 * build without keep-alive), loaded by the frame's tests only.
 */
class PStepTest : public DPluginClass<PStepTest, DAbstractStepPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepTest")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity { TEST_STEP_PLUGIN_UUID, "Plugin PStepTest", IPlugin::Step };

    explicit PStepTest(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace STATION_PLUGIN_NAMESPACE
