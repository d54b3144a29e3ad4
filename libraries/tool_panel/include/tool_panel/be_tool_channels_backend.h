#pragma once

#include <tool_panel/be_tool_maintenance_backend.h>
#include <tool_panel/d_tool_panel_channel.h>

#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QString>

namespace ToolPanel {

/*!
 * The tool-panel family's back-end: the maintenance parameters of
 * BeToolMaintenanceBackend, notified by channelsModelChanged(), and a list
 * of status channels with a periodic read and a toggle on click. Each tool
 * plug-in derives a class of its own name that holds the channel list
 * model (statusChannelsModel) and answers channelCount() and
 * channelAt(). The tools configure no channel, so their lists stay empty.
 *
 * A click refused because the channel's treatment is still pending is held
 * (at most one per channel) and queued again when that treatment is
 * released; the base releases every treatment, a failed or timed-out one
 * included, so a held click never spins the event loop.
 */
class BeToolChannelsBackend : public BeToolMaintenanceBackend
{
    Q_OBJECT
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY channelsModelChanged FINAL)
    Q_PROPERTY(QString validity READ validity NOTIFY channelsModelChanged FINAL)
    Q_PROPERTY(int daysBeforeExpiration READ daysBeforeExpiration NOTIFY channelsModelChanged FINAL)
    Q_PROPERTY(bool isPermanent READ isPermanent NOTIFY channelsModelChanged FINAL)

public:
    //! How applyTreatmentReply() looks at a reply.
    enum class ReplyOrder {
        //! A read goes to the base's judgement before the channel is looked up.
        CommandFirst,
        //! A missing channel fails any reply, a read included.
        ChannelFirst,
    };

    BeToolChannelsBackend(const QString &moduleName, const QString &className, const char *permanentTextId,
                          ReplyOrder replyOrder, QObject *parent);
    ~BeToolChannelsBackend() override;

    //! The family's command-to-channel table; empty for the tools.
    static const QMap<QString, int> c_commandsChannelsIndex;

    //! The channel at \a index; null outside the list.
    virtual QSharedPointer<DToolPanelChannel> channelAt(int index) const = 0;
    virtual int channelCount() const = 0;

public slots:
    //! Reads every channel, unless a treatment is still pending.
    void updateChannelsValue();
    //! Switches the channel at \a channelIndex.
    void clickedOnChannel(int channelIndex);

signals:
    void channelsModelChanged();
    //! A click on \a channelIndex is held until the channel's pending treatment is released.
    void delayingClickedOnChannel(int channelIndex);

protected:
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;
    void treatmentReleased(int index, const QString &command, bool result) override;
    void maintenanceDataChanged() override { emit channelsModelChanged(); }

private slots:
    void initBackend();

private:
    const ReplyOrder m_replyOrder;
    QSet<int> m_heldClicks;
};

} // namespace ToolPanel
