#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace StationQmlTest {

// Stands for the workplace controller (the singleton "WorkplaceController"
// of Station.Workplace) in the components' tests: what the screens ask is
// recorded, what they read is set by the test, and its answers are emitted
// from QML (WorkplaceController.letPluginResource(id, name, text)).
class FakeWorkplaceController : public QObject
{
    Q_OBJECT
    // The main menu status and identity checks, each recorded in calls as "name(arguments)".
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(QStringList connectDeviceCalls READ connectDeviceCalls NOTIFY connectDeviceCallsChanged)
    Q_PROPERTY(bool connectDeviceResult MEMBER m_connectDeviceResult)
    Q_PROPERTY(QStringList maintenanceCalls READ maintenanceCalls NOTIFY maintenanceCallsChanged)
    Q_PROPERTY(bool modelUpdated MEMBER m_modelUpdated NOTIFY modelsChanged)
    // The header's device entries, as getDevicesNotifications() gives them.
    Q_PROPERTY(QVariantList devicesNotifications MEMBER m_devicesNotifications NOTIFY modelsChanged)

public:
    explicit FakeWorkplaceController(QObject *parent = nullptr);

    QStringList calls() const { return m_calls; }
    Q_INVOKABLE void clearCalls();
    Q_INVOKABLE void updateMainMenuStatus(bool isActive);
    Q_INVOKABLE void recheckHardwareIdentities();
    Q_INVOKABLE QVariantList getDevicesNotifications(bool unused = false) const;

    // The reconnection of a device: each call's object id is recorded in
    // connectDeviceCalls, and answered with connectDeviceResult.
    QStringList connectDeviceCalls() const { return m_connectDeviceCalls; }
    Q_INVOKABLE bool connectDevice(const QString &objectId);
    Q_INVOKABLE void clearConnectDeviceCalls();

    // The maintenance view's requests, recorded in maintenanceCalls as
    // "initializeMaintenanceGraph()" and "getPluginResource(<id>, <name>)";
    // the test answers with letPluginResource().
    QStringList maintenanceCalls() const { return m_maintenanceCalls; }
    Q_INVOKABLE void initializeMaintenanceGraph();
    Q_INVOKABLE void getPluginResource(const QString &objectId, const QString &resourceName);
    Q_INVOKABLE void clearMaintenanceCalls();
    // The test plug-ins' maintenance panel, fitted to the element as a
    // plug-in fits its resources before handing them out.
    Q_INVOKABLE QString maintenancePanelText(const QString &objectId, const QString &name,
                                             const QString &reference) const;

Q_SIGNALS:
    void callsChanged();
    void connectDeviceCallsChanged();
    void maintenanceCallsChanged();
    void modelsChanged();
    void letPluginResource(const QString &objectId, const QString &resourceName, const QString &resourceContent);

private:
    void record(const QString &call);

    QStringList m_calls;
    QStringList m_connectDeviceCalls;
    bool m_connectDeviceResult = true;
    QStringList m_maintenanceCalls;
    bool m_modelUpdated = true;
    QVariantList m_devicesNotifications;
};

} // namespace StationQmlTest
