// The sequence test plug-ins are the peers of every running-sequence test:
// their replay and their records must hold before anything is built on them.

#include <sequence_plugin_records.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <manager_bench.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>

using StationTest::SequencePluginRecords;
using StationTest::waitUntil;

namespace {

// Builds one entry of a step's script. "returns" is in the entry even when empty, and a delay of 0
// asks for no pause before the reply. Keys used by few entries, such as "keepReturns" and
// "waitFor", are written out in the tests that need them.
QVariantMap reply(const QString &eventType, const QVariantMap &returns = QVariantMap(), int delayMs = 0)
{
    return { { QStringLiteral("eventType"), eventType },
             { QStringLiteral("returns"), returns },
             { QStringLiteral("delayMs"), delayMs } };
}

} // namespace

// The bench, the bus endpoint and the two lists are made once and shared by all tests. A test that
// counts replies therefore clears m_replies before it sends its first instruction, and each test
// works on an object id of its own, so the records of one do not mix with those of another.
class TstSequenceTestPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void eachStepTypeHasItsPlugin_data();
    void eachStepTypeHasItsPlugin();
    void stepReplaysItsScriptUntilStopped();
    void stepWaitsForANamedCommand();
    void stepRefusesTheInitializationOnRequest();
    void toolAnswersConnectAndSetValue_data();
    void toolAnswersConnectAndSetValue();

private:
    //! A new instance of \a pluginId initialised with \a parameters; null when that failed.
    QUuid makeInstance(const QUuid &pluginId, const QVariantMap &parameters, bool *accepted = nullptr);
    bool rememberReply(qulonglong instructionId, const QVariantMap &reply);

    // Declared first, so it is destroyed last, after the messenger and the records that were
    // connected while it was running.
    StationTest::ManagerBench m_bench;
    SequencePluginRecords m_records;
    QSharedPointer<DMessenger> m_messenger;
    DInstructionRunner *m_runner = nullptr;
    // Context of the acknowledgement connection and second argument of the messenger and the
    // runner. It is declared after m_messenger, so it is destroyed while that pointer is still
    // held.
    QObject m_context;
    QList<QVariantMap> m_replies;
    // Grows over the whole run and is not cleared, so makeInstance() compares sizes instead of
    // expecting a first entry.
    QList<bool> m_acknowledgements;
};

// Qt Test runs this once before the other tests and skips them all when a check in it fails.
void TstSequenceTestPlugins::initTestCase()
{
    const auto configuration = QSharedPointer<QJsonObject>::create();
    // The "empty answer" row of the tool test creates its tool under this same id. The two
    // literals must stay equal, or that tool would not find its "connectAnswersEmpty" entry.
    const QUuid emptyTool(QStringLiteral("{3d7c61a2-0e55-4b1e-a5f3-8c2b9e4d6a10}"));
    configuration->insert(QStringLiteral("elements"),
                          QJsonObject { { emptyTool.toString(),
                                          QJsonObject { { QStringLiteral("plgId"),
                                                        SequencePluginRecords::toolPluginId().toString() },
                                                      { QStringLiteral("connectAnswersEmpty"), true } } } });
    // The count is exact: a plug-in added to the directory, or one that no longer loads, fails
    // here and the number has to follow.
    QCOMPARE(m_bench.load({ SequencePluginRecords::pluginDirectory() }, configuration), 10);
    QVERIFY(m_records.connectToBus());
    m_messenger = DMessenger::createAndInitMessenger(QStringLiteral("Tester"), QUuid::createUuid(), &m_context);
    QVERIFY(m_messenger->connectToManager());
    // Neither the instruction id nor the sender is looked at, so only one initialization may be
    // pending at a time. makeInstance() keeps to this by waiting for each answer.
    connect(m_messenger.data(), &DMessenger::sigReceiveAnInitializationAcknowledge, &m_context,
            [this](qulonglong, const QUuid &, bool doneOk) { m_acknowledgements.append(doneOk); });
    m_runner = new DInstructionRunner(m_messenger, &m_context);
}

