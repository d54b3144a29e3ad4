// The message step over the real plug-in manager and bus; the test plays
// the sequence runner, which answers "updateSequenceParameters" with the
// sequence parameters, and the operator, whose validation comes as
// "userInput" "ok".

#include <monotonic_clock.h>
#include <step_media_fixture.h>
#include <step_plugin_fixture.h>

#include <QtTest>

using StationTest::StepRunner;
using StationTest::StepPluginFixture;

namespace {

// Must equal the UUID in PStepMessage::pluginIdentity.
const QUuid c_pluginId(QStringLiteral("{84419b0c-1814-445a-9168-9936b986d0c5}"));

// Builds the step's map for "S1". Of its three actions the middle one has no id, so the tests can
// tell the actions that are reported (two) from those that are listed (three).
QVariantMap messageMap(const QVariantMap &extra = {})
{
    QVariantMap map { { QStringLiteral("id"), QStringLiteral("S1") },
                      { QStringLiteral("mediaData"),
                        StationTest::stepMediaData(QStringLiteral("Check {{SERIAL_NUMBER}}"), QStringLiteral("part.png")) },
                      { QStringLiteral("actions"),
                        QVariantList { QVariantMap { { QStringLiteral("id"), QStringLiteral("a1") }, { QStringLiteral("label"), QStringLiteral("Done") } },
                                       QVariantMap { { QStringLiteral("label"), QStringLiteral("no id") } },
                                       QVariantMap { { QStringLiteral("id"), QStringLiteral("a2") } } } } };
    // insert() replaces a value under the same key, so a test can override a default as well as
    // add a key.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Replaces the placeholder of the instruction text: "Check {{SERIAL_NUMBER}}" becomes "Check SN7".
const QVariantMap c_parameters { { QStringLiteral("SERIAL_NUMBER"), QStringLiteral("SN7") } };

} // namespace

// Qt Test finds the private slots by name through the meta-object: initTestCase() runs first,
// cleanupTestCase() last, and the tests between them in the order of their declaration.
class TstPStepMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs after each test and after each row of a data-driven one, so that no step is carried
    // over into the next.
    void cleanup();

    void identity();
    void silenceIsFilledWithRunning();
    void promptFollowsTheParameters();
    void parametersWithoutMapSendOnlyStepStarted();
    void onlyOkEndsAndOnlyOnce();
    // The "_data" suffix ties this slot to the test of the same name, which then runs once for
    // each row.
    void skipEndsNotOkWhateverItsData_data();
    void skipEndsNotOkWhateverItsData();
    void reworkCalledOffEndsWithoutActions();
    void continueReported_data();
    void continueReported();

private:
    // Brings the step to the point where its prompt is out and it waits for the operator.
    bool start(const QVariantMap &map = messageMap());
    StepRunner &runner() { return m_fixture.runner(); }
    void validate(const QString &text) { m_fixture.answer(text); }
    QStringList types() const { return m_fixture.eventTypes(); }

    // Shared by the tests: the plug-in is loaded once, while the steps are torn down one by one in
    // cleanup().
    StepPluginFixture m_fixture { c_pluginId };
};

void TstPStepMessage::initTestCase()
{
    QVERIFY(m_fixture.load(QStringLiteral("plgn_step_message")));
}

void TstPStepMessage::cleanupTestCase()
{
    m_fixture.unload();
}

void TstPStepMessage::cleanup()
{
    QVERIFY(m_fixture.tearDown());
}

bool TstPStepMessage::start(const QVariantMap &map)
{
    // Waiting for "stepReturn" matters: it is sent after "stepStarted", so both are recorded when
    // this returns true.
    return m_fixture.start(map, c_parameters) && runner().waitForEvent(QStringLiteral("stepReturn"));
}

void TstPStepMessage::identity()
{
    // The helper describes a mismatch in words; an empty string means that the name, the sub-type
    // and the label agree.
    QCOMPARE(m_fixture.identityMismatch(QStringLiteral("Plugin PStepMessage"), QStringLiteral("message"),
                                        QStringLiteral("Message step")), QString());
}

