#include "be_maintenance_plugin.h"

#include <QtQml>

namespace StanleyTool {

const QMap<QString, DStanleyToolChannel::EnChannelType> DStanleyToolChannel::c_channelTypesMap;

DStanleyToolChannel::DStanleyToolChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DStanleyToolChannel"), parent)
{
}

QSharedPointer<DStanleyToolChannel> DStanleyToolChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DStanleyToolChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolStanley::BeMaintenanceToolStanley(QObject *parent)
    //% "Permanent"
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolStanley"), QStringLiteral("BeMaintenanceToolStanley"),
        QT_TRID_NOOP("BeMaintenanceToolStanley_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

QSharedPointer<DStanleyToolChannel> BeMaintenanceToolStanley::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolStanley";
        qmlRegisterType<BeMaintenanceToolStanley>(module, 1, 0, "BeMaintenanceToolStanley");
        qmlRegisterType<DStanleyToolChannel>(module, 1, 0, "DStanleyToolChannel");
        qmlRegisterUncreatableType<OLM_DStanleyToolChannel>(module, 1, 0, "OLM_DStanleyToolChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace StanleyTool
