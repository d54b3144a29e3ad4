// The production page's left column over a real run: the run information
// tile's skip, start and exit buttons for users of chosen rights and in
// each function mode, the step tile's navigation and rework buttons, and
// the actions tile. Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>

#include <configuration/d_be_configuration.h>

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using PanelTest::PanelStation;

namespace {

// The qrc scheme reads the tiles from resources linked into the program, so loading them does not
// depend on the working directory.
const QUrl c_infosTile(QStringLiteral("qrc:/panels/ProdTileInfos.qml"));
const QUrl c_stepTile(QStringLiteral("qrc:/panels/ProdTileStep.qml"));
const QUrl c_actionsTile(QStringLiteral("qrc:/panels/ProdActionsList.qml"));
// The left column of a 1920-pixel-wide page.
const QVariantMap c_columnWidth { { QStringLiteral("width"), 346 } };

// A null item counts as not shown, and isVisible is also false when a parent is hidden. A negated
// call therefore holds for an item that was not found too, so test the pointer separately where
// its existence matters.
bool shown(QQuickItem *item)
{
    return item && item->isVisible();
}

// A null button or a missing property gives an empty string, so a comparison with an icon name
// fails with a readable message instead of crashing the case.
QString iconOf(QQuickItem *button)
{
    return button ? button->property("iconName").toString() : QString();
}

//! A step that starts and then waits for the operator, so that the run stays on it.
QVariantMap waitingStep(const QString &type, const QVariantMap &extra = {})
{
    // Nothing follows the wait in this script, so the step has no scripted end. answeredStep() is
    // the variant to use when the run must move on.
    return PanelStation::step(type, { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")) },
                              extra);
}

//! \a expression evaluated in the context of \a item, as the item's own QML reads it.
QVariant evaluate(QQuickItem *item, const QString &expression)
{
    // The item's own context lets the expression use names visible where the item was written,
    // such as Style. If the expression fails, the result is an invalid QVariant, which reads as 0
    // through toReal().
    QQmlExpression evaluator(qmlContext(item), item, expression);
    return evaluator.evaluate();
}

// Both values go through QColor, so a colour held as a name and one held as a QColor can match. A
// value that does not convert gives an invalid colour, and two invalid colours are equal: at least
// one side must be known to be a real colour.
bool sameColour(const QVariant &a, const QVariant &b)
{
    return a.value<QColor>() == b.value<QColor>();
}

//! A step that waits for the operator's answer, then ends well.
QVariantMap answeredStep(const QString &type, const QVariantMap &extra = {})
{
    // One input releases the wait and the script then ends the step, so setInput() on the current
    // step is what brings the run to the next one.
    return PanelStation::step(type, { PanelStation::started(), PanelStation::waitFor(QStringLiteral("userInput")),
                                      PanelStation::finished() },
                              extra);
}

//! \a count actions "<prefix>1", "<prefix>2"…, each labelled with its id.
QVariantList numberedActions(const QString &prefix, int count, int first = 1)
{
    // Prefix "a" with count 2 gives a1 and a2. With first set to 0, count 30 gives a0 to a29, and
    // the number in the id is then the row index as well. A count of zero gives an empty list.
    QVariantList actions;
    for (int number = first; number < first + count; ++number) {
        const QString id = prefix + QString::number(number);
        actions.append(QVariantMap { { QStringLiteral("id"), id }, { QStringLiteral("label"), id } });
    }
    return actions;
}

} // namespace

// Each case follows the same path: build a station, log a user in, launch a scripted run, load one
// tile over it, then act on the tile or the sequencer and read the tile's items. A check that
// polls allows for a change that arrives through the event loop; a plain check placed after a
// setter requires the tile to have followed already.
class TestProductionLeftColumn : public QObject
{
    Q_OBJECT

private slots:
    void skipStartsTheRunBeforeItStarts();
    void skipFollowsRightsStepTypeAndMode();
    void longPressOnATestSequence();
    void longPressOnAValidatedSequence();
    void lastStepInSequenceRework();
    void actionsFollowTheStepAndAskForRework();
    void stepAmendOnAnAmendableStep();
    void stepTileColouredByTheOutcome();
    void chronometerRow();
    void actionsOfTheNextStep();
    void actionsListCentresTheCurrentAction();
    void lastActionStaysWholeWhenItsResultComes();

private:
    // These helpers stay out of the private slots section because Qt Test would otherwise try to
    // treat them as cases of their own.
    void longPressSkip(const QString &sequenceStatus, int expectedLongClicks);
    QString launchRun(PanelStation &station, const QList<QVariantMap> &steps,
                      const QString &status = QStringLiteral("V"), const QString &name = QStringLiteral("frame"));
};

// Writes the sequence and launches it, returning its id, or an empty string if either part fails,
// so callers need one isEmpty() check. Callers log in beforehand. The job and serial number are
// fixed, and skipStartsTheRunBeforeItStarts() compares the tile with that serial number.
QString TestProductionLeftColumn::launchRun(PanelStation &station, const QList<QVariantMap> &steps,
                                            const QString &status, const QString &name)
{
    const QString sequence = station.writeSequence(QStringLiteral("L1"), name, steps, status);
    // The order matters: with no sequence written, the launch is not attempted.
    if (sequence.isEmpty() || !station.launch(sequence, QStringLiteral("SN0000000007")))
        return QString();
    return sequence;
}

void TestProductionLeftColumn::skipStartsTheRunBeforeItStarts()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("OS")));
    QVERIFY(!launchRun(station, { waitingStep(QStringLiteral("message")) }).isEmpty());
    DGuiSequence *sequence = station.sequencer()->currentSequence();
    QVERIFY(sequence);
    // Polled so that the case goes on with a run that is under way; the skip icon read below
    // belongs to that state, not to a run still waiting to start.
    QTRY_COMPARE_WITH_TIMEOUT(sequence->getSequenceStatus(), QStringLiteral("inProgress"), StationTest::c_eventuallyMs);

    QQuickItem *tile = station.loadPanel(c_infosTile, c_columnWidth);
    QVERIFY2(tile, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    // The tile is known here only as a QQuickItem, so its signals have no C++ pointer and are
    // found by signature at run time. Both spies are set before the first click, so each click
    // shows which signal came and that the other did not.
    QSignalSpy started(tile, SIGNAL(sigStartClicked()));
    QSignalSpy skipped(tile, SIGNAL(sigSkipClicked()));
    QQuickItem *skip = station.item(QStringLiteral("skipButton"));
    QVERIFY(shown(skip));
    QCOMPARE(iconOf(skip), QStringLiteral("icon-to-end"));
    QCOMPARE(station.item(QStringLiteral("sequenceName"))->property("text").toString(), QStringLiteral("frame"));
    QCOMPARE(station.item(QStringLiteral("serialNumber"))->property("text").toString(), QStringLiteral("SN0000000007"));
    // A short name leaves the status item its full width.
    QVERIFY(!station.item(QStringLiteral("sequenceStatusItem"))->property("compactMode").toBool());

    // Running: the button skips.
    QVERIFY(station.click(skip));
    QCOMPARE(skipped.count(), 1);
    QCOMPARE(started.count(), 0);

    // A run not started yet: the same button starts it.
    sequence->setStatus(DAbstractGui::CeGsWaiting);
    // Read without waiting: the tile must have followed the status by the time setStatus()
    // returns.
    QCOMPARE(tile->property("state").toString(), QStringLiteral("notStarted"));
    QCOMPARE(iconOf(skip), QStringLiteral("icon-play"));
    // A disabled item receives no mouse events, so this check tells a disabled button apart from
    // one that sends the wrong signal.
    QVERIFY(skip->isEnabled());
    QVERIFY(station.click(skip));
    QCOMPARE(started.count(), 1);
    // The count is still the 1 from the first click: in the waiting state the button sends the
    // start signal in place of skip, not in addition to it.
    QCOMPARE(skipped.count(), 1);

    // Nothing is left to skip in a run that succeeded.
    sequence->setStatus(DAbstractGui::CeGsSuccess);
    QCOMPARE(iconOf(skip), QStringLiteral("icon-to-end"));
    QVERIFY(!skip->isEnabled());
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
}