void TstPStepMessage::promptFollowsTheParameters()
{
    // Only "delayMin" is given, so that one delay shows a value passed through and the other its
    // default.
    QVERIFY(start(messageMap({ { QStringLiteral("delayMin"), 1500 } })));
    // The whole list is compared, so an additional event or another order fails the test too.
    QCOMPARE(types(), (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted"),
                                     QStringLiteral("stepReturn") }));
    QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns, QVariantMap());
    // Two of its three actions have an id: the two it reports once validated.
    QCOMPARE(runner().last(QStringLiteral("stepStarted")).returns,
        (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("actionsNumber"), 2 },
            { QStringLiteral("toolsData"), QVariantList() }, { QStringLiteral("isContinue"), false } }));
    const QVariantMap prompt = runner().last(QStringLiteral("stepReturn")).returns;
    // The label comes from the first action, "a1".
    QCOMPARE(prompt.value(QStringLiteral("buttonText")).toString(), QStringLiteral("Done"));
    QCOMPARE(prompt.value(QStringLiteral("instructionMessage")).toString(), QStringLiteral("Check SN7"));
    // Only the end of the path is compared, which leaves the folder of the image open.
    QVERIFY(prompt.value(QStringLiteral("imageSource")).toString().endsWith(QStringLiteral("part.png")));
    QCOMPARE(prompt.value(QStringLiteral("delayMin")), QVariant(1500));
    // The step's map has no "timeout", and a missing value reads as 0.
    QCOMPARE(prompt.value(QStringLiteral("timeout")), QVariant(0));
}

void TstPStepMessage::parametersWithoutMapSendOnlyStepStarted()
{
    // The fixture is told not to answer the request for parameters, so that the test can send its
    // own answers.
    QVERIFY(m_fixture.start(messageMap(), {}, false));
    QVERIFY(runner().waitForEvent(QStringLiteral("updateSequenceParameters")));
    // An answer without the "parameters" key: the step is announced, but there is nothing yet to
    // build a prompt from.
    runner().sendCommand(QStringLiteral("UpdateSequenceParameters"), {});
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    runner().updateSequenceParameters(c_parameters);
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn")));
    // Two answers were sent, yet the list expects a single "stepStarted".
    QCOMPARE(types(), (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted"),
                                     QStringLiteral("stepReturn") }));
}

