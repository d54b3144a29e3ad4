#include "p_test_sequence_tool.h"

#include "d_cmd_test_tool.h"
#include "test_bus_tap.h"

#include <d_utilities_versions.h>

#include <QMetaObject>

PTestSequenceTool::PTestSequenceTool(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral(TEST_TOOL_UUID)), QStringLiteral(TEST_TOOL_NAME), IPlugin::Tool,
                      versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
    setProperty(QStringLiteral("toolType"), int(IPlugin::Others), false);
    if (objectUuid.isNull())
        return;
    new TestBusTap(this);
    // A tool without hardware: its link is up from the start, so that every
    // instruction runs. Nobody listens yet, so the element records stay as
    // the tests set them.
    QMetaObject::invokeMethod(this, "sltPluginConnexionChanged", Qt::DirectConnection, Q_ARG(bool, true));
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
