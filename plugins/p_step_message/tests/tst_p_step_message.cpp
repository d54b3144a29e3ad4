// The message step over the real plug-in manager and bus; the test plays
// the sequence runner, which answers "updateSequenceParameters" with the
// sequence parameters, and the operator, whose validation comes as
// "userInput" "ok".

#include <d_abstract_plugin.h>
#include <monotonic_clock.h>
#include <plugin_files.h>
#include <step_media_fixture.h>
#include <step_runner.h>
#include <step_under_test.h>
#include <tightening_step_bench.h>

#include <QtTest>

using StationTest::StepRunner;
using StationTest::StepUnderTest;
using StationTest::TighteningStepBench;

namespace {

const QUuid c_pluginId(QStringLiteral("{84419b0c-1814-445a-9168-9936b986d0c5}"));

QVariantMap messageMap(const QVariantMap &extra = {})
{
    QVariantMap map { { QStringLiteral("id"), QStringLiteral("S1") },
                      { QStringLiteral("mediaData"),
                        StationTest::stepMediaData(QStringLiteral("Check {{SERIAL_NUMBER}}"), QStringLiteral("part.png")) },
                      { QStringLiteral("actions"),
                        QVariantList { QVariantMap { { QStringLiteral("id"), QStringLiteral("a1") }, { QStringLiteral("label"), QStringLiteral("Done") } },
                                       QVariantMap { { QStringLiteral("label"), QStringLiteral("no id") } },
                                       QVariantMap { { QStringLiteral("id"), QStringLiteral("a2") } } } } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

const QVariantMap c_parameters { { QStringLiteral("parameters"),
                                   QVariantMap { { QStringLiteral("SERIAL_NUMBER"), QStringLiteral("SN7") } } } };

} // namespace

class TstPStepMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void identity();
    void silenceIsFilledWithRunning();
    void promptFollowsTheParameters();
    void parametersWithoutMapSendOnlyStepStarted();
    void onlyOkEndsAndOnlyOnce();
    void skipEndsNotOkWhateverItsData_data();
    void skipEndsNotOkWhateverItsData();
    void reworkCalledOffEndsWithoutActions();
    void continueReported_data();
    void continueReported();

private:
    bool start(const QVariantMap &map = messageMap());
    StepRunner &runner() { return m_step->runner(); }
    void validate(const QString &text);
    QStringList types() const;

    TighteningStepBench *m_bench = nullptr;
    QScopedPointer<StepUnderTest> m_step;
};

void TstPStepMessage::initTestCase()
{
    m_bench = new TighteningStepBench;
    QVERIFY(m_bench->start({ StationTest::pluginFile(QStringLiteral("plgn_step_message")) }));
}

void TstPStepMessage::cleanupTestCase()
{
    delete m_bench;
}

void TstPStepMessage::cleanup()
{
    if (m_step)
        QVERIFY(m_step->tearDown());
    m_step.reset();
}

bool TstPStepMessage::start(const QVariantMap &map)
{
    m_step.reset(new StepUnderTest(*m_bench, c_pluginId));
    const bool started = m_step->start(map, {}, [&] {
        runner().answerEvent(QStringLiteral("updateSequenceParameters"), QStringLiteral("UpdateSequenceParameters"),
                             c_parameters);
    });
    return started && runner().waitForEvent(QStringLiteral("stepReturn"));
}

void TstPStepMessage::validate(const QString &text)
{
    runner().sendCommand(QStringLiteral("userInput"), { { QStringLiteral("stepId"), QStringLiteral("S1") },
                                                        { QStringLiteral("actionId"), 1 },
                                                        { QStringLiteral("userInput"), text } });
}

QStringList TstPStepMessage::types() const
{
    QStringList list = m_step->runner().eventTypes();
    list.removeAll(QStringLiteral("running"));
    return list;
}

void TstPStepMessage::identity()
{
    const QUuid objectId = m_bench->addStep(c_pluginId);
    DAbstractPlugin *instance = m_bench->manager().instanceOf(objectId);
    QVERIFY(instance);
    QCOMPARE(instance->pluginName(), QStringLiteral("Plugin PStepMessage"));
    QCOMPARE(instance->getProperty(QStringLiteral("typeName")).toString(), QStringLiteral("message"));
    QVERIFY(instance->getFunctionDescription(QStringLiteral("startStep")).contains(QStringLiteral("\"Message step\"")));
    QVERIFY(m_bench->remove(objectId));
}

void TstPStepMessage::promptFollowsTheParameters()
{
    QVERIFY(start(messageMap({ { QStringLiteral("delayMin"), 1500 } })));
    QCOMPARE(types(), (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted"),
                                     QStringLiteral("stepReturn") }));
    QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns, QVariantMap());
    QCOMPARE(runner().last(QStringLiteral("stepStarted")).returns,
             (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("actionsNumber"), 1 },
                            { QStringLiteral("toolsData"), QVariantList() }, { QStringLiteral("isContinue"), false } }));
    const QVariantMap prompt = runner().last(QStringLiteral("stepReturn")).returns;
    QCOMPARE(prompt.value(QStringLiteral("buttonText")).toString(), QStringLiteral("Done"));
    QCOMPARE(prompt.value(QStringLiteral("instructionMessage")).toString(), QStringLiteral("Check SN7"));
    QVERIFY(prompt.value(QStringLiteral("imageSource")).toString().endsWith(QStringLiteral("part.png")));
    QCOMPARE(prompt.value(QStringLiteral("delayMin")), QVariant(1500));
    QCOMPARE(prompt.value(QStringLiteral("timeout")), QVariant(0));
}

