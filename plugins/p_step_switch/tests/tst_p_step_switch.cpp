// The switch step over the real plug-in manager and bus, the test playing
// the sequence runner: it answers "updateSequenceParameters" with the
// sequence parameters of each case.

#include <test_support/log_capture.h>
#include <step_plugin_fixture.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;
using StationTest::StepPluginFixture;

namespace {

// Has to equal the uuid in PStepSwitch::pluginIdentity, since the fixture is built on it.
const QUuid c_switchPluginId(QStringLiteral("{e24da115-50e2-4ab6-9c73-36af9dc62f42}"));

QVariantMap switchAction(const QString &id, const QString &condition, const QVariant &val, const QString &output,
                         const QVariant &val2 = QVariant())
{
    QVariantMap map { { QStringLiteral("id"), id }, { QStringLiteral("condition"), condition },
                      { QStringLiteral("output"), output } };
    // An invalid value leaves its key out altogether, so an ELSE action has no "val" and a
    // one-limit condition has no "val2".
    if (val.isValid())
        map.insert(QStringLiteral("val"), val);
    if (val2.isValid())
        map.insert(QStringLiteral("val2"), val2);
    return map;
}

// The tested parameter is fixed to "qty": a case steers the branch through that key of the
// sequence parameters, or leaves it out to play a missing parameter.
QVariantMap switchMap(const QString &actionType, const QVariantList &actions)
{
    return { { QStringLiteral("id"), QStringLiteral("S1") },
             { QStringLiteral("label"), QStringLiteral("Branch") },
             { QStringLiteral("actionType"), actionType },
             { QStringLiteral("parameter"), QStringLiteral("qty") },
             { QStringLiteral("actions"), actions } };
}


} // namespace

// The cases share one fixture, whose runner records the events of the step. Most of them call
// run() and read the choice from the last "stepFinished"; the two whose step never reports that
// event call m_fixture.start() themselves and wait for another one.
class TstPStepSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void identity();
    void numericChoiceReportsTheAction();
    void numericConditions_data();
    void numericConditions();
    void textConditions_data();
    void textConditions();
    void textConditionNotSupportedIsLogged();
    void missingParameterTakesElseSilently();
    void noElseAndNoMatchEndsLinkOut();
    void valueNotANumberTakesTheDefault();
    void wrongActionTypeIsRefused();
    void operatorCommandsAreIgnored();

private:
    //! Runs the switch of \a map on the sequence parameters \a parameters up to "stepFinished".
    bool run(const QVariantMap &map, const QVariantMap &parameters);
    // Looks only at the latest "stepFinished", so it means something only after run() has returned
    // true.
    QVariantMap finished() { return m_fixture.runner().last(QStringLiteral("stepFinished")).returns; }

    StepPluginFixture m_fixture { c_switchPluginId };
};

void TstPStepSwitch::initTestCase()
{
    // When this fails, Qt Test runs none of the cases.
    QVERIFY(m_fixture.load(QStringLiteral("plgn_step_switch")));
}

void TstPStepSwitch::cleanupTestCase()
{
    m_fixture.unload();
}

void TstPStepSwitch::cleanup()
{
    // Qt Test calls this after each case and each data row, also after a failed one. A QVERIFY
    // that fails returns from its case at once, so a teardown at the end of the case body would be
    // left out.
    QVERIFY(m_fixture.tearDown());
}

bool TstPStepSwitch::run(const QVariantMap &map, const QVariantMap &parameters)
{
    // A failed start returns false without waiting for the event. True says only that the step
    // ended, not that it ended OK: a run ending in "link out" with doneOk false passes here too.
    return m_fixture.start(map, parameters) && m_fixture.runner().waitForEvent(QStringLiteral("stepFinished"));
}

void TstPStepSwitch::identity()
{
    // Comparing with an empty text, instead of testing for emptiness, prints the mismatch itself
    // when the case fails.
    QCOMPARE(m_fixture.identityMismatch(QStringLiteral("Plugin PStepSwitch"), QStringLiteral("switch"),
                                        QStringLiteral("Switch step")), QString());
}

void TstPStepSwitch::numericChoiceReportsTheAction()
{
    // 2.4 rounds to 2 and equals the val of a1, so the step goes on to S2 and the ELSE action a2
    // stays unused.
    const QVariantList actions { switchAction(QStringLiteral("a1"), QStringLiteral("EQU"), 2, QStringLiteral("S2")),
                                 switchAction(QStringLiteral("a2"), QStringLiteral("ELSE"), QVariant(), QStringLiteral("S3")) };
    QVERIFY(run(switchMap(QStringLiteral("numericValue"), actions), { { QStringLiteral("qty"), 2.4 } }));
    StepRunner &runner = m_fixture.runner();
    QStringList types = runner.eventTypes();
    // How many "running" events arrive depends on timing, so they are taken out before the exact
    // list is compared.
    types.removeAll(QStringLiteral("running"));
    // Checks order and number together: the start is reported before the parameters are asked for,
    // the action events follow the request, and a2 adds no events of its own.
    QCOMPARE(types, (QStringList { QStringLiteral("stepStarted"), QStringLiteral("updateSequenceParameters"),
                                   QStringLiteral("actionStarted"), QStringLiteral("actionReady"),
                                   QStringLiteral("actionFinished"), QStringLiteral("stepFinished") }));
    // The ELSE action counts as well, hence 2.
    QCOMPARE(runner.last(QStringLiteral("stepStarted")).returns.value(QStringLiteral("actionsNumber")), QVariant(2));
    QCOMPARE(runner.last(QStringLiteral("updateSequenceParameters")).returns, QVariantMap());
    // The three events must name the chosen action by its own "id" and agree on doneOk and status.
    for (const QString &type : { QStringLiteral("actionStarted"), QStringLiteral("actionReady"), QStringLiteral("actionFinished") }) {
        const QVariantMap returns = runner.last(type).returns;
        QCOMPARE(returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
        QCOMPARE(returns.value(QStringLiteral("doneOk")), QVariant(true));
        QCOMPARE(returns.value(QStringLiteral("status")), QVariant(2));
    }
    // The whole map is compared, so a key added to or dropped from "stepFinished" fails here. The
    // two empty maps are part of what the step reports.
    const QVariantMap expected { { QStringLiteral("stepId"), QStringLiteral("S1") },
                                 { QStringLiteral("doneOk"), true },
                                 { QStringLiteral("nextStepId"), QStringLiteral("S2") },
                                 { QStringLiteral("toolsData"), QVariantMap() },
                                 { QStringLiteral("results"), QVariantMap() } };
    QCOMPARE(finished(), expected);
}

// Each row gives the condition of a1 and the value of "qty"; "holds" says whether a1 is taken or
// the ELSE action behind it.
void TstPStepSwitch::numericConditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariant>("val");
    QTest::addColumn<QVariant>("val2");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("holds");
    // A comparison value may be a text with a decimal comma: "2,6" is rounded to 3 and equals the
    // value 3.
    QTest::newRow("val 2,6 counts as 3") << "EQU" << QVariant("2,6") << QVariant() << QVariant(3) << true;
    QTest::newRow("2.5 rounds up") << "EQU" << QVariant(3) << QVariant() << QVariant(2.5) << true;
    // Tells rounding upwards from rounding away from zero: -2.5 must give -2, where the other way
    // would give -3 and miss the val.
    QTest::newRow("-2.5 rounds up") << "EQU" << QVariant(-2) << QVariant() << QVariant(-2.5) << true;
    QTest::newRow("value as text") << "EQU" << QVariant(7) << QVariant() << QVariant("7") << true;
    // The same pair, 5 against 5, separates the strict INF from IEQ in the next row, which accepts
    // equality.
    QTest::newRow("INF") << "INF" << QVariant(5) << QVariant() << QVariant(5) << false;
    QTest::newRow("IEQ") << "IEQ" << QVariant(5) << QVariant() << QVariant(5) << true;
    QTest::newRow("IOE") << "IOE" << QVariant(5) << QVariant() << QVariant(6) << false;
    QTest::newRow("SUP") << "SUP" << QVariant(5) << QVariant() << QVariant(6) << true;
    QTest::newRow("SOE") << "SOE" << QVariant(5) << QVariant() << QVariant(4) << false;
    // DIF and "different" both test for inequality: 4 against 5 holds, 5 against 5 does not.
    QTest::newRow("DIF") << "DIF" << QVariant(5) << QVariant() << QVariant(4) << true;
    QTest::newRow("different") << "different" << QVariant(5) << QVariant() << QVariant(5) << false;
    // The limits come high first, 10 then 5. The values 5 and 10 must both hold, so the order of
    // val and val2 does not matter and both limits belong to the range.
    QTest::newRow("BTW low limit, swapped") << "BTW" << QVariant(10) << QVariant(5) << QVariant(5) << true;
    QTest::newRow("BTW high limit, swapped") << "BTW" << QVariant(10) << QVariant(5) << QVariant(10) << true;
    QTest::newRow("BTW outside") << "BTW" << QVariant(10) << QVariant(5) << QVariant(11) << false;
    // OUT leaves its limits to BTW: with 5 and 10, the value 10 is not out but 11 is.
    QTest::newRow("OUT excludes its limit") << "OUT" << QVariant(5) << QVariant(10) << QVariant(10) << false;
    QTest::newRow("OUT beyond") << "OUT" << QVariant(5) << QVariant(10) << QVariant(11) << true;
    // OK is a condition for texts; on a number it fails and the ELSE action is taken.
    QTest::newRow("OK never holds") << "OK" << QVariant() << QVariant() << QVariant(1) << false;
    // A name that is not in conditionCodes() has the code 0, so 1 against 99 still takes a1.
    QTest::newRow("misspelt holds") << "EQUU" << QVariant(99) << QVariant() << QVariant(1) << true;
}