void TestProductionLeftColumn::skipFollowsRightsStepTypeAndMode()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("OZ")));
    // A step that may be skipped, then one that may not.
    QVERIFY(!launchRun(station, { answeredStep(QStringLiteral("message")),
                                  waitingStep(QStringLiteral("testStep")) })
                 .isEmpty());
    // The tile is loaded once and kept through the logins and mode changes below, so the checks
    // cover its reaction to a change and not just its first state.
    QQuickItem *tile = station.loadPanel(c_infosTile, c_columnWidth);
    QVERIFY(tile);
    QQuickItem *skip = station.item(QStringLiteral("skipButton"));
    QQuickItem *exit = station.item(QStringLiteral("exitButton"));
    QVERIFY(skip && exit);

    // Without "S" neither skip nor exit; a user who holds it sees both at once.
    QVERIFY(!shown(skip));
    QVERIFY(!shown(exit));
    QVERIFY(station.login(QStringLiteral("OS")));
    QTRY_VERIFY(shown(skip));
    // Read without waiting once skip has appeared: both buttons must follow the same login.
    QVERIFY(shown(exit));
    QVERIFY(exit->isEnabled());

    // A user logging in during a sequence rework never sees skip.
    QVERIFY(station.login(QStringLiteral("OZ")));
    QTRY_VERIFY(!shown(skip));
    // The mode is set directly on the sequencer, so the scripted run stays current and its steps
    // can still be answered afterwards.
    station.sequencer()->setSequenceRework(true);
    QCOMPARE(station.sequencer()->functionMode(), Sequencer::C_functionModeSequenceRework);
    QVERIFY(station.login(QStringLiteral("OSZ")));
    // The same mode before and after the login shows that changing user does not leave the rework.
    QCOMPARE(station.sequencer()->functionMode(), Sequencer::C_functionModeSequenceRework);
    // Exit was hidden for the previous user, so seeing it proves the tile has taken the new user's
    // rights. The hidden skip is then due to the mode, not to an update still on its way.
    QVERIFY(shown(exit));
    QVERIFY(!shown(skip));
    // Nor in a step amend.
    station.sequencer()->setStepAmend(true);
    // Step amend takes over although sequence rework was on, and switching it off gives the normal
    // mode rather than the rework again. That is why no setSequenceRework(false) is needed before
    // skip is expected back.
    QCOMPARE(station.sequencer()->functionMode(), Sequencer::C_functionModeStepAmend);
    QVERIFY(!shown(skip));
    station.sequencer()->setStepAmend(false);
    QCOMPARE(station.sequencer()->functionMode(), Sequencer::C_functionModeNormal);
    QTRY_VERIFY(shown(skip));

    QSignalSpy exitClicks(tile, SIGNAL(sigStopClicked()));
    // The current step is answered further down, so the case depends on this click leaving the run
    // in place.
    QVERIFY(station.click(exit));
    QCOMPARE(exitClicks.count(), 1);

    // A step type that cannot be skipped hides it, whoever is logged in.
    station.currentStep()->setInput(QStringLiteral("ok"));
    // The ids follow the order in which the steps were given to launchRun(), so index 1 is the
    // second step. value() gives an empty id if the list is shorter, where indexing would assert.
    QVERIFY(station.waitForStepRunning(station.lastStepIds().value(1)));
    QTRY_VERIFY(!shown(skip));
    // Exit still showing proves the user kept the right, so the step type alone has hidden skip.
    QVERIFY(shown(exit));
}

