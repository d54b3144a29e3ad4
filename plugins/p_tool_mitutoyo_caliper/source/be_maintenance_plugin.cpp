#include "be_maintenance_plugin.h"

#include <QtQml>

namespace MitutoyoCaliperTool {

const QMap<QString, DMitutoyoCaliperToolChannel::EnChannelType> DMitutoyoCaliperToolChannel::c_channelTypesMap;

DMitutoyoCaliperToolChannel::DMitutoyoCaliperToolChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DMitutoyoCaliperToolChannel"), parent)
{
}

QSharedPointer<DMitutoyoCaliperToolChannel> DMitutoyoCaliperToolChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DMitutoyoCaliperToolChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolMitutoyoCaliper::BeMaintenanceToolMitutoyoCaliper(QObject *parent)
    //% "Permanent"
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolMitutoyoCaliper"),
        QStringLiteral("BeMaintenanceToolMitutoyoCaliper"), QT_TRID_NOOP("BeMaintenanceToolMitutoyoCaliper_Permanent"),
        ReplyOrder::ChannelFirst, parent)
{
}

QSharedPointer<DMitutoyoCaliperToolChannel> BeMaintenanceToolMitutoyoCaliper::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolMitutoyoCaliper";
        qmlRegisterType<BeMaintenanceToolMitutoyoCaliper>(module, 1, 0, "BeMaintenanceToolMitutoyoCaliper");
        qmlRegisterType<DMitutoyoCaliperToolChannel>(module, 1, 0, "DMitutoyoCaliperToolChannel");
        qmlRegisterUncreatableType<OLM_DMitutoyoCaliperToolChannel>(module, 1, 0, "OLM_DMitutoyoCaliperToolChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace MitutoyoCaliperTool
