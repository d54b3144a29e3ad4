#include "be_maintenance_plugin.h"

#include <QtQml>

namespace StanleyRiveterTool {

const QMap<QString, DStanleyRiveterToolChannel::EnChannelType> DStanleyRiveterToolChannel::c_channelTypesMap;

DStanleyRiveterToolChannel::DStanleyRiveterToolChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DStanleyRiveterToolChannel"), parent)
{
}

QSharedPointer<DStanleyRiveterToolChannel> DStanleyRiveterToolChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DStanleyRiveterToolChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolStanleyRiveter::BeMaintenanceToolStanleyRiveter(QObject *parent)
    //% "Permanent"
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolStanleyRiveter"),
        QStringLiteral("BeMaintenanceToolStanleyRiveter"), QT_TRID_NOOP("BeMaintenanceToolStanleyRiveter_Permanent"),
        ReplyOrder::ChannelFirst, parent)
{
}

QSharedPointer<DStanleyRiveterToolChannel> BeMaintenanceToolStanleyRiveter::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolStanleyRiveter";
        qmlRegisterType<BeMaintenanceToolStanleyRiveter>(module, 1, 0, "BeMaintenanceToolStanleyRiveter");
        qmlRegisterType<DStanleyRiveterToolChannel>(module, 1, 0, "DStanleyRiveterToolChannel");
        qmlRegisterUncreatableType<OLM_DStanleyRiveterToolChannel>(module, 1, 0, "OLM_DStanleyRiveterToolChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace StanleyRiveterTool