// A long press on skip asks for the skip-to-step popup only on a test
// sequence; it is never a click. Test sequences are listed for users of
// the sequence editor (right J).
void TestProductionLeftColumn::longPressSkip(const QString &sequenceStatus, int expectedLongClicks)
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("OSJ")));
    QVERIFY(!launchRun(station, { waitingStep(QStringLiteral("message")) }, sequenceStatus).isEmpty());
    // Checks that the status written into the sequence reached the run: "T" with one expected long
    // click must be in test, "V" with none must not. Without it, a wrong status would look like a
    // fault of the button.
    QCOMPARE(station.sequencer()->currentSequence()->isSequenceInTest(), expectedLongClicks > 0);
    QQuickItem *tile = station.loadPanel(c_infosTile, c_columnWidth);
    QVERIFY(tile);
    QSignalSpy longClicks(tile, SIGNAL(sigSkipLongClicked()));
    QSignalSpy clicks(tile, SIGNAL(sigSkipClicked()));
    // The press is over once longPress() returns: whatever it does is done.
    QVERIFY(station.longPress(station.item(QStringLiteral("skipButton"))));
    QCOMPARE(longClicks.count(), expectedLongClicks);
    QCOMPARE(clicks.count(), 0);
}

void TestProductionLeftColumn::longPressOnATestSequence()
{
    longPressSkip(QStringLiteral("T"), 1);
}

void TestProductionLeftColumn::longPressOnAValidatedSequence()
{
    // Both signals are expected zero times here, so the press must leave no trace at all on a
    // validated sequence.
    longPressSkip(QStringLiteral("V"), 0);
}

