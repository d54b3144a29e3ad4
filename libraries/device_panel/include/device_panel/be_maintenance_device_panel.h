#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <device_panel/d_device_panel_channel.h>
#include <device_panel/device_panel_global.h>

#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <memory>

namespace DevicePanel {

/*!
 * The back-end of a tightening controller's maintenance panel: the
 * program, lock and direction a technician sets by hand, each queued as a
 * treatment for the device's own element under its c_commandsChannelsIndex
 * (a second press while the first waits is dropped), and the status list
 * the page polls while the device is connected.
 *
 * A click on a status channel whose treatment is still pending is held,
 * one per channel, and sent again once that treatment has been released
 * (answered, failed or timed out), with the value known then: a blocked
 * click never spins the event loop.
 *
 * Devices differ in a few keys only, given as a Dialect by the derived
 * class. A derived panel may hold its status list in a list class of its
 * own name and declare statusChannelsModel again with that type.
 */
class DEVICE_PANEL_EXPORT BeMaintenanceDevicePanel : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(QString connectionPath READ connectionPath NOTIFY connectionPathChanged FINAL)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged FINAL)
    // Not final: a device's panel declares it again with its own list type.
    Q_PROPERTY(DevicePanel::OLM_DDevicePanelChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged)

public:
    //! The keys in which devices differ.
    struct Dialect
    {
        //! The parameter "setProgram" carries the program number under.
        QString programKey = QStringLiteral("program");
        //! The reply entry a "getRegister" read hands its channel.
        QString readValueKey = QStringLiteral("cmd_success");
        //! The reply entry that judges every other treatment.
        QString resultKey = QStringLiteral("cmd_success");
    };

    //! The treatment index of each panel command.
    static const QMap<QString, int> c_commandsChannelsIndex;

    QString connectionPath() const { return m_connectionPath; }
    QString version() const { return m_version; }
    OLM_DDevicePanelChannel *statusChannelsModel() { return m_statusModel.get(); }

    void setConnectionPath(const QString &path);
    void setVersion(const QString &version);
    //! The channel at \a index; null outside the list.
    QSharedPointer<DDevicePanelChannel> getChannelAt(int index) const;
    //! Whether a click on \a channelIndex waits for that channel's pending treatment.
    bool isClickHeld(int channelIndex) const { return m_heldClicks.contains(channelIndex); }

public slots:
    void setLock(const bool &lockStatus);
    //! Selects the program \a program (a decimal whole number of 0 or more); other texts are dropped.
    void setProgram(const QString &program);
    void setDirection(const bool &directionStatus);
    //! Reads each channel, unless a treatment is still waiting.
    void updateChannelsValue();
    //! Switches the channel at \a channelIndex; a click refused while its treatment waits is held.
    void clickedOnChannel(int channelIndex);
    //! Drops the element record and the channels; the back-end stays without them.
    void resetBackend();

signals:
    void connectionPathChanged();
    void versionChanged();
    void channelsModelChanged();
    //! A click on \a channelIndex waits for that channel's pending treatment.
    void delayingClickedOnChannel(int channelIndex);

protected:

    /*!
     * \a statusModel is the status list, of the derived panel's own list
     * class; a plain OLM_DDevicePanelChannel when it is null.
     */
    BeMaintenanceDevicePanel(const QString &className, const QString &logPrefix, const Dialect &dialect,
                             QObject *parent, std::unique_ptr<OLM_DDevicePanelChannel> statusModel = {});

    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;
    void treatmentReleased(int index, const QString &command, bool result) override;

    //! Runs once the element record is found; these panels fill no status list by default.
    virtual void initBackend() {}

    void appendChannel(const QSharedPointer<DDevicePanelChannel> &channel);
    const QString &logPrefix() const { return m_logPrefix; }

private:
    void queueCommand(const QString &command, const QVariantMap &parameters);

    const QString m_logPrefix;
    const Dialect m_dialect;
    QString m_connectionPath;
    QString m_version;
    //! Held without a parent, for the back-end's whole life.
    const std::unique_ptr<OLM_DDevicePanelChannel> m_statusModel;
    //! Channels whose click waits for their pending treatment.
    QSet<int> m_heldClicks;
};

} // namespace DevicePanel
