#pragma once

#include <trace/tracelib_global.h>

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DCommClient;
class ILogEmitter;
class QThread;
class QTimer;

//! What the syslog client tolerates and how often it tries again; tests shorten the periods.
struct TRACELIB_EXPORT SyslogClientOptions
{
    //! The most lines the queue holds; below 1, the default.
    int maxQueuedLines = 10000;
    //! The period of the client's own connection attempts once the TCP client gave up; below 1, the default.
    int retryIntervalMs = 30000;
    //! The TCP client's own attempts after a failed or lost connection; below 0, the default.
    int connectionRetries = 3;
    //! The pause before each of those attempts; below 0, the default.
    int connectionRetryDelayMs = 2000;
};

/*!
 * Sends the station's security event lines to a remote syslog server, over
 * UDP, TCP or TCP with TLS, on a thread of its own.
 *
 * The client reads "config_syslog_client.json" from the configuration
 * directory of the system configuration (DBeConfiguration) once, when it is
 * made:
 *
 * | key | type | when missing | meaning |
 * |---|---|---|---|
 * | "enabled" | boolean | true | false: no client is made |
 * | "serverAddress" | string | empty | host name or address of the server |
 * | "port" | number | 514 | server port (1 to 65535) |
 * | "protocol" | number | 0 | 1 TCP, any other value UDP |
 * | "tlsMode" | number | 0 | TCP only: 0 plain, 1 TLS, 2 TLS with the client's own certificate |
 * | "p12FilePath" | string | empty | the client's PKCS#12 container, a file of "<certificatesDirPath>/syslog" |
 * | "p12Password" | string | empty | the container's password, scrambled (DPasswordCrypto) |
 *
 * It opens no socket itself: it asks the connection manager for a client of
 * the service "syslog_client" (clientDescription() is the map it hands
 * over) and sends each line, UTF-8 and unchanged, in one send call: one
 * datagram per line over UDP, the lines one after another on the stream
 * over TCP.
 *
 * Lines wait in a queue until the communication client reports the
 * communication established, whatever the transport, and go out oldest
 * first. The queue holds at most Options::maxQueuedLines lines: when it is
 * full the oldest line is dropped. An overflow episode ends when the queue
 * is drained again, or when the client is disconnected from its server; its
 * end is reported once through errorOccurred() as "Syslog queue full, <n>
 * events dropped", n being the lines dropped during the episode. A line
 * handed to the communication client is not taken back: a send that fails
 * loses it, and the failure is reported.
 *
 * A lost or failed connection is tried again: the TCP client retries on its
 * own (Options::connectionRetries times, Options::connectionRetryDelayMs
 * apart), and once it has given up, this client asks for a new connection
 * every Options::retryIntervalMs for as long as it is meant to be
 * connected, over UDP too (a server name that does not resolve yet).
 *
 * Threads: the constructor runs on the caller's thread (the main thread);
 * initialize() then moves the client to its own thread, where every slot
 * runs. The accessors below may be called from any thread.
 */
class TRACELIB_EXPORT SyslogClient : public QObject
{
    Q_OBJECT

public:
    using Options = SyslogClientOptions;

    //! The configuration file, in the configuration directory.
    static const QString c_configurationFileName;
    //! The service the connection manager makes the communication client for.
    static const QString c_serviceName;

    /*!
     * Makes the client and gives it a thread of its own, which starts at
     * once and connects to the server. Returns null when nothing was made:
     * no or an unreadable configuration, "enabled" false, or no
     * communication client.
     *
     * The destruction of \a parent ends the thread, and the thread's end
     * deletes the client. The lines of \a emitter's sendLogMessage() are
     * queued, and errorOccurred() reaches its onErrorOccurred(); a null
     * \a emitter is allowed (nothing is wired).
     *
     * At shutdown, call disconnectFromServer() on the client's thread (a
     * blocking queued call), then quit() and wait() thread(). The QThread
     * object deletes itself on the main thread once the client is gone.
     */
    static SyslogClient *initialize(QObject *parent, ILogEmitter *emitter, const Options &options = Options());

    /*!
     * Loads the configuration and, when the service is enabled, makes the
     * communication client. Has no parent and no thread of its own; see
     * initialize().
     */
    explicit SyslogClient(const Options &options = Options());
    ~SyslogClient() override;

    /*!
     * Reads the configuration file into the client's settings; false, with
     * a critical line saying why, when there is no system configuration or
     * the file cannot be read, is no JSON or holds no JSON object.
     */
    bool loadConfiguration();

    //! The settings the client runs with.
    Options options() const { return m_options; }
    //! Whether the file enabled the service.
    bool isEnabled() const { return m_enabled; }
    //! Whether a communication client was made.
    bool hasCommunicationClient() const;
    /*!
     * The description handed to the connection manager; empty while no
     * client was asked for. It carries "p12Password" in clear: never log it.
     */
    QVariantMap clientDescription() const { return m_description; }
    //! The lines waiting to be sent.
    int queuedLineCount() const;

public slots:
    //! Asks the communication client to connect, and keeps the client trying until disconnectFromServer().
    void connectToServer();
    /*!
     * Sends what can still be sent, then ends the connection and every
     * further attempt; returns once the connection has ended (what was
     * written is out), at most about a second later.
     */
    void disconnectFromServer();

signals:
    //! A failure of the syslog path, in words.
    void errorOccurred(const QString &error);
    //! A line was queued; drives processQueue() on the client's thread.
    void sigQueueLoaded();

private slots:
    void handleThreadFinished();
    void sendLog(const QString &logMessage);
    void processQueue();
    void onConnected();
    void onClientError(const QString &error);
    void retryConnection();

private:
    void writeData(const QByteArray &data);
    void buildDescription();
    void createCommunicationClient();
    void armRetryWhenIdle();
    void waitUntilDisconnected();
    void reportDroppedLines();

    QPointer<QThread> m_thread;
    QPointer<DCommClient> m_communicationClient;
    QString m_serverAddress;
    quint16 m_port = 514;
    int m_protocol = 0;
    int m_tlsMode = 0;
    QString m_p12FilePath;
    QString m_p12Password; //!< in clear, unscrambled once when the file was read
    bool m_enabled = false;
    Options m_options;
    QVariantMap m_description;

    mutable QMutex m_queueMutex; //!< guards m_queue and m_droppedLines
    QStringList m_queue;
    int m_droppedLines = 0;

    // Client thread only.
    QTimer *m_retryTimer = nullptr;
    bool m_established = false;
    bool m_connectionWanted = false;
};