void TestProductionLeftColumn::lastStepInSequenceRework()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("OSZ")));
    QVERIFY(!launchRun(station,
                       { answeredStep(QStringLiteral("message"), { { QStringLiteral("label"), QStringLiteral("Fix") } }),
                         waitingStep(QStringLiteral("message"),
                                     { { QStringLiteral("label"), QStringLiteral("Screw") },
                                       { QStringLiteral("info"), QStringLiteral("left") } }) })
                 .isEmpty());
    // Kept before the first step is answered; index 1 is used below to wait for the last step.
    const QStringList steps = station.lastStepIds();

    // The first step: its name alone, no previous box, the next one shown.
    QQuickItem *tile = station.loadPanel(c_stepTile, c_columnWidth);
    QVERIFY2(tile, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QCOMPARE(station.item(QStringLiteral("stepTitle"))->property("text").toString(), QStringLiteral("Fix"));
    QVERIFY(!station.item(QStringLiteral("previousStepBox"))->property("showContent").toBool());
    QVERIFY(station.item(QStringLiteral("currentStepBox"))->property("showContent").toBool());
    QVERIFY(station.item(QStringLiteral("nextStepBox"))->property("showContent").toBool());
    QVERIFY(!station.item(QStringLiteral("previousArrow"))->property("showContent").toBool());
    QVERIFY(station.item(QStringLiteral("nextArrow"))->property("showContent").toBool());
    // Outside rework, a step that is not amendable shows neither button.
    QVERIFY(!shown(station.item(QStringLiteral("stepAmendButton"))));
    QVERIFY(!shown(station.item(QStringLiteral("sequenceReworkButton"))));
    // Measured while neither button is shown, as the reference for the narrower row expected once
    // the rework button appears.
    const qreal fullRow = station.item(QStringLiteral("navigationRow"))->width();

    // The last step: two boxes and the left arrow; its name with its information.
    station.currentStep()->setInput(QStringLiteral("ok"));
    QVERIFY(station.waitForStepRunning(steps.value(1)));
    // The step may be running before the tile has caught up, hence the polling. The title joins
    // label and information with a dash: "Screw" and "left" give "Screw - left".
    QTRY_COMPARE(station.item(QStringLiteral("stepTitle"))->property("text").toString(),
                 QStringLiteral("Screw - left"));
    QTRY_VERIFY(!station.item(QStringLiteral("nextStepBox"))->property("showContent").toBool());
    QVERIFY(station.item(QStringLiteral("previousStepBox"))->property("showContent").toBool());
    QVERIFY(station.item(QStringLiteral("currentStepBox"))->property("showContent").toBool());
    QVERIFY(station.item(QStringLiteral("previousArrow"))->property("showContent").toBool());
    QVERIFY(!station.item(QStringLiteral("nextArrow"))->property("showContent").toBool());

    // In sequence rework: the rework button finishes the rework.
    station.sequencer()->setSequenceRework(true);
    QCOMPARE(station.sequencer()->functionMode(), Sequencer::C_functionModeSequenceRework);
    QQuickItem *rework = station.item(QStringLiteral("sequenceReworkButton"));
    QVERIFY(shown(rework));
    QVERIFY(rework->isEnabled());
    // The check mark belongs to the last step. With another step still to come, the same button
    // shows icon-play, as stepAmendOnAnAmendableStep() verifies.
    QCOMPARE(iconOf(rework), QStringLiteral("icon-check"));
    // The expected text is a translation key, so this comparison relies on no translation
    // replacing it.
    QCOMPARE(rework->property("toolTip").toString(), QStringLiteral("ProdTileStep_Finish_rework"));
    QVERIFY(!shown(station.item(QStringLiteral("stepAmendButton"))));
    QVERIFY(station.item(QStringLiteral("navigationRow"))->width() < fullRow);

    // And exit is disabled: the rework ends through its own button.
    QVERIFY(station.loadPanel(c_infosTile, c_columnWidth));
    QQuickItem *exit = station.item(QStringLiteral("exitButton"));
    QVERIFY(shown(exit));
    QVERIFY(!exit->isEnabled());
    // The user holds "S", so skip is hidden by the rework mode and not by the rights.
    QVERIFY(!shown(station.item(QStringLiteral("skipButton"))));
}

