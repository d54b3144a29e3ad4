#pragma once

#include "d_mqtt_tls_context.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;
class QTimer;
struct mosquitto;
struct mosquitto_message;

/*!
 * One libmosquitto client driven by the event loop of the thread it lives
 * on: socket notifiers feed the library's network loop and a one-second
 * tick keeps the connection alive, so every callback, and every signal
 * below, happens on that thread. Connections are made without blocking,
 * except for the name lookup of the broker.
 *
 * Slots connected to the signals must not destroy the session.
 */
class DMqttSession : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QString host;
        quint16 port = 0;
        QString clientId;
        QString userName;
        QString password;
        int keepAlive = 15;
        bool cleanSession = true;
        QString willTopic;
        QByteArray willPayload;
        int willQos = 1;
        bool willRetain = true;
        DSslContextPointer tls; //!< null: plain TCP
    };

    explicit DMqttSession(QObject *parent = nullptr);
    ~DMqttSession() override;

    /*!
     * Sets the client up with \a settings and starts a connection; false and
     * \a error when the settings are refused (isSetUp() is then false) or
     * the attempt fails at once.
     */
    bool open(Settings settings, QString *error);
    //! Whether open() set a client up, so that reconnect() can start a new attempt.
    bool isSetUp() const { return m_mosquitto != nullptr; }
    //! Starts a new attempt with the same settings.
    bool reconnect(QString *error);
    //! Sends DISCONNECT (the broker then drops the last will) and closes the socket.
    void close();

    //! libmosquitto's result codes; 0 is success, and \a messageId then holds the message's id.
    int publish(const QString &topic, const QByteArray &payload, int qos, bool retain, int *messageId = nullptr);
    int subscribe(const QString &topic, int qos);
    int unsubscribe(const QString &topic);

    static QString describe(int returnCode);
    //! The broker's reason for refusing a CONNECT.
    static QString describeRefusal(int connackCode);

Q_SIGNALS:
    //! The broker answered CONNECT; \a returnCode 0 means accepted.
    void established(int returnCode);
    //! The connection, or the attempt at one, ended without close().
    void lost(int returnCode, const QString &reason);
    void message(const QString &topic, const QByteArray &payload);
    //! The broker answered a subscription to \a topic with a refusal.
    void subscriptionRefused(const QString &topic);
    /*!
     * The publication \a messageId is done: the broker acknowledged it
     * (QoS 1, 2), or it went out on the socket (QoS 0).
     */
    void acknowledged(int messageId);

private:
    void pump();
    void watchSocket();
    void release();
    void reportLost(int returnCode);

    static void onConnect(mosquitto *, void *self, int returnCode);
    static void onDisconnect(mosquitto *, void *self, int returnCode);
    static void onMessage(mosquitto *, void *self, const mosquitto_message *message);
    static void onSubscribe(mosquitto *, void *self, int messageId, int count, const int *grantedQos);
    static void onPublish(mosquitto *, void *self, int messageId);
    static void onLog(mosquitto *, void *self, int level, const char *text);

    mosquitto *m_mosquitto = nullptr;
    DSslContextPointer m_tls;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer *m_tick = nullptr;
    int m_socket = -1;
    bool m_closing = false;
    bool m_lostReported = false;
    //! Topics of the subscriptions the broker has not answered yet, by message id.
    QHash<int, QString> m_pendingSubscriptions;
    //! Message ids of the QoS 1 and 2 publications the broker has not acknowledged yet.
    QSet<int> m_unacknowledged;
    //! Inside mosquitto_publish(), whose caller learns the id only when it returns.
    bool m_publishing = false;
    //! The library's last error line, which tells why a TLS handshake failed.
    QString m_lastLibraryError;
};
