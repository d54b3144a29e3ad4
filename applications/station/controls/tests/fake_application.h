#pragma once

#include <QObject>
#include <QRect>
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
    // The login panel's first identifier; none here.
    Q_PROPERTY(QString autoLogin MEMBER m_autoLogin CONSTANT)
    Q_PROPERTY(QStringList scriptCalls READ scriptCalls NOTIFY scriptCallsChanged)

    // What the main window, its pages, the header and the bars read; a test
    // sets them and reads the screens' requests back from "calls".
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(QRect windowRect MEMBER m_windowRect CONSTANT)
    Q_PROPERTY(int windowVisibilityMode MEMBER m_windowVisibilityMode NOTIFY sigScreenModeChanged)
    Q_PROPERTY(QString version MEMBER m_version CONSTANT)
    Q_PROPERTY(QString gitHash MEMBER m_gitHash CONSTANT)
    Q_PROPERTY(int functionMode READ functionMode NOTIFY functionModeChanged)
    Q_PROPERTY(bool enableEditConfig MEMBER m_enableEditConfig NOTIFY functionModeChanged)
    Q_PROPERTY(bool enableUserLogin MEMBER m_enableUserLogin NOTIFY functionModeChanged)
    Q_PROPERTY(bool enableQuitApp MEMBER m_enableQuitApp NOTIFY functionModeChanged)
    Q_PROPERTY(QVariantList mainTilePagesModel MEMBER m_mainTilePagesModel NOTIFY functionModeChanged)
    Q_PROPERTY(QVariantList maintenancePagesModel MEMBER m_maintenancePagesModel NOTIFY functionModeChanged)
    Q_PROPERTY(bool storageLimitError MEMBER m_storageLimitError NOTIFY storageLimitErrorChanged)
    Q_PROPERTY(bool networkConnectionError MEMBER m_networkConnectionError NOTIFY networkConnectionErrorChanged)
    Q_PROPERTY(bool servicesError MEMBER m_servicesError NOTIFY serviceErrorMessageChanged)
    Q_PROPERTY(QString serviceErrorName MEMBER m_serviceErrorName NOTIFY serviceErrorMessageChanged)
    Q_PROPERTY(QString serviceErrorMessage MEMBER m_serviceErrorMessage NOTIFY serviceErrorMessageChanged)
    Q_PROPERTY(bool configChanged MEMBER m_configChanged NOTIFY sigConfigChanged)
    Q_PROPERTY(bool configReseted MEMBER m_configReseted NOTIFY configResetedChanged)
    Q_PROPERTY(bool isNewConfigLoaded MEMBER m_isNewConfigLoaded NOTIFY sigNewConfigLoaded)
    Q_PROPERTY(bool busyBeforeShutdown MEMBER m_busyBeforeShutdown NOTIFY busyBeforeShutdownChanged)
    Q_PROPERTY(QVariantList logMessagesModel MEMBER m_logMessagesModel NOTIFY logMessagesChanged)
    Q_PROPERTY(QVariantList networkFoldersNotifications MEMBER m_networkFolders
                   NOTIFY networkFoldersNotificationsChanged)
    Q_PROPERTY(QVariantList removableFoldersNotifications MEMBER m_removableFolders
                   NOTIFY removableFoldersNotificationsChanged)
    Q_PROPERTY(int cpuTemp MEMBER m_cpuTemp)
    // Whether setFunctionMode() accepts the next mode asked for.
    Q_PROPERTY(bool acceptFunctionModes MEMBER m_acceptFunctionModes)