void TstPStepSwitch::numericConditions()
{
    QFETCH(QString, condition);
    QFETCH(QVariant, val);
    QFETCH(QVariant, val2);
    QFETCH(QVariant, value);
    QFETCH(bool, holds);
    // The ELSE action gives a failing condition an end of its own, S3, which cannot be mistaken
    // for "link out".
    const QVariantList actions { switchAction(QStringLiteral("a1"), condition, val, QStringLiteral("S2"), val2),
                                 switchAction(QStringLiteral("a2"), QStringLiteral("ELSE"), QVariant(), QStringLiteral("S3")) };
    QVERIFY(run(switchMap(QStringLiteral("numericValue"), actions), { { QStringLiteral("qty"), value } }));
    QCOMPARE(finished().value(QStringLiteral("nextStepId")).toString(), holds ? QStringLiteral("S2") : QStringLiteral("S3"));
    // The ELSE action is reported like a matching one, under its own id a2.
    QCOMPARE(m_fixture.runner().last(QStringLiteral("actionFinished")).returns.value(QStringLiteral("actionId")).toString(),
             holds ? QStringLiteral("a1") : QStringLiteral("a2"));
}

// OK and NOK judge the value alone and need no "val"; the other conditions compare the value with
// it.
void TstPStepSwitch::textConditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariant>("val");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("holds");
    // Trimmed and upper-cased, " yes " becomes "YES", one of the texts that count as OK.
    QTest::newRow("yes with blanks is OK") << "OK" << QVariant() << QVariant(" yes ") << true;
    QTest::newRow("boolean true is OK") << "OK" << QVariant() << QVariant(true) << true;
    QTest::newRow("boolean false is NOK") << "NOK" << QVariant() << QVariant(false) << true;
    QTest::newRow("off is NOK") << "NOK" << QVariant() << QVariant("off") << true;
    // A text that does not count as OK makes the condition fail, so the ELSE action is taken.
    QTest::newRow("maybe is not OK") << "OK" << QVariant() << QVariant("maybe") << false;
    // Both sides are normalised: " abc" and "ABC " both become "ABC".
    QTest::newRow("EQU ignores case") << "EQU" << QVariant(" abc") << QVariant("ABC ") << true;
    QTest::newRow("equal differs") << "equal" << QVariant("abc") << QVariant("abd") << false;
    QTest::newRow("NEQ") << "NEQ" << QVariant("abc") << QVariant("abd") << true;
    // EQU compares the texts themselves, "YES" with "OK"; that both would satisfy the condition OK
    // plays no part.
    QTest::newRow("EQU of yes is not OK") << "EQU" << QVariant("OK") << QVariant("yes") << false;
}

