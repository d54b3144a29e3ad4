#pragma once

#include <device_panel/be_maintenance_device_panel.h>
#include <device_panel/d_device_panel_channel.h>

#include <QString>
#include <QVariantMap>

namespace HytorcDevice {

//! A status channel of the HYTORC device's maintenance panel; this device fills no status list.
class DHytorcChannel : public DevicePanel::DDevicePanelChannel
{
    Q_OBJECT

public:
    explicit DHytorcChannel(QObject *parent = nullptr);

    //! A channel made from its definition; null for an empty one.
    static QSharedPointer<DHytorcChannel> create(const QVariantMap &definition);
};

/*!
 * The native side of the HYTORC device's maintenance panel: the program
 * ("setProgram" {"progId"}) and lock a technician sets on the tool, each
 * queued as a treatment for the device's own element, and the tool's
 * identification, asked with "getToolInfo" and kept as "key: value" lines.
 *
 * A failed or unanswered identification request ends with
 * toolInfoFailed(), so that the page leaves its waiting state.
 */
class BeMaintenanceDeviceHytorc : public DevicePanel::BeMaintenanceDevicePanel
{
    Q_OBJECT
    Q_PROPERTY(QString toolInfo READ toolInfo NOTIFY toolInfoChanged FINAL)

public:
    explicit BeMaintenanceDeviceHytorc(QObject *parent = nullptr);

    //! The tool's identification, one "key: value" line per entry, in key order.
    QString toolInfo() const { return m_toolInfo; }

    //! The reply of "getToolInfo"; always true.
    bool cbToolInfoReply(quint64 instructionId, const QVariantMap &reply);

public slots:
    //! Asks the tool for its identification.
    void refreshToolInfo();

signals:
    void toolInfoChanged();
    //! The identification request failed, was refused or timed out.
    void toolInfoFailed();

private:
    bool cbToolInfoError(quint64 instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);

    QString m_toolInfo;
};

} // namespace HytorcDevice
