#include "be_maintenance_plugin.h"

#include <QtQml>

namespace HytorcTool {

const QMap<QString, DHytorcChannel::EnChannelType> DHytorcChannel::c_channelTypesMap;

DHytorcChannel::DHytorcChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DHytorcChannel"), parent)
{
}

QSharedPointer<DHytorcChannel> DHytorcChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DHytorcChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolHytorc::BeMaintenanceToolHytorc(QObject *parent)
    //% "Permanent"
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolHytorc"), QStringLiteral("BeMaintenanceToolHytorc"),
        QT_TRID_NOOP("BeMaintenanceToolHytorc_Permanent"), ReplyOrder::ChannelFirst, parent)
{
}

QSharedPointer<DHytorcChannel> BeMaintenanceToolHytorc::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolHytorc";
        qmlRegisterType<BeMaintenanceToolHytorc>(module, 1, 0, "BeMaintenanceToolHytorc");
        qmlRegisterType<DHytorcChannel>(module, 1, 0, "DHytorcChannel");
        qmlRegisterUncreatableType<OLM_DHytorcChannel>(module, 1, 0, "OLM_DHytorcChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace HytorcTool
