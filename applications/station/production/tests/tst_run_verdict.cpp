// The verdict of a run on the page the operator comes back to: the run page
// leaves as soon as the run ends, and the main menu and the production
// choice then tell how it ended (OK, not OK, stopped), for which product,
// with its last result and its skips, until the next run starts or the
// operator closes it. Each case runs a real sequence of the test step
// through the program's own main window, driven as an operator drives it.
#include <station/production/tests/main_window_operator.h>

#include <station/production/launch_controller.h>
#include <station/production/run_verdict.h>
#include <station/shell/application/application.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <test_support/station_texts.h>
#include <utilities/ui/languages_management.h>

#include <QColor>
#include <QQuickItem>
#include <QTest>

using PanelTest::MainWindowOperator;
using PanelTest::PanelStation;

namespace {

const QString c_banner = QStringLiteral("tilesRunVerdict");
const QString c_selectionBanner = QStringLiteral("selectionRunVerdict");

QVariantMap action(const QString &id, const QString &label)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("label"), label } };
}

//! The step's end of the action \a id, with the line of values \a abstract.
QVariantMap actionFinished(const QString &id, bool doneOk, const QString &abstract)
{
    return { { QStringLiteral("eventType"), QStringLiteral("actionFinished") },
             { QStringLiteral("returns"),
               QVariantMap { { QStringLiteral("actionId"), id },
                             { QStringLiteral("doneOk"), doneOk },
                             { QStringLiteral("abstract"), abstract },
                             { QStringLiteral("results"), QVariantMap() } } } };
}

/*!
 * A screwing step of two screws whose second ends with \a lastOk; it ends
 * by itself, OK when both are, or, \a held, only once it is skipped.
 */
QVariantMap screwingStep(bool lastOk, bool held = false)
{
    QVariantList script { PanelStation::started(2), PanelStation::actionStarted(QStringLiteral("a1")),
                          actionFinished(QStringLiteral("a1"), true, QStringLiteral("Prog 1 - C 10.12 Nm - A 181°")),
                          PanelStation::actionStarted(QStringLiteral("a2")),
                          actionFinished(QStringLiteral("a2"), lastOk, QStringLiteral("Prog 1 - C 4.5 Nm - A 90°")) };
    if (held)
        script.append(PanelStation::waitFor(QStringLiteral("skipStep")));
    script.append(PanelStation::finished(lastOk));
    return PanelStation::step(QStringLiteral("tightening"), script,
        { { QStringLiteral("label"), QStringLiteral("Bracket") },
          { QStringLiteral("actions"), QVariantList { action(QStringLiteral("a1"), QStringLiteral("Screw 1")),
                                                      action(QStringLiteral("a2"), QStringLiteral("Screw 2")) } } });
}

//! A step whose one action, the product's frame number, ends OK with no values to show.
QVariantMap frameStep()
{
    return PanelStation::step(QStringLiteral("testStep"),
        { PanelStation::started(1), PanelStation::actionStarted(QStringLiteral("f1")),
          actionFinished(QStringLiteral("f1"), true, QString()), PanelStation::finished(true) },
        { { QStringLiteral("label"), QStringLiteral("Frame") },
          { QStringLiteral("actions"), QVariantList { action(QStringLiteral("f1"), QStringLiteral("Frame number")) } } });
}

//! A screwing step whose action has begun and which runs until the operator stops or skips it.
QVariantMap heldStep()
{
    return PanelStation::step(QStringLiteral("tightening"),
        { PanelStation::started(1), PanelStation::actionStarted(QStringLiteral("a1")),
          PanelStation::waitFor(QStringLiteral("skipStep")), PanelStation::finished(false) },
        { { QStringLiteral("label"), QStringLiteral("Fit") },
          { QStringLiteral("actions"), QVariantList { action(QStringLiteral("a1"), QStringLiteral("Screw 1")) } } });
}

QString textIn(MainWindowOperator &person, const QString &banner, const QString &name)
{
    QQuickItem *found = person.itemIn(banner, name);
    return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

} // namespace

