#include "be_maintenance_plugin.h"

#include <QtTest>

using TohnichiFdTool::BeMaintenanceToolTohnichiFd;
using ToolPanel::DToolPanelChannel;

// The native side of the FD tool's panel types, on the plug-in's own code:
// the channel look-up and the factory of its channels (the library's
// plain item), which the panel's QML never reaches.
class TestTohnichiFdPanelTypes : public QObject
{
    Q_OBJECT

private slots:
    void theChannelListIsEmpty()
    {
        BeMaintenanceToolTohnichiFd backend;
        QVERIFY(!backend.getChannelAt(-1));
        QVERIFY(!backend.getChannelAt(0));
        QCOMPARE(backend.statusChannelsModel()->rowCount(), 0);
        backend.updateChannelsValue();
        QVERIFY(!backend.hasPendingTreatments());
        QVERIFY(BeMaintenanceToolTohnichiFd::c_commandsChannelsIndex.isEmpty());
    }

    void theFactory()
    {
        QVERIFY(!DToolPanelChannel::create({}));
        QVERIFY(DToolPanelChannel::c_channelTypesMap.isEmpty());
        const auto channel = DToolPanelChannel::create(
            { { "id", "torque" }, { "name", "Torque" },
              { "value", QVariantList { QVariantMap { { "id", "type" }, { "value", "x" } } } } });
        QVERIFY(channel);
        QCOMPARE(channel->id(), QStringLiteral("torque"));
        QCOMPARE(channel->name(), QStringLiteral("Torque"));
        QCOMPARE(channel->label(), QString());
        QCOMPARE(channel->readCommand(), QString());
        QCOMPARE(channel->type(), DToolPanelChannel::CeCtUnknown);
    }
};

QTEST_MAIN(TestTohnichiFdPanelTypes)

#include "tst_tohnichi_fd_panel_types.moc"
