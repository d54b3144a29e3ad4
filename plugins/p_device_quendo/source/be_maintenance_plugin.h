#pragma once

#include <device_panel/be_maintenance_device_panel.h>
#include <device_panel/d_device_panel_channel.h>

#include <QVariantList>
#include <QVariantMap>

namespace QuendoDevice {

/*!
 * One status row of the Quendo maintenance panel: a channel of the
 * device's configuration, its display name and the last value read with
 * "getRegister". The "direction" channel shows its code as text; a code
 * outside the table shows as an empty text.
 */
class DQuendoChannel : public DevicePanel::DDevicePanelChannel
{
    Q_OBJECT

public:
    explicit DQuendoChannel(QObject *parent = nullptr);

    //! A channel made from its definition; null for an empty one.
    static QSharedPointer<DQuendoChannel> create(const QVariantMap &definition);

    /*!
     * Takes the "values" of a read: the one element of a one-element list
     * (a "direction" code shown as its text). Anything else changes
     * nothing. Always true.
     */
    bool setValue(const QVariant &value) override;
};

/*!
 * The native side of the Quendo maintenance page: the controller's
 * identification ("getInfo", asked once with the page's reference), the
 * program, lock and direction commands, and the status rows, one per
 * configured channel marked "information", read with "getRegister" while
 * the device is connected.
 */
class BeMaintenanceDeviceQuendo : public DevicePanel::BeMaintenanceDevicePanel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList deviceInfo READ deviceInfo NOTIFY channelsModelChanged FINAL)

public:
    explicit BeMaintenanceDeviceQuendo(QObject *parent = nullptr);

    //! The controller's identification: maps with at least "name" and "value".
    QVariantList deviceInfo() const { return m_deviceInfo; }
    void setDeviceInfo(const QVariantList &deviceInfo);

    //! Asks the controller's identification.
    void getDeviceInfo();
    //! The reply of "getInfo"; always true.
    bool cbGetInfoReply(quint64 instructionId, const QVariantMap &reply);

protected:
    void initBackend() override;

private:
    QVariantList m_deviceInfo;
};

} // namespace QuendoDevice
