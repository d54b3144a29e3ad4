#include "be_maintenance_tool_quendo.h"

#include <QtQml>

namespace VelmarQuendoTool {

const QMap<QString, DQuendoToolChannel::EnChannelType> DQuendoToolChannel::c_channelTypesMap;

DQuendoToolChannel::DQuendoToolChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DQuendoToolChannel"), parent)
{
}

QSharedPointer<DQuendoToolChannel> DQuendoToolChannel::create(const QVariantMap &description)
{
    return ToolPanel::createChannel<DQuendoToolChannel>(description, c_channelTypesMap);
}

BeMaintenanceToolQuendo::BeMaintenanceToolQuendo(QObject *parent)
    : BeToolChannelsBackend(QStringLiteral("PlgLibToolQuendo"), QStringLiteral("BeMaintenanceToolQuendo"), nullptr,
                            ReplyOrder::CommandFirst, parent)
{
}

QSharedPointer<DQuendoToolChannel> BeMaintenanceToolQuendo::getChannelAt(int index) const
{
    // Null outside the list, a negative index included.
    return m_statusChannelsModel.m_items.value(index);
}

void registerPanelTypes()
{
    static const bool registered = [] {
        const char module[] = "PlgLibToolQuendo";
        qmlRegisterType<BeMaintenanceToolQuendo>(module, 1, 0, "BeMaintenanceToolQuendo");
        qmlRegisterType<DQuendoToolChannel>(module, 1, 0, "DQuendoToolChannel");
        qmlRegisterUncreatableType<OLM_DQuendoToolChannel>(module, 1, 0, "OLM_DQuendoToolChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace VelmarQuendoTool
