#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include "d_art_channel.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

namespace ArtPositioningTool {

/*!
 * The native side of the ART tool's maintenance panel. The panel itself
 * shows only the element's name and connection, which the base follows;
 * the operations here serve any QML client of the module: status channels
 * (none is configured for the ART tool, so the list stays empty), a
 * channel switch, and the "setOffset" treatment under
 * c_commandsChannelsIndex["offsetCommand"], which the ART tool does not
 * offer (it answers with the bus's unknown-command error).
 */
class BeMaintenanceToolArt : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(ArtPositioningTool::OLM_DArtChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    static const QMap<QString, int> c_commandsChannelsIndex;

    explicit BeMaintenanceToolArt(QObject *parent = nullptr);

    OLM_DArtChannel *statusChannelsModel() { return &m_statusChannelsModel; }
    //! The channel at \a index; null outside the list.
    QSharedPointer<DArtChannel> getChannelAt(int index) const;

public slots:
    //! Asks each channel's value, unless a treatment is still waiting.
    void updateChannelsValue();
    //! Switches the channel at \a channelIndex; a click refused while its treatment waits comes again later.
    void clickedOnChannel(int channelIndex);
    //! Queues "setOffset" {"offset": \a offsetCommand} ("set" or "reset").
    void offset(const QString &offsetCommand);
    //! Drops the element record and the channels.
    void resetBackend();

signals:
    void channelsModelChanged();
    void delayingClickedOnChannel(int channelIndex);
    //! A treatment has ended, \a ok false when the tool refused it or answered with an error.
    void treatmentEnded(int index, const QString &command, bool ok);

protected:
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;
    void treatmentReleased(int index, const QString &command, bool result) override;

private slots:
    void initBackend();

private:
    OLM_DArtChannel m_statusChannelsModel;
    QMap<QString, QSharedPointer<DArtChannel>> m_channelsByName;
};

} // namespace ArtPositioningTool
