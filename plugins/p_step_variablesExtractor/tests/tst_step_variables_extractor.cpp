#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>
#include <step_runner.h>
#include <tightening_step_bench.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepRunner;

namespace {

const QString c_stepId = QStringLiteral("VE1");
const QUuid c_pluginId(QStringLiteral("{d2a27e2c-bad6-44be-8255-b08871033492}"));
const QString c_update = QStringLiteral("updateSequenceParameters");

QVariantMap action(const QString &id, const QString &pattern, const QString &saveIn)
{
    return { { "id", id }, { "reg_string", pattern }, { "saveIn", saveIn } };
}

QVariantMap stepMap(const QVariantList &actions, const QString &extractFrom = QStringLiteral("SERIAL_NUMBER"))
{
    return { { "id", c_stepId }, { "label", "Extract" }, { "type", "variablesExtractor" }, { "actions", actions },
        { "extractFrom", extractFrom } };
}

} // namespace

/*
 * The variables-extractor step as the runner drives it: the step asks for
 * the sequence parameters, the runner's endpoint answers every
 * "updateSequenceParameters" with the parameters the test gives, and the
 * step stores the pieces it cut out and reports every action.
 */
class TestStepVariablesExtractor : public QObject
{
    Q_OBJECT

private:
    //! Runs a step of \a map against the sequence \a parameters until "stepFinished".
    bool run(const QVariantMap &map, const QVariantMap &parameters, bool answerWithParameters = true);
    //! The stores the step sent, each one map, the initial request left out.
    QList<QVariantMap> stores() const;
    void finish();

    StationTest::TighteningStepBench *m_bench = nullptr;
    QUuid m_step;
    QScopedPointer<StepRunner> m_runner;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void theNamedGroupsAreStoredInGroupOrder();
    void theRunnersLaterAnswersChangeNothing();
    void piecesNotStored_data();
    void piecesNotStored();
    void aFromToGroupWithAnEmptySaveInIsNotStored();
    void aMissingSourceFailsEveryAction();
    void aStepWithoutWorkReportsAtOnce_data();
    void aStepWithoutWorkReportsAtOnce();
    void parametersWithoutTheirMapFailTheStep();
};

void TestStepVariablesExtractor::initTestCase()
{
    m_bench = new StationTest::TighteningStepBench;
    QVERIFY(m_bench->start({ StationTest::pluginFile(QStringLiteral("plgn_step_variables_extractor")) }));
}

void TestStepVariablesExtractor::cleanupTestCase()
{
    delete m_bench;
}

void TestStepVariablesExtractor::cleanup()
{
    finish();
}

bool TestStepVariablesExtractor::run(const QVariantMap &map, const QVariantMap &parameters, bool answerWithParameters)
{
    m_step = m_bench->addStep(c_pluginId);
    if (m_step.isNull())
        return false;
    m_runner.reset(new StepRunner(m_step));
    if (!m_runner->initialize({}, map))
        return false;
    m_runner->answerEvent(c_update, QStringLiteral("UpdateSequenceParameters"),
        answerWithParameters ? QVariantMap { { "parameters", parameters } } : QVariantMap { { "other", 1 } });
    m_runner->start();
    return m_runner->waitForEvent(QStringLiteral("stepFinished"));
}

QList<QVariantMap> TestStepVariablesExtractor::stores() const
{
    QList<QVariantMap> values;
    for (const StepRunner::Event &event : m_runner->events(c_update))
        if (!event.returns.isEmpty())
            values.append(event.returns);
    return values;
}

void TestStepVariablesExtractor::finish()
{
    if (m_runner && m_runner->isConnected() && !m_runner->hasEnded()) {
        m_runner->stop();
        QVERIFY(m_runner->waitForEnd());
    }
    m_runner.reset();
    if (!m_step.isNull())
        QVERIFY(m_bench->remove(m_step));
    m_step = QUuid();
}

void TestStepVariablesExtractor::theNamedGroupsAreStoredInGroupOrder()
{
    QVERIFY(run(stepMap({ action("a1", "^(?<fromTo>[A-Z]{2})-(?<num>\\d+)", "prefix") }),
        { { "SERIAL_NUMBER", "AB-1234-X" } }));

    QCOMPARE(m_runner->eventTypes(),
        QStringList({ c_update, "stepStarted", c_update, c_update, "actionStarted", "actionReady", "actionFinished",
            "stepFinished" }));
    QCOMPARE(m_runner->events().first().returns, QVariantMap());
    QCOMPARE(m_runner->last("stepStarted").returns.value("actionsNumber").toInt(), 1);
    QCOMPARE(stores(), QList<QVariantMap>({ { { "prefix", "AB" } }, { { "num", "1234" } } }));

    const QVariantMap finished = m_runner->last("actionFinished").returns;
    QCOMPARE(finished.value("actionId").toString(), QStringLiteral("a1"));
    QCOMPARE(finished.value("status").toInt(), 2);
    QCOMPARE(finished.value("results").toMap(), QVariantMap({ { "extractedValue", "AB" } }));
    const QVariantMap end = m_runner->last("stepFinished").returns;
    QCOMPARE(end.value("doneOk"), QVariant(true));
    QCOMPARE(end.value("stepId").toString(), c_stepId);
    QCOMPARE(end.value("toolsData").toMap(), QVariantMap());
}

