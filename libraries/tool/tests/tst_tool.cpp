/*
 * Checks that a tool view reads its type, commands and channels from its own copy of an element,
 * both in C++ and through QML bindings. The tests that need a filled element take a fresh one from
 * toolElement(), so they share no element, and add just the entry they are about. Qt Test runs
 * each "_data" slot first and then the slot of the same name once per row. The last test registers
 * the QML types itself before it loads a component that uses them.
 */
#include <tool/tool.h>

#include <test_support/log_capture.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

class TestTool : public QObject
{
    Q_OBJECT

private slots:
    void toolType_data();
    void toolType();
    void nullElementGivesTheEmptyView();
    void backupCommand_data();
    void backupCommand();
    void viewIsACopy();
    void qmlReadsChannels();
};

namespace {

// Leaves "toolType" out on purpose: a view of this element as it stands reports -1.
QSharedPointer<Element> toolElement()
{
    auto element = QSharedPointer<Element>::create();
    element->plgId = QUuid::createUuid();
    element->name = QStringLiteral("Nutrunner");
    element->setConfiguration(QStringLiteral("channels"),
        QJsonArray { QJsonObject { { "id", "out1" }, { "name", "Output 1" }, { "value", QJsonArray() } },
            QJsonObject { { "id", "out2" }, { "name", "Output 2" }, { "value", QJsonArray() } } });
    // A decoy: a lookup that searched the parameters by id would find this text instead of the
    // channel array.
    element->setConfiguration(QStringLiteral("parameters"),
        QJsonArray { QJsonObject { { "id", "channels" }, { "value", "inside the parameters" } } });
    // Only "out1" counts as linked: the entry for "out2" has an empty id, so it names no channel
    // on the other side.
    element->setLinkChannels(QUuid::createUuid().toString(),
        QJsonArray { QJsonObject { { "id", "digitalOutput1" }, { "value", "out1" } },
            QJsonObject { { "id", "" }, { "value", "out2" } } });
    return element;
}

} // namespace

void TestTool::toolType_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<int>("type");

    QTest::newRow("bit socket") << QJsonValue(5) << 5;
    QTest::newRow("other") << QJsonValue(6) << 6;
    QTest::newRow("tightening") << QJsonValue(0) << 0;
    QTest::newRow("unknown") << QJsonValue(-1) << -1;
    QTest::newRow("vision") << QJsonValue(7) << 7;
    QTest::newRow("caliper") << QJsonValue(8) << 8;
    QTest::newRow("above the caliper") << QJsonValue(9) << -1;
    // The bit is not masked off: 128 is above 8, so the result is -1 and not 0.
    QTest::newRow("backup bit") << QJsonValue(128) << -1;
    QTest::newRow("below unknown") << QJsonValue(-2) << -1;
    // QJsonValue::toInt() does not convert text, so "5" gives the default.
    QTest::newRow("text") << QJsonValue("5") << -1;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << -1;
}

void TestTool::toolType()
{
    QFETCH(QJsonValue, stored);
    QFETCH(int, type);

    const QSharedPointer<Element> element = toolElement();
    // An undefined value stands for no entry at all, so the "missing" row leaves the configuration
    // untouched.
    if (!stored.isUndefined())
        element->setConfiguration(QStringLiteral("toolType"), stored);
    Tool tool(element);
    QCOMPARE(tool.getToolType(), type);
}

void TestTool::nullElementGivesTheEmptyView()
{
    // Braces, because with parentheses this would declare a function.
    Tool tool { QSharedPointer<Element>() };
    QCOMPARE(tool.getToolType(), -1);
    QVERIFY(!tool.hasBackupCommand());
    QVERIFY(tool.getParameter(QStringLiteral("channels")).isNull());
    QVERIFY(!tool.parent());
}

void TestTool::backupCommand_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("hasBackup");

    QTest::newRow("backup and restore") << QStringList { "backup", "restore" } << true;
    QTest::newRow("near names") << QStringList { "Restore", "restoreBackup" } << false;
    QTest::newRow("none") << QStringList() << false;
}

void TestTool::backupCommand()
{
    QFETCH(QStringList, commands);
    QFETCH(bool, hasBackup);

    Tool tool(toolElement());
    // Set on the view after the copy, since hasBackupCommand() reads the view's own names.
    tool.setPluginCommandNames(commands);
    QCOMPARE(tool.hasBackupCommand(), hasBackup);
}

void TestTool::viewIsACopy()
{
    const QSharedPointer<Element> element = toolElement();
    Tool tool(element);
    QCOMPARE(tool.objId, element->objId);
    QCOMPARE(tool.name, QStringLiteral("Nutrunner"));

    // A view sharing the configuration would now report 3 instead of -1.
    element->setConfiguration(QStringLiteral("toolType"), 3);
    element->name = QStringLiteral("Renamed");
    QCOMPARE(tool.getToolType(), -1);
    QCOMPARE(tool.name, QStringLiteral("Nutrunner"));
}

void TestTool::qmlReadsChannels()
{
    Tool::registerClass();
    QVERIFY(qmlTypeId("App", 1, 0, "Tool") >= 0);
    QVERIFY(qmlTypeId("App", 1, 0, "ListModel_Tool") >= 0);

    const QSharedPointer<Element> element = toolElement();
    // Declared before the engine, so it outlives the context property that points to it.
    Tool tool(element);
    QCOMPARE(tool.getParameter(QStringLiteral("channels")), element->configuration.value(QStringLiteral("channels")));
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("tool"), &tool);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import App 1.0\n"
                      "QtObject {\n"
                      "    property var linked: tool.getParameter('channels')\n"
                      "        .filter(function(channel) { return tool.isChannelLinked(channel.id) })\n"
                      "        .map(function(channel) { return channel.name })\n"
                      "    property bool missingIsNull: tool.getParameter('nothing') === null\n"
                      "    property Tool made: Tool {}\n"
                      "}\n",
        QUrl());
    // Capturing starts before create(), which evaluates the bindings and would log their warnings.
    StationTest::LogCapture log;
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // A binding that fails only warns: the component is made all the same.
    QCOMPARE(log.lines().size(), 0);
    // The channels are the top-level entry, not the parameter of the same id.
    QCOMPARE(root->property("linked").toStringList(), QStringList { "Output 1" });
    // The strict comparison in QML tells null from undefined, which a missing entry must not
    // become.
    QVERIFY(root->property("missingIsNull").toBool());
    QVERIFY(root->property("made").value<QObject *>());
}

QTEST_MAIN(TestTool)
#include "tst_tool.moc"
