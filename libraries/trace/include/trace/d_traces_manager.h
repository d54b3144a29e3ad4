#pragma once

#include <trace/d_trace_settings.h>
#include <trace/i_log_emitter.h>
#include <trace/tracelib_global.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

#include <functional>

class DUdpSocket;
class LogFileManager;
class QQmlContext;

/*!
 * Receives the display list of the message bar after each of its changes.
 * It runs on the tracing thread with the trace lock held: it must copy what
 * it keeps, return promptly and never log. An empty callback is never called.
 */
using DTraceDisplayCallback = std::function<void(const QList<QVariant> &displayList)>;

/*!
 * Receives each change of the display list: \a appended came at its end
 * (invalid for a clear), and the \a removedFromFront oldest entries of the
 * list so lengthened went (\a appended among them when the list may hold
 * nothing). It runs where DTraceDisplayCallback runs, under the same rules;
 * a view kept up to date through it never copies the whole list.
 */
using DTraceDisplayChangeCallback = std::function<void(int removedFromFront, const QVariant &appended)>;

//! Asks the application for a text (the logged user's name or group). Empty when unset.
using DTraceTextGetter = std::function<QString()>;

/*!
 * The process-wide sink of every log statement.
 *
 * Once initTraces() has installed traceMessageHandler(), every message of
 * the process, from any thread, passes through the one manager reached by
 * instance(). Each traced message gets the next trace index and goes to up
 * to four outputs: standard output, the trace log file, a UDP destination
 * and the display list shown by the message bar. Debug messages that begin
 * with "[SECURITY]" go to the security event log instead, which turns them
 * into syslog lines for its two writers: the security log file and the
 * syslog client, each on a thread of its own.
 *
 * A message of one of the station's own logging categories ("station" and
 * those below it, such as "station.pdfdoc") comes from a layer below the
 * libraries, which cannot use the station's log statement: the manager gives
 * it the statement's items (time, thread, the category as its object, file
 * and line), so that it reads as any other line. Other categories' messages
 * (Qt's, QML's) are traced as they come.
 *
 * The level of a message is its Qt type (debug DEBUG, info INFO, warning
 * WARNING, critical ERROR, fatal FATAL) unless its text begins with one of
 * c_availableLogLevels followed by ":", which then gives the level.
 *
 * Threads: addTrace(), logSecurityEvent() and logInFile() run on the
 * thread that issued the message; each output has its own lock. UDP
 * datagrams are handed to the socket's thread. The security events carry
 * the logged user's name and group: an event issued on the manager's
 * thread asks the getters at once, one issued on another thread carries
 * the copies the manager's thread last refreshed (refreshLoggedUser(),
 * setLoggedUser()).
 *
 * At the end of the program call prepareShutdown(): it disconnects the
 * syslog client, writes what the security log file writer still holds and
 * stops both writer threads.
 */
class TRACELIB_EXPORT DTracesManager : public ILogEmitter
{
    Q_OBJECT

public:
    //! The level words, in the order in which a text's level prefix is tried.
    static const QStringList c_availableLogLevels;
    //! How long prepareShutdown() waits for the writer threads, in milliseconds.
    static constexpr int c_shutdownTimeoutMs = 2000;
    //! The settings key that bounds the kept ".bak" copies of the security log file.
    static const QString c_securityBackupCountKey;

    //! The one manager of the process, made on first use.
    static DTracesManager &instance();

    /*!
     * Applies the trace configuration (DTraceSettings). A present
     * "tracePrmLogFileBaseName" starts a new trace log file name;
     * "tracePrmActiveOutputUdp" true starts the UDP output. Its own messages
     * are issued after the configuration is in place.
     */
    void init(const QVariantMap &settings);

    //! Traces one message under \a index to every active output.
    void addTrace(quint64 index, QtMsgType type, const QMessageLogContext &context, const QString &message);

    //! One line that sums up the configuration, for the start-up traces.
    QString getConfig() const;

    //! Empties the display list and reports the empty list to the display callback.
    void clearTraces();
    //! Replaces the display callback; an empty one stops the reports.
    void setDiffusionCallback(const DTraceDisplayCallback &callback);
    //! Replaces the callback of the display list's changes; an empty one stops them.
    void setDisplayChangeCallback(const DTraceDisplayChangeCallback &callback);

    //! Starts a new trace log file name from the base name; nothing when the base name is empty.
    void initLogFile();
    /*!
     * Appends "<index>;<message trimmed>" to the trace log file, with the
     * header when the file is new; past the maximum size a new file begins.
     */
    void logInFile(quint64 index, const QString &message);

    /*!
     * Starts the security event log. \a hostName names the station in the
     * events; the getters are asked for the logged user's name and group on
     * this object's thread, now and at each refreshLoggedUser(). Settings:
     * "maxLogFileSize" (bytes, at least 4096, else the pre-configuration's
     * "logger" value, else DTraceSettings::c_defaultLogFileMaxSize),
     * "securityLogFilePath" (empty: no file) and
     * "maxLogFileBackupCount" (kept ".bak" copies, 1 or more, else
     * LogFileManager::c_defaultMaxBackupCount). A second call replaces the
     * writers of the first.
     */
    void initSecurityLogger(const QString &hostName, const DTraceTextGetter &userNameGetter,
                            const DTraceTextGetter &groupGetter, const QVariantMap &settings);