void TestStepVariablesExtractor::theRunnersLaterAnswersChangeNothing()
{
    // Two actions on one source: each matches the source as it was, and the
    // answers to the stores, which come after the final report, are ignored.
    QVERIFY(run(stepMap({ action("a1", "^(?<fromTo>\\d{3})", "first"), action("a2", "(?<fromTo>\\d{2})$", "last") }),
        { { "SERIAL_NUMBER", 1234567 } }));
    QCOMPARE(stores(), QList<QVariantMap>({ { { "first", "123" } }, { { "last", "67" } } }));
    const QList<StepRunner::Event> finished = m_runner->events("actionFinished");
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(0).returns.value("actionId").toString(), QStringLiteral("a1"));
    QCOMPARE(finished.at(1).returns.value("results").toMap().value("extractedValue").toString(), QStringLiteral("67"));

    m_runner->stop();
    QVERIFY(m_runner->waitForEnd());
    QCOMPARE(m_runner->events("stepStarted").size(), 1);
    QCOMPARE(m_runner->eventTypes().last(), QStringLiteral("stepFinished"));
}

void TestStepVariablesExtractor::piecesNotStored_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("source");
    QTest::addColumn<QList<QVariantMap>>("expected");
    QTest::addColumn<QVariant>("extracted");

    QTest::newRow("unnamed groups only") << "^([A-Z]+)-(\\d+)" << QVariant("AB-12") << QList<QVariantMap>() << QVariant();
    QTest::newRow("no match") << "^(?<fromTo>\\d+)$" << QVariant("AB-12") << QList<QVariantMap>() << QVariant();
    QTest::newRow("invalid pattern") << "(?<fromTo>[" << QVariant("AB-12") << QList<QVariantMap>() << QVariant();
    QTest::newRow("optional group left out")
        << "^(?<fromTo>[A-Z]+)(?<tail>x)?-" << QVariant("AB-12")
        << QList<QVariantMap>({ { { "save", "AB" } }, { { "tail", "" } } }) << QVariant("AB");
}

void TestStepVariablesExtractor::piecesNotStored()
{
    QFETCH(QString, pattern);
    QFETCH(QVariant, source);
    QFETCH(QList<QVariantMap>, expected);
    QFETCH(QVariant, extracted);

    QVERIFY(run(stepMap({ action("a1", pattern, "save") }), { { "SERIAL_NUMBER", source } }));
    QCOMPARE(stores(), expected);
    const QVariantMap finished = m_runner->last("actionFinished").returns;
    QCOMPARE(finished.value("status").toInt(), 2);
    QCOMPARE(finished.value("results").toMap().value("extractedValue").toString(), extracted.toString());
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(true));
}

void TestStepVariablesExtractor::aFromToGroupWithAnEmptySaveInIsNotStored()
{
    LogCapture log;
    QVERIFY(run(stepMap({ action("a1", "^(?<fromTo>[A-Z]{2})-(?<num>\\d+)", QString()) }),
        { { "SERIAL_NUMBER", "AB-1234-X" } }));
    // Nothing goes under an empty name; the piece stays in the action's results.
    QCOMPARE(stores(), QList<QVariantMap>({ { { "num", "1234" } } }));
    QVERIFY(log.contains(QStringLiteral("WARNING")));
    QCOMPARE(m_runner->last("actionFinished").returns.value("results").toMap().value("extractedValue").toString(),
        QStringLiteral("AB"));
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(true));
}

void TestStepVariablesExtractor::aMissingSourceFailsEveryAction()
{
    LogCapture log;
    QVERIFY(run(stepMap({ action("a1", "(?<fromTo>.)", "x"), action("a2", "(?<fromTo>.)", "y"),
                            action("a3", "(?<fromTo>.)", "z") },
                    QStringLiteral("JOB_ID")),
        { { "SERIAL_NUMBER", "AB" } }));
    QCOMPARE(log.count(QStringLiteral("to extract from is no found")), 3);
    QVERIFY(stores().isEmpty());
    const QList<StepRunner::Event> finished = m_runner->events("actionFinished");
    QCOMPARE(finished.size(), 3);
    for (const StepRunner::Event &event : finished)
        QCOMPARE(event.returns.value("status").toInt(), 3);
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
}

void TestStepVariablesExtractor::aStepWithoutWorkReportsAtOnce_data()
{
    QTest::addColumn<QVariantList>("actions");
    QTest::addColumn<QString>("extractFrom");
    QTest::addColumn<int>("reported");
    QTest::newRow("no action") << QVariantList() << "SERIAL_NUMBER" << 0;
    QTest::newRow("no source name") << QVariantList { action("a1", ".", "x") } << QString() << 1;
}

void TestStepVariablesExtractor::aStepWithoutWorkReportsAtOnce()
{
    QFETCH(QVariantList, actions);
    QFETCH(QString, extractFrom);
    QFETCH(int, reported);

    LogCapture log;
    QVERIFY(run(stepMap(actions, extractFrom), { { "SERIAL_NUMBER", "AB" } }));
    QVERIFY(log.contains(QStringLiteral("step does not contain actions or extractFrom empty")));
    QCOMPARE(m_runner->events("stepStarted").size(), 0);
    QCOMPARE(m_runner->events(c_update).size(), 0);
    QCOMPARE(m_runner->events("actionFinished").size(), reported);
    if (reported)
        QCOMPARE(m_runner->last("actionFinished").returns.value("status").toInt(), 3);
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
}

void TestStepVariablesExtractor::parametersWithoutTheirMapFailTheStep()
{
    LogCapture log;
    QVERIFY(run(stepMap({ action("a1", "(?<fromTo>.)", "x") }), {}, false));
    QVERIFY(log.contains(QStringLiteral("sequence parameters not valid")));
    QCOMPARE(m_runner->events("stepStarted").size(), 0);
    QCOMPARE(m_runner->last("actionFinished").returns.value("status").toInt(), 3);
    QCOMPARE(m_runner->last("stepFinished").returns.value("doneOk"), QVariant(false));
}

QTEST_GUILESS_MAIN(TestStepVariablesExtractor)
#include "tst_step_variables_extractor.moc"
