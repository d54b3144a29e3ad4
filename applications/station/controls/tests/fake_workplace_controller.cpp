/*
 * Keeps three separate call lists, for general calls, device connections and maintenance, each
 * with its own clear method and change signal. Answers come from values held in members, except
 * maintenancePanelText(), which builds its text from a file in the source tree.
 */
#include <station/controls/tests/fake_workplace_controller.h>

#include <QFile>
#include <test_support/tree_paths.h>

namespace StationQmlTest {

FakeWorkplaceController::FakeWorkplaceController(QObject *parent)
    : QObject(parent)
{
}

void FakeWorkplaceController::record(const QString &call)
{
    m_calls.append(call);
    emit callsChanged();
}

void FakeWorkplaceController::clearCalls()
{
    m_calls.clear();
    emit callsChanged();
}

void FakeWorkplaceController::updateMainMenuStatus(bool isActive)
{
    record(QStringLiteral("updateMainMenuStatus(%1)").arg(isActive ? "true" : "false"));
}

void FakeWorkplaceController::recheckHardwareIdentities()
{
    record(QStringLiteral("recheckHardwareIdentities()"));
}

QVariantList FakeWorkplaceController::getDevicesNotifications(bool) const
{
    return m_devicesNotifications;
}

bool FakeWorkplaceController::connectDevice(const QString &objectId)
{
    // The attempt is listed whatever result is answered, so a failed connection can be counted
    // too.
    m_connectDeviceCalls.append(objectId);
    emit connectDeviceCallsChanged();
    return m_connectDeviceResult;
}

void FakeWorkplaceController::clearConnectDeviceCalls()
{
    m_connectDeviceCalls.clear();
    emit connectDeviceCallsChanged();
}

void FakeWorkplaceController::initializeMaintenanceGraph()
{
    m_maintenanceCalls.append(QStringLiteral("initializeMaintenanceGraph()"));
    emit maintenanceCallsChanged();
}

void FakeWorkplaceController::getPluginResource(const QString &objectId, const QString &resourceName)
{
    // Both values go in with one arg() call, so a "%2" inside objectId is kept as text.
    m_maintenanceCalls.append(QStringLiteral("getPluginResource(%1, %2)").arg(objectId, resourceName));
    emit maintenanceCallsChanged();
}

void FakeWorkplaceController::clearMaintenanceCalls()
{
    m_maintenanceCalls.clear();
    emit maintenanceCallsChanged();
}

QString FakeWorkplaceController::maintenancePanelText(const QString &objectId, const QString &name,
                                                      const QString &reference) const
{
    QFile file(StationTest::sourcePath(QStringLiteral(STATION_TEST_MAINTENANCE_PANEL_FILE)));
    // A file that cannot be opened gives an empty text rather than an error.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    // Shortens the relative prefix, so "../../../applications/stationapp/gui/x" becomes "../x";
    // the text then has to be loaded from a location where "../" leads to those files.
    text.replace(QLatin1String("../../../applications/stationapp/gui/"), QLatin1String("../"));
    // Each placeholder is replaced wherever it occurs, and the values are inserted as they are.
    text.replace(QLatin1String("{OBJECT_NAME}"), name);
    text.replace(QLatin1String("{OBJECT_ID}"), objectId);
    text.replace(QLatin1String("{OBJECT_REFERENCE}"), reference);
    return text;
}

} // namespace StationQmlTest
