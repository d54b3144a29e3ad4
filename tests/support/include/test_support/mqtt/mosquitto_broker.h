#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace StationTest {

/*!
 * Debian's mosquitto broker for one test, on 127.0.0.1 only, with a
 * configuration generated in a temporary folder: a plain listener that
 * lets anonymous clients in and, when TLS material is given, a TLS
 * listener that requires a client certificate signed by the given CA
 * (with Tls::requireCertificate false, one that asks clients for no
 * certificate and only presents its own).
 * Ports are chosen free when the broker first starts and kept across
 * restarts, so clients can reconnect to the same address.
 */
class MosquittoBroker
{
public:
    struct Tls
    {
        QString caCertificatePath; //!< CA that client certificates must chain to
        QString certificatePath; //!< the broker's certificate (PEM)
        QString keyPath; //!< the broker's key (PEM)
        //! Whether clients must present a certificate signed by the CA (mutual TLS).
        bool requireCertificate = true;
    };

    MosquittoBroker();
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker &) = delete;
    MosquittoBroker &operator=(const MosquittoBroker &) = delete;

    //! Adds the TLS listener at the next start().
    void setTls(const Tls &tls) { m_tls = tls; }
    /*!
     * From the next start() on, the broker keeps its sessions and the
     * messages queued for them in its folder when it stops, and takes them
     * up again when it starts: a durable subscriber misses nothing of
     * what was published while it was away, across a broker restart too.
     */
    void setPersistent(bool persistent) { m_persistent = persistent; }
    /*!
     * From the next start() on, clients of the plain listener must log in:
     * \a userName with \a password is one account (written with
     * mosquitto_passwd). False with errorString() when that failed.
     */
    bool addUser(const QString &userName, const QString &password);
    /*!
     * From the next start() on, the plain listener's clients may reach only
     * the topics \a rules allow: the lines of a mosquitto "acl_file"
     * ("user mes-01", "topic write plant/+/COMMAND", …).
     */
    void setAccessRules(const QString &rules) { m_accessRules = rules; }
    /*!
     * How many QoS 1 messages the broker keeps for a client that has not
     * taken them yet, from the next start() on (mosquitto's own bound,
     * 1000, unless set; 0: no bound). A flood beyond it is dropped.
     */
    void setMaxQueuedMessages(int count) { m_maxQueuedMessages = count; }

    //! Starts the broker and waits until it listens; false with errorString() otherwise.
    bool start();
    //! Ends the broker (SIGTERM) and waits for it.
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    //! The broker's process id; 0 while it does not run.
    qint64 processId() const { return m_process.processId(); }

    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    QString errorString() const { return m_error; }
    //! Everything the broker logged so far.
    QString log() const { return QString::fromLocal8Bit(m_log); }

private:
    bool writeConfiguration();
    bool startOnce();

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_log;
    Tls m_tls;
    bool m_persistent = false;
    QString m_passwordFile;
    QString m_accessRules;
    int m_maxQueuedMessages = -1;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QString m_error;
};

/*!
 * mosquitto_sub on one topic of a broker on 127.0.0.1, as an independent
 * client: it is ready once the broker acknowledged the subscription, and
 * collects every message it receives with its retain flag.
 */
class MosquittoSubscriber : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };

    /*!
     * A durable subscriber: the client \a clientId without clean session,
     * whose messages the broker keeps while it is away and hands over when
     * mosquitto_sub connects again (it reconnects by itself).
     */
    MosquittoSubscriber(quint16 port, const QString &topic, const QString &clientId, QObject *parent = nullptr);
    //! \a options are given to mosquitto_sub with its own (a user name and password: "-u", "-P").
    MosquittoSubscriber(quint16 port, const QString &topic, int qos = 1, QObject *parent = nullptr,
        const QStringList &options = {});
    ~MosquittoSubscriber() override;

    //! Waits until the subscription is acknowledged; false when the client ended or time ran out.
    bool waitUntilSubscribed();
    //! Waits until \a count messages arrived.
    bool waitForMessages(int count);
    QList<Message> messages() const { return m_messages; }
    QString output() const { return QString::fromLocal8Bit(m_output); }

Q_SIGNALS:
    void messageArrived();

private:
    void readOutput();
    void start(quint16 port, const QString &topic, int qos, const QStringList &options);

    QProcess m_process;
    QByteArray m_pending;
    QByteArray m_output;
    bool m_subscribed = false;
    QList<Message> m_messages;
};

/*!
 * Publishes one message through mosquitto_pub and waits until it ends;
 * false with \a error when it failed.
 */
bool mosquittoPublish(quint16 port, const QString &topic, const QByteArray &payload, int qos = 1, bool retain = false,
    QString *error = nullptr);

} // namespace StationTest
