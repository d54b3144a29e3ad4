#include "be_maintenance_plugin.h"

#include <QtQml>

namespace NorbarTool {

const QMap<QString, DNorbarChannel::EnChannelType> DNorbarChannel::c_channelTypesMap;

DNorbarChannel::DNorbarChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DNorbarChannel"), parent)
{
}

QSharedPointer<DNorbarChannel> DNorbarChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DNorbarChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolNorbar::BeMaintenanceToolNorbar(QObject *parent)
    //% "Permanent"
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolNorbar"), QStringLiteral("BeMaintenanceToolNorbar"),
        QT_TRID_NOOP("BeMaintenanceToolNorbar_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

QSharedPointer<DNorbarChannel> BeMaintenanceToolNorbar::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolNorbar";
        qmlRegisterType<BeMaintenanceToolNorbar>(module, 1, 0, "BeMaintenanceToolNorbar");
        qmlRegisterType<DNorbarChannel>(module, 1, 0, "DNorbarChannel");
        qmlRegisterUncreatableType<OLM_DNorbarChannel>(module, 1, 0, "OLM_DNorbarChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace NorbarTool
