/*
 * Hands reply maps straight to the static commandSucceeded() and compares its verdict, with no
 * panel, tool or bus running. The flags count only inside a map under "result", and a reply that
 * tells nothing is a failure.
 */
#include "be_maintenance_plugin.h"

#include <QtTest>

using StahlwilleTool::BeMaintenanceToolStahlwille;

// How the Stahlwille panel judges the tool's reply to its "sendCommand".
class TestStahlwillePanelJudgement : public QObject
{
    Q_OBJECT

private slots:
    void judgement_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<bool>("success");
        const auto result = [](const QVariantMap &map) { return QVariantMap { { "result", map } }; };
        QTest::newRow("cmd_success true") << result({ { "cmd_success", true } }) << true;
        // "cmd_success" decides when it is present, even against a "doneOk" that says the
        // opposite.
        QTest::newRow("cmd_success false over doneOk") << result({ { "cmd_success", false }, { "doneOk", true } })
                                                      << false;
        QTest::newRow("doneOk false") << result({ { "doneOk", false } }) << false;
        // "failed" reads the other way round: false, with no other flag beside it, means success.
        QTest::newRow("failed false alone") << result({ { "failed", false } }) << true;
        QTest::newRow("failed true") << result({ { "failed", true } }) << false;
        QTest::newRow("empty result") << result({}) << false;
        // The flag lies beside "result" and not in it, so it is not counted.
        QTest::newRow("no result") << QVariantMap { { "doneOk", true } } << false;
        QTest::newRow("result no map") << QVariantMap { { "result", "ok" } } << false;
    }
    void judgement()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(bool, success);
        QCOMPARE(BeMaintenanceToolStahlwille::commandSucceeded(reply), success);
    }
    void commandIndexes()
    {
        // The whole map is compared, so a command added to or taken from the panel must be changed
        // here too.
        QCOMPARE(BeMaintenanceToolStahlwille::c_commandsChannelsIndex,
                 (QMap<QString, int> { { "setLock", 100 }, { "setProgram", 200 } }));
    }
};

QTEST_MAIN(TestStahlwillePanelJudgement)

#include "tst_stahlwille_panel_judgement.moc"
