#pragma once

#include <tool_panel/be_tool_channels_backend.h>
#include <tool_panel/d_tool_panel_channel.h>
#include <utilities/models/q_object_list_model.h>

#include <QSharedPointer>

namespace ToolPanel {

//! The status list of a tool's maintenance panel, as QML reads it.
class OLM_DToolPanelChannel : public __qobjectsqmllist::QObjectListModelBase<DToolPanelChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * The back-end of a tool whose maintenance panel has no status channel of
 * its own: the serial number, validity date and days of early alert of
 * BeToolChannelsBackend, and a status list of plain DToolPanelChannel
 * items, which these tools leave empty.
 *
 * A tool plug-in derives its panel's QML type from this class, naming its
 * module, its class (which starts the log lines) and the text id shown for
 * a permanent validity in the constructor; registerToolPanelTypes() then
 * registers it with the channel and list types. The page comes from the
 * library's template (CMake's tool_panel_page()).
 */
class BeToolPanelBackend : public BeToolChannelsBackend
{
    Q_OBJECT
    Q_PROPERTY(ToolPanel::OLM_DToolPanelChannel *statusChannelsModel READ statusChannelsModel NOTIFY
            channelsModelChanged FINAL)

public:
    BeToolPanelBackend(const QString &moduleName, const QString &className, const char *permanentTextId,
        ReplyOrder replyOrder, QObject *parent);
    ~BeToolPanelBackend() override;

    OLM_DToolPanelChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list, a negative index included.
    QSharedPointer<DToolPanelChannel> getChannelAt(int index) const;

    QSharedPointer<DToolPanelChannel> channelAt(int index) const override { return getChannelAt(index); }
    int channelCount() const override { return m_statusChannelsModel.length(); }

protected:
    void releaseChannels() override { m_statusChannelsModel.clear(); }

private:
    OLM_DToolPanelChannel m_statusChannelsModel;
};

} // namespace ToolPanel