class TestRunVerdict : public QObject
{
    Q_OBJECT

private slots:
    void okRunLeavesItsVerdictUntilItIsClosed();
    void nokRunLeavesItsVerdictAfterItsComment();
    void stoppedRunLeavesItsVerdict();
    void skippedStepShowsInTheVerdict();
    void nextRunClearsTheVerdict();
    void frenchVerdictWritesTheNumbersTheFrenchWay();

private:
    //! The station with \a steps saved as "V1 – bracket", the main window shown, a user of rights "OS" logged in there.
    bool prepare(PanelStation &station, MainWindowOperator &person, const QList<QVariantMap> &steps);
    //! Waits until the run page has gone and the main menu shows the verdict.
    bool waitForVerdictOnTheMenu(MainWindowOperator &person);
    //! Answers the NOK comment the run asks for with \a comment.
    bool giveNokComment(MainWindowOperator &person, const QString &comment);

    QString m_baseName;
};

bool TestRunVerdict::prepare(PanelStation &station, MainWindowOperator &person, const QList<QVariantMap> &steps)
{
    // The station's own texts, in English unless the case chose French.
    if (LanguagesManagement::getCurrentLanguageCode() != QLatin1String("fr_FR")
        && !StationTest::installStationTexts(QStringLiteral("en_GB")))
        return false;
    if (!station.isValid())
        return false;
    m_baseName = station.writeSequence(QStringLiteral("V1"), QStringLiteral("bracket"), steps);
    if (m_baseName.isEmpty() || !station.login(QStringLiteral("OS")))
        return false;
    // The operator logs in at the window, as the station asks at start.
    station.logout();
    return person.showMainWindow() && person.logIn(PanelStation::userNumber(QStringLiteral("OS")));
}

bool TestRunVerdict::waitForVerdictOnTheMenu(MainWindowOperator &person)
{
    const bool seen = StationTest::waitUntil([&] {
        return !person.shown(QStringLiteral("ProductionPage")) && !person.pagesMoving()
            && person.shown(QStringLiteral("MainPage")) && person.shown(c_banner);
    });
    if (!seen)
        qWarning() << "run page shown:" << person.shown(QStringLiteral("ProductionPage"))
                   << "menu shown:" << person.shown(QStringLiteral("MainPage")) << "verdict shown:" << person.shown(c_banner);
    return seen;
}

bool TestRunVerdict::giveNokComment(MainWindowOperator &person, const QString &comment)
{
    const QString panel = QStringLiteral("NokCommentPannel");
    if (!StationTest::waitUntil([&] { return person.itemIn(panel, QStringLiteral("nokCommentField")); }))
        return false;
    return person.type(person.itemIn(panel, QStringLiteral("nokCommentField")), comment)
        && person.click(person.itemIn(panel, QStringLiteral("continueButton")));
}

void TestRunVerdict::okRunLeavesItsVerdictUntilItIsClosed()
{
    PanelStation station;
    MainWindowOperator person(station);
    QVERIFY(prepare(station, person, { screwingStep(true), frameStep() }));
    QVERIFY(!person.shown(c_banner));

    QVERIFY(person.launch(QStringLiteral("V1"), QStringLiteral("SN-101")));
    QVERIFY2(waitForVerdictOnTheMenu(person), "no verdict on the menu after the run");
    QCOMPARE(textIn(person, c_banner, QStringLiteral("runVerdictHeadline")), QStringLiteral("SN-101: the run ended OK"));
    // The last screw's values: the frame number after it has none to show.
    QCOMPARE(textIn(person, c_banner, QStringLiteral("runVerdictLastResult")),
        QStringLiteral("Last result, Screw 2: Prog 1 - C 4.5 Nm - A 90°"));
    QCOMPARE(person.item(c_banner)->property("color").value<QColor>(), QColor(QStringLiteral("#2a7a38")));

    // The production choice shows it too, above its fields.
    QVERIFY(person.click(person.itemIn(QStringLiteral("MainPage"), QStringLiteral("tile_production"))));
    QVERIFY(StationTest::waitUntil([&] { return person.shown(c_selectionBanner); }));
    QCOMPARE(textIn(person, c_selectionBanner, QStringLiteral("runVerdictHeadline")),
        QStringLiteral("SN-101: the run ended OK"));
    person.key(Qt::Key_Escape);
    QVERIFY(StationTest::waitUntil([&] { return !person.shown(QStringLiteral("SelectSequencePanel")); }));

    // Read, it is closed: it is gone from both pages.
    QVERIFY(person.click(person.itemIn(c_banner, QStringLiteral("runVerdictDismiss"))));
    QVERIFY(StationTest::waitUntil([&] { return !person.shown(c_banner); }));
    QVERIFY(person.click(person.itemIn(QStringLiteral("MainPage"), QStringLiteral("tile_production"))));
    QVERIFY(StationTest::waitUntil([&] { return person.shown(QStringLiteral("SelectSequencePanel")); }));
    QVERIFY(!person.shown(c_selectionBanner));
}