void TstPStepMessage::parametersWithoutMapSendOnlyStepStarted()
{
    m_step.reset(new StepUnderTest(*m_bench, c_pluginId));
    QVERIFY(m_step->start(messageMap(), {}));
    QVERIFY(runner().waitForEvent(QStringLiteral("updateSequenceParameters")));
    runner().sendCommand(QStringLiteral("UpdateSequenceParameters"), {});
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    runner().updateSequenceParameters(c_parameters.value(QStringLiteral("parameters")).toMap());
    QVERIFY(runner().waitForEvent(QStringLiteral("stepReturn")));
    QCOMPARE(types(), (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted"),
                                     QStringLiteral("stepReturn") }));
}

void TstPStepMessage::onlyOkEndsAndOnlyOnce()
{
    QVERIFY(start());
    runner().clearEvents();
    validate(QStringLiteral("OK"));
    validate(QStringLiteral(" ok"));
    validate(QStringLiteral("ok"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(types(), (QStringList { QStringLiteral("actionStarted"), QStringLiteral("actionReady"),
                                     QStringLiteral("actionFinished"), QStringLiteral("actionStarted"),
                                     QStringLiteral("actionReady"), QStringLiteral("actionFinished"),
                                     QStringLiteral("stepFinished") }));
    const QList<StepRunner::Event> events = runner().events();
    QCOMPARE(events.at(0).returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
    QCOMPARE(events.at(3).returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a2"));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished, (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("doneOk"), true },
                                      { QStringLiteral("toolsData"), QVariantMap() },
                                      { QStringLiteral("results"), QVariantMap { { QStringLiteral("message"), QStringLiteral("Check SN7") } } },
                                      { QStringLiteral("actionId"), QStringLiteral("a2") }, { QStringLiteral("status"), 2 } }));

    // A second validation, a skip and a rework after the end change nothing.
    validate(QStringLiteral("ok"));
    runner().skipStep(QStringLiteral("S1"));
    runner().rework({ { QStringLiteral("reworkMode"), false } });
    QVERIFY(m_step->stop());
    QCOMPARE(runner().events(QStringLiteral("stepFinished")).size(), 1);
    QCOMPARE(runner().events(QStringLiteral("actionFinished")).size(), 2);
}

void TstPStepMessage::skipEndsNotOkWhateverItsData_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("skipStep of another step") << QStringLiteral("skipStep");
    QTest::newRow("skipAction") << QStringLiteral("skipAction");
}

void TstPStepMessage::skipEndsNotOkWhateverItsData()
{
    QFETCH(QString, command);
    QVERIFY(start());
    runner().sendCommand(command, { { QStringLiteral("stepId"), QStringLiteral("S9") }, { QStringLiteral("actionId"), QStringLiteral("zz") } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    const QList<StepRunner::Event> finished = runner().events(QStringLiteral("actionFinished"));
    QCOMPARE(finished.size(), 2);
    for (const StepRunner::Event &event : finished) {
        QCOMPARE(event.returns.value(QStringLiteral("status")), QVariant(4));
        QCOMPARE(event.returns.value(QStringLiteral("doneOk")), QVariant(false));
    }
}

void TstPStepMessage::reworkCalledOffEndsWithoutActions()
{
    QVERIFY(start());
    runner().rework({ { QStringLiteral("reworkMode"), true } });
    runner().rework({ { QStringLiteral("reworkMode"), false } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QVERIFY(runner().events(QStringLiteral("actionStarted")).isEmpty());
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("results")).toMap(), QVariantMap());
    QVERIFY(!finished.contains(QStringLiteral("actionId")));
}

void TstPStepMessage::continueReported_data()
{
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
    m_step.reset(new StepUnderTest(*m_bench, c_pluginId));
    const qint64 before = TighteningTest::monotonicMs();
    QVERIFY(m_step->start(messageMap(), {}, {}, 1000));
    QVERIFY(m_step->runner().waitForEvent(QStringLiteral("running")));
    const StepRunner::Event running = m_step->runner().last(QStringLiteral("running"));
    QCOMPARE(running.returns, (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") } }));
    QVERIFY(running.atMs - before >= 800);
}

QTEST_GUILESS_MAIN(TstPStepMessage)
#include "tst_p_step_message.moc"
