#pragma once

#include <step_frame/d_abstract_step_plugin.h>

namespace STATION_PLUGIN_NAMESPACE {

/*!
 * The frame's test step, sub-type "testStep" ("testStepSilent" for the
 * build without keep-alive), loaded by the frame's tests only.
 */
class PStepTest : public DAbstractStepPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepTest")
    Q_INTERFACES(IPlugin)

public:
    explicit PStepTest(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);

    static QUuid getPluginId();
    static QString getPluginName();
    static IPlugin::Type getPluginType();

    IPlugin *createInstance(const QUuid &objectUuid) const override;

protected:
    DAbstractCommand *newStepCommand() override;
};

} // namespace STATION_PLUGIN_NAMESPACE
