#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include "d_arm_channel.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

namespace PositioningTool {

/*!
 * The native side of the positioning arm's maintenance panel (QML module
 * PlgLibToolPositionning): the offset "Set" and "Reset" buttons send the
 * tool's "setOffset" under c_commandsChannelsIndex["offsetCommand"], one
 * at a time (a click while one is pending is dropped).
 *
 * It also carries a status list of channels with a periodic read, which
 * nothing fills for the arm: the list stays empty. The arm has no command
 * that switches a channel, so a click on one queues nothing.
 */
class BeMaintenanceToolArm : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(PositioningTool::OLM_DArmChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    static const QMap<QString, int> c_commandsChannelsIndex;

    explicit BeMaintenanceToolArm(QObject *parent = nullptr);

    OLM_DArmChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DArmChannel> getChannelAt(int index) const;

public slots:
    //! Queues "setOffset" {"offset": \a offsetCommand} ("set" or "reset"), unless one is still pending.
    void offset(const QString &offsetCommand);
    //! Reads each channel, unless a treatment is still pending.
    void updateChannelsValue();
    //! Logs a click on a missing channel; queues nothing, the arm having no switch command.
    void clickedOnChannel(int channelIndex);
    //! Drops the element record and the channels.
    void resetBackend();

signals:
    void channelsModelChanged();
    void delayingClickedOnChannel(int channelIndex);

protected:
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;

private slots:
    void initBackend();

private:
    OLM_DArmChannel m_statusChannelsModel;
    QMap<QString, QSharedPointer<DArmChannel>> m_channelsByName;
};

//! Registers the panel's types in PlgLibToolPositionning 1.0, once per process.
void registerPanelTypes();

} // namespace PositioningTool