void TestProductionLeftColumn::actionsFollowTheStepAndAskForRework()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("OZ")));
    const QVariantList actions = numberedActions(QStringLiteral("a"), 2);
    // The script goes from the wait to the start of a2 and has no end, so the step stays current
    // for the clicks made later.
    QVERIFY(!launchRun(station, { PanelStation::step(QStringLiteral("message"),
                                      { PanelStation::started(2), PanelStation::waitFor(QStringLiteral("userInput")),
                                        PanelStation::actionStarted(QStringLiteral("a2")) },
                                      { { QStringLiteral("actions"), actions } }) })
                 .isEmpty());
    // The records are searched by QUuid, while the station gives step ids as strings.
    const QUuid stepId(station.lastStepIds().value(0));

    // The height is needed as well as the width: a list view creates rows for its visible area,
    // and a list without height could leave the rows looked up below missing.
    QQuickItem *tile = station.loadPanel(c_actionsTile, { { QStringLiteral("width"), 346 },
                                                          { QStringLiteral("height"), 600 } });
    QVERIFY2(tile, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QCOMPARE(station.item(QStringLiteral("actionsTitle"))->property("text").toString(),
             QStringLiteral("ProdActionsList_Actions"));
    QCOMPARE(station.item(QStringLiteral("actionsProgressText"))->property("text").toString(), QStringLiteral("0 / 2"));
    QQuickItem *list = station.item(QStringLiteral("actionsListView"));
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 2);

    // The list follows the step's current action.
    station.currentStep()->setInput(QStringLiteral("next"));
    // Action a2 is row 1 because this numbering starts at 1. The step is checked before the list,
    // so a failure tells whether the script or the display fell behind.
    QTRY_COMPARE_WITH_TIMEOUT(station.currentStep()->getCurrentActionIndex(), 1, StationTest::c_eventuallyMs);
    QTRY_COMPARE(list->property("currentIndex").toInt(), 1);

    // Counts the rework commands recorded for this step with the given row. It reads the records
    // again at each call, which makes it usable in a polling check.
    const auto reworkAsked = [&](int row) {
        int count = 0;
        for (const auto &record : station.records().records(stepId, QStringLiteral("Command"), QStringLiteral("rework")))
            count += record.data.value(QStringLiteral("actionIndex")) == QVariant(row) ? 1 : 0;
        return count;
    };

    // Outside rework and amend a click on an action asks for nothing.
    QQuickItem *second = station.item(QStringLiteral("actionItem_1"));
    QVERIFY(shown(second));
    QVERIFY(station.click(second));

    // In sequence rework the clicked row is the action to rework; the
    // click made before asked for nothing, so this one is the only request.
    station.sequencer()->setSequenceRework(true);
    // The click must wait until the step accepts clicks on its actions; sent earlier, it could be
    // lost and the count would stay at 0.
    QTRY_VERIFY(station.currentStep()->isActionsClickable());
    QVERIFY(station.click(second));
    QTRY_COMPARE_WITH_TIMEOUT(reworkAsked(1), 1, StationTest::c_eventuallyMs);
    // Row 0 is not the current action, which is row 1, so this shows that the request carries the
    // clicked row and not the current index.
    QVERIFY(station.click(station.item(QStringLiteral("actionItem_0"))));
    QTRY_COMPARE_WITH_TIMEOUT(reworkAsked(0), 1, StationTest::c_eventuallyMs);
    // Read again after the second request has arrived: the click on row 0 must not have added
    // another request for row 1.
    QCOMPARE(reworkAsked(1), 1);
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
}

