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
};

void TestDAbstractPluginBypass::initTestCase()
{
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
    stranger.send(bypass->objectId(), IMessenger::Acknowledge,
                  { { "originalMessageId", first.id + 1000 }, { "orderId", 77 } });
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("dropped: no reply of")), StationTest::c_eventuallyMs);

    lower.reply(bypass->objectId(), 77, { { "value", 2 } });
    const BusMessage second = upper.waitForMessage(IMessenger::Reply, 2);
    QVERIFY(second.isValid());
    QCOMPARE(second.body.value("replyData").toMap().value("value").toInt(), 2);
    QVERIFY(stranger.received(IMessenger::Reply).isEmpty());
    QCOMPARE(lower.received(IMessenger::Acknowledge).size(), 1);
}

QTEST_GUILESS_MAIN(TestDAbstractPluginBypass)
#include "tst_d_abstract_plugin_bypass.moc"