void TstPStepSwitch::textConditions()
{
    QFETCH(QString, condition);
    QFETCH(QVariant, val);
    QFETCH(QVariant, value);
    QFETCH(bool, holds);
    const QVariantList actions { switchAction(QStringLiteral("a1"), condition, val, QStringLiteral("S2")),
                                 switchAction(QStringLiteral("a2"), QStringLiteral("ELSE"), QVariant(), QStringLiteral("S3")) };
    QVERIFY(run(switchMap(QStringLiteral("alphanumericValue"), actions), { { QStringLiteral("qty"), value } }));
    QCOMPARE(finished().value(QStringLiteral("nextStepId")).toString(), holds ? QStringLiteral("S2") : QStringLiteral("S3"));
}

void TstPStepSwitch::textConditionNotSupportedIsLogged()
{
    LogCapture log;
    // As numbers 5 is above 1 and SUP would hold, so ending in S3 shows that texts are not
    // compared by size.
    const QVariantList actions { switchAction(QStringLiteral("a1"), QStringLiteral("SUP"), 1, QStringLiteral("S2")),
                                 switchAction(QStringLiteral("a2"), QStringLiteral("ELSE"), QVariant(), QStringLiteral("S3")) };
    QVERIFY(run(switchMap(QStringLiteral("alphanumericValue"), actions), { { QStringLiteral("qty"), QStringLiteral("5") } }));
    QCOMPARE(finished().value(QStringLiteral("nextStepId")).toString(), QStringLiteral("S3"));
    // The message gives the condition by its code, 3 for SUP, so a new numbering in
    // conditionCodes() changes this text too.
    QCOMPARE(log.count(QStringLiteral("ERROR: Condition 3 not supported for string comparison")), 1);
}

void TstPStepSwitch::missingParameterTakesElseSilently()
{
    LogCapture log;
    const QVariantList actions { switchAction(QStringLiteral("a2"), QStringLiteral("ELSE"), QVariant(), QStringLiteral("S3")),
                                 switchAction(QStringLiteral("a1"), QStringLiteral("EQU"), 2, QStringLiteral("S2")) };
    // "other" holds 2, the very val of a1: a step that ignored the parameter name would end in S2.
    QVERIFY(run(switchMap(QStringLiteral("numericValue"), actions), { { QStringLiteral("other"), 2 } }));
    QCOMPARE(finished().value(QStringLiteral("nextStepId")).toString(), QStringLiteral("S3"));
    QCOMPARE(finished().value(QStringLiteral("doneOk")), QVariant(true));
    QVERIFY(!log.contains(QStringLiteral("ERROR: default output is empty")));
    // A missing parameter is not a failed conversion; only a value that is present but no number
    // logs that error, as valueNotANumberTakesTheDefault() checks.
    QVERIFY(!log.contains(QStringLiteral("ERROR: cannot convert")));
}

