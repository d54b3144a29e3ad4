#include "manager_bench.h"
#include "scripted_peer.h"
#include "test_plugin_files.h"
#include <test_support/wait_helpers.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/plugin/d_plugins_manager.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

//! Records what the base hands to a derived back-end.
class RecordingBackend : public DAbstractPluginBackend
{
    Q_OBJECT

public:
    struct Call
    {
        int index;
        QString command;
        QVariant value; // the reply, or the result
    };

    explicit RecordingBackend(QObject *parent = nullptr)
        : DAbstractPluginBackend(QStringLiteral("RecordingBackend"), parent)
    {
    }

    pDElement record() const { return element; }

    QList<Call> applied;
    QList<Call> released;

protected:
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override
    {
        applied.append({ index, command, reply });
        return DAbstractPluginBackend::applyTreatmentReply(index, command, reply);
    }
    void treatmentReleased(int index, const QString &command, bool result) override
    {
        released.append({ index, command, result });
    }
};

} // namespace

class TestDAbstractPluginBackend : public QObject
{
    Q_OBJECT

private:
    void setConnected(const QUuid &objectId, bool connected);

    QTemporaryDir m_root;
    StationTest::ManagerBench m_bench;
    QUuid m_tool = QUuid::createUuid();
    RecordingBackend *m_backend = nullptr;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void initialisationTakesTheRecordState();
    void settingTheSameObjectIdDoesNothing();
    void oneTreatmentPerIndex();
    void treatmentsAreSentAsTheyAreQueued();
    void aFailedTreatmentIsReleased();
    void connectionSignalsOfOtherElementsAreIgnored();
    void aLaterInitialisationFindsALaterElement();
    void aStopBeforeTheAcknowledgeOutlivesTheBackend();
};

void TestDAbstractPluginBackend::setConnected(const QUuid &objectId, bool connected)
{
    QVERIFY(QMetaObject::invokeMethod(m_bench.instanceOf(objectId), "sltPluginConnexionChanged",
                                      Qt::QueuedConnection, Q_ARG(bool, connected)));
}

void TestDAbstractPluginBackend::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString path = m_root.filePath(QStringLiteral("plugins"));
    QVERIFY(TestPlugins::copyInto(path, { "plgn_test_channel_tool.dll" }));
    QCOMPARE(m_bench.load({ path }), 1);
    const pDElement record = m_bench.create(TestPlugins::channelToolId, m_tool).first;
    QVERIFY(record);
    QTRY_VERIFY_WITH_TIMEOUT(!record->pluginCommandList().isEmpty(), StationTest::c_eventuallyMs);
    setConnected(m_tool, true);
    QTRY_VERIFY_WITH_TIMEOUT(record->isConnected(), StationTest::c_eventuallyMs);
}

void TestDAbstractPluginBackend::init()
{
    m_backend = new RecordingBackend;
    QSignalSpy initialised(m_backend, &DAbstractPluginBackend::abstractBackendInitialized);
    QSignalSpy connection(m_backend, &DAbstractPluginBackend::isConnectedChanged);
    m_backend->setObjectId(m_tool.toString());
    QCOMPARE(initialised.size(), 1);
    QCOMPARE(connection.size(), 1);
}

void TestDAbstractPluginBackend::cleanup()
{
    delete m_backend;
    m_backend = nullptr;
}

void TestDAbstractPluginBackend::initialisationTakesTheRecordState()
{
    QVERIFY(m_backend->isInitialized());
    QVERIFY(m_backend->isConnected());
    QCOMPARE(m_backend->record(), m_bench.manager()->getElement(m_tool));
}

void TestDAbstractPluginBackend::settingTheSameObjectIdDoesNothing()
{
    QSignalSpy changed(m_backend, &DAbstractPluginBackend::objectIdChanged);
    QSignalSpy initialised(m_backend, &DAbstractPluginBackend::abstractBackendInitialized);
    m_backend->setObjectId(m_tool.toString());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(initialised.size(), 0);
}

void TestDAbstractPluginBackend::oneTreatmentPerIndex()
{
    QVERIFY(m_backend->queueTreatment(3, QStringLiteral("read"), {}));
    QVERIFY(!m_backend->queueTreatment(3, QStringLiteral("read"), {}));
    QVERIFY(m_backend->isTreatmentPending(3));
    QVERIFY(m_backend->hasPendingTreatments());
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->released.size(), 1, StationTest::c_eventuallyMs);

    QCOMPARE(m_backend->applied.size(), 1);
    QCOMPARE(m_backend->applied.first().index, 3);
    QCOMPARE(m_backend->applied.first().command, QStringLiteral("read"));
    const QVariantMap reply = m_backend->applied.first().value.toMap();
    QCOMPARE(reply.value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(reply.value(QStringLiteral("value")).toInt(), 5);
    QCOMPARE(m_backend->released.first().index, 3);
    QCOMPARE(m_backend->released.first().value, QVariant(true));
    QVERIFY(!m_backend->hasPendingTreatments());
    QVERIFY(m_backend->queueTreatment(3, QStringLiteral("read"), {}));
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->released.size(), 2, StationTest::c_eventuallyMs);
}

void TestDAbstractPluginBackend::treatmentsAreSentAsTheyAreQueued()
{
    auto *messenger = m_backend->findChild<DMessenger *>();
    QVERIFY(messenger);
    QSignalSpy sent(messenger, &DMessenger::sigSendMessage);
    for (int index : { 5, 1, 3 })
        QVERIFY(m_backend->queueTreatment(index, QStringLiteral("read"), {}));
    // Each one left as it was queued, before any reply could come back.
    QCOMPARE(sent.size(), 3);
    for (const QList<QVariant> &message : sent)
        QCOMPARE(message.at(3).value<IMessenger::EnMessageType>(), IMessenger::Instruction);
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->released.size(), 3, StationTest::c_eventuallyMs);
    QList<int> indexes;
    for (const RecordingBackend::Call &call : m_backend->released) {
        indexes << call.index;
        QCOMPARE(call.value, QVariant(true));
    }
    std::sort(indexes.begin(), indexes.end());
    QCOMPARE(indexes, (QList<int> { 1, 3, 5 }));
    QVERIFY(!m_backend->hasPendingTreatments());
}

void TestDAbstractPluginBackend::aFailedTreatmentIsReleased()
{
    QVERIFY(m_backend->queueTreatment(2, QStringLiteral("fail"), {}));
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->released.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_backend->released.first().index, 2);
    QCOMPARE(m_backend->released.first().command, QStringLiteral("fail"));
    QCOMPARE(m_backend->released.first().value, QVariant(false));
    QVERIFY(m_backend->applied.isEmpty());
    QVERIFY(!m_backend->hasPendingTreatments());
    QVERIFY(m_backend->queueTreatment(2, QStringLiteral("read"), {}));
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->released.size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(m_backend->released.last().value, QVariant(true));
}

void TestDAbstractPluginBackend::connectionSignalsOfOtherElementsAreIgnored()
{
    QSignalSpy connection(m_backend, &DAbstractPluginBackend::isConnectedChanged);
    DPluginsManager *manager = m_bench.manager();
    const auto announce = [manager](const QUuid &objectId, bool connected) {
        QMetaObject::invokeMethod(manager, "sigPluginConnectionChanged", Qt::QueuedConnection,
                                  Q_ARG(QUuid, objectId), Q_ARG(bool, connected));
    };
    announce(QUuid::createUuid(), false);
    announce(m_tool, true);
    announce(m_tool, false);
    QVERIFY(connection.wait());
    QCOMPARE(connection.size(), 1);
    QVERIFY(!m_backend->isConnected());
    // The record follows the same signal; the next test case takes its state again.
    announce(m_tool, true);
    QTRY_VERIFY_WITH_TIMEOUT(m_bench.manager()->isObjectConnected(m_tool), StationTest::c_eventuallyMs);
}

void TestDAbstractPluginBackend::aLaterInitialisationFindsALaterElement()
{
    // An element that does not exist yet: the first initialisation fails
    // after connecting to the manager; the next one must not fail on that
    // connection.
    const QUuid later = QUuid::createUuid();
    RecordingBackend backend;
    QSignalSpy initialised(&backend, &DAbstractPluginBackend::abstractBackendInitialized);
    backend.setObjectId(later.toString());
    QVERIFY(!backend.isInitialized());
    QVERIFY(!backend.record());

    const pDElement record = m_bench.create(TestPlugins::channelToolId, later).first;
    QVERIFY(record);
    QVERIFY(backend.init());
    QCOMPARE(initialised.size(), 1);
    QCOMPARE(backend.record(), record);
    // The failed initialisation's runner serves the later one: two on one
    // messenger would both take the answers.
    QCOMPARE(backend.findChildren<DInstructionRunner *>().size(), 1);
    m_bench.remove(later);
    QVERIFY(m_bench.log().waitFor(QStringLiteral("deleted")));
}

void TestDAbstractPluginBackend::aStopBeforeTheAcknowledgeOutlivesTheBackend()
{
    // A panel listens to an element and is closed before the listening's
    // acknowledgement is back: its back-end stops the listening and goes.
    StationTest::ScriptedPeer element;
    QVERIFY(element.connectToRelay());
    const quint64 listening = m_backend->sendAnInstructionToDestination(
        element.id().toString(), QStringLiteral("listen"), {}, DReplyCallback(m_backend, &DAbstractPluginBackend::cbTreatmentReply));
    QVERIFY(listening != 0);
    QVERIFY(m_backend->stopTheInstruction(listening));
    delete m_backend;
    m_backend = nullptr;
    const StationTest::BusMessage instruction = element.waitForMessage(IMessenger::Instruction);
    QCOMPARE(instruction.body.value(QStringLiteral("commandName")).toString(), QStringLiteral("listen"));

    // The element runs the listening as its order all the same: its stop follows.
    element.acknowledgeInstruction(instruction, 4242, QStringLiteral("stopListen"));
    const StationTest::BusMessage stop = element.waitForMessage(IMessenger::Instruction, 2);
    QCOMPARE(stop.body.value(QStringLiteral("commandName")).toString(), QStringLiteral("stopListen"));
    QCOMPARE(stop.body.value(QStringLiteral("instructionParameters")).toMap(),
             (QVariantMap { { QStringLiteral("orderId"), 4242 } }));
    m_backend = new RecordingBackend;
    m_backend->setObjectId(m_tool.toString());
}

QTEST_GUILESS_MAIN(TestDAbstractPluginBackend)
#include "tst_d_abstract_plugin_backend.moc"