// Null means that the object could not be made or that no acknowledgement came in time. A refused
// initialization still gives the id, and the refusal is seen only through \a accepted, which stays
// untouched when null is returned.
QUuid TstSequenceTestPlugins::makeInstance(const QUuid &pluginId, const QVariantMap &parameters, bool *accepted)
{
    const QUuid objectId = QUuid::createUuid();
    // A false second value from create() is not yet a failure: it counts as one only when the
    // manager does not have the object either.
    if (!m_bench.create(pluginId, objectId).second && !m_bench.manager()->hasObject(objectId))
        return {};
    // Taken before the sending, so that no acknowledgement is missed. With 3 in the list from
    // earlier tests, the wait ends when the 4th comes, and last() is then the answer to this
    // initialization.
    const int before = m_acknowledgements.size();
    // The "tool" is a fresh id for which this test makes no object; the script tests need only the
    // step itself.
    m_messenger->sendAnInitialization(objectId, { { QStringLiteral("tool"), QUuid::createUuid() } }, parameters);
    if (!waitUntil([&] { return m_acknowledgements.size() > before; }))
        return {};
    if (accepted)
        *accepted = m_acknowledgements.last();
    return objectId;
}

// Target of the DReplyCallbacks in these tests. It keeps replies in arrival order without their
// instruction id, so a test with two instructions, like the tool test, tells them apart by
// position.
bool TstSequenceTestPlugins::rememberReply(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    m_replies.append(reply);
    return true;
}

// One row for each step type with the plug-in id expected to serve it. A new step type needs a row
// here, and the count checked in initTestCase() has to match as well.
void TstSequenceTestPlugins::eachStepTypeHasItsPlugin_data()
{
    QTest::addColumn<QString>("stepType");
    QTest::addColumn<QUuid>("pluginId");
    QTest::newRow("testStep") << QStringLiteral("testStep") << SequencePluginRecords::stepPluginId();
    QTest::newRow("inputPolling") << QStringLiteral("inputPolling") << SequencePluginRecords::pollingStepPluginId();
    QTest::newRow("message") << QStringLiteral("message") << SequencePluginRecords::messageStepPluginId();
    QTest::newRow("userInput") << QStringLiteral("userInput") << SequencePluginRecords::userInputStepPluginId();
    QTest::newRow("buttonInput") << QStringLiteral("buttonInput") << SequencePluginRecords::buttonInputStepPluginId();
    QTest::newRow("externalData") << QStringLiteral("externalData")
                                  << SequencePluginRecords::externalDataStepPluginId();
    QTest::newRow("photoInput") << QStringLiteral("photoInput") << SequencePluginRecords::photoInputStepPluginId();
    QTest::newRow("tightening") << QStringLiteral("tightening") << SequencePluginRecords::tighteningStepPluginId();
}

void TstSequenceTestPlugins::eachStepTypeHasItsPlugin()
{
    QFETCH(QString, stepType);
    QFETCH(QUuid, pluginId);
    // The sequencer finds a step's plug-in by the step type it serves.
    QCOMPARE(m_bench.manager()->getTypeUuidFromStepType(stepType), pluginId);
    // Should the type have no file listed, value() gives an empty name and the check fails too.
    QVERIFY(SequencePluginRecords::stepPluginFilesByType().value(stepType).endsWith(QStringLiteral(".so")));
    // Each file is an instance maker of its own: its instances reply and are recorded.
    const QUuid instance = makeInstance(pluginId, { { QStringLiteral("id"), QUuid::createUuid().toString() } });
    QVERIFY(!instance.isNull());
    QVERIFY(m_records.waitFor(instance, QStringLiteral("Initialization"), QString()));
}

