/*
 * Turns a readiness reading into the alarm value a panel lamp shows; an invalid reading counts as
 * not ready and stores true.
 */
#include "d_olvan_channel.h"

namespace BitSocketTrayTool {

DOlvanChannel::DOlvanChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DOlvanChannel"), parent)
{
}

QSharedPointer<DOlvanChannel> DOlvanChannel::create(const QVariantMap &entry)
{
    return ToolPanel::createChannel<DOlvanChannel>(entry, {});
}

bool DOlvanChannel::setValue(const QVariant &ready)
{
    storeValue(!ready.toBool());
    return true;
}

} // namespace BitSocketTrayTool
