#pragma once

#include <core/d_app_data.h>
#include <configuration/d_be_configuration.h>
#include <station/common/system/system.h>

#include <QHash>
#include <QPointer>

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace ConfigurationTest {

/*!
 * Stands for the application object ("application") of the configuration
 * screen's tests. What the pages call is recorded in order in calls(),
 * each as its name and its arguments ("notifyError(ConfigurationPage_…)");
 * the trace lines (log()) are kept apart, in logLines().
 *
 * The states the pages read (the tab list, the changed flag, the busy
 * state, the internal I/O tool …) are plain members the test sets.
 * saveConfigurationToFile() writes the real configuration object's
 * settings into config_system.json, as the program does.
 */
class StandInApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEditorOnly MEMBER m_editorOnly CONSTANT)
    Q_PROPERTY(QVariantList configurationPagesModel MEMBER m_configurationPagesModel NOTIFY functionModeChanged)
    Q_PROPERTY(bool configChanged MEMBER m_configChanged NOTIFY sigConfigChanged)
    Q_PROPERTY(int functionMode MEMBER m_functionMode NOTIFY functionModeChanged)
    Q_PROPERTY(bool busyBeforeShutdown MEMBER m_busyBeforeShutdown NOTIFY busyBeforeShutdownChanged)
    Q_PROPERTY(bool soundAvailable MEMBER m_soundAvailable NOTIFY sigSoundAvailabilityChanged)
    Q_PROPERTY(bool internalGpioToolConnected MEMBER m_internalGpioToolConnected NOTIFY
            sigInternalGpioToolConnectionChanged)

public:
    explicit StandInApplication(bool editorOnly, QObject *parent = nullptr)
        : QObject(parent)
        , m_editorOnly(editorOnly)
    {
    }

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    //! The trace lines the pages wrote through log(), in order.
    QStringList logLines() const { return m_logLines; }
    bool configChanged() const { return m_configChanged; }

    // What the pages read; a change is announced as the program announces it.
    void setConfigurationPagesModel(const QVariantList &entries)
    {
        m_configurationPagesModel = entries;
        Q_EMIT functionModeChanged();
    }
    void setDefaultPageIndex(int index) { m_defaultPageIndex = index; }
    //! The function mode on top of the stack; the configuration mode at first.
    void setFunctionMode(int mode)
    {
        m_functionMode = mode;
        Q_EMIT functionModeChanged();
    }
    void setBusyBeforeShutdown(bool busy)
    {
        m_busyBeforeShutdown = busy;
        Q_EMIT busyBeforeShutdownChanged();
    }
    void setSoundAvailable(bool available)
    {
        m_soundAvailable = available;
        Q_EMIT sigSoundAvailabilityChanged();
    }
    void setInternalGpioToolConnected(bool connected)
    {
        m_internalGpioToolConnected = connected;
        Q_EMIT sigInternalGpioToolConnectionChanged();
    }
    //! The launch inputs, as maps of "name", "value" and "enabled".
    void setInternalGpioLaunchInputs(const QVariantList &inputs) { m_launchInputs = inputs; }
    //! The internal I/O tool's channel names of \a type ("digitalOutput" …).
    void setInternalGpio(const QString &type, const QStringList &names) { m_gpio.insert(type, names); }
    //! The system object whose printers are saved with the configuration.
    void setSystem(System *system) { m_system = system; }
    //! What addScriptFile() and addScriptDataFile() answer; the path itself when empty.
    void setScriptAnswer(const QString &answer) { m_scriptAnswer = answer; }

    Q_INVOKABLE void log(const QString &line) { m_logLines.append(line); }
    Q_INVOKABLE void forgetFailedScreens() { record(QStringLiteral("forgetFailedScreens()")); }
    Q_INVOKABLE bool isCurrentFunctionMode(int mode) const { return mode == m_functionMode; }
    //! The language the calendars speak.
    Q_INVOKABLE QString getCurrentISO639LngCode() const { return QStringLiteral("en"); }

    Q_INVOKABLE void setConfigChanged()
    {
        record(QStringLiteral("setConfigChanged()"));
        if (m_configChanged)
            return;
        m_configChanged = true;
        Q_EMIT sigConfigChanged();
    }
    Q_INVOKABLE void resetConfigChanged()
    {
        record(QStringLiteral("resetConfigChanged()"));
        m_configChanged = false;
        Q_EMIT sigConfigChanged();
    }
    Q_INVOKABLE void runSaveConfigPages()
    {
        record(QStringLiteral("runSaveConfigPages()"));
        Q_EMIT sigSaveAllConfig();
    }
    Q_INVOKABLE void saveConfigurationToFile()
    {
        record(QStringLiteral("saveConfigurationToFile()"));
        if (DBeConfiguration *configuration = DBeConfiguration::getInstance()) {
            QJsonObject target;
            if (m_system)
                m_system->savePrintersSettings(target);
            configuration->saveSettings(target);
        }
    }
    Q_INVOKABLE int getConfigurationPagesDefaultIndex() const { return m_defaultPageIndex; }
    Q_INVOKABLE void notifyError(const QString &message) { record(QStringLiteral("notifyError(%1)").arg(message)); }
    Q_INVOKABLE void notifyInfo(const QString &message) { record(QStringLiteral("notifyInfo(%1)").arg(message)); }
    Q_INVOKABLE void notifySuccess(const QString &message)
    {
        record(QStringLiteral("notifySuccess(%1)").arg(message));
    }
    Q_INVOKABLE void notifyResult(bool success, const QString &message)
    {
        record(QStringLiteral("notifyResult(%1, %2)").arg(success ? "true" : "false", message));
    }
    Q_INVOKABLE void reloadWorkspace() { record(QStringLiteral("reloadWorkspace()")); }
    Q_INVOKABLE void doReboot() { record(QStringLiteral("doReboot()")); }
    Q_INVOKABLE void setNextRebootHardOne() { record(QStringLiteral("setNextRebootHardOne()")); }
    Q_INVOKABLE void catchNfcForMaintenance(bool enable)
    {
        record(QStringLiteral("catchNfcForMaintenance(%1)").arg(enable ? "true" : "false"));
    }
    Q_INVOKABLE void playTestSound() { record(QStringLiteral("playTestSound()")); }
    Q_INVOKABLE QVariantList getInternalGpioLaunchInputs() const { return m_launchInputs; }
    Q_INVOKABLE QStringList getInternalGpio(const QString &type) const { return m_gpio.value(type); }
    Q_INVOKABLE QString addScriptFile(const QString &path)
    {
        record(QStringLiteral("addScriptFile(%1)").arg(path));
        return m_scriptAnswer.isEmpty() ? path : m_scriptAnswer;
    }
    Q_INVOKABLE QString addScriptDataFile(const QString &path)
    {
        record(QStringLiteral("addScriptDataFile(%1)").arg(path));
        return m_scriptAnswer.isEmpty() ? path : m_scriptAnswer;
    }
    //! The results controller's, which this stand-in also plays for the template previews.
    Q_INVOKABLE void generateReportExamplePreview(const QString &templateFileName)
    {
        record(QStringLiteral("generateReportExamplePreview(%1)").arg(templateFileName));
    }

