// The button-input step over the real plug-in manager and bus; the test plays
// the sequence runner, which answers "updateSequenceParameters" with the
// sequence parameters, and the operator, whose choice comes as "userInput".

#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <step_plugin_fixture.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::StepPluginFixture;

namespace {

// Has to equal the identifier in PStepButtonInput::pluginIdentity.
const QUuid c_pluginId(QStringLiteral("{45f454a1-decd-4f23-920d-027fe620f8b2}"));

// The caption doubles as the label, so a test names a button by a single text, the one choose()
// has to send.
QVariantMap button(const QString &id, const QString &text)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("label"), text }, { QStringLiteral("buttonText"), text } };
}

// A step "S1" with two buttons, b1 "Yes" and b2 "No"; the counts of 2 and the order b1, b2
// expected below come from here. Passing an empty saveIn gives the step nowhere to store the
// answer.
QVariantMap buttonMap(const QString &saveIn = QStringLiteral("answer"))
{
    return { { QStringLiteral("id"), QStringLiteral("S1") },
             { QStringLiteral("label"), QStringLiteral("Choose") },
             { QStringLiteral("saveIn"), saveIn },
             { QStringLiteral("actions"), QVariantList { button(QStringLiteral("b1"), QStringLiteral("Yes")),
                                                         button(QStringLiteral("b2"), QStringLiteral("No")) } } };
}

const QVariantMap c_parameters { { QStringLiteral("SERIAL_NUMBER"), QStringLiteral("SN1") } };

} // namespace

// One fixture serves the whole class: the plug-in is loaded once, and cleanup() tears the step
// down after each test so that the next can start its own.
class TstPStepButtonInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void identity();
    void silenceIsFilledWithRunning();
    void buttonsFollowTheParametersAndTheChoiceIsStored();
    void answerOfNoButtonEndsNotOk();
    void secondParametersDoNotDoubleTheButtons();
    void skipOfAnotherStepLetsTheButtonsGo();
    void skipReportsEveryButton_data();
    void skipReportsEveryButton();
    void reworkCalledOffEndsWithoutActions();
    void emptySaveInStoresNothing();

private:
    bool start(const QVariantMap &map = buttonMap());
    StepRunner &runner() { return m_fixture.runner(); }
    void choose(const QString &text) { m_fixture.answer(text); }

    StepPluginFixture m_fixture { c_pluginId };
};

// Qt Test runs none of the test functions when this fails, so a plug-in that does not load gives
// one clear failure.
void TstPStepButtonInput::initTestCase()
{
    QVERIFY(m_fixture.load(QStringLiteral("plgn_step_button_input")));
}

void TstPStepButtonInput::cleanupTestCase()
{
    m_fixture.unload();
}

// A step that cannot be torn down fails the test that left it behind, not the one after it.
void TstPStepButtonInput::cleanup()
{
    QVERIFY(m_fixture.tearDown());
}

bool TstPStepButtonInput::start(const QVariantMap &map)
{
    return m_fixture.start(map, c_parameters);
}

void TstPStepButtonInput::identity()
{
    // The helper's text is compared with an empty string, not just tested, so that a failure
    // prints which part of the identity differs.
    QCOMPARE(m_fixture.identityMismatch(QStringLiteral("Plugin PStepButtonInput"), QStringLiteral("buttonInput"),
                                        QStringLiteral("Button input step")), QString());
}

