#include <tool_panel/be_tool_channels_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <bus_relay.h>
#include <test_support/log_capture.h>
#include <test_support/tool_bench/tool_bench.h>
#include <test_support/wait_helpers.h>

#include <QSignalSpy>
#include <QtTest>

using ToolPanel::BeToolChannelsBackend;
using ToolPanel::DToolPanelChannel;

namespace {

class TestChannel : public DToolPanelChannel
{
public:
    TestChannel()
        : DToolPanelChannel(QStringLiteral("TestChannel"), nullptr)
    {
    }
};

// A family back-end with channels of its own, which no tool configures.
class ChannelsBackend : public BeToolChannelsBackend
{
public:
    ChannelsBackend()
        : BeToolChannelsBackend(QStringLiteral("PlgLibToolTest"), QStringLiteral("BeMaintenanceToolTest"),
                                "BeMaintenanceToolTest_Permanent", ReplyOrder::ChannelFirst, nullptr)
    {
    }
    QSharedPointer<DToolPanelChannel> channelAt(int index) const override { return channels.value(index); }
    int channelCount() const override { return channels.size(); }
    void releaseChannels() override { channels.clear(); }

    QList<QSharedPointer<DToolPanelChannel>> channels;
};

const QMap<QString, DToolPanelChannel::EnChannelType> c_types { { QStringLiteral("motorRun"),
                                                                  DToolPanelChannel::CeCtBool } };

} // namespace

/*
 * The tool-panel family's channel machinery, which the tools' own panels
 * never reach since they configure no channel: the channel item made from
 * a description, and the treatments a back-end sends to a real tool
 * instance over the real bus, a refused click held and sent once more.
 */
class TestToolPanelFamily : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aChannelFromItsDescription();
    void anEmptyDescriptionMakesNoChannel();
    void settersSignalOnlyAChange();
    void aRefusedClickIsSentOnceMoreAfterTheRelease();
    void theRefreshSkipsNullChannelsAndWaitsForPendingOnes();

private:
    //! The instructions the back-end sent to the tool.
    QList<StationTest::BusMessage> toTool() const
    {
        return m_bench.relay().received(IMessenger::Instruction, m_tool);
    }

    StationTest::ToolBench m_bench { QStringLiteral("plgn_tool_tohnichi_fd"),
                                     QUuid(QStringLiteral("{096728da-2b76-4df7-8f77-e0a4585135cb}")) };
    QUuid m_tool;
};

void TestToolPanelFamily::initTestCase()
{
    QVERIFY(m_bench.start());
    m_tool = m_bench.addTool({ { QStringLiteral("name"), QStringLiteral("FD-1") } });
    QVERIFY(!m_tool.isNull());
}

void TestToolPanelFamily::aChannelFromItsDescription()
{
    const QVariantMap description {
        { "id", "motorRun" }, { "name", "Motor" },
        { "value", QVariantList { QVariantMap { { "id", "type" }, { "value", "x" } },
                                  QVariantMap { { "id", "information" }, { "value", true } }, QStringLiteral("noise") } },
    };
    const QSharedPointer<TestChannel> channel = ToolPanel::createChannel<TestChannel>(description, c_types);
    QVERIFY(channel);
    QCOMPARE(channel->id(), QStringLiteral("motorRun"));
    QCOMPARE(channel->name(), QStringLiteral("Motor"));
    QCOMPARE(channel->label(), QString());
    QCOMPARE(channel->readCommand(), QString());
    // The kind is looked up by the channel's id, not by the sub-parameter's value.
    QCOMPARE(channel->type(), DToolPanelChannel::CeCtBool);
    QCOMPARE(channel->subParameters(), (QVariantMap { { "type", "x" }, { "information", true } }));
    QVERIFY(!channel->parent());

    // Unknown ids stay of unknown kind; the tools' tables are empty.
    const auto other = ToolPanel::createChannel<TestChannel>(
        { { "id", "torque" }, { "value", QVariantList { QVariantMap { { "id", "type" } } } } }, c_types);
    QCOMPARE(other->type(), DToolPanelChannel::CeCtUnknown);
}

void TestToolPanelFamily::anEmptyDescriptionMakesNoChannel()
{
    QVERIFY(!ToolPanel::createChannel<TestChannel>({}, c_types));
}

void TestToolPanelFamily::settersSignalOnlyAChange()
{
    TestChannel channel;
    QSignalSpy names(&channel, &DToolPanelChannel::nameChanged);
    QSignalSpy values(&channel, &DToolPanelChannel::valueChanged);
    channel.setName(QStringLiteral("a"));
    channel.setName(QStringLiteral("a"));
    QCOMPARE(names.count(), 1);
    // A tool channel keeps no value.
    QVERIFY(channel.setValue(true));
    QVERIFY(!channel.value().isValid());
    QCOMPARE(values.count(), 0);
}

void TestToolPanelFamily::aRefusedClickIsSentOnceMoreAfterTheRelease()
{
    ChannelsBackend backend;
    backend.channels << ToolPanel::createChannel<TestChannel>({ { "id", "motorRun" } }, c_types);
    backend.setObjectId(m_tool.toString());
    QVERIFY(backend.isInitialized());
    QSignalSpy delayed(&backend, &BeToolChannelsBackend::delayingClickedOnChannel);
    m_bench.relay().clear();

    // The tool answers a toggle with an error, which releases the treatment;
    // the clicks refused meanwhile make one more toggle, not one each.
    backend.clickedOnChannel(0);
    backend.clickedOnChannel(0);
    backend.clickedOnChannel(0);
    QCOMPARE(delayed.count(), 1);
    QVERIFY(StationTest::waitUntil([&] { return toTool().size() == 2; }));
    QVERIFY(StationTest::waitUntil([&] { return !backend.hasPendingTreatments(); }));
    QVERIFY(!StationTest::waitUntil([&] { return toTool().size() > 2; }, 200));
    const QVariantMap parameters = toTool().first().body.value(QStringLiteral("instructionParameters")).toMap();
    QCOMPARE(parameters.value("channel").toString(), QStringLiteral("motorRun"));
    QCOMPARE(parameters.value("value").toBool(), true);
}

void TestToolPanelFamily::theRefreshSkipsNullChannelsAndWaitsForPendingOnes()
{
    ChannelsBackend backend;
    auto channel = ToolPanel::createChannel<TestChannel>({ { "id", "direction" } }, c_types);
    channel->setReadCommand(QStringLiteral("getDirection"));
    backend.channels << QSharedPointer<DToolPanelChannel>() << channel;
    backend.setObjectId(m_tool.toString());
    m_bench.relay().clear();

    StationTest::LogCapture log;
    backend.updateChannelsValue();
    QCOMPARE(log.count(QStringLiteral("BeMaintenanceToolTest::updateChannelsValue: channel is null at index 0")), 1);
    QVERIFY(backend.hasPendingTreatments());
    // While the read waits, a refresh sends nothing.
    backend.updateChannelsValue();
    QVERIFY(StationTest::waitUntil([&] { return !backend.hasPendingTreatments(); }));
    QCOMPARE(toTool().size(), 1);
    QCOMPARE(toTool().first().body.value(QStringLiteral("commandName")).toString(), QStringLiteral("getDirection"));
    QCOMPARE(toTool().first().body.value(QStringLiteral("instructionParameters")).toMap().value("channel").toString(),
             QStringLiteral("direction"));

    // A reset forgets the channels: nothing more to read.
    backend.resetBackend();
    QCOMPARE(backend.channelCount(), 0);
}

QTEST_MAIN(TestToolPanelFamily)

#include "tst_tool_panel_family.moc"