// The four entries cover the cases of a replay: a reply whose "returns" gets the step's id added,
// one that brings its own "stepId" after a delay of 50 ms, one that asks for its "returns" to be
// left as they are, and a last one that stays the current reply until the stop.
void TstSequenceTestPlugins::stepReplaysItsScriptUntilStopped()
{
    const QString stepId = QUuid::createUuid().toString();
    const QVariantList script { reply(QStringLiteral("stepStarted"), { { QStringLiteral("actionsNumber"), 0 } }),
                                reply(QStringLiteral("stepReturn"), { { QStringLiteral("stepId"), QStringLiteral("other") } },
                                      50),
                                QVariantMap { { QStringLiteral("eventType"), QStringLiteral("stepEvent") },
                                              { QStringLiteral("returns"), QVariantMap() },
                                              { QStringLiteral("keepReturns"), true } },
                                reply(QStringLiteral("stepEvent")) };
    const QUuid instance = makeInstance(SequencePluginRecords::stepPluginId(),
                                        { { QStringLiteral("id"), stepId }, { QStringLiteral("script"), script } });
    QVERIFY(!instance.isNull());
    m_replies.clear();

    // Started before the instruction goes, so the measured time includes the 50 ms of the second
    // entry. Only a lower bound is checked; a slow machine cannot fail it.
    QElapsedTimer clock;
    clock.start();
    m_runner->sendAnInstruction(instance, QStringLiteral("startStep"),
                                                         { { QStringLiteral("stepExecOrder"), 2 } },
                                                         DReplyCallback(this, &TstSequenceTestPlugins::rememberReply),
                                                         -1, DErrorCallback());
    QVERIFY(waitUntil([&] { return m_replies.size() >= 4; }));
    QVERIFY(clock.elapsed() >= 50);
    QCOMPARE(m_replies.at(0).value(QStringLiteral("eventType")), QVariant(QStringLiteral("stepStarted")));
    // The script gave only "actionsNumber"; the "stepId" was added by the step from its "id"
    // parameter.
    QCOMPARE(m_replies.at(0).value(QStringLiteral("returns")).toMap(),
             (QVariantMap { { QStringLiteral("actionsNumber"), 0 }, { QStringLiteral("stepId"), stepId } }));
    // A "stepId" written in the script wins over the step's own id.
    QCOMPARE(m_replies.at(1).value(QStringLiteral("returns")).toMap().value(QStringLiteral("stepId")),
             QVariant(QStringLiteral("other")));
    // With "keepReturns" nothing is added, so the empty map arrives empty.
    QCOMPARE(m_replies.at(2).value(QStringLiteral("returns")).toMap(), QVariantMap());
    // Two equal replies in a row are two replies.
    QCOMPARE(m_replies.at(3).value(QStringLiteral("eventType")), QVariant(QStringLiteral("stepEvent")));

    // No reply callback is given, so answers to "stopStep" itself stay out of m_replies. The
    // time-out of 5000 is there to be found again in the record checked at the end.
    m_runner->sendAnInstruction(instance, QStringLiteral("stopStep"), { { QStringLiteral("removeAll"), true } },
                                DReplyCallback(), 5000, DErrorCallback());
    // The stop shows on the "startStep" order: its callback gets one more reply, marked
    // "commandStopped", that still has the event type of the last script entry. last() is valid
    // here because four replies are already in.
    QVERIFY(waitUntil([&] { return m_replies.last().contains(QStringLiteral("commandStopped")); }));
    QCOMPARE(m_replies.last().value(QStringLiteral("eventType")), QVariant(QStringLiteral("stepEvent")));

    // The whole list is compared, so an extra or repeated message to the instance fails the test
    // as much as a missing one.
    QCOMPARE(m_records.names(instance), (QStringList { QStringLiteral("Initialization"), QStringLiteral("startStep"),
                                                      QStringLiteral("stopStep") }));
    const auto init = m_records.last(instance, QStringLiteral("Initialization"));
    QVERIFY(init.accepted);
    QCOMPARE(init.data.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("id")), QVariant(stepId));
    QCOMPARE(m_records.last(instance, QStringLiteral("Instruction"), QStringLiteral("startStep")).data,
             (QVariantMap { { QStringLiteral("stepExecOrder"), 2 } }));
    QCOMPARE(m_records.last(instance, QStringLiteral("Instruction"), QStringLiteral("stopStep")).replyTimeout, 5000);
}

// The second entry has a "waitFor", so the replay halts after "stepStarted" until the command of
// that name arrives.
void TstSequenceTestPlugins::stepWaitsForANamedCommand()
{
    const QVariantList script { reply(QStringLiteral("stepStarted")),
                                QVariantMap { { QStringLiteral("waitFor"), QStringLiteral("skipStep") },
                                              { QStringLiteral("eventType"), QStringLiteral("stepFinished") },
                                              { QStringLiteral("returns"),
                                                QVariantMap { { QStringLiteral("doneOk"), false } } } } };
    const QUuid instance = makeInstance(SequencePluginRecords::pollingStepPluginId(),
                                        { { QStringLiteral("id"), QStringLiteral("P") },
                                          { QStringLiteral("script"), script } });
    QVERIFY(!instance.isNull());
    m_replies.clear();
    m_runner->sendAnInstruction(instance, QStringLiteral("startStep"), { { QStringLiteral("stepExecOrder"), 1 } },
                                DReplyCallback(this, &TstSequenceTestPlugins::rememberReply), -1, DErrorCallback());
    QVERIFY(waitUntil([&] { return m_replies.size() == 1; }));

    // A user input is recorded but is not what the script waits for.
    m_messenger->sendACommand(instance, QStringLiteral("userInput"), { { QStringLiteral("userInput"), 1 } });
    // Waiting for the record proves that the command reached the step. Without it, the count of 1
    // below could hold merely because the command was still on its way.
    QVERIFY(m_records.waitFor(instance, QStringLiteral("Command"), QStringLiteral("userInput")));
    QCOMPARE(m_replies.size(), 1);

    m_messenger->sendACommand(instance, QStringLiteral("skipStep"), { { QStringLiteral("stepId"), QStringLiteral("P") } });
    QVERIFY(waitUntil([&] { return m_replies.size() == 2; }));
    QCOMPARE(m_replies.last().value(QStringLiteral("eventType")), QVariant(QStringLiteral("stepFinished")));
    QCOMPARE(m_records.last(instance, QStringLiteral("Command"), QStringLiteral("skipStep")).data,
             (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("P") } }));
}

