#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_element.h>
#include <manager_bench.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QTemporaryDir>
#include <QtTest>

/*
 * The plug-ins that one station loads together each run a command of one
 * class name, DCmdGetDirection: the Open Protocol device's, the one the
 * tools on such a device share (for the STANLEY tools and the multispindle
 * alike), the Quendo screwdriver's, and the one the wrench tools share (the
 * Tohnichi FD and FH tools). Each plug-in's classes sit in a
 * namespace of their own, so that the one process holding all of them
 * still tells them apart, and each instance runs its own.
 */
class TestPluginNamespaces : public QObject
{
    Q_OBJECT

private slots:
    void eachPluginRunsItsOwnGetDirection();
};

void TestPluginNamespaces::eachPluginRunsItsOwnGetDirection()
{
    const struct
    {
        QUuid pluginId;
        const char *className;
    } plugins[] = {
        { QUuid(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}")), "OpDevice::DCmdGetDirection" },
        { QUuid(QStringLiteral("{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}")), "OpTool::DCmdGetDirection" },
        { QUuid(QStringLiteral("{24a746f5-4ace-4a1c-a9c2-c28a3f333b51}")), "OpTool::DCmdGetDirection" },
        { QUuid(QStringLiteral("{fe68f24c-ac43-4833-abc7-7d9f33744448}")), "VelmarQuendoTool::DCmdGetDirection" },
        { QUuid(QStringLiteral("{096728da-2b76-4df7-8f77-e0a4585135cb}")), "WrenchTool::DCmdGetDirection" },
        { QUuid(QStringLiteral("{7036c10a-3f58-4087-b765-cb8f0fb8af60}")), "WrenchTool::DCmdGetDirection" },
    };
    QTemporaryDir root;
    QVERIFY(root.isValid());
    StationTest::ManagerBench bench;
    const QStringList files = StationTest::pluginFiles({ QStringLiteral("plgn_device_stanley"),
        QStringLiteral("plgn_tool_stanley"), QStringLiteral("plgn_tool_multispindle"),
        QStringLiteral("plgn_tool_velmar_quendo"), QStringLiteral("plgn_tool_tohnichi_fd"),
        QStringLiteral("plgn_tool_tohnichi_fh") });
    QCOMPARE(bench.loadCopies(files, root.filePath(QStringLiteral("plugins"))), 6);

    for (const auto &plugin : plugins) {
        const QUuid objectId = QUuid::createUuid();
        const pDElement element = bench.create(plugin.pluginId, objectId).first;
        QVERIFY(element);
        QTRY_VERIFY_WITH_TIMEOUT(element->pluginCommandList().contains(QStringLiteral("getDirection")),
            StationTest::c_eventuallyMs);
        const DAbstractPlugin *instance = bench.instanceOf(objectId);
        QVERIFY(instance);
        const DAbstractCommand *getDirection = nullptr;
        for (const DAbstractCommand *command : instance->findChildren<DAbstractCommand *>()) {
            if (command->commandName() == QLatin1String("getDirection"))
                getDirection = command;
        }
        QVERIFY(getDirection);
        QCOMPARE(getDirection->metaObject()->className(), plugin.className);
    }
}

QTEST_GUILESS_MAIN(TestPluginNamespaces)
#include "tst_plugin_namespaces.moc"