void TestProductionLeftColumn::stepAmendOnAnAmendableStep()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("OZ")));
    QVERIFY(!launchRun(station, { answeredStep(QStringLiteral("tightening")),
                                  waitingStep(QStringLiteral("message")) })
                 .isEmpty());
    // The rest of the case rests on the first step being amendable. Checking it here separates a
    // change in the step type from a fault in the tile.
    QVERIFY(station.currentStep()->isAmendableStep());
    QQuickItem *tile = station.loadPanel(c_stepTile, c_columnWidth);
    QVERIFY2(tile, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QQuickItem *amend = station.item(QStringLiteral("stepAmendButton"));
    QQuickItem *rework = station.item(QStringLiteral("sequenceReworkButton"));
    QQuickItem *row = station.item(QStringLiteral("navigationRow"));
    QVERIFY(amend && rework && row);

    QVERIFY(shown(amend));
    QVERIFY(!shown(rework));
    QCOMPARE(iconOf(amend), QStringLiteral("icon-tools"));
    QCOMPARE(amend->property("toolTip").toString(), QStringLiteral("ProdTileStep_Step_rework"));
    QVERIFY(!amend->property("checked").toBool());
    // The row leaves room for the button.
    const qreal narrowed = evaluate(tile, QStringLiteral("Style.btBigSize + 2 * Style.baseWidth")).toReal();
    // A failed evaluation reads as 0, and the width check below would then accept a row that had
    // not narrowed at all.
    QVERIFY(narrowed > 0);
    QCOMPARE(row->width(), row->parentItem()->width() - narrowed);

    // The button switches the step amend on and off, and shows which.
    QVERIFY(station.click(amend));
    QTRY_COMPARE(station.sequencer()->functionMode(), Sequencer::C_functionModeStepAmend);
    QTRY_VERIFY(amend->property("checked").toBool());
    QVERIFY(shown(amend));
    // The second click must undo the first. The case then goes on in normal mode, which the login
    // checks below need.
    QVERIFY(station.click(amend));
    QTRY_COMPARE(station.sequencer()->functionMode(), Sequencer::C_functionModeNormal);
    QTRY_VERIFY(!amend->property("checked").toBool());

    // Only a user holding "Z" sees it, read again at each login; the row takes the whole width back.
    QVERIFY(station.login(QStringLiteral("OS")));
    QTRY_VERIFY(!shown(amend));
    QCOMPARE(row->width(), row->parentItem()->width());
    QVERIFY(station.login(QStringLiteral("OZ")));
    QTRY_VERIFY(shown(amend));

    // In sequence rework the rework button takes its place, towards the next step.
    station.sequencer()->setSequenceRework(true);
    QCOMPARE(station.sequencer()->functionMode(), Sequencer::C_functionModeSequenceRework);
    QTRY_VERIFY(shown(rework));
    QVERIFY(!shown(amend));
    QVERIFY(rework->isEnabled());
    // A step follows this one, so the button leads onwards instead of finishing the rework.
    QCOMPARE(iconOf(rework), QStringLiteral("icon-play"));
    QCOMPARE(rework->property("toolTip").toString(), QStringLiteral("ProdTileStep_Go_to_next_step_to_rework"));
    // The same width as with the amend button: one button replaces the other, so the row leaves
    // room for one at a time.
    QCOMPARE(row->width(), row->parentItem()->width() - narrowed);
    // Leaving the rework brings the amend button back, so its disappearance at the next step can
    // be put down to that step.
    station.sequencer()->setSequenceRework(false);
    QTRY_VERIFY(shown(amend));
    QVERIFY(!shown(rework));

    // The next step cannot be amended: the button goes with the step.
    station.currentStep()->setInput(QStringLiteral("ok"));
    QVERIFY(station.waitForStepRunning(station.lastStepIds().value(1)));
    QTRY_VERIFY(!shown(amend));
    // The user still holds "Z" and the mode is normal, so both buttons are absent because of the
    // step type.
    QVERIFY(!shown(rework));
    QCOMPARE(row->width(), row->parentItem()->width());
    QVERIFY2(station.qmlErrors().isEmpty(), qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
}

void TestProductionLeftColumn::stepTileColouredByTheOutcome()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    QVERIFY(!launchRun(station, { waitingStep(QStringLiteral("message")) }).isEmpty());
    DGuiSequence *sequence = station.sequencer()->currentSequence();
    QQuickItem *tile = station.loadPanel(c_stepTile, c_columnWidth);
    QVERIFY2(tile, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    // Taken before any status change, as the reference for the checks that follow.
    const QVariant running = tile->property("color");
    QVERIFY(sameColour(running, evaluate(tile, QStringLiteral("Style.backgroundColor"))));

    sequence->setStatus(DAbstractGui::CeGsSuccess);
    QVERIFY(sameColour(tile->property("color"), evaluate(tile, QStringLiteral("Style.velmarVert"))));
    sequence->setStatus(DAbstractGui::CeGsFailure);
    QVERIFY(sameColour(tile->property("color"), evaluate(tile, QStringLiteral("Style.velmarRouge"))));
    // Makes sure the failure colour really differs from the running one; otherwise the paused
    // check below would pass without any change of colour.
    QVERIFY(!sameColour(tile->property("color"), running));
    sequence->setStatus(DAbstractGui::CeGsPaused);
    // A pause is not an outcome: the tile must drop the failure colour and return to the one it
    // had while running.
    QVERIFY(sameColour(tile->property("color"), running));
}

void TestProductionLeftColumn::chronometerRow()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("OS")));
    // Chosen to overflow a 346-pixel column, the opposite of the short "frame" used when the
    // status item keeps its full width. The name also becomes part of the sequence id, as in
    // J1_1_door_V.
    const QString longName = QStringLiteral("Front left door hinge upper and lower screws with the seal");
    QVERIFY(!launchRun(station, { waitingStep(QStringLiteral("message")) }, QStringLiteral("V"), longName).isEmpty());
    DGuiSequence *sequence = station.sequencer()->currentSequence();
    QTRY_COMPARE_WITH_TIMEOUT(sequence->getSequenceStatus(), QStringLiteral("inProgress"), StationTest::c_eventuallyMs);
    // Set before the tile is loaded, so the case starts from a visible timer whatever the
    // configuration held.
    DBeConfiguration::getInstance()->setHideProductionTimer(false);
    QVERIFY(station.loadPanel(c_infosTile, c_columnWidth));
    QQuickItem *row = station.item(QStringLiteral("chronoRow"));
    QQuickItem *glyph = station.item(QStringLiteral("chronoGlyph"));
    QQuickItem *chrono = station.item(QStringLiteral("chronoText"));
    QVERIFY(row && glyph && chrono);
    // A name too long for the row makes the status item compact.
    QCOMPARE(station.item(QStringLiteral("sequenceName"))->property("text").toString(), longName);
    QVERIFY(station.item(QStringLiteral("sequenceStatusItem"))->property("compactMode").toBool());

    QVERIFY(row->isVisible());
    QCOMPARE(glyph->property("name").toString(), QStringLiteral("icon-hourglass"));
    // Both sides are read again on each try, so a tick of the chronometer between the sequence and
    // the text does not fail the case at once.
    QTRY_COMPARE(chrono->property("text").toString(), sequence->chrono());
    QVERIFY(sameColour(chrono->property("color"), QColor(Qt::black)));
    // A paused run shows the lock.
    sequence->setStatus(DAbstractGui::CeGsPaused);
    QCOMPARE(glyph->property("name").toString(), QStringLiteral("icon-lock"));
    sequence->setStatus(DAbstractGui::CeGsRunning);
    QCOMPARE(glyph->property("name").toString(), QStringLiteral("icon-hourglass"));

    // The configuration may hide it, and the buttons move up into its room.
    QQuickItem *exit = station.item(QStringLiteral("exitButton"));
    // The position is mapped to the panel, so the measure also catches a move of a parent that
    // carries the buttons. It is computed at each call and can be polled.
    const auto buttonsTop = [&] { return exit->mapToItem(station.panel(), QPointF(0, 0)).y(); };
    const qreal withChrono = buttonsTop();
    DBeConfiguration::getInstance()->setHideProductionTimer(true);
    QTRY_VERIFY(!row->isVisible());
    // Polled because the layout may be redone after the row is hidden. The y axis points down, so
    // a smaller value means the buttons moved up.
    QTRY_VERIFY(buttonsTop() < withChrono);
    DBeConfiguration::getInstance()->setHideProductionTimer(false);
    QTRY_VERIFY(row->isVisible());
}

