#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace StationQmlTest {

// Stands for the application object ("application") in the components'
// tests: what the components call is recorded, what they listen to can be
// emitted from QML (application.sigTextSetByBarcode("x", true)).
class FakeApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEditorOnly MEMBER m_isEditorOnly NOTIFY isEditorOnlyChanged)
    Q_PROPERTY(QStringList logLines READ logLines NOTIFY logLinesChanged)
    Q_PROPERTY(QString currentLanguageCode MEMBER m_currentLanguageCode)
    Q_PROPERTY(QStringList scriptCalls READ scriptCalls NOTIFY scriptCallsChanged)
    Q_PROPERTY(QStringList connectDeviceCalls READ connectDeviceCalls NOTIFY connectDeviceCallsChanged)
    Q_PROPERTY(bool connectDeviceResult MEMBER m_connectDeviceResult)

public:
    explicit FakeApplication(QObject *parent = nullptr);

    QStringList logLines() const { return m_logLines; }

    // A QML log line, as the real application writes it; kept for the test.
    Q_INVOKABLE void log(const QString &message);
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE QString getCurrentISO639LngCode() const { return m_currentLanguageCode; }

    // The launch script and its data file, as the file selector imports
    // them: recorded in scriptCalls, answered with the stored file name.
    QStringList scriptCalls() const { return m_scriptCalls; }
    Q_INVOKABLE QString addScriptFile(const QString &path);
    Q_INVOKABLE QString addScriptDataFile(const QString &path);
    Q_INVOKABLE void clearScriptCalls();

    // The reconnection of a device: each call's object id is recorded in
    // connectDeviceCalls, and answered with connectDeviceResult.
    QStringList connectDeviceCalls() const { return m_connectDeviceCalls; }
    Q_INVOKABLE bool connectDevice(const QString &objectId);
    Q_INVOKABLE void clearConnectDeviceCalls();

Q_SIGNALS:
    void isEditorOnlyChanged();
    void logLinesChanged();
    void sigTextSetByBarcode(const QString &text, bool carriageReturn);
    void sigCmdCbValidate();
    void notificationRequested(const QString &kind, const QString &message);
    void scriptCallsChanged();
    void connectDeviceCallsChanged();

private:
    bool m_isEditorOnly = false;
    QString m_currentLanguageCode = QStringLiteral("en");
    QStringList m_logLines;
    QStringList m_scriptCalls;
    QStringList m_connectDeviceCalls;
    bool m_connectDeviceResult = true;
};

} // namespace StationQmlTest
