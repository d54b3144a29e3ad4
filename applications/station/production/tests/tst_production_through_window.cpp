// A whole production as an operator does it on the program's own window:
// the badge typed on the login panel, the sequence and the product chosen
// on the production tile's panel, the launch, the answer to an input step
// on the production page, the end of the run, and its results database on
// disk. A sequence whose step names no main tool is refused where the
// operator chose it, with the step named in the refusal.
#include <station/production/tests/main_window_operator.h>

#include <station/shell/tests/process/test_users.h>

#include <station/shell/application/application.h>
#include <configuration/d_be_configuration.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/quick_item_search.h>
#include <test_support/station_texts.h>
#include <run_database.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QJsonArray>
#include <QPointer>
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
    void aStepWithoutItsMainToolIsNamedWhereTheRunIsChosen();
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

void TestProductionThroughWindow::aStepWithoutItsMainToolIsNamedWhereTheRunIsChosen()
{
    // The station's own English, loaded before the station is made, as the program does.
    QVERIFY(StationTest::installStationTexts(QStringLiteral("en_GB")));
    PanelStation station;
    QVERIFY(station.isValid());
    MainWindowOperator person(station);
    QVERIFY(StationTest::loadTestUsers());

    // The step's main tool was left empty in the editor.
    const QString baseName = station.writeSequence(QStringLiteral("T3"), QStringLiteral("lid"),
        { PanelStation::step(QStringLiteral("tightening"), { PanelStation::started(), PanelStation::finished(true) },
            { { "label", "Lid screws" }, { "tools", QVariantMap { { "tool", QString() } } } }) });
    QVERIFY(!baseName.isEmpty());

    QVERIFY(person.showMainWindow());
    QVERIFY2(person.logIn(StationTest::c_operatorNumber), "the login popup stays open");
    QVERIFY(person.launch(QStringLiteral("T3"), QStringLiteral("SN31")));

    // The selection panel says which step lacks its tool, in words, and the run never starts.
    const QPointer<QQuickItem> errorLine
        = person.itemIn(QStringLiteral("SelectSequencePanel"), QStringLiteral("errorLine"));
    QVERIFY(errorLine);
    const QString expected = QStringLiteral("Error: step Lid screws does not have a main tool");
    QTRY_COMPARE_WITH_TIMEOUT(errorLine->property("text").toString(), expected, StationTest::c_eventuallyMs);
    QVERIFY(errorLine->isVisible());
    QVERIFY(!station.currentStep());
    // It stays: nothing the refusal brings after it puts another text in its place.
    QTRY_VERIFY_WITH_TIMEOUT(!station.sequencer()->currentSequence(), StationTest::c_eventuallyMs);
    QVERIFY(errorLine);
    QCOMPARE(errorLine->property("text").toString(), expected);
}

QTEST_MAIN(TestProductionThroughWindow)
#include "tst_production_through_window.moc"
