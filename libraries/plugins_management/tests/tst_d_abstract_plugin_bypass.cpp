/*
 * Puts a bypass device between scripted peers on a bus relay and checks where replies and
 * acknowledgements go. An instruction travels from the upper peer through the bypass to the lower
 * one, which acknowledges it under an order id of its choice, 77 or 78; replies travel up and
 * their acknowledgements down. The tests mix in acknowledgements that match no exchange, wait for
 * the log line that reports a drop, and check that the real traffic still reaches its own side.
 */
#include "bus_relay.h"
#include <test_support/log_capture.h>
#include "scripted_peer.h"
#include "test_plugin.h"
#include <test_support/wait_helpers.h>

#include <QtTest>

using namespace PluginTest;
using StationTest::BusMessage;
using StationTest::ScriptedPeer;

/*
 * Who may steer a bypass device: the upper element of an exchange is the
 * one that sent the instruction or acknowledged a reply passed on to it.
 */
class TestDAbstractPluginBypass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void foreignReplyAcknowledgementLeavesTheUpper();
    void anAcknowledgementNamesOnlyItsOwnKind();
};

void TestDAbstractPluginBypass::initTestCase()
{
    // Qt looks up enum arguments by their registered name when it copies them into a queued call,
    // so this comes before the first bypass is put on its thread.
    qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
    qRegisterMetaType<IMessenger::EnErrorCode>("IMessenger::EnErrorCode");
}

void TestDAbstractPluginBypass::foreignReplyAcknowledgementLeavesTheUpper()
{
    StationTest::ScopedBusRelay relay;
    ScriptedPeer upper;
    ScriptedPeer lower;
    ScriptedPeer stranger;
    QVERIFY(upper.connectToRelay());
    QVERIFY(lower.connectToRelay());
    QVERIFY(stranger.connectToRelay());
    PluginOnThread bypass(QStringLiteral("Bypass"), QUuid::createUuid(), IPlugin::Device, true);
    bypass->runHere([&] { QVERIFY(bypass->setLowers({ { "driver", lower.id() } })); });

    upper.send(bypass->objectId(), IMessenger::Instruction,
               { { "parentOrderId", 0 }, { "commandName", "read" }, { "instructionParameters", QVariantMap() },
                 { "replyTimeout", 9000 } });
    const BusMessage passed = lower.waitForMessage(IMessenger::Instruction);
    QVERIFY(passed.isValid());
    lower.acknowledgeInstruction(passed, 77, QString(), lower.id());
    QVERIFY(upper.waitFor(IMessenger::Acknowledge));

    lower.reply(bypass->objectId(), 77, { { "value", 1 } });
    const BusMessage first = upper.waitForMessage(IMessenger::Reply);
    QVERIFY(first.isValid());
    upper.acknowledgeReply(first);
    const BusMessage passedAck = lower.waitForMessage(IMessenger::Acknowledge);
    QVERIFY(passedAck.isValid());
    QCOMPARE(passedAck.body.value("orderId").toULongLong(), 77ull);

    // An acknowledgement of no reply the bypass passed on names nobody.
    StationTest::LogCapture log;
    // The order id 77 is a real one, but first.id + 1000 matches no reply that was passed on.
    // Knowing the order id is therefore not enough to become the upper element.
    stranger.send(bypass->objectId(), IMessenger::Acknowledge,
                  { { "originalMessageId", first.id + 1000 }, { "orderId", 77 } });
    // Waiting for the log line proves that the stranger's message has been handled before the
    // second reply is sent. Without it, that reply could overtake the message and the checks below
    // would show nothing.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("dropped: no reply of")), StationTest::c_eventuallyMs);

    lower.reply(bypass->objectId(), 77, { { "value", 2 } });
    const BusMessage second = upper.waitForMessage(IMessenger::Reply, 2);
    QVERIFY(second.isValid());
    QCOMPARE(second.body.value("replyData").toMap().value("value").toInt(), 2);
    QVERIFY(stranger.received(IMessenger::Reply).isEmpty());
    // The one acknowledgement is that of the first reply; the stranger's was not passed down.
    QCOMPARE(lower.received(IMessenger::Acknowledge).size(), 1);
}