Q_SIGNALS:
    void functionModeChanged();
    void sigConfigChanged();
    void busyBeforeShutdownChanged();
    void sigSoundAvailabilityChanged();
    void sigInternalGpioToolConnectionChanged();
    void sigCmdCbOpenMainScreen();
    //! Every configuration page is to save itself.
    void sigSaveAllConfig();
    //! A code scanned by the barcode reader, as the program announces it to the focused field.
    void sigTextSetByBarcode(const QString &text, bool carriageReturn);
    void sigReportExamplePreviewDone(bool doneOk, const QString &message);
    //! A badge read by the station's badge reader.
    void sigMaintenanceNfcReceived(const QString &value);
    //! Every call recorded, as calls() shows it.
    void called(const QString &call);

private:
    void record(const QString &call)
    {
        m_calls.append(call);
        Q_EMIT called(call);
    }

    bool m_editorOnly = false;
    QVariantList m_configurationPagesModel;
    int m_defaultPageIndex = 1;
    int m_functionMode = DAppData::CeAfmConfiguration;
    bool m_configChanged = false;
    bool m_busyBeforeShutdown = false;
    bool m_soundAvailable = true;
    bool m_internalGpioToolConnected = false;
    QVariantList m_launchInputs;
    QHash<QString, QStringList> m_gpio;
    QString m_scriptAnswer;
    QPointer<System> m_system;
    QStringList m_calls;
    QStringList m_logLines;
};

//! Stands for "accessControlManager": what the pages call is recorded.
class StandInAccessControlManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName MEMBER m_userName CONSTANT)

public:
    using QObject::QObject;

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    Q_INVOKABLE void setForceAutoLogoutForAllUsers(bool force)
    {
        m_calls.append(QStringLiteral("setForceAutoLogoutForAllUsers(%1)").arg(force ? "true" : "false"));
    }

    //! Whether the logged user holds every right; a change is announced as a change of user.
    void setAllowed(bool allowed)
    {
        m_allowed = allowed;
        Q_EMIT sigCurrentLoggedUserChanged();
    }
    Q_INVOKABLE bool isLoggedUserAllowed(const QString &rights) const
    {
        Q_UNUSED(rights)
        return m_allowed;
    }

Q_SIGNALS:
    void sigCurrentLoggedUserChanged();

private:
    bool m_allowed = true;
    QString m_userName = QStringLiteral("admin");
    QStringList m_calls;
};

} // namespace ConfigurationTest