public:
    explicit FakeApplication(QObject *parent = nullptr);

    QStringList logLines() const { return m_logLines; }

    // A QML log line, as the real application writes it; kept for the test.
    Q_INVOKABLE void log(const QString &message);
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE void forgetFailedScreens() {}
    Q_INVOKABLE QString getCurrentISO639LngCode() const { return m_currentLanguageCode; }

    // The launch script and its data file, as the file selector imports
    // them: recorded in scriptCalls, answered with the stored file name.
    QStringList scriptCalls() const { return m_scriptCalls; }
    Q_INVOKABLE QString addScriptFile(const QString &path);
    Q_INVOKABLE QString addScriptDataFile(const QString &path);
    Q_INVOKABLE void clearScriptCalls();


    // The function-mode stack, as the real application keeps it: welcome
    // at the bottom, each accepted mode pushed, quitFunctionMode() popping
    // the top when it is the mode named. Each call is recorded.
    int functionMode() const { return m_modes.isEmpty() ? 0 : m_modes.last(); }
    Q_INVOKABLE bool setFunctionMode(int mode);
    Q_INVOKABLE bool quitFunctionMode(int mode);
    Q_INVOKABLE bool isCurrentFunctionMode(int mode) const { return functionMode() == mode; }
    //! Empties the mode stack and the calls.
    Q_INVOKABLE void resetScreens();

    // The screens' requests, each recorded in calls as "name(arguments)",
    // the launch controller's run controls among them (recordCall()).
    QStringList calls() const { return m_calls; }
    Q_INVOKABLE void clearCalls();
    void recordCall(const QString &call) { record(call); }
    Q_INVOKABLE void quitApplication(int closingMode);
    Q_INVOKABLE void doReboot();
    Q_INVOKABLE void doShutdown();
    Q_INVOKABLE void sltCloseApplication();
    Q_INVOKABLE void quitProgram();
    Q_INVOKABLE void sltFinalizeShutdown();
    Q_INVOKABLE void runSaveConfigPages();
    Q_INVOKABLE void saveConfigurationToFile();
    Q_INVOKABLE void notifyError(const QString &message);
    Q_INVOKABLE void notifySuccess(const QString &message);
    Q_INVOKABLE int getCpuTemp();
    //! The position of the named tile in mainTilePagesModel, -1 when absent.
    Q_INVOKABLE int getIndexOfPage(const QString &pageName) const;

Q_SIGNALS:
    void callsChanged();
    void sigScreenModeChanged();
    void functionModeChanged();
    void storageLimitErrorChanged();
    void networkConnectionErrorChanged();
    void serviceErrorMessageChanged();
    void serviceStoppedUnexpectedly(const QString &serviceName);
    void sigConfigChanged();
    void configResetedChanged();
    void sigNewConfigLoaded();
    void busyBeforeShutdownChanged();
    void logMessagesChanged();
    void networkFoldersNotificationsChanged();
    void removableFoldersNotificationsChanged();
    void sigCmdCbOpenPage(const QString &pageName);
    void sigCmdCbOpenMainScreen();
    void applyFadeOut();
    void isEditorOnlyChanged();
    void logLinesChanged();
    void sigTextSetByBarcode(const QString &text, bool carriageReturn);
    void sigCmdCbValidate();
    void notificationRequested(const QString &kind, const QString &message);
    void scriptCallsChanged();

private:
    bool m_isEditorOnly = false;
    QString m_currentLanguageCode = QStringLiteral("en");
    QString m_autoLogin;
    QStringList m_logLines;
    QStringList m_scriptCalls;

    void record(const QString &call);
    QStringList m_calls;
    QList<int> m_modes;
    bool m_acceptFunctionModes = true;
    QRect m_windowRect = QRect(0, 0, 1920, 1080);
    int m_windowVisibilityMode = 2; // QWindow::Windowed
    QString m_version = QStringLiteral("4.2.0");
    QString m_gitHash = QStringLiteral("0123abcd");
    bool m_enableEditConfig = true;
    bool m_enableUserLogin = true;
    bool m_enableQuitApp = true;
    QVariantList m_mainTilePagesModel;
    QVariantList m_maintenancePagesModel;
    bool m_storageLimitError = false;
    bool m_networkConnectionError = false;
    bool m_servicesError = false;
    QString m_serviceErrorName;
    QString m_serviceErrorMessage;
    bool m_configChanged = false;
    bool m_configReseted = false;
    bool m_isNewConfigLoaded = false;
    bool m_busyBeforeShutdown = false;
    QVariantList m_logMessagesModel;
    QVariantList m_networkFolders;
    QVariantList m_removableFolders;
    int m_cpuTemp = 0;
};

} // namespace StationQmlTest
