#pragma once

#include <mqtt/d_mqtt_client.h>
#include <mqtt/mqttlib_global.h>

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>

class DMqttSession;

/*!
 * The working half of DMqttClient, living on "MqttWorkerThread": it keeps
 * the settings, drives one libmosquitto session on its thread's event loop,
 * follows the connection state and applies the reconnection policy.
 *
 * Only DMqttClient creates it in the station; tests drive it directly to
 * read its policy. Every member is used on the worker's thread only.
 */
class MQTTLIB_EXPORT DMqttWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int c_initialReconnectDelayMs = 1000;
    static constexpr int c_maximumReconnectDelayMs = 30000;
    //! How long an attempt may wait for the broker's answer to CONNECT.
    static constexpr int c_connectTimeoutMs = 10000;

    explicit DMqttWorker(QObject *parent = nullptr);
    ~DMqttWorker() override;

    void setConnectionConfig(
        const QString &host, quint16 port, const QString &clientId, const QString &userName, const QString &password);
    void setKeepAlive(int seconds);
    void setCleanSession(bool cleanSession);
    void setSslConfiguration(const QSslConfiguration &configuration);
    void setLastWillAndTestament(const QString &topic, const QByteArray &payload, int qos, bool retain);

    /*!
     * Starts the reconnect timer with the current delay and doubles the delay
     * for the attempt after it, up to 30000 ms; the state becomes
     * CeReconnecting. Nothing happens while reconnection is suppressed (after
     * doDisconnect()) or without a reconnect timer.
     */
    void scheduleReconnect();
    //! The next reconnection waits 1000 ms again.
    void resetReconnectDelay();
    //! Schedules one reconnection; further calls do nothing until a connection succeeds or doConnect() runs.
    void triggerRecovery();
    //! Stores \a state and emits stateChanged() when it differs from the current one.
    void setState(DMqttClient::EnConnectionState state);

    DMqttClient::EnConnectionState state() const { return m_state; }
    //! The wait of the next scheduled reconnection.
    int reconnectDelayMs() const { return m_reconnectDelayMs; }
    //! Whether the last TLS configuration given was not null.
    bool useSsl() const { return m_useSsl; }
    QTimer *reconnectTimer() const { return m_reconnectTimer; }
    /*!
     * Replaces the worker's own single-shot reconnect timer (a test reads
     * the intervals it is started with); null means no reconnection at all.
     * The worker does not take ownership of \a timer.
     */
    void setReconnectTimer(QTimer *timer);
    /*!
     * An attempt that has no answer from the broker after \a milliseconds
     * (10000 by default; a broker that takes the connection and says
     * nothing, or a host that never completes it) is given up and counts
     * as failed.
     */
    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }
    int connectTimeoutMs() const { return m_connectTimeoutMs; }

public Q_SLOTS:
    void doConnect();
    void doDisconnect();
    //! \a token, when not 0, comes back in published() once the broker has the message.
    void doPublish(QString topic, QByteArray payload, int qos, bool retain, quint64 token = 0);
    void doSubscribe(QString topic, int qos);
    void doUnsubscribe(QString topic);

Q_SIGNALS:
    void connected();
    void disconnected();
    //! The broker answered CONNECT with the refusal \a returnCode (1 to 5); errorOccurred() follows.
    void connectionRefused(int returnCode);
    void stateChanged(DMqttClient::EnConnectionState state);
    void messageReceived(QString topic, QByteArray payload);
    void errorOccurred(QString errorMessage);
    //! The publication of \a token is done: acknowledged by the broker (QoS 1, 2), or sent (QoS 0).
    void published(quint64 token);

private Q_SLOTS:
    void onReconnectTimer();
    void onConnectTimeout();

private:
    bool startSession(bool reuse);
    void onSessionEstablished(int returnCode);
    void onSessionLost(int returnCode, const QString &reason);
    void reportConnectionFailure(const QString &reason);
    QString brokerName() const;

    DMqttClient::EnConnectionState m_state = DMqttClient::CeDisconnected;
    QPointer<QTimer> m_reconnectTimer;
    int m_reconnectDelayMs = c_initialReconnectDelayMs;
    bool m_reconnectSuppressed = false;
    bool m_recoveryPending = false;
    QString m_host;
    quint16 m_port = 0;
    QString m_clientId;
    QString m_userName;
    QString m_password;
    int m_keepAlive = 15;
    bool m_cleanSession = true;
    QString m_willTopic;
    QByteArray m_willPayload;
    int m_willQos = 1;
    bool m_willRetain = true;
    QSslConfiguration m_sslConfiguration;
    bool m_useSsl = false;

    //! Topics to subscribe again on every new connection, with their QoS.
    QMap<QString, int> m_subscriptions;
    //! Whether the current series of failed attempts was already reported.
    bool m_failureReported = false;
    DMqttSession *m_session = nullptr;
    //! The tokens of the session's publications not done yet, by message id.
    QHash<int, quint64> m_publicationTokens;
    QTimer *m_connectTimer = nullptr;
    int m_connectTimeoutMs = c_connectTimeoutMs;
};