void TestRunVerdict::nokRunLeavesItsVerdictAfterItsComment()
{
    PanelStation station;
    MainWindowOperator person(station);
    QVERIFY(prepare(station, person, { screwingStep(false) }));

    QVERIFY(person.launch(QStringLiteral("V1"), QStringLiteral("SN-102")));
    // The NOK run first asks why; the verdict waits on the menu.
    QVERIFY2(giveNokComment(person, QStringLiteral("stripped")), "no NOK comment asked");
    QVERIFY2(waitForVerdictOnTheMenu(person), "no verdict on the menu after the NOK run");
    QCOMPARE(textIn(person, c_banner, QStringLiteral("runVerdictHeadline")), QStringLiteral("SN-102: the run ended not OK"));
    QCOMPARE(textIn(person, c_banner, QStringLiteral("runVerdictLastResult")),
        QStringLiteral("Last result, Screw 2: Prog 1 - C 4.5 Nm - A 90°"));
    QCOMPARE(person.item(c_banner)->property("color").value<QColor>(), QColor(QStringLiteral("#c0392b")));
    QCOMPARE(person.itemIn(c_banner, QStringLiteral("runVerdictGlyph"))->property("name").toString(),
        QStringLiteral("icon-cancel"));
    QVERIFY(!person.itemIn(c_banner, QStringLiteral("runVerdictDetails"))->property("text").toString().contains(
        QStringLiteral("Skipped")));
}

void TestRunVerdict::stoppedRunLeavesItsVerdict()
{
    PanelStation station;
    MainWindowOperator person(station);
    QVERIFY(prepare(station, person, { heldStep() }));

    QVERIFY(person.launch(QStringLiteral("V1"), QStringLiteral("SN-103")));
    QVERIFY(station.waitForStepRunning(station.lastStepIds().constFirst()));
    QVERIFY(person.waitForRunPage());
    // The operator leaves the run before its end.
    QVERIFY(person.click(person.itemIn(QStringLiteral("ProdTileInfos"), QStringLiteral("exitButton"))));
    QVERIFY2(waitForVerdictOnTheMenu(person), "no verdict on the menu after the stop");
    QCOMPARE(textIn(person, c_banner, QStringLiteral("runVerdictHeadline")),
        QStringLiteral("SN-103: the run was stopped before its end"));
    QCOMPARE(person.itemIn(c_banner, QStringLiteral("runVerdictGlyph"))->property("name").toString(),
        QStringLiteral("icon-stop"));
    // No action ended: no last result.
    QVERIFY(!person.itemIn(c_banner, QStringLiteral("runVerdictLastResult"))->isVisible());
}

void TestRunVerdict::skippedStepShowsInTheVerdict()
{
    PanelStation station;
    MainWindowOperator person(station);
    QVERIFY(prepare(station, person, { heldStep() }));

    QVERIFY(person.launch(QStringLiteral("V1"), QStringLiteral("SN-104")));
    QVERIFY(station.waitForStepRunning(station.lastStepIds().constFirst()));
    QVERIFY(person.waitForRunPage());
    // The operator skips the step: "Current step" in the skip choice.
    QVERIFY(person.click(person.itemIn(QStringLiteral("ProdTileInfos"), QStringLiteral("skipButton"))));
    const QString panel = QStringLiteral("SelectSkipPannel");
    QVERIFY(StationTest::waitUntil([&] { return person.itemIn(panel, QStringLiteral("skipTypeComboBox")); }));
    QVERIFY(person.click(person.itemIn(panel, QStringLiteral("skipTypeComboBox"))));
    QVERIFY(StationTest::waitUntil([&] {
        QQuickItem *row = person.item(QStringLiteral("comboBoxRow_1"));
        return row && row->isVisible() && row->width() > 0;
    }));
    QVERIFY(person.click(person.item(QStringLiteral("comboBoxRow_1"))));
    QTRY_COMPARE_WITH_TIMEOUT(person.item(panel)->property("selectedType").toInt(), 1, StationTest::c_eventuallyMs);
    QVERIFY(person.click(person.itemIn(panel, QStringLiteral("skipButton"))));

    // The skipped step makes the run not OK: its comment first, then the verdict.
    QVERIFY2(giveNokComment(person, QStringLiteral("no screws")), "no NOK comment asked");
    QVERIFY2(waitForVerdictOnTheMenu(person), "no verdict on the menu after the skip");
    QCOMPARE(textIn(person, c_banner, QStringLiteral("runVerdictHeadline")), QStringLiteral("SN-104: the run ended not OK"));
    QVERIFY2(textIn(person, c_banner, QStringLiteral("runVerdictDetails")).startsWith(QStringLiteral("Skipped: 1 · ")),
        qPrintable(textIn(person, c_banner, QStringLiteral("runVerdictDetails"))));
}