void TestDAbstractPluginBypass::anAcknowledgementNamesOnlyItsOwnKind()
{
    StationTest::ScopedBusRelay relay;
    ScriptedPeer upper;
    ScriptedPeer lower;
    QVERIFY(upper.connectToRelay());
    QVERIFY(lower.connectToRelay());
    PluginOnThread bypass(QStringLiteral("Bypass"), QUuid::createUuid(), IPlugin::Device, true);
    bypass->runHere([&] { QVERIFY(bypass->setLowers({ { "driver", lower.id() } })); });

    // A reply passed up, not yet acknowledged.
    upper.send(bypass->objectId(), IMessenger::Instruction,
               { { "parentOrderId", 0 }, { "commandName", "listen" }, { "instructionParameters", QVariantMap() },
                 { "replyTimeout", 9000 } });
    const BusMessage listen = lower.waitForMessage(IMessenger::Instruction);
    QVERIFY(listen.isValid());
    lower.acknowledgeInstruction(listen, 77, QStringLiteral("stop"), lower.id());
    QVERIFY(upper.waitFor(IMessenger::Acknowledge));
    const quint64 replyId = lower.reply(bypass->objectId(), 77, { { "value", 1 } });
    const BusMessage reply = upper.waitForMessage(IMessenger::Reply);
    QVERIFY(reply.isValid());

    // An instruction passed down, not yet acknowledged.
    const quint64 readId = upper.send(bypass->objectId(), IMessenger::Instruction,
        { { "parentOrderId", 0 }, { "commandName", "read" }, { "instructionParameters", QVariantMap() },
          { "replyTimeout", 9000 } });
    const BusMessage read = lower.waitForMessage(IMessenger::Instruction, 2);
    QVERIFY(read.isValid());

    // Each names the other's id: neither is taken for an acknowledgement.
    StationTest::LogCapture log;
    // read.id is a real id, but it belongs to the instruction passed down, while an
    // acknowledgement from the upper side has to name a reply.
    upper.send(bypass->objectId(), IMessenger::Acknowledge, { { "originalMessageId", read.id }, { "orderId", 78 } });
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("dropped: no reply of")), StationTest::c_eventuallyMs);
    lower.send(bypass->objectId(), IMessenger::Acknowledge,
               { { "originalMessageId", reply.id }, { "orderId", 77 }, { "stopCommandName", QString() } });

    // What each acknowledges for real still goes through, to its own side.
    lower.acknowledgeInstruction(read, 78, QString(), lower.id());
    // Had the lower peer's false acknowledgement been passed up, it would have come ahead of this
    // one as the second the upper peer receives, and the two comparisons below would fail.
    const BusMessage readAck = upper.waitForMessage(IMessenger::Acknowledge, 2);
    QVERIFY(readAck.isValid());
    // The bypass translates ids between its two sides: the lower peer acknowledged read.id, and
    // the upper peer gets back readId, the id of the instruction it sent itself. The same holds
    // downwards for replyId.
    QCOMPARE(readAck.body.value("originalMessageId").toULongLong(), readId);
    QCOMPARE(readAck.body.value("orderId").toULongLong(), 78ull);
    upper.acknowledgeReply(reply);
    const BusMessage replyAck = lower.waitForMessage(IMessenger::Acknowledge);
    QVERIFY(replyAck.isValid());
    QCOMPARE(replyAck.body.value("originalMessageId").toULongLong(), replyId);
    QCOMPARE(replyAck.body.value("orderId").toULongLong(), 77ull);
    QCOMPARE(upper.received(IMessenger::Acknowledge).size(), 2);
    QCOMPARE(lower.received(IMessenger::Acknowledge).size(), 1);
}

QTEST_GUILESS_MAIN(TestDAbstractPluginBypass)
#include "tst_d_abstract_plugin_bypass.moc"
