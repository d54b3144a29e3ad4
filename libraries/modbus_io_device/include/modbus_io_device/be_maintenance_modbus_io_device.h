#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <modbus_io_device/d_modbus_io_channel.h>
#include <modbus_io_device/modbus_io_device_global.h>

#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace ModbusIoDevice {

/*!
 * What the maintenance panels of the Modbus I/O modules share: the panel
 * lists the public channels of its element's "channels", reads every one
 * of them ("getValue") at each refresh while the device is connected, and
 * switches a digital output on a click with the device's write command,
 * whose success is followed at once by a read-back of that output.
 *
 * Every instruction goes to the back-end's own element, the channel reads
 * and writes as treatments under the channel's row: per channel at most
 * one is under way, and a refresh is skipped while any is. A click refused
 * while its channel's treatment waits is held, one per channel, and sent
 * when that treatment is released (answered, failed or timed out), with
 * the value known then: a blocked click never spins the event loop.
 *
 * The derived class owns the typed channel list (its own QML item type)
 * and reads the device information it shows.
 */
class MODBUS_IO_DEVICE_EXPORT BeMaintenanceModbusIoDevice : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(QString connectionPath READ connectionPath NOTIFY connectionPathChanged FINAL)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged FINAL)
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY serialNumberChanged FINAL)

public:
    QString connectionPath() const { return m_connectionPath; }
    QString version() const { return m_version; }
    QString serialNumber() const { return m_serialNumber; }

    void setConnectionPath(const QString &path);
    void setVersion(const QString &version);
    void setSerialNumber(const QString &serialNumber);

    //! Whether a click on \a channelIndex waits for that channel's pending treatment.
    bool isClickHeld(int channelIndex) const { return m_heldClicks.contains(channelIndex); }

public slots:
    //! Reads every channel, unless a treatment is still waiting.
    void updateChannelsValue();
    //! Switches the channel at \a channelIndex to the negation of its value; held while its treatment waits.
    void clickedOnChannel(int channelIndex);

signals:
    void connectionPathChanged();
    void versionChanged();
    void serialNumberChanged();
    void channelsModelChanged();
    //! A click on \a channelIndex waits for that channel's pending treatment.
    void delayingClickedOnChannel(int channelIndex);

protected:
    /*!
     * \a className is the QML module's name, \a logPrefix starts every
     * log line ("BeMaintenanceDeviceX::"), \a writeCommand is the
     * device's command that sets one channel.
     */
    BeMaintenanceModbusIoDevice(const QString &className, const QString &logPrefix, const QString &writeCommand,
                                QObject *parent);

    //! The number of rows.
    virtual int channelCount() const = 0;
    //! The item of row \a index; null outside the list.
    virtual QSharedPointer<DModbusIoChannel> channelItem(int index) const = 0;
    //! Makes an item of the public channel-table entry \a entry and appends it; nothing for an item it cannot make.
    virtual void appendChannel(const QVariantMap &entry) = 0;
    //! Reads the device's "deviceInformation"; this version sets the version and the serial number.
    virtual void applyDeviceInformation(const QVariantMap &information);

    //! Lists the element's public channels, then asks the device information.
    void initBackend();
    void getDeviceInfo();
    bool cbGetInfoReply(quint64 messageId, const QVariantMap &reply);

    bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply) override;
    void treatmentReleased(int index, const QString &command, bool success) override;

private:
    void logNullChannel(const char *where, int index) const;

    const QString m_logPrefix;
    const QString m_writeCommand;
    QString m_connectionPath;
    QString m_version;
    QString m_serialNumber;
    //! Channels whose click waits for their pending treatment.
    QSet<int> m_heldClicks;
};

} // namespace ModbusIoDevice
