#include "p_step_test.h"

#include "d_cmd_start_test_step.h"

namespace STATION_PLUGIN_NAMESPACE {

PStepTest::PStepTest(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), TEST_STEP_SUB_TYPE, objectUuid, parent)
{
}

QUuid PStepTest::getPluginId()
{
    return QUuid(QStringLiteral(TEST_STEP_PLUGIN_UUID));
}

QString PStepTest::getPluginName()
{
    return QStringLiteral("Plugin PStepTest");
}

IPlugin::Type PStepTest::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepTest::createInstance(const QUuid &objectUuid) const
{
    return new PStepTest(objectUuid);
}

DAbstractCommand *PStepTest::newStepCommand()
{
    return new DCmdStartTestStep(this);
}

} // namespace STATION_PLUGIN_NAMESPACE