void TestProductionLeftColumn::actionsOfTheNextStep()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    // The first step starts a2 before it waits, so its current index reaches 1 without any input;
    // the second step starts no action at all.
    QVERIFY(!launchRun(station, { PanelStation::step(QStringLiteral("message"),
                                      { PanelStation::started(3), PanelStation::actionStarted(QStringLiteral("a2")),
                                        PanelStation::waitFor(QStringLiteral("userInput")), PanelStation::finished() },
                                      { { QStringLiteral("actions"), numberedActions(QStringLiteral("a"), 3) } }),
                                  PanelStation::step(QStringLiteral("message"),
                                      { PanelStation::started(3), PanelStation::waitFor(QStringLiteral("userInput")) },
                                      { { QStringLiteral("actions"), numberedActions(QStringLiteral("b"), 3) } }) })
                 .isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(station.currentStep()->getCurrentActionIndex(), 1, StationTest::c_eventuallyMs);
    QVERIFY(station.loadPanel(c_actionsTile, { { QStringLiteral("width"), 346 }, { QStringLiteral("height"), 600 } }));
    QQuickItem *list = station.item(QStringLiteral("actionsListView"));
    QVERIFY(list);
    QTRY_COMPARE(list->property("currentIndex").toInt(), 1);
    QCOMPARE(station.item(QStringLiteral("actionsProgress"))->property("to").toReal(), 3.0);

    // The next step has no current action yet: no row of its list is the current one.
    station.currentStep()->setInput(QStringLiteral("ok"));
    QVERIFY(station.waitForStepRunning(station.lastStepIds().value(1)));
    // An index of -1 stands for no current action, and the list must take over that value rather
    // than keep row 1 from the step before.
    QCOMPARE(station.currentStep()->getCurrentActionIndex(), -1);
    // Both steps have three actions, so the count cannot tell whether the list has changed step.
    // The name "b1" on the first row does, and the index is read only after it has appeared.
    QTRY_COMPARE(list->property("count").toInt(), 3);
    QTRY_COMPARE(station.item(QStringLiteral("actionItem_0"))->property("action").value<QObject *>()
                     ->property("name").toString(), QStringLiteral("b1"));
    QCOMPARE(list->property("currentIndex").toInt(), -1);
    QVERIFY(!station.item(QStringLiteral("actionItem_0"))->property("isCurrentItem").toBool());
}

