// The screen-test fixture over the real application: a run of a user-input
// step launched as the operator launches it, a panel of the test's own in a
// shown window, and what its click and the step's returns do. Each case
// runs in a process of its own.
#include <station/production/tests/panel_station.h>

#include <access_management/access_control_manager.h>
#include <station/shell/application/application.h>
#include <access_management/app_rights.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QSignalSpy>
#include <QQuickWindow>
#include <QTest>

using PanelTest::PanelStation;

class TestPanelStation : public QObject
{
    Q_OBJECT

private slots:
    void clickReachesTheStepPlugin();
    void stepReturnReachesThePanel();
    void usersHoldTheirRights();
    void finishedRunLoadsForRework();
};

void TestPanelStation::clickReachesTheStepPlugin()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    const QString sequence = station.writeSequence(QStringLiteral("J1"), QStringLiteral("door"),
        { PanelStation::step(QStringLiteral("userInput"),
            { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")),
                PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() }) });
    QCOMPARE(sequence, QStringLiteral("J1_1_door_V"));
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000001")));
    const QString stepId = station.lastStepIds().value(0);
    QCOMPARE(station.currentStep()->getId(), stepId);
    QCOMPARE(station.currentStep()->getType(), QStringLiteral("userInput"));

    QQuickItem *panel = station.loadPanel(PanelStation::testQml(QStringLiteral("SetInputProbe.qml")));
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QVERIFY(station.window()->isExposed());
    QCOMPARE(panel->property("stepId").toString(), stepId);
    QVERIFY(station.inputsSent().isEmpty());

    QVERIFY(station.click(station.item(QStringLiteral("answerButton"))));
    QVERIFY(station.waitForInput(QStringLiteral("abc"), stepId));
    QCOMPARE(station.inputsSent(stepId), QStringList { QStringLiteral("abc") });
    // A scan without its carriage return answers nothing; with it, the text goes.
    station.scanBarcode(QStringLiteral("X1"), false);
    station.scanBarcode(QStringLiteral("X2"));
    QVERIFY(station.waitForInput(QStringLiteral("X2"), stepId));
    QCOMPARE(station.inputsSent(stepId), (QStringList { QStringLiteral("abc"), QStringLiteral("X2") }));
    const auto record = station.records().last(QUuid(stepId), QStringLiteral("Command"), QStringLiteral("userInput"));
    QCOMPARE(record.data.value(QStringLiteral("stepId")).toString(), stepId);
    // The plug-in waited for the two answers: the step ends and the run with it.
    QTRY_VERIFY_WITH_TIMEOUT(!station.sequencer()->currentSequence() || !station.currentStep()
            || station.currentStep()->getStatus() != DAbstractGui::CeGsRunning,
        StationTest::c_eventuallyMs);
}

void TestPanelStation::stepReturnReachesThePanel()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    // The return is sent after the panel exists: it reaches it through the step.
    const QString sequence = station.writeSequence(QStringLiteral("J2"), QStringLiteral("lid"),
        { PanelStation::step(QStringLiteral("userInput"),
            { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")),
                PanelStation::stepReturn({ { QStringLiteral("text"), QStringLiteral("ABC") } }) }) });
    QVERIFY(!sequence.isEmpty());
    QVERIFY(station.launch(sequence, QStringLiteral("SN0000000002")));
    QQuickItem *panel = station.loadPanel(PanelStation::testQml(QStringLiteral("SetInputProbe.qml")));
    QVERIFY(panel);
    QCOMPARE(panel->property("returnedText").toString(), QString());

    // The first answer releases the script's next entry: the step's return.
    QVERIFY(station.click(station.item(QStringLiteral("answerButton"))));
    QTRY_COMPARE_WITH_TIMEOUT(panel->property("returnedText").toString(), QStringLiteral("ABC"),
        StationTest::c_eventuallyMs);
    QCOMPARE(station.currentStep()->getLastStepReturn().value(QStringLiteral("text")).toString(),
        QStringLiteral("ABC"));

    // A panel loaded again is a new object on the same step.
    QPointer<QQuickItem> first = panel;
    QQuickItem *second = station.loadPanel(PanelStation::testQml(QStringLiteral("SetInputProbe.qml")));
    QVERIFY(second);
    QVERIFY(first.isNull());
    QCOMPARE(second->property("returnedText").toString(), QStringLiteral("ABC"));
}

void TestPanelStation::usersHoldTheirRights()
{
    PanelStation station;
    QVERIFY(station.isValid());
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    QVERIFY(station.login(QStringLiteral("OS")));
    QVERIFY(access->isLoggedUserAllowed(AppRights::C_usAccessOperation));
    QVERIFY(access->isLoggedUserAllowed(AppRights::C_usSkipAbort));
    QVERIFY(!access->isLoggedUserAllowed(AppRights::C_usDeleteResults));
    // Another set of rights is another user; the first stays known.
    QVERIFY(station.login(QStringLiteral("OE")));
    QVERIFY(access->isLoggedUserAllowed(AppRights::C_usDeleteResults));
    QVERIFY(!access->isLoggedUserAllowed(AppRights::C_usSkipAbort));
    QVERIFY(station.login(QStringLiteral("OS")));
    QVERIFY(access->isLoggedUserAllowed(AppRights::C_usSkipAbort));
    station.logout();
    QVERIFY(!access->isLoggedUserAllowed(AppRights::C_usAccessOperation));
}

void TestPanelStation::finishedRunLoadsForRework()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("OZ")));
    const QString sequence = station.writeSequence(QStringLiteral("J3"), QStringLiteral("redo"),
        { PanelStation::step(QStringLiteral("testStep"), { PanelStation::started(), PanelStation::finished(false) }),
            PanelStation::step(QStringLiteral("message"), { PanelStation::started(), PanelStation::finished() }) });
    QVERIFY(!sequence.isEmpty());
    const QString results = station.writeFinishedRun(sequence, QStringLiteral("SN0000000003"));
    QVERIFY(results.startsWith(QStringLiteral("SN0000000003_J3_1_redo_")));
    QVERIFY(QFileInfo::exists(QDir(station.resultsFolder()).filePath(results)));

    // The rework screens open it through the application, as a report chosen from the list.
    QSignalSpy loaded(station.sequencer(), &Sequencer::sigReworkSequenceLoaded);
    QVERIFY(station.application()->prepareSequenceRework(sequence, results, QStringLiteral("SN0000000003")));
    QVERIFY(loaded.wait(StationTest::c_eventuallyMs));
    QCOMPARE(loaded.first().first().toBool(), true);
    QVERIFY(station.sequencer()->currentSequence());
    QCOMPARE(station.sequencer()->functionMode(), station.sequencer()->functionModeSequenceRework());
    station.sequencer()->abortRework();
}

QTEST_MAIN(TestPanelStation)
#include "tst_panel_station.moc"
