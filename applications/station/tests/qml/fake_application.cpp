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

} // namespace StationQmlTest
