/*
 * Stands in for the application in QML tests by recording calls in lists instead of doing their
 * work. Each list is changed before its signal is emitted, so a handler reads the new content, and
 * the clearing methods signal as well.
 */
#include "fake_application.h"

#include <QDebug>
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
    // For "/a/b.py" the whole path is recorded but "b.py" returned; the file need not exist.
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
    // The preset answer is the same for every objectId.
    return m_connectDeviceResult;
}

void FakeApplication::clearConnectDeviceCalls()
{
    m_connectDeviceCalls.clear();
    emit connectDeviceCallsChanged();
}

} // namespace StationQmlTest
