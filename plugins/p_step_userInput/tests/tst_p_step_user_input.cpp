// The user-input step over the real plug-in manager and bus; the test plays
// the sequence runner, which answers "updateSequenceParameters" with the
// sequence parameters, and the operator, whose answers come as "userInput".

#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <step_media_fixture.h>
#include <step_plugin_fixture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::StepPluginFixture;

namespace {

const QUuid c_pluginId(QStringLiteral("{570147bc-fa5a-4922-a89e-023abf08b49f}"));

QVariantMap numberAction(const QString &condition, int limit1, int limit2)
{
    return { { QStringLiteral("id"), QStringLiteral("a1") }, { QStringLiteral("condition"), condition },
             { QStringLiteral("limit1"), limit1 }, { QStringLiteral("limit2"), limit2 } };
}

QVariantMap patternAction(const QString &id, const QString &pattern)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("reg_string"), pattern } };
}

QVariantMap inputMap(const QString &actionType, const QVariantList &actions, const QVariantMap &extra = {})
{
    QVariantMap map { { QStringLiteral("id"), QStringLiteral("S1") },
                      { QStringLiteral("label"), QStringLiteral("Enter the quantity") },
                      { QStringLiteral("actionType"), actionType },
                      { QStringLiteral("saveIn"), QStringLiteral("qty") },
                      { QStringLiteral("operator"), QStringLiteral("OR") },
                      { QStringLiteral("mediaData"),
                        StationTest::stepMediaData(QStringLiteral("Serial {{SERIAL_NUMBER}}"), QStringLiteral("target.png")) },
                      { QStringLiteral("actions"), actions } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

const QVariantMap c_sequenceParameters { { QStringLiteral("SERIAL_NUMBER"), QStringLiteral("SN42") } };

} // namespace

class TstPStepUserInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void identity();
    void silenceIsFilledWithRunning();
    void numberPromptRefusalsAndAcceptance();
    void numberConditions_data();
    void numberConditions();
    void stringOperators_data();
    void stringOperators();
    void noneNeedsAnAnswer();
    void emptySaveInStoresNothing();
    void skipActionEndsSkipped();
    void reworkRestoresAndEnds();
    void refusedStarts_data();
    void refusedStarts();

private:
    //! Starts the step of \a map and waits for its prompt.
    bool start(const QVariantMap &map);
    StepRunner &runner() { return m_fixture.runner(); }
    void answer(const QString &text) { m_fixture.answer(text); }
    QStringList types() const { return m_fixture.eventTypes(); }

    StepPluginFixture m_fixture { c_pluginId };
};

void TstPStepUserInput::initTestCase()
{
    QVERIFY(m_fixture.load(QStringLiteral("plgn_step_user_input")));
}

void TstPStepUserInput::cleanupTestCase()
{
    m_fixture.unload();
}

void TstPStepUserInput::cleanup()
{
    QVERIFY(m_fixture.tearDown());
}

bool TstPStepUserInput::start(const QVariantMap &map)
{
    return m_fixture.start(map, c_sequenceParameters) && runner().waitForEvent(QStringLiteral("stepReturn"));
}

void TstPStepUserInput::identity()
{
    QCOMPARE(m_fixture.identityMismatch(QStringLiteral("Plugin PStepUserInput"), QStringLiteral("userInput"),
                                        QStringLiteral("User input step")), QString());
}

void TstPStepUserInput::numberPromptRefusalsAndAcceptance()
{
    QVERIFY(start(inputMap(QStringLiteral("number"), { numberAction(QStringLiteral("BTW"), 5, 10) })));
    const QVariantMap prompt = runner().last(QStringLiteral("stepReturn")).returns;
    QCOMPARE(prompt.value(QStringLiteral("placeholderText")).toString(), QStringLiteral("Enter the quantity"));
    QCOMPARE(prompt.value(QStringLiteral("instructionMessage")).toString(), QStringLiteral("Serial SN42"));
    QVERIFY2(prompt.value(QStringLiteral("imageSource")).toString().endsWith(QStringLiteral("target.png")),
             qPrintable(prompt.value(QStringLiteral("imageSource")).toString()));
    QCOMPARE(prompt.value(QStringLiteral("text")).toString(), QString());
    QCOMPARE(types().mid(0, 3), (QStringList { QStringLiteral("stepStarted"), QStringLiteral("updateSequenceParameters"),
                                               QStringLiteral("stepReturn") }));

    answer(QStringLiteral("11"));
    answer(QStringLiteral("11"));
    answer(QStringLiteral("1.5"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn"), 4));
    const QList<StepRunner::Event> returns = runner().events(QStringLiteral("stepReturn"));
    QCOMPARE(returns.at(1).returns.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("ERROR_Out_of_range_value"));
    QCOMPARE(returns.at(2).returns.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("ERROR_Out_of_range_value"));
    QVERIFY(returns.at(1).returns.value(QStringLiteral("dummy")) != returns.at(2).returns.value(QStringLiteral("dummy")));
    QCOMPARE(returns.at(3).returns.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("ERROR_Not_numeric_value"));

    runner().clearEvents();
    answer(QStringLiteral("10"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(types(), (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("actionStarted"),
                                     QStringLiteral("actionReady"), QStringLiteral("actionFinished"),
                                     QStringLiteral("stepFinished") }));
    QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns,
             (QVariantMap { { QStringLiteral("qty"), 10 } }));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("status")), QVariant(2));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("actionId")).toString(),
             QStringLiteral("a1"));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(finished.value(QStringLiteral("results")).toMap(),
             (QVariantMap { { QStringLiteral("userInput"), QStringLiteral("10") } }));

    // The runner's answer to the store comes while the step ends: no second prompt.
    QVERIFY(m_fixture.step().stop());
    QCOMPARE(runner().events(QStringLiteral("stepReturn")).size(), 0);
}

