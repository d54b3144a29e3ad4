#include "be_maintenance_plugin.h"

#include <QtQml>

namespace MultispindleTool {

const QMap<QString, DMultispindleToolChannel::EnChannelType> DMultispindleToolChannel::c_channelTypesMap;

DMultispindleToolChannel::DMultispindleToolChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DMultispindleToolChannel"), parent)
{
}

QSharedPointer<DMultispindleToolChannel> DMultispindleToolChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DMultispindleToolChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolMultispindle::BeMaintenanceToolMultispindle(QObject *parent)
    //% "Permanent"
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolMultispindle"), QStringLiteral("BeMaintenanceToolMultispindle"),
        QT_TRID_NOOP("BeMaintenanceToolMultispindle_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

QSharedPointer<DMultispindleToolChannel> BeMaintenanceToolMultispindle::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolMultispindle";
        qmlRegisterType<BeMaintenanceToolMultispindle>(module, 1, 0, "BeMaintenanceToolMultispindle");
        qmlRegisterType<DMultispindleToolChannel>(module, 1, 0, "DMultispindleToolChannel");
        qmlRegisterUncreatableType<OLM_DMultispindleToolChannel>(module, 1, 0, "OLM_DMultispindleToolChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace MultispindleTool