void TstPStepButtonInput::buttonsFollowTheParametersAndTheChoiceIsStored()
{
    QVERIFY(start());
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn")));
    // Just the first three events are compared; whatever follows the buttons does not matter here.
    QCOMPARE(runner().eventTypes().mid(0, 3), (QStringList { QStringLiteral("stepStarted"),
                                                             QStringLiteral("updateSequenceParameters"),
                                                             QStringLiteral("stepReturn") }));
    // The step counts its action maps when it starts, before any button is built from them.
    QCOMPARE(runner().last(QStringLiteral("stepStarted")).returns.value(QStringLiteral("actionsNumber")), QVariant(2));
    // The runner answered the request as it came: the buttons follow it by 300 ms at least.
    const StepRunner::Event request = runner().last(QStringLiteral("updateSequenceParameters"));
    const StepRunner::Event buttons = runner().last(QStringLiteral("stepReturn"));
    QVERIFY2(buttons.atMs - request.atMs >= 300, qPrintable(QString::number(buttons.atMs - request.atMs)));
    // The step map has no "mediaData", so the image source is expected to be empty. The choices
    // keep the order of the actions.
    const QVariantMap expected {
        { QStringLiteral("imageSource"), QString() },
        { QStringLiteral("choices"),
          QVariantList { QVariantMap { { QStringLiteral("content"), QStringLiteral("Yes") }, { QStringLiteral("id"), QStringLiteral("b1") } },
                         QVariantMap { { QStringLiteral("content"), QStringLiteral("No") }, { QStringLiteral("id"), QStringLiteral("b2") } } } }
    };
    QCOMPARE(buttons.returns, expected);

    // Drops the request made at the start, so that the "updateSequenceParameters" seen from here
    // on is the store of the answer.
    runner().clearEvents();
    choose(QStringLiteral("No"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QStringList types = runner().eventTypes();
    // "running" depends on how long the step stays silent, so its place in the list is not fixed.
    types.removeAll(QStringLiteral("running"));
    // The store comes first because the answer's handler sends it before it submits TrStepDone;
    // the action events and "stepFinished" come from stepDone() afterwards.
    QCOMPARE(types, (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("actionStarted"),
                                   QStringLiteral("actionReady"), QStringLiteral("actionFinished"),
                                   QStringLiteral("stepFinished") }));
    QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns,
             (QVariantMap { { QStringLiteral("answer"), QStringLiteral("No") } }));
    const QVariantMap action = runner().last(QStringLiteral("actionFinished")).returns;
    // "No" belongs to b2, and the single "actionFinished" checked at the end of this test shows
    // that b1 was not reported too.
    QCOMPARE(action.value(QStringLiteral("actionId")).toString(), QStringLiteral("b2"));
    // The chosen button ends with doneOk() true and no skip, so stepDone() gives it c_statusDone,
    // expected here as 2.
    QCOMPARE(action.value(QStringLiteral("status")), QVariant(2));
    QCOMPARE(action.value(QStringLiteral("results")).toMap(),
             (QVariantMap { { QStringLiteral("selected_button"), QStringLiteral("No") } }));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    // The whole map is compared, so an extra or missing key in the final report fails as well.
    QCOMPARE(finished, (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("doneOk"), true },
                                      { QStringLiteral("toolsData"), QVariantMap() }, { QStringLiteral("results"), QVariantMap() } }));

    // The runner's answer to the store arrives as the step ends: no buttons again.
    QVERIFY(m_fixture.step().stop());
    // The events were cleared after the first "stepReturn", so one found here would mean that the
    // timer was started again although m_ending was set.
    QVERIFY(runner().events(QStringLiteral("stepReturn")).isEmpty());
    QCOMPARE(runner().events(QStringLiteral("actionFinished")).size(), 1);
}

