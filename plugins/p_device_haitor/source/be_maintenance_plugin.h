#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include "d_haitor_channel.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

namespace HaitorDevice {

/*!
 * The native side of the Haitor maintenance panel: the program and lock a
 * technician sets on the wrench by hand, each queued as a treatment for
 * the device's own element under its c_commandsChannelsIndex (a second
 * press while the first waits is dropped), and the status channels the
 * panel would show (none is configured for this device: the list stays
 * empty).
 */
class BeMaintenanceDeviceHaitor : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(QString connectionPath READ connectionPath NOTIFY connectionPathChanged FINAL)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged FINAL)
    Q_PROPERTY(HaitorDevice::OLM_DHaitorChannel *statusChannelsModel READ statusChannelsModel NOTIFY channelsModelChanged FINAL)

public:
    static const QMap<QString, int> c_commandsChannelsIndex;

    explicit BeMaintenanceDeviceHaitor(QObject *parent = nullptr);

    QString connectionPath() const { return m_connectionPath; }
    QString version() const { return m_version; }
    OLM_DHaitorChannel *statusChannelsModel() { return &m_statusChannelsModel; }

    void setConnectionPath(const QString &path);
    void setVersion(const QString &version);
    //! The channel at \a index; null outside the list.
    QSharedPointer<DHaitorChannel> getChannelAt(int index) const;

public slots:
    //! Asks each channel's value, unless a treatment is still waiting.
    void updateChannelsValue();
    //! Switches the channel at \a channelIndex; a click refused while its treatment waits comes again later.
    void clickedOnChannel(int channelIndex);
    void setLock(bool lockStatus);
    //! Selects the program \a program (a decimal whole number of 0 or more); other texts are dropped.
    void setProgram(const QString &program);
    void setDirection(bool directionStatus);
    //! Drops the element record and the channels.
    void resetBackend();

signals:
    void connectionPathChanged();
    void versionChanged();
    void channelsModelChanged();
    void delayingClickedOnChannel(int channelIndex);

protected:
    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;

private slots:
    void initBackend();

private:
    void queueCommand(const QString &command, const QVariantMap &parameters);

    QString m_connectionPath;
    QString m_version;
    OLM_DHaitorChannel m_statusChannelsModel;
    QMap<QString, QSharedPointer<DHaitorChannel>> m_channelsByName;
};

} // namespace HaitorDevice
