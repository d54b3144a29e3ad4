#include "p_test_sequence_tool.h"

#include "d_cmd_test_tool.h"
#include "test_bus_tap.h"

#include <utilities/tools/d_utilities_versions.h>

namespace STATION_PLUGIN_NAMESPACE {

PTestSequenceTool::PTestSequenceTool(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral(TEST_TOOL_UUID)), QStringLiteral(TEST_TOOL_NAME), IPlugin::Tool,
                      versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
    setProperty(QStringLiteral("toolType"), int(IPlugin::Others), false);
    if (objectUuid.isNull())
        return;
    new TestBusTap(this);
    // A tool without hardware has no lower element and no worker of its
    // own, so the framework's own rule counts it up as soon as a plug-in
    // manager exists, and every instruction runs. Nobody listens yet, so
    // the element records stay as the tests set them.
    followLowersConnection();
}

IPlugin *PTestSequenceTool::createInstance(const QUuid &objectUuid) const
{
    return new PTestSequenceTool(objectUuid);
}

const char *PTestSequenceTool::pluginSubTypeName() const
{
    return "testTool";
}

void PTestSequenceTool::initPluginCommands()
{
    const bool answersEmpty =
        getInPluginConfig(QStringLiteral("connectAnswersEmpty"), QJsonValue(false)).toBool();
    declareInstructionCommand(new DCmdTestTool(QStringLiteral("connect"), QStringLiteral("disconnect"),
                                               answersEmpty ? QVariantMap()
                                                            : QVariantMap { { QStringLiteral("connected"), true } },
                                               QVariantMap(), this));
    declareInstructionCommand(new DCmdTestTool(QStringLiteral("setValue"), QStringLiteral("stopSetValue"),
                                               { { QStringLiteral("valueSet"), true } }, QVariantMap(), this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace STATION_PLUGIN_NAMESPACE
