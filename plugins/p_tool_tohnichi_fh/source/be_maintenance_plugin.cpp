#include "be_maintenance_plugin.h"

#include <QtQml>

namespace TohnichiFhTool {

const QMap<QString, DTohnichiFhToolChannel::EnChannelType> DTohnichiFhToolChannel::c_channelTypesMap;

DTohnichiFhToolChannel::DTohnichiFhToolChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DTohnichiFhToolChannel"), parent)
{
}

QSharedPointer<DTohnichiFhToolChannel> DTohnichiFhToolChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DTohnichiFhToolChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolTohnichiFh::BeMaintenanceToolTohnichiFh(QObject *parent)
    //% "Permanent"
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolTohnichiFh"), QStringLiteral("BeMaintenanceToolTohnichiFh"),
        QT_TRID_NOOP("BeMaintenanceToolTohnichiFh_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

QSharedPointer<DTohnichiFhToolChannel> BeMaintenanceToolTohnichiFh::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolTohnichiFh";
        qmlRegisterType<BeMaintenanceToolTohnichiFh>(module, 1, 0, "BeMaintenanceToolTohnichiFh");
        qmlRegisterType<DTohnichiFhToolChannel>(module, 1, 0, "DTohnichiFhToolChannel");
        qmlRegisterUncreatableType<OLM_DTohnichiFhToolChannel>(module, 1, 0, "OLM_DTohnichiFhToolChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace TohnichiFhTool