void TstPStepSwitch::noElseAndNoMatchEndsLinkOut()
{
    LogCapture log;
    // The value 4 fails against 2 and there is no ELSE action, which leaves the step without any
    // output to report.
    const QVariantList actions { switchAction(QStringLiteral("a1"), QStringLiteral("EQU"), 2, QStringLiteral("S2")) };
    QVERIFY(run(switchMap(QStringLiteral("numericValue"), actions), { { QStringLiteral("qty"), 4 } }));
    QCOMPARE(finished().value(QStringLiteral("nextStepId")).toString(), QStringLiteral("link out"));
    QCOMPARE(finished().value(QStringLiteral("doneOk")), QVariant(false));
    // With no action chosen, none may be reported as started.
    QVERIFY(m_fixture.runner().events(QStringLiteral("actionStarted")).isEmpty());
    QCOMPARE(log.count(QStringLiteral("ERROR: default output is empty")), 1);
}

void TstPStepSwitch::valueNotANumberTakesTheDefault()
{
    LogCapture log;
    const QVariantList actions { switchAction(QStringLiteral("a1"), QStringLiteral("ELSE"), QVariant(), QStringLiteral("S3")) };
    // "qty" is present but cannot be read as a number: the error is logged once and the step still
    // ends with the ELSE output.
    QVERIFY(run(switchMap(QStringLiteral("numericValue"), actions), { { QStringLiteral("qty"), QStringLiteral("abc") } }));
    QCOMPARE(finished().value(QStringLiteral("nextStepId")).toString(), QStringLiteral("S3"));
    QCOMPARE(log.count(QStringLiteral("ERROR: cannot convert value to a numerical value")), 1);
}

void TstPStepSwitch::wrongActionTypeIsRefused()
{
    LogCapture log;
    // run() would not do here: the refusal comes inside "stepStarted", and that is the event to
    // wait for.
    QVERIFY(m_fixture.start(switchMap(QStringLiteral("xyz"), {}), {}, false));
    StepRunner &runner = m_fixture.runner();
    QVERIFY(runner.waitForEvent(QStringLiteral("stepStarted")));
    // Takes the very first event, so nothing may be sent ahead of the refusal.
    const QVariantMap returns = runner.events().first().returns;
    QCOMPARE(returns.value(QStringLiteral("errorOccurred")), QVariant(true));
    QCOMPARE(returns.value(QStringLiteral("message")).toString(), QStringLiteral("action does not have a correct type"));
    QVERIFY(log.contains(QStringLiteral("ERROR: action does not have a correct type")));
    // The type is checked before the parameters are asked for, so a refused step never bothers the
    // runner with a request.
    QVERIFY(runner.events(QStringLiteral("updateSequenceParameters")).isEmpty());
}

void TstPStepSwitch::operatorCommandsAreIgnored()
{
    LogCapture log;
    const QVariantList actions { switchAction(QStringLiteral("a1"), QStringLiteral("ELSE"), QVariant(), QStringLiteral("S3")) };
    QVERIFY(m_fixture.start(switchMap(QStringLiteral("numericValue"), actions), {}, false, 1000));
    StepRunner &runner = m_fixture.runner();
    // Once this request is out the step is running and waits for its answer, so the commands below
    // meet it in that state.
    QVERIFY(runner.waitForEvent(QStringLiteral("updateSequenceParameters")));
    runner.sendCommand(QStringLiteral("userInput"), { { QStringLiteral("stepId"), QStringLiteral("S1") },
                                                      { QStringLiteral("actionId"), 1 },
                                                      { QStringLiteral("userInput"), QStringLiteral("x") } });
    runner.skipStep(QStringLiteral("S1"));
    runner.rework({ { QStringLiteral("reworkMode"), false } });
    // The silent step keeps its runner waiting.
    QVERIFY(runner.waitForEvent(QStringLiteral("running")));
    QCOMPARE(runner.last(QStringLiteral("running")).returns,
             (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") } }));
    // Neither the skip nor the rework may end the step.
    QVERIFY(runner.events(QStringLiteral("stepFinished")).isEmpty());
    // One warning for each of "userInput", skip and rework makes 3. The count is polled because
    // the commands may still be on their way.
    QTRY_COMPARE(log.count(QStringLiteral("WARNING: unmanaged command code :")), 3);
}

QTEST_GUILESS_MAIN(TstPStepSwitch)
#include "tst_p_step_switch.moc"
