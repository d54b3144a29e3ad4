#include "fake_application.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace StationQmlTest {

FakeApplication::FakeApplication(QObject *parent)
    : QObject(parent)
{
}

void FakeApplication::log(const QString &message)
{
    qInfo().noquote() << "[-- GUI --] :" << message;
    m_logLines.append(message);
    emit logLinesChanged();
}

void FakeApplication::clearLog()
{
    m_logLines.clear();
    emit logLinesChanged();
}

QString FakeApplication::addScriptFile(const QString &path)
{
    m_scriptCalls.append(QStringLiteral("addScriptFile(%1)").arg(path));
    emit scriptCallsChanged();
    return QFileInfo(path).fileName();
}

QString FakeApplication::addScriptDataFile(const QString &path)
{
    m_scriptCalls.append(QStringLiteral("addScriptDataFile(%1)").arg(path));
    emit scriptCallsChanged();
    return QFileInfo(path).fileName();
}

void FakeApplication::clearScriptCalls()
{
    m_scriptCalls.clear();
    emit scriptCallsChanged();
}

bool FakeApplication::connectDevice(const QString &objectId)
{
    m_connectDeviceCalls.append(objectId);
    emit connectDeviceCallsChanged();
    return m_connectDeviceResult;
}

void FakeApplication::clearConnectDeviceCalls()
{
    m_connectDeviceCalls.clear();
    emit connectDeviceCallsChanged();
}

void FakeApplication::initializeMaintenanceGraph()
{
    m_maintenanceCalls.append(QStringLiteral("initializeMaintenanceGraph()"));
    emit maintenanceCallsChanged();
}

void FakeApplication::getPluginResource(const QString &objectId, const QString &resourceName)
{
    m_maintenanceCalls.append(QStringLiteral("getPluginResource(%1, %2)").arg(objectId, resourceName));
    emit maintenanceCallsChanged();
}

void FakeApplication::clearMaintenanceCalls()
{
    m_maintenanceCalls.clear();
    emit maintenanceCallsChanged();
}

QString FakeApplication::maintenancePanelText(const QString &objectId, const QString &name,
                                              const QString &reference) const
{
    QFile file(QStringLiteral(STATION_TEST_MAINTENANCE_PANEL));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("../../../applications/stationapp/gui/"), QLatin1String("../"));
    text.replace(QLatin1String("{OBJECT_NAME}"), name);
    text.replace(QLatin1String("{OBJECT_ID}"), objectId);
    text.replace(QLatin1String("{OBJECT_REFERENCE}"), reference);
    return text;
}

void FakeApplication::record(const QString &call)
{
    m_calls.append(call);
    emit callsChanged();
}

void FakeApplication::clearCalls()
{
    m_calls.clear();
    emit callsChanged();
}

bool FakeApplication::setFunctionMode(int mode)
{
    record(QStringLiteral("setFunctionMode(%1)").arg(mode));
    if (!m_acceptFunctionModes)
        return false;
    m_modes.append(mode);
    emit functionModeChanged();
    return true;
}

bool FakeApplication::quitFunctionMode(int mode)
{
    record(QStringLiteral("quitFunctionMode(%1)").arg(mode));
    if (m_modes.isEmpty() || m_modes.last() != mode)
        return false;
    m_modes.removeLast();
    emit functionModeChanged();
    return true;
}

void FakeApplication::resetScreens()
{
    m_modes.clear();
    m_acceptFunctionModes = true;
    emit functionModeChanged();
    clearCalls();
}

void FakeApplication::quitApplication(int closingMode)
{
    record(QStringLiteral("quitApplication(%1)").arg(closingMode));
}

void FakeApplication::updateMainMenuStatus(bool isActive)
{
    record(QStringLiteral("updateMainMenuStatus(%1)").arg(isActive ? "true" : "false"));
}

void FakeApplication::doReboot() { record(QStringLiteral("doReboot()")); }
void FakeApplication::doShutdown() { record(QStringLiteral("doShutdown()")); }
void FakeApplication::sltCloseApplication() { record(QStringLiteral("sltCloseApplication()")); }
void FakeApplication::sltFinalizeShutdown() { record(QStringLiteral("sltFinalizeShutdown()")); }
void FakeApplication::recheckHardwareIdentities() { record(QStringLiteral("recheckHardwareIdentities()")); }
void FakeApplication::runSaveConfigPages() { record(QStringLiteral("runSaveConfigPages()")); }
void FakeApplication::saveConfigurationToFile() { record(QStringLiteral("saveConfigurationToFile()")); }

void FakeApplication::notifyError(const QString &message)
{
    record(QStringLiteral("notifyError(%1)").arg(message));
}

void FakeApplication::notifySuccess(const QString &message)
{
    record(QStringLiteral("notifySuccess(%1)").arg(message));
}

int FakeApplication::getCpuTemp()
{
    record(QStringLiteral("getCpuTemp()"));
    return m_cpuTemp;
}

int FakeApplication::getIndexOfPage(const QString &pageName) const
{
    for (int i = 0; i < m_mainTilePagesModel.size(); ++i) {
        if (m_mainTilePagesModel.at(i).toMap().value(QStringLiteral("name")).toString() == pageName)
            return i;
    }
    return -1;
}

QVariantList FakeApplication::getDevicesNotifications(bool) const
{
    return m_devicesNotifications;
}

} // namespace StationQmlTest
