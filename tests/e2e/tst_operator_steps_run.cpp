#include "headless_station.h"

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QtTest>

using StationTest::HeadlessStation;
using StationTest::SequencerBench;

namespace {

const QString c_serial = QStringLiteral("SN0100");
const QString c_sequenceId = QStringLiteral("OPS1");
const QString c_sequenceName = QStringLiteral("operator");

QVariantMap noTools(QVariantMap keys)
{
    keys.insert(QStringLiteral("tools"), QVariantMap());
    return keys;
}

/*
 * link in → U (user input: a quantity of 1 to 10 into "qty") → S (switch on
 * "qty": more than 5 goes to B, else to M) → B (button input Yes/No into
 * "answer") → M (message "ok", two actions) → link out.
 */
QJsonArray operatorSequence()
{
    const QVariantMap userInput = noTools({
        { "actionType", "number" }, { "saveIn", "qty" }, { "operator", "OR" },
        { "actions", QVariantList { QVariantMap { { "id", "u1" }, { "label", "Quantity" }, { "condition", "BTW" },
                                                  { "limit1", 1 }, { "limit2", 10 } } } } });
    const QVariantMap branch = noTools({
        { "actionType", "numericValue" }, { "parameter", "qty" },
        { "actions", QVariantList { QVariantMap { { "id", "big" }, { "label", "big" }, { "condition", "SUP" },
                                                  { "val", 5 }, { "output", "B" } },
                                    QVariantMap { { "id", "else" }, { "label", "else" }, { "condition", "ELSE" },
                                                  { "output", "M" } } } } });
    const QVariantMap buttons = noTools({
        { "saveIn", "answer" },
        { "actions", QVariantList { QVariantMap { { "id", "yes" }, { "label", "Yes" }, { "buttonText", "Yes" } },
                                    QVariantMap { { "id", "no" }, { "label", "No" }, { "buttonText", "No" } } } } });
    // Two things to check on one message: two actions, both done by one validation.
    const QVariantMap message = noTools({ { "actions",
        QVariantList { QVariantMap { { "id", "m1" }, { "label", "Done" } },
            QVariantMap { { "id", "m2" }, { "label", "Labelled" } } } } });
    return { SequencerBench::generalNode(c_sequenceId, c_sequenceName, {}),
             SequencerBench::linkInNode(QStringLiteral("in"), QStringLiteral("U")),
             SequencerBench::stepNode(QStringLiteral("U"), QStringLiteral("userInput"), QStringLiteral("How many?"),
                                      { QStringLiteral("S") }, userInput),
             SequencerBench::stepNode(QStringLiteral("S"), QStringLiteral("switch"), QStringLiteral("Branch"),
                                      { QStringLiteral("B"), QStringLiteral("M") }, branch),
             SequencerBench::stepNode(QStringLiteral("B"), QStringLiteral("buttonInput"), QStringLiteral("Keep it?"),
                                      { QStringLiteral("M") }, buttons),
             SequencerBench::stepNode(QStringLiteral("M"), QStringLiteral("message"), QStringLiteral("Bye"),
                                      { QStringLiteral("out") }, message),
             SequencerBench::linkOutNode(QStringLiteral("out")) };
}

} // namespace

/*
 * A production run of a headless station through the operator-interaction
 * steps loaded from the build: the user-input, switch, button-input and
 * message steps, each run by the real sequence engine over the real bus.
 * The test plays the operator at each step's panel (DGuiStep::setInput(),
 * as the panels call it), once the step's prompt has reached it.
 */
class TestOperatorStepsRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void bigQuantityGoesThroughTheButtons();
    void smallQuantityGoesStraightToTheMessage();

private:
    //! Waits until step \a stepId is current and its panel holds a map with \a key; then answers \a answer.
    bool answerAt(const QString &stepId, const QString &key, const QString &answer);
    bool waitForRunEnd();
    QStringList startedSteps() const;

    QScopedPointer<HeadlessStation> m_station;
    QSharedPointer<Sequencer> m_sequencer;
};

void TestOperatorStepsRun::initTestCase()
{
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins({ QStringLiteral("plgn_step_user_input"), QStringLiteral("plgn_step_switch"),
                                     QStringLiteral("plgn_step_button_input"), QStringLiteral("plgn_step_message") }));
    QVERIFY(!m_station->bench().writeSequence(c_sequenceId, 1, c_sequenceName, operatorSequence()).isEmpty());
}

void TestOperatorStepsRun::cleanupTestCase()
{
    m_station.reset();
}

