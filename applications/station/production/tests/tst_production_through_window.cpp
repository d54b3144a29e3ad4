// A whole production as an operator does it on the program's own window:
// the badge typed on the login panel, the sequence and the product chosen
// on the production tile's panel, the launch, the answer to an input step
// on the production page, the end of the run, and its results database on
// disk.
#include <station/production/tests/main_window_operator.h>

#include <station/shell/tests/process/test_users.h>

#include <station/shell/application/application.h>
#include <configuration/d_be_configuration.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/quick_item_search.h>
#include <run_database.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using PanelTest::MainWindowOperator;
using PanelTest::PanelStation;

class TestProductionThroughWindow : public QObject
{
    Q_OBJECT

private slots:
    void operatorRunsAProductionToItsResults();
};

void TestProductionThroughWindow::operatorRunsAProductionToItsResults()
{
    PanelStation station;
    QVERIFY(station.isValid());
    MainWindowOperator person(station);
    QVERIFY(StationTest::loadTestUsers());

    // One input step: it waits for the operator's answer, then ends well.
    const QString baseName = station.writeSequence(QStringLiteral("J7"), QStringLiteral("hinge"),
        { PanelStation::step(QStringLiteral("userInput"),
            { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")),
                PanelStation::finished(true) },
            { { "label", "Frame number" } }) });
    QVERIFY(!baseName.isEmpty());
    const QString stepId = station.lastStepIds().constFirst();

    QVERIFY(person.showMainWindow());

    // Nobody is logged in: the login panel waits for a badge number.
    QVERIFY2(person.logIn(StationTest::c_operatorNumber), "the login popup stays open");
    QCOMPARE(AccessControlManager::getInstance(QString())->getUserName(), QStringLiteral("Olga"));

    // The production tile opens the selection panel; the product's number and Enter launch the run.
    QSignalSpy finished(station.sequencer(), &Sequencer::sigSequenceFinished);
    QVERIFY(person.launch(QStringLiteral("J7"), QStringLiteral("SN77")));
    QVERIFY2(station.waitForStepRunning(stepId), "the run did not start its step");

    // The production page shows the step's input panel; the answer goes to the step.
    QVERIFY(StationTest::waitUntil(
        [&] { return person.itemIn(QStringLiteral("ProductionPage"), QStringLiteral("userInputField")); }));
    QVERIFY(person.type(person.itemIn(QStringLiteral("ProductionPage"), QStringLiteral("userInputField")),
        QStringLiteral("F-1234")));
    person.key(Qt::Key_Return);
    QVERIFY(station.waitForInput(QStringLiteral("F-1234"), stepId));

    // The run ends by itself and leaves its results database.
    QVERIFY(StationTest::waitUntil([&] { return !finished.isEmpty(); }));
    QVERIFY(StationTest::waitUntil([&] { return !station.sequencer()->currentSequence(); }));
    const QDir saved(DBeConfiguration::getInstance()->getLocalDatabasesDirectoryPath());
    const QString pattern = QStringLiteral("SN77_J7_1_hinge_*.sqlite");
    QString fileName;
    QVERIFY2(StationTest::waitUntil([&] {
        fileName = saved.entryList({ pattern }, QDir::Files).value(0);
        return !fileName.isEmpty();
    }),
        qPrintable(QStringLiteral("no %1 in %2").arg(pattern, saved.path())));

    // A sound results database that holds the run's one step, done well.
    const QJsonObject run = StationTest::inspectRunDatabase(saved.filePath(fileName));
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(run.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
}

QTEST_MAIN(TestProductionThroughWindow)
#include "tst_production_through_window.moc"