void TstPStepUserInput::numberConditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("limit1");
    QTest::addColumn<int>("limit2");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("BTW low limit") << "BTW" << 5 << 10 << "5" << true;
    QTest::newRow("BTW limits not swapped") << "BTW" << 10 << 5 << "7" << false;
    QTest::newRow("OUT") << "OUT" << 5 << 10 << "4" << true;
    QTest::newRow("INF") << "INF" << 5 << 0 << "5" << false;
    QTest::newRow("IEQ") << "IEQ" << 5 << 0 << "5" << true;
    QTest::newRow("SUP") << "SUP" << 5 << 0 << "6" << true;
    QTest::newRow("SEQ") << "SEQ" << 5 << 0 << "4" << false;
    QTest::newRow("EQU") << "EQU" << 5 << 0 << "5" << true;
    QTest::newRow("DIF") << "DIF" << 5 << 0 << "5" << false;
    QTest::newRow("empty condition") << "" << 5 << 0 << "-3" << true;
    QTest::newRow("unknown condition") << "XYZ" << 5 << 0 << "99" << true;
}

void TstPStepUserInput::numberConditions()
{
    QFETCH(QString, condition);
    QFETCH(int, limit1);
    QFETCH(int, limit2);
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    QVERIFY(start(inputMap(QStringLiteral("number"), { numberAction(condition, limit1, limit2) })));
    this->answer(answer);
    if (accepted) {
        QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
        QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns,
                 (QVariantMap { { QStringLiteral("qty"), answer.toInt() } }));
    } else {
        QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn"), 2));
        QCOMPARE(runner().last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("errorMessage")).toString(),
                 QStringLiteral("ERROR_Out_of_range_value"));
    }
}

void TstPStepUserInput::stringOperators_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("patterns");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("AND, one of two") << "AND" << 2 << false;
    QTest::newRow("OR, one of two") << "OR" << 2 << true;
    QTest::newRow("none, one of two") << "" << 2 << true;
    QTest::newRow("AND, no action") << "AND" << 0 << true;
}

void TstPStepUserInput::stringOperators()
{
    QFETCH(QString, op);
    QFETCH(int, patterns);
    QFETCH(bool, accepted);
    QVariantList actions;
    if (patterns > 0)
        actions = { patternAction(QStringLiteral("digits"), QStringLiteral("\\d+")),
                    patternAction(QStringLiteral("upper"), QStringLiteral("^[A-Z]+$")) };
    QVERIFY(start(inputMap(QStringLiteral("string"), actions, { { QStringLiteral("operator"), op } })));
    answer(QStringLiteral("ab12"));
    if (!accepted) {
        QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn"), 2));
        const QVariantMap refusal = runner().last(QStringLiteral("stepReturn")).returns;
        QCOMPARE(refusal.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("Invalid input value"));
        QVERIFY(refusal.contains(QStringLiteral("dummy")));
        return;
    }
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns,
             (QVariantMap { { QStringLiteral("qty"), QStringLiteral("ab12") } }));
    const QList<StepRunner::Event> finished = runner().events(QStringLiteral("actionFinished"));
    QCOMPARE(finished.size(), patterns > 0 ? 1 : 0);
    if (patterns > 0) {
        QCOMPARE(finished.first().returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("digits"));
        QCOMPARE(finished.first().returns.value(QStringLiteral("status")), QVariant(2));
    }
}