void TestOperatorStepsRun::init()
{
    m_sequencer = m_station->createSequencer();
    QVERIFY(m_sequencer);
    QVERIFY(m_station->launch(*m_sequencer, c_sequenceId, 1, c_sequenceName, c_serial));
}

void TestOperatorStepsRun::cleanup()
{
    if (m_sequencer && m_sequencer->currentSequence()
        && m_station->bench().resultsManagerCommands().count(QStringLiteral("SequenceEnded")) == 0)
        m_sequencer->abort();
    m_station->destroySequencer(m_sequencer);
    m_station->bench().clearResultsFolders();
    m_station->bench().clearCommands();
}

bool TestOperatorStepsRun::answerAt(const QString &stepId, const QString &key, const QString &answer)
{
    DGuiStep *step = nullptr;
    const bool prompted = StationTest::waitUntil([&] {
        DGuiSequence *sequence = m_sequencer->currentSequence();
        step = sequence ? sequence->getCurrentStep() : nullptr;
        return step && step->getId() == stepId && step->getLastStepReturn().contains(key);
    }, StationTest::c_eventuallyMs);
    if (!prompted) {
        qWarning() << "no prompt of" << stepId << "with" << key;
        return false;
    }
    step->setInput(answer);
    return true;
}

bool TestOperatorStepsRun::waitForRunEnd()
{
    return m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceEnded"), 1,
                                                               StationTest::c_eventuallyMs);
}

QStringList TestOperatorStepsRun::startedSteps() const
{
    QStringList ids;
    for (const QVariantMap &data : m_station->bench().resultsManagerCommands().data(QStringLiteral("BeginStep")))
        ids.append(data.value(QStringLiteral("stepId")).toString());
    return ids;
}

void TestOperatorStepsRun::bigQuantityGoesThroughTheButtons()
{
    // An answer out of range is refused at the panel and the step waits for another.
    QVERIFY(answerAt(QStringLiteral("U"), QStringLiteral("placeholderText"), QStringLiteral("11")));
    QVERIFY(answerAt(QStringLiteral("U"), QStringLiteral("errorMessage"), QStringLiteral("7")));
    QVERIFY(answerAt(QStringLiteral("B"), QStringLiteral("choices"), QStringLiteral("Yes")));
    QVERIFY(answerAt(QStringLiteral("M"), QStringLiteral("instructionMessage"), QStringLiteral("ok")));
    QVERIFY(waitForRunEnd());
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value(QStringLiteral("doneOk")),
             QVariant(true));

    // What the steps stored is recorded as sequence data of the run, and nothing else of theirs.
    QVariantMap stored;
    for (const QVariantMap &data : m_station->bench().resultsManagerCommands().data(QStringLiteral("UpdateSequenceData")))
        stored.insert(data.value(QStringLiteral("name")).toString(), data.value(QStringLiteral("value")));
    QCOMPARE(stored.value(QStringLiteral("qty")).toInt(), 7);
    QCOMPARE(stored.value(QStringLiteral("answer")).toString(), QStringLiteral("Yes"));
    QVERIFY(!stored.contains(QStringLiteral("dummy")));
    QVERIFY(!stored.contains(QString()));
    QCOMPARE(startedSteps(), (QStringList { QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("M") }));

    // The message step's two actions are each recorded done.
    QStringList messageActions;
    for (const QVariantMap &data : m_station->bench().resultsManagerCommands().data(QStringLiteral("EndAction")))
        if (data.value(QStringLiteral("stepId")).toString() == QLatin1String("M")
            && data.value(QStringLiteral("doneOk")).toBool())
            messageActions << data.value(QStringLiteral("actionId")).toString();
    QCOMPARE(messageActions, (QStringList { QStringLiteral("m1"), QStringLiteral("m2") }));
}

void TestOperatorStepsRun::smallQuantityGoesStraightToTheMessage()
{
    QVERIFY(answerAt(QStringLiteral("U"), QStringLiteral("placeholderText"), QStringLiteral("3")));
    QVERIFY(answerAt(QStringLiteral("M"), QStringLiteral("instructionMessage"), QStringLiteral("ok")));
    QVERIFY(waitForRunEnd());
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value(QStringLiteral("doneOk")),
             QVariant(true));
    QCOMPARE(startedSteps(), (QStringList { QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("M") }));
}

QTEST_MAIN(TestOperatorStepsRun)
#include "tst_operator_steps_run.moc"
