#include "be_maintenance_plugin.h"

#include <QtQml>

namespace EzTesterTool {

const QMap<QString, DEzTesterToolChannel::EnChannelType> DEzTesterToolChannel::c_channelTypesMap;

DEzTesterToolChannel::DEzTesterToolChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DEzTesterToolChannel"), parent)
{
}

QSharedPointer<DEzTesterToolChannel> DEzTesterToolChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DEzTesterToolChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolEzTester::BeMaintenanceToolEzTester(QObject *parent)
    //% "Permanent"
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolEzTester"), QStringLiteral("BeMaintenanceToolEzTester"),
        QT_TRID_NOOP("BeMaintenanceToolEzTester_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

QSharedPointer<DEzTesterToolChannel> BeMaintenanceToolEzTester::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolEzTester";
        qmlRegisterType<BeMaintenanceToolEzTester>(module, 1, 0, "BeMaintenanceToolEzTester");
        qmlRegisterType<DEzTesterToolChannel>(module, 1, 0, "DEzTesterToolChannel");
        qmlRegisterUncreatableType<OLM_DEzTesterToolChannel>(module, 1, 0, "OLM_DEzTesterToolChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace EzTesterTool
