/*
 * Gives one step plug-in its identity from compile definitions and offers the scripted "startStep"
 * command. Instances with an id also get a tap that records what reaches them.
 */
#include "p_test_sequence_step.h"

#include "d_cmd_test_start_step.h"
#include "test_bus_tap.h"

#include <utilities/tools/d_utilities_versions.h>

namespace STATION_PLUGIN_NAMESPACE {

PTestSequenceStep::PTestSequenceStep(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral(TEST_STEP_UUID)), QStringLiteral(TEST_STEP_NAME), IPlugin::Step,
                      versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
    // An object without an id cannot be told apart as a destination on the bus, so it gets no tap.
    // The tap is a child of the plug-in, which deletes it.
    if (!objectUuid.isNull())
        new TestBusTap(this);
}

IPlugin *PTestSequenceStep::createInstance(const QUuid &objectUuid) const
{
    return new PTestSequenceStep(objectUuid);
}

const char *PTestSequenceStep::pluginSubTypeName() const
{
    return TEST_STEP_SUBTYPE;
}

bool PTestSequenceStep::setInPluginConfig(const QString &key, const QJsonValue &value)
{
    if (key == QLatin1String("initFails") && value.toBool())
        return false;
    return DAbstractPlugin::setInPluginConfig(key, value);
}

void PTestSequenceStep::initPluginCommands()
{
    declareInstructionCommand(new DCmdTestStartStep(QVariantMap(), this));
    // Emitted after the declaration, so that commandNames() already holds "startStep".
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace STATION_PLUGIN_NAMESPACE
