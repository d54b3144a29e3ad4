#include "be_maintenance_plugin.h"

#include <QtQml>

namespace TohnichiFdTool {

const QMap<QString, DTohnichiFdToolChannel::EnChannelType> DTohnichiFdToolChannel::c_channelTypesMap;

DTohnichiFdToolChannel::DTohnichiFdToolChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DTohnichiFdToolChannel"), parent)
{
}

QSharedPointer<DTohnichiFdToolChannel> DTohnichiFdToolChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DTohnichiFdToolChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolTohnichiFd::BeMaintenanceToolTohnichiFd(QObject *parent)
    //% "Permanent"
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolTohnichiFd"), QStringLiteral("BeMaintenanceToolTohnichiFd"),
        QT_TRID_NOOP("BeMaintenanceToolTohnichiFd_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

QSharedPointer<DTohnichiFdToolChannel> BeMaintenanceToolTohnichiFd::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolTohnichiFd";
        qmlRegisterType<BeMaintenanceToolTohnichiFd>(module, 1, 0, "BeMaintenanceToolTohnichiFd");
        qmlRegisterType<DTohnichiFdToolChannel>(module, 1, 0, "DTohnichiFdToolChannel");
        qmlRegisterUncreatableType<OLM_DTohnichiFdToolChannel>(module, 1, 0, "OLM_DTohnichiFdToolChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace TohnichiFdTool