void TestRunVerdict::nextRunClearsTheVerdict()
{
    PanelStation station;
    MainWindowOperator person(station);
    QVERIFY(prepare(station, person, { screwingStep(true) }));
    RunVerdict *verdict = station.application()->launchController()->runVerdict();

    QVERIFY(person.launch(QStringLiteral("V1"), QStringLiteral("SN-105")));
    QVERIFY(waitForVerdictOnTheMenu(person));
    QCOMPARE(verdict->serialNumber(), QStringLiteral("SN-105"));

    // The next product: the last one's verdict goes as its run starts.
    QSignalSpy cleared(verdict, &RunVerdict::changed);
    QVERIFY(person.launch(QStringLiteral("V1"), QStringLiteral("SN-106")));
    QVERIFY(cleared.wait(StationTest::c_eventuallyMs));
    QVERIFY(!verdict->isShown());
    // Its own end brings its own verdict.
    QVERIFY(waitForVerdictOnTheMenu(person));
    QCOMPARE(textIn(person, c_banner, QStringLiteral("runVerdictHeadline")), QStringLiteral("SN-106: the run ended OK"));
    QCOMPARE(verdict->serialNumber(), QStringLiteral("SN-106"));
}

void TestRunVerdict::frenchVerdictWritesTheNumbersTheFrenchWay()
{
    // A French station: its texts, and its language for the numbers.
    LanguagesManagement::initLanguages(
        QVariantMap { { QStringLiteral("languages"), QStringList { QStringLiteral("en_GB"), QStringLiteral("fr_FR") } } });
    LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_FR"));
    QVERIFY(StationTest::installStationTexts(QStringLiteral("fr_FR")));

    PanelStation station;
    MainWindowOperator person(station);
    QVERIFY(prepare(station, person, { screwingStep(true, true) }));

    QVERIFY(person.launch(QStringLiteral("V1"), QStringLiteral("SN-107")));
    QVERIFY(person.waitForRunPage());
    // On the run page, each action's values as the step wrote them, with the French decimal mark.
    QVERIFY(StationTest::waitUntil([&] {
        QQuickItem *line = person.itemIn(QStringLiteral("actionItem_1"), QStringLiteral("infoText"));
        return line && line->property("text").toString() == QStringLiteral("Prog 1 - C 4,5 Nm - A 90°");
    }));
    QCOMPARE(person.itemIn(QStringLiteral("actionItem_0"), QStringLiteral("infoText"))->property("text").toString(),
        QStringLiteral("Prog 1 - C 10,12 Nm - A 181°"));
    // What the run keeps is written with a point.
    QCOMPARE(station.sequencer()->currentSequence()->getCurrentStep()->getActions()->m_items.at(0)->getDisplayInfo(),
        QStringLiteral("Prog 1 - C 10.12 Nm - A 181°"));

    QVERIFY(person.click(person.itemIn(QStringLiteral("ProdTileInfos"), QStringLiteral("exitButton"))));
    QVERIFY(waitForVerdictOnTheMenu(person));
    const QString headline = textIn(person, c_banner, QStringLiteral("runVerdictHeadline"));
    QVERIFY2(headline.startsWith(QStringLiteral("SN-107")) && !headline.contains(QStringLiteral("the run")),
        qPrintable(headline));
    const QString lastResult = textIn(person, c_banner, QStringLiteral("runVerdictLastResult"));
    QVERIFY2(lastResult.contains(QStringLiteral("Screw 2")) && lastResult.endsWith(QStringLiteral("Prog 1 - C 4,5 Nm - A 90°"))
            && !lastResult.startsWith(QStringLiteral("Last")),
        qPrintable(lastResult));
}

QTEST_MAIN(TestRunVerdict)
#include "tst_run_verdict.moc"