void TestProductionLeftColumn::actionsListCentresTheCurrentAction()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    // Numbering from 0 makes a20 the action at index 20, far enough down the list to call for
    // scrolling.
    const QVariantList actions = numberedActions(QStringLiteral("a"), 30, 0);
    QVERIFY(!launchRun(station, { PanelStation::step(QStringLiteral("message"),
                                      { PanelStation::started(30), PanelStation::waitFor(QStringLiteral("userInput")),
                                        PanelStation::actionStarted(QStringLiteral("a20")) },
                                      { { QStringLiteral("actions"), actions } }) })
                 .isEmpty());
    QVERIFY(station.loadPanel(c_actionsTile, { { QStringLiteral("width"), 346 }, { QStringLiteral("height"), 600 } }));
    QQuickItem *list = station.item(QStringLiteral("actionsListView"));
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 30);

    station.currentStep()->setInput(QStringLiteral("go"));
    QTRY_COMPARE_WITH_TIMEOUT(station.currentStep()->getCurrentActionIndex(), 20, StationTest::c_eventuallyMs);
    QTRY_COMPARE(list->property("currentIndex").toInt(), 20);
    // The current row sits in the middle of the list.
    QQuickItem *current = nullptr;
    // The row may not exist until the list has scrolled near it, so the lookup is repeated and the
    // pointer assigned inside the polled condition. The lambda below reads that pointer by
    // reference.
    QTRY_VERIFY((current = station.item(QStringLiteral("actionItem_20"))) != nullptr);
    // Mapped to the list itself and not to its scrolled content, so scrolling changes the result.
    // In a list 500 high, a row 40 high at y 235 has its middle at 255, which is 5 away from the
    // centre.
    const auto middleOffset = [&] {
        const qreal rowMiddle = current->mapToItem(list, QPointF(0, current->height() / 2)).y();
        return qAbs(rowMiddle - list->height() / 2);
    };
    // Half a row of tolerance means that the centre line of the list must cross the current row.
    // The offset is printed if the wait runs out.
    QTRY_VERIFY2(middleOffset() <= current->height() / 2, qPrintable(QString::number(middleOffset())));
}

// A long list runs to its last action, whose result line then comes: the
// row grows, and the list shows it whole rather than cut at its foot.
void TestProductionLeftColumn::lastActionStaysWholeWhenItsResultComes()
{
    PanelStation station;
    QVERIFY(station.isValid());
    QVERIFY(station.login(QStringLiteral("O")));
    // Twelve actions from a0 to a11, so the last one is at index 11, the value used for the row,
    // the script and the update below.
    const QVariantList actions = numberedActions(QStringLiteral("a"), 12, 0);
    QVERIFY(!launchRun(station, { PanelStation::step(QStringLiteral("message"),
                                      { PanelStation::started(12), PanelStation::waitFor(QStringLiteral("userInput")),
                                        PanelStation::actionStarted(QStringLiteral("a11")) },
                                      { { QStringLiteral("actions"), actions } }) })
                 .isEmpty());
    QVERIFY(station.loadPanel(c_actionsTile, { { QStringLiteral("width"), 346 }, { QStringLiteral("height"), 600 } }));
    QQuickItem *list = station.item(QStringLiteral("actionsListView"));
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 12);
    station.currentStep()->setInput(QStringLiteral("go"));
    QTRY_COMPARE(list->property("currentIndex").toInt(), 11);

    QQuickItem *last = nullptr;
    QTRY_VERIFY((last = station.item(QStringLiteral("actionItem_11"))) != nullptr);
    // The distance from the foot of the row to the foot of the list. A row ending at 510 in a list
    // 500 high gives -10 and is cut; zero or more means its foot is inside.
    const auto bottomGap = [&] { return list->height() - last->mapToItem(list, QPointF(0, last->height())).y(); };
    // The row must be whole before it grows, so that a cut seen afterwards comes from the growth
    // alone.
    QTRY_VERIFY2(bottomGap() >= 0, qPrintable(QString::number(bottomGap())));

    const qreal before = last->height();
    auto *action = last->property("action").value<QObject *>();
    QVERIFY(action);
    // The action is only known as a QObject here, so the method is called by name. The argument
    // types must match its signature, or invokeMethod() returns false and the case stops. The text
    // is long so that the row needs more height.
    QVERIFY(QMetaObject::invokeMethod(action, "cmdUpdateActionInfo", Q_ARG(int, 11),
        Q_ARG(QString, QStringLiteral("Prog 1 - C 4.47 Nm - A 176° - retries left 1 - bit 3 - socket 2"))));
    // The growth is awaited first. Checked at once, the gap would still be that of the old height
    // and would pass before anything had moved.
    QTRY_VERIFY(last->height() > before);
    // If the row ended at the foot of the list and grew by 20, the gap would be -20 until the list
    // scrolled by as much.
    QTRY_VERIFY2(bottomGap() >= 0, qPrintable(QString::number(bottomGap())));
}

// The generated main accepts case names as arguments, which allows a single case to be run in its
// own process. The moc include after it is needed because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(TestProductionLeftColumn)
#include "tst_production_left_column.moc"