    /*!
     * Turns a "[SECURITY] ;\t severity ;\t type ;\t text" message into one
     * syslog line and emits it on sendLogMessage(). A message with fewer
     * than four items is dropped; the text is everything after the third
     * separator.
     */
    void logSecurityEvent(const QString &message);

public slots:
    /*!
     * Disconnects the syslog client, lets the security log file writer
     * write what it holds, and stops both writer threads, waiting at most
     * c_shutdownTimeoutMs for all of it: a syslog thread held longer (by a
     * name lookup that does not answer) is left behind, with the lines it
     * had not sent. Call it on this object's thread once the event loop has
     * ended.
     */
    void prepareShutdown();

    //! Asks the getters for the logged user again; connect the access control's user change here.
    void refreshLoggedUser();
    //! Sets the logged user's name and group that the events carry, from any thread.
    void setLoggedUser(const QString &userName, const QString &group);

signals:
    /*!
     * A log writer failed. \a serviceName is the translated text of
     * "DTracesManager_SecurityLogger", "DTracesManager_Syslog" or
     * "DTracesManager_UnknownService".
     */
    void internalServiceError(const QString &serviceName, const QString &errorMessage);

private slots:
    void onErrorOccurred(const QString &errorMessage) override;

private:
    DTracesManager();
    ~DTracesManager() override;

    struct Trace;
    void writeDatagram(const Trace &trace);
    void display(const Trace &trace);
    void startUdpOutput(QStringList *messages);
    void startNewLogFileLocked();
    void removeOldTraceFilesLocked();
    void reportServiceError(const char *serviceId, const QString &errorMessage);
    void stopWriters(const QDeadlineTimer &deadline = QDeadlineTimer(c_shutdownTimeoutMs));
    //! Ends the syslog client's connection on its thread; false when that thread did not do it before \a deadline.
    bool disconnectSyslogClient(const QDeadlineTimer &deadline);

    // Guards the settings, the display list, its times and the callback.
    mutable QMutex m_lock;
    DTraceSettings m_settings;
    QList<QVariant> m_displayList;
    QList<QDateTime> m_displayTimes;
    DTraceDisplayCallback m_displayCallback;
    DTraceDisplayChangeCallback m_displayChangeCallback;
    DUdpSocket *m_udpSocket = nullptr;

    // Guards the trace log file: one line at a time, and the current name
    // never changes while another thread writes to it.
    QMutex m_fileLock;
    QString m_logFileBaseName;
    int m_logFileMaxSize = DTraceSettings::c_defaultLogFileMaxSize;
    int m_logFileMaxCount = DTraceSettings::c_defaultLogFileMaxCount;
    qint64 m_logFileMaxTotalSize = DTraceSettings::c_defaultLogFileMaxTotalSize;
    QString m_currentLogFileName;

    // Serialises the security events, so that both writers get them in one order.
    QMutex m_securityLock;

    // Guards the station's name and the logged user's copies.
    mutable QMutex m_userLock;
    QString m_hostName;
    QString m_userName;
    QString m_userGroup;
    DTraceTextGetter m_userNameGetter;
    DTraceTextGetter m_groupGetter;

    // The writers, used on this object's thread only. The raw pointers
    // serve to recognise the sender of an error and are never read after
    // the writers' threads have stopped.
    QObject *m_syslogClient = nullptr;
    QPointer<QThread> m_syslogThread;
    LogFileManager *m_securityFileWriter = nullptr;
    QPointer<QThread> m_securityFileThread;
};

/*!
 * Installs the trace system: reads the JSON log configuration at
 * \a configFilePath (none, or one that is not a JSON object, leaves the
 * defaults), restarts the trace index at 0, applies the configuration,
 * installs traceMessageHandler() and registers the QML singleton
 * \c Trace (module \c LibTrace 1.0). \a context is not used.
 */
TRACELIB_EXPORT void initTraces(const QString &configFilePath, QQmlContext *context = nullptr);
//! Sets the display callback of the process-wide manager.
TRACELIB_EXPORT void initLogsDiffusionCallback(const DTraceDisplayCallback &callback);
//! Sets the callback of the display list's changes of the process-wide manager.
TRACELIB_EXPORT void initLogsDisplayChangeCallback(const DTraceDisplayChangeCallback &callback);
//! Empties the display list of the process-wide manager.
TRACELIB_EXPORT void clearLogsDiffusionList();
//! Starts the security event log of the process-wide manager (DTracesManager::initSecurityLogger()).
TRACELIB_EXPORT void initSecurityLogger(const QString &hostName, const DTraceTextGetter &userNameGetter,
                                        const DTraceTextGetter &groupGetter, const QVariantMap &settings);
/*!
 * The message handler: drops a few harmless run-time warnings, hands
 * "[SECURITY]" debug messages to the security event log and traces
 * everything else under the next index.
 */
TRACELIB_EXPORT void traceMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
