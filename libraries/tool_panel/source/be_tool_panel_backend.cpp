/*
 * Passes its arguments on to the channels back-end and looks channels up in the status list,
 * giving a null pointer for an index that has none.
 */
#include <tool_panel/be_tool_panel_backend.h>

namespace ToolPanel {

BeToolPanelBackend::BeToolPanelBackend(const QString &moduleName, const QString &className, const char *permanentTextId,
    ReplyOrder replyOrder, QObject *parent)
    : BeToolChannelsBackend(moduleName, className, permanentTextId, replyOrder, parent)
{
}

BeToolPanelBackend::~BeToolPanelBackend() = default;

QSharedPointer<DToolPanelChannel> BeToolPanelBackend::getChannelAt(int index) const
{
    return m_statusChannelsModel.m_items.value(index);
}

} // namespace ToolPanel
