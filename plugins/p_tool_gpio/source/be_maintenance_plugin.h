#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include "d_gpio_channel.h"

#include <QSet>
#include <QSharedPointer>
#include <QString>

namespace ToolGpio {

/*!
 * The native side of the GPIO tool's maintenance panel: the tool's public
 * channels, refreshed with one "getValue" treatment per channel while the
 * tool is connected and nothing is pending, and a toggle of a writable
 * channel with "setValue", read back once the tool has accepted it.
 * Every instruction goes to the tool itself, never to its device.
 *
 * A click refused because its channel's treatment is still pending is
 * held (one per channel) and sent, with the value known then, once that
 * treatment has been released; the base releases failed and timed-out
 * treatments too, so a held click never waits for ever nor spins the
 * event loop.
 */
class BeMaintenanceToolGpio : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(ToolGpio::OLM_DGpioChannel *channelsModel READ channelsModel NOTIFY channelsModelChanged FINAL)
    Q_PROPERTY(QString connectionPath READ connectionPath NOTIFY connectionPathChanged FINAL)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged FINAL)

public:
    explicit BeMaintenanceToolGpio(QObject *parent = nullptr);
    ~BeMaintenanceToolGpio() override;

    OLM_DGpioChannel *channelsModel() { return &m_channelsModel; }
    QString connectionPath() const { return m_connectionPath; }
    QString version() const { return m_version; }
    void setConnectionPath(const QString &path);
    void setVersion(const QString &version);

    //! The channel at \a index; null outside the list.
    QSharedPointer<DGpioChannel> getChannelAt(int index) const;
    //! Whether a click on \a channelIndex waits for that channel's pending treatment.
    bool isClickHeld(int channelIndex) const { return m_heldClicks.contains(channelIndex); }

public slots:
    //! Asks the tool for every channel's value, unless a treatment is still pending.
    void updateChannelsValue();
    //! Switches the channel at \a channelIndex to the opposite of its shown value.
    void clickedOnChannel(int channelIndex);

signals:
    void channelsModelChanged();
    void connectionPathChanged();
    void versionChanged();
    //! A click on \a channelIndex waits for that channel's pending treatment.
    void delayingClickedOnChannel(int channelIndex);

protected:
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;
    void treatmentReleased(int index, const QString &command, bool result) override;

private slots:
    void initBackend();

private:
    void readChannel(int index, const DGpioChannel &channel);

    OLM_DGpioChannel m_channelsModel;
    QString m_connectionPath;
    QString m_version;
    QSet<int> m_heldClicks;
};

} // namespace ToolGpio