// Checks the refusal from both ends: the acknowledgement the sender gets and the record the step
// leaves.
void TstSequenceTestPlugins::stepRefusesTheInitializationOnRequest()
{
    // Starts as true, so the check below passes only if the acknowledgement really wrote false.
    bool accepted = true;
    const QUuid instance = makeInstance(SequencePluginRecords::messageStepPluginId(),
                                        { { QStringLiteral("id"), QStringLiteral("M") },
                                          { QStringLiteral("initFails"), true } },
                                        &accepted);
    QVERIFY(!instance.isNull());
    QVERIFY(!accepted);
    QVERIFY(m_records.waitFor(instance, QStringLiteral("Initialization"), QString()));
    QVERIFY(!m_records.last(instance, QStringLiteral("Initialization")).accepted);
}

// The first row uses a new id, which has no entry in the configuration, so the tool gives its
// normal answer. The second uses the id configured in initTestCase().
void TstSequenceTestPlugins::toolAnswersConnectAndSetValue_data()
{
    QTest::addColumn<QUuid>("objectId");
    QTest::addColumn<QVariantMap>("connectAnswer");
    QTest::newRow("connected") << QUuid::createUuid()
                               << QVariantMap { { QStringLiteral("connected"), true } };
    QTest::newRow("empty answer") << QUuid(QStringLiteral("{3d7c61a2-0e55-4b1e-a5f3-8c2b9e4d6a10}")) << QVariantMap();
}

// The tool is created directly and gets no initialization, which is why the list of recorded names
// begins with "connect".
void TstSequenceTestPlugins::toolAnswersConnectAndSetValue()
{
    QFETCH(QUuid, objectId);
    QFETCH(QVariantMap, connectAnswer);
    QVERIFY(m_bench.create(SequencePluginRecords::toolPluginId(), objectId).first);
    m_replies.clear();

    m_runner->sendAnInstruction(objectId, QStringLiteral("connect"), QVariantMap(),
                                DReplyCallback(this, &TstSequenceTestPlugins::rememberReply), -1, DErrorCallback());
    // An empty answer is still a reply: in the "empty answer" row the count reaches 1 and the
    // stored map is empty.
    QVERIFY(waitUntil([&] { return m_replies.size() == 1; }));
    QCOMPARE(m_replies.first(), connectAnswer);

    // The id is kept because the runner stops an instruction by its id.
    const qulonglong setValue = m_runner->sendAnInstruction(
        objectId, QStringLiteral("setValue"), { { QStringLiteral("ch"), 1 } },
        DReplyCallback(this, &TstSequenceTestPlugins::rememberReply), -1, DErrorCallback());
    QVERIFY(waitUntil([&] { return m_replies.size() == 2; }));
    QCOMPARE(m_replies.last(), (QVariantMap { { QStringLiteral("valueSet"), true } }));
    // The reply alone is not taken as a sign that the order stays open, so the test waits until
    // the runner holds it as recurrent before stopping it.
    QVERIFY(waitUntil([&] { return m_runner->isReccurrentInstruction(setValue); }));
    QVERIFY(m_runner->stopTheInstruction(setValue) != 0);
    // The test does not name "stopSetValue" when it stops the order; its arrival shows that the
    // right stop command was found for "setValue".
    QVERIFY(m_records.waitFor(objectId, QStringLiteral("Instruction"), QStringLiteral("stopSetValue")));
    // "connect" is left open, so no "disconnect" is expected in the list.
    QCOMPARE(m_records.names(objectId),
             (QStringList { QStringLiteral("connect"), QStringLiteral("setValue"), QStringLiteral("stopSetValue") }));
    QCOMPARE(m_records.last(objectId, QStringLiteral("Instruction"), QStringLiteral("setValue")).data,
             (QVariantMap { { QStringLiteral("ch"), 1 } }));
}

// Runs the tests under a QCoreApplication: the waits need an event loop, but no display.
QTEST_GUILESS_MAIN(TstSequenceTestPlugins)
#include "tst_sequence_test_plugins.moc"