void TstPStepButtonInput::answerOfNoButtonEndsNotOk()
{
    LogCapture log;
    QVERIFY(start());
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn")));
    // Differs from the button "Yes" by its case alone, which is enough to be no button's text.
    choose(QStringLiteral("yes"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(false));
    // m_selectedText stays empty after a wrong answer, so no button matches it in stepDone().
    QVERIFY(runner().events(QStringLiteral("actionStarted")).isEmpty());
    // The one event is the request made at the start; a second would be a store of the wrong
    // answer.
    QCOMPARE(runner().events(QStringLiteral("updateSequenceParameters")).size(), 1);
    QVERIFY(log.contains(QStringLiteral("ERROR: button text is invalid")));
}

void TstPStepButtonInput::secondParametersDoNotDoubleTheButtons()
{
    QVERIFY(start());
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn")));
    // Building the buttons again from this message would make four choices and four actions out of
    // two.
    runner().updateSequenceParameters({ { QStringLiteral("SERIAL_NUMBER"), QStringLiteral("SN2") } });
    // The same buttons again are one event; a skip then ends the step and shows what it holds.
    runner().skipStep(QStringLiteral("S1"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    for (const StepRunner::Event &event : runner().events(QStringLiteral("stepReturn")))
        QCOMPARE(event.returns.value(QStringLiteral("choices")).toList().size(), 2);
    // The skip reports each action the step holds, so this count shows whether the action list was
    // doubled, which the choices alone would not show.
    QCOMPARE(runner().events(QStringLiteral("actionFinished")).size(), 2);
}

void TstPStepButtonInput::skipOfAnotherStepLetsTheButtonsGo()
{
    QVERIFY(start());
    // Waiting for the request alone places the foreign skip before the buttons have been seen. Had
    // the step taken it, cmdSkip() would have stopped the timer and no "stepReturn" would come.
    QVERIFY(runner().waitForEvent(QStringLiteral("updateSequenceParameters")));
    runner().skipStep(QStringLiteral("S9"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn")));
    QCOMPARE(runner().last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("choices")).toList().size(), 2);
    QVERIFY(runner().events(QStringLiteral("stepFinished")).isEmpty());
}

// Both commands are bound to cmdSkip(), so one test body covers them with the same expectations.
void TstPStepButtonInput::skipReportsEveryButton_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("skipStep") << QStringLiteral("skipStep");
    QTest::newRow("skipAction") << QStringLiteral("skipAction");
}

void TstPStepButtonInput::skipReportsEveryButton()
{
    QFETCH(QString, command);
    QVERIFY(start());
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn")));
    // The command names b1 alone, yet both buttons are expected below: the handler ends the step
    // and does not look at the action.
    runner().sendCommand(command, { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("actionId"), QStringLiteral("b1") } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    const QList<StepRunner::Event> finished = runner().events(QStringLiteral("actionFinished"));
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(0).returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("b1"));
    QCOMPARE(finished.at(1).returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("b2"));
    for (const StepRunner::Event &event : finished) {
        // The skipped state wins over doneOk() when stepDone() picks the status: c_statusSkip is
        // expected as 4, while "doneOk" is still false.
        QCOMPARE(event.returns.value(QStringLiteral("status")), QVariant(4));
        QCOMPARE(event.returns.value(QStringLiteral("doneOk")), QVariant(false));
    }
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(false));
}

void TstPStepButtonInput::reworkCalledOffEndsWithoutActions()
{
    QVERIFY(start());
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn")));
    // The first command asks for rework mode and the second lacks the key, so cmdRework() passes
    // over both; the third, with an explicit false, ends the step.
    runner().rework({ { QStringLiteral("reworkMode"), true } });
    runner().rework({});
    runner().rework({ { QStringLiteral("reworkMode"), false }, { QStringLiteral("finishStep"), true } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // A called-off rework sets m_reworkEnded, and stepDone() then goes straight to the final
    // report.
    QVERIFY(runner().events(QStringLiteral("actionStarted")).isEmpty());
}

void TstPStepButtonInput::emptySaveInStoresNothing()
{
    LogCapture log;
    // An empty saveIn does not spoil the answer: the step ends OK and reports b1, and what is lost
    // is the store, which leaves an error in the log.
    QVERIFY(start(buttonMap(QString())));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn")));
    choose(QStringLiteral("Yes"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("b1"));
    // One request from the start of the step and no store after it.
    QCOMPARE(runner().events(QStringLiteral("updateSequenceParameters")).size(), 1);
    QVERIFY(log.contains(QStringLiteral("ERROR: Button input step: saveIn variable is empty")));
}

void TstPStepButtonInput::silenceIsFilledWithRunning()
{
    // 0.8 of the 1000 ms that "startStep" allows, counted from before it went.
    const qint64 before = TighteningTest::monotonicMs();
    QVERIFY(m_fixture.start(buttonMap(), {}, false, 1000));
    QVERIFY(m_fixture.runner().waitForEvent(QStringLiteral("running")));
    const StepRunner::Event running = m_fixture.runner().last(QStringLiteral("running"));
    // The filler event carries the step's identifier and nothing else.
    QCOMPARE(running.returns, (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") } }));
    QVERIFY(running.atMs - before >= 800);
}

// Runs the tests on a core application without a GUI; the timers and events waited for above need
// its event loop.
QTEST_GUILESS_MAIN(TstPStepButtonInput)
#include "tst_p_step_button_input.moc"
