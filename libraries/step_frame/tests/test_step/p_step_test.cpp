/*
 * Passes the plug-in's identity to its base and supplies a DCmdStartTestStep, parented to the
 * plug-in, as step command.
 */
#include "p_step_test.h"

#include "d_cmd_start_test_step.h"

namespace STATION_PLUGIN_NAMESPACE {

PStepTest::PStepTest(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), TEST_STEP_SUB_TYPE, objectUuid, parent)
{
}

DAbstractCommand *PStepTest::newStepCommand()
{
    return new DCmdStartTestStep(this);
}

} // namespace STATION_PLUGIN_NAMESPACE