void TstPStepMessage::onlyOkEndsAndOnlyOnce()
{
    QVERIFY(start());
    // Drops the events of the start, so that the indexes below count from the validation.
    runner().clearEvents();
    // This text and the next differ from "ok" by case and by a leading space: cmdRcvUserInput()
    // ignores both, and the third one ends the step.
    validate(QStringLiteral("OK"));
    validate(QStringLiteral(" ok"));
    validate(QStringLiteral("ok"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // Two groups of three events, one for each action with an id, then the end. The action without
    // id leaves no trace.
    QCOMPARE(types(), (QStringList { QStringLiteral("actionStarted"), QStringLiteral("actionReady"),
                                     QStringLiteral("actionFinished"), QStringLiteral("actionStarted"),
                                     QStringLiteral("actionReady"), QStringLiteral("actionFinished"),
                                     QStringLiteral("stepFinished") }));
    const QList<StepRunner::Event> events = runner().events();
    // With three events per action, "a1" starts at index 0 and "a2" at index 3.
    QCOMPARE(events.at(0).returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
    QCOMPARE(events.at(3).returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a2"));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    // The end also carries the "actionId" and "status" of the last action reported, here "a2" with
    // the status of a validated action, 2.
    QCOMPARE(finished, (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("doneOk"), true },
                                      { QStringLiteral("toolsData"), QVariantMap() },
                                      { QStringLiteral("results"), QVariantMap { { QStringLiteral("message"), QStringLiteral("Check SN7") } } },
                                      { QStringLiteral("actionId"), QStringLiteral("a2") }, { QStringLiteral("status"), 2 } }));

    // A second validation, a skip and a rework after the end change nothing.
    validate(QStringLiteral("ok"));
    runner().skipStep(QStringLiteral("S1"));
    runner().rework({ { QStringLiteral("reworkMode"), false } });
    QVERIFY(m_fixture.step().stop());
    // Still the one end and the two actions of the first validation.
    QCOMPARE(runner().events(QStringLiteral("stepFinished")).size(), 1);
    QCOMPARE(runner().events(QStringLiteral("actionFinished")).size(), 2);
}

void TstPStepMessage::skipEndsNotOkWhateverItsData_data()
{
    // The column's name and type must match the QFETCH in the test.
    QTest::addColumn<QString>("command");
    QTest::newRow("skipStep of another step") << QStringLiteral("skipStep");
    QTest::newRow("skipAction") << QStringLiteral("skipAction");
}

void TstPStepMessage::skipEndsNotOkWhateverItsData()
{
    QFETCH(QString, command);
    QVERIFY(start());
    // "S9" and "zz" name neither this step nor one of its actions; cmdSkip() takes no notice of
    // them.
    runner().sendCommand(command, { { QStringLiteral("stepId"), QStringLiteral("S9") }, { QStringLiteral("actionId"), QStringLiteral("zz") } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    const QList<StepRunner::Event> finished = runner().events(QStringLiteral("actionFinished"));
    // A skip reports the same two actions as a validation, but with status 4 and not OK.
    QCOMPARE(finished.size(), 2);
    for (const StepRunner::Event &event : finished) {
        QCOMPARE(event.returns.value(QStringLiteral("status")), QVariant(4));
        QCOMPARE(event.returns.value(QStringLiteral("doneOk")), QVariant(false));
    }
}

void TstPStepMessage::reworkCalledOffEndsWithoutActions()
{
    QVERIFY(start());
    // The first rework has the mode on and leaves the step running; the second, with the mode off,
    // ends it.
    runner().rework({ { QStringLiteral("reworkMode"), true } });
    runner().rework({ { QStringLiteral("reworkMode"), false } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QVERIFY(runner().events(QStringLiteral("actionStarted")).isEmpty());
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    // toMap() makes an absent "results" and an empty one compare alike.
    QCOMPARE(finished.value(QStringLiteral("results")).toMap(), QVariantMap());
    // No action was reported, so the end has no action id to carry.
    QVERIFY(!finished.contains(QStringLiteral("actionId")));
}

void TstPStepMessage::continueReported_data()
{
    // Either key alone, set to true in the step's map, must mark the start as a continuation.
    QTest::addColumn<QString>("key");
    QTest::newRow("isContinue") << QStringLiteral("isContinue");
    QTest::newRow("reworkMode") << QStringLiteral("reworkMode");
}

void TstPStepMessage::continueReported()
{
    QFETCH(QString, key);
    QVERIFY(start(messageMap({ { key, true } })));
    QCOMPARE(runner().last(QStringLiteral("stepStarted")).returns.value(QStringLiteral("isContinue")), QVariant(true));
}

void TstPStepMessage::silenceIsFilledWithRunning()
{
    // 0.8 of the 1000 ms that "startStep" allows, counted from before it went.
    const qint64 before = TighteningTest::monotonicMs();
    // The request for parameters stays unanswered, so the step has no prompt to send and falls
    // silent long enough for "running" to be due.
    QVERIFY(m_fixture.start(messageMap(), {}, false, 1000));
    QVERIFY(m_fixture.runner().waitForEvent(QStringLiteral("running")));
    const StepRunner::Event running = m_fixture.runner().last(QStringLiteral("running"));
    QCOMPARE(running.returns, (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") } }));
    // 1000 ms × 0.8 = 800 ms. The clock was read before the start, so the measured time can only
    // be longer than the silence itself.
    QVERIFY(running.atMs - before >= 800);
}

// Runs the tests on a QCoreApplication, without a display. The .moc include that follows is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstPStepMessage)
#include "tst_p_step_message.moc"