void TstPStepUserInput::noneNeedsAnAnswer()
{
    QVERIFY(start(inputMap(QStringLiteral("none"), { QVariantMap { { QStringLiteral("id"), QStringLiteral("a1") } } },
                           { { QStringLiteral("errorMessage"), QStringLiteral("Say something") } })));
    answer(QString());
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn"), 2));
    QCOMPARE(runner().last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("errorMessage")).toString(),
             QStringLiteral("Say something"));
    answer(QStringLiteral("free text"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns,
             (QVariantMap { { QStringLiteral("qty"), QStringLiteral("free text") } }));
    QCOMPARE(runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("status")), QVariant(2));
}

void TstPStepUserInput::emptySaveInStoresNothing()
{
    LogCapture log;
    QVERIFY(start(inputMap(QStringLiteral("string"), { patternAction(QStringLiteral("any"), QStringLiteral(".")) },
                           { { QStringLiteral("saveIn"), QString() } })));
    answer(QStringLiteral("x"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().events(QStringLiteral("updateSequenceParameters")).size(), 1);
    QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns, QVariantMap());
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(true));
    QVERIFY(log.contains(QStringLiteral("saveIn variable is empty")));
}

void TstPStepUserInput::skipActionEndsSkipped()
{
    QVERIFY(start(inputMap(QStringLiteral("string"), { patternAction(QStringLiteral("p1"), QStringLiteral("x")),
                                                       patternAction(QStringLiteral("p2"), QStringLiteral("y")) })));
    runner().skipAction(QStringLiteral("S9"), QStringLiteral("p1"));
    runner().skipAction(QStringLiteral("S1"), QStringLiteral("p1"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    const QList<StepRunner::Event> finished = runner().events(QStringLiteral("actionFinished"));
    QCOMPARE(finished.size(), 2);
    for (const StepRunner::Event &event : finished) {
        QCOMPARE(event.returns.value(QStringLiteral("status")), QVariant(4));
        QCOMPARE(event.returns.value(QStringLiteral("doneOk")), QVariant(false));
    }
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(false));
}

void TstPStepUserInput::reworkRestoresAndEnds()
{
    QVariantMap action = numberAction(QStringLiteral(""), 0, 0);
    action.insert(QStringLiteral("lastResults"), QStringLiteral("[{\"userInput\":\"abc\"}]"));
    QVERIFY(start(inputMap(QStringLiteral("number"), { action }, { { QStringLiteral("reworkMode"), true } })));
    QCOMPARE(runner().last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("text")).toString(), QStringLiteral("abc"));
    QCOMPARE(runner().last(QStringLiteral("stepStarted")).returns.value(QStringLiteral("isContinue")), QVariant(true));

    runner().rework({ { QStringLiteral("reworkMode"), true } });
    runner().rework({ { QStringLiteral("reworkMode"), false }, { QStringLiteral("finishStep"), true } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QVERIFY(runner().events(QStringLiteral("actionStarted")).isEmpty());
}

void TstPStepUserInput::refusedStarts_data()
{
    QTest::addColumn<QString>("actionType");
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<QString>("logged");
    QTest::newRow("wrong type") << "xyz" << true << "ERROR: action does not have a correct type";
    QTest::newRow("number without action") << "number" << false << "ERROR: No current action for step S1";
}

void TstPStepUserInput::refusedStarts()
{
    QFETCH(QString, actionType);
    QFETCH(bool, withAction);
    QFETCH(QString, logged);
    LogCapture log;
    QVariantList actions;
    if (withAction)
        actions.append(numberAction(QStringLiteral("EQU"), 1, 1));
    QVERIFY(m_fixture.start(inputMap(actionType, actions), {}, false));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    const QVariantMap returns = runner().events().first().returns;
    QCOMPARE(returns.value(QStringLiteral("errorOccurred")), QVariant(true));
    QVERIFY(!returns.value(QStringLiteral("message")).toString().isEmpty());
    QVERIFY(log.contains(logged));
    answer(QStringLiteral("1"));
    QVERIFY(m_fixture.step().stop());
    QVERIFY(runner().events(QStringLiteral("updateSequenceParameters")).isEmpty());
    QVERIFY(runner().events(QStringLiteral("stepFinished")).isEmpty());
}

void TstPStepUserInput::silenceIsFilledWithRunning()
{
    // 0.8 of the 1000 ms that "startStep" allows, counted from before it went.
    const qint64 before = TighteningTest::monotonicMs();
    QVERIFY(m_fixture.start(inputMap(QStringLiteral("none"), {}), {}, false, 1000));
    QVERIFY(m_fixture.runner().waitForEvent(QStringLiteral("running")));
    const StepRunner::Event running = m_fixture.runner().last(QStringLiteral("running"));
    QCOMPARE(running.returns, (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") } }));
    QVERIFY(running.atMs - before >= 800);
}

QTEST_GUILESS_MAIN(TstPStepUserInput)
#include "tst_p_step_user_input.moc"
