#include <mqtt/d_mqtt_worker.h>

#include "d_mqtt_session.h"
#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

#include <algorithm>

DMqttWorker::DMqttWorker(QObject *parent)
    : QObject(parent)
    , m_reconnectTimer(new QTimer(this))
    , m_connectTimer(new QTimer(this))
{
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &DMqttWorker::onReconnectTimer);
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, &DMqttWorker::onConnectTimeout);
}

DMqttWorker::~DMqttWorker()
{
    if (m_session)
        m_session->close();
}

void DMqttWorker::setConnectionConfig(
    const QString &host, quint16 port, const QString &clientId, const QString &userName, const QString &password)
{
    m_host = host;
    m_port = port;
    m_clientId = clientId;
    m_userName = userName;
    m_password = password;
}

void DMqttWorker::setKeepAlive(int seconds)
{
    m_keepAlive = seconds;
}

void DMqttWorker::setCleanSession(bool cleanSession)
{
    m_cleanSession = cleanSession;
}

void DMqttWorker::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_sslConfiguration = configuration;
    m_useSsl = !configuration.isNull();
}

void DMqttWorker::setLastWillAndTestament(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    m_willTopic = topic;
    m_willPayload = payload;
    m_willQos = qos;
    m_willRetain = retain;
}

void DMqttWorker::setReconnectTimer(QTimer *timer)
{
    if (m_reconnectTimer) {
        m_reconnectTimer->stop();
        disconnect(m_reconnectTimer, nullptr, this, nullptr);
        if (m_reconnectTimer->parent() == this)
            delete m_reconnectTimer;
    }
    m_reconnectTimer = timer;
    if (timer)
        connect(timer, &QTimer::timeout, this, &DMqttWorker::onReconnectTimer);
}

void DMqttWorker::scheduleReconnect()
{
    if (m_reconnectSuppressed || !m_reconnectTimer)
        return;
    setState(DMqttClient::CeReconnecting);
    m_reconnectTimer->start(m_reconnectDelayMs);
    m_reconnectDelayMs = std::min(static_cast<int>(m_reconnectDelayMs * 2.0), c_maximumReconnectDelayMs);
}

void DMqttWorker::resetReconnectDelay()
{
    m_reconnectDelayMs = c_initialReconnectDelayMs;
}

void DMqttWorker::triggerRecovery()
{
    if (m_reconnectSuppressed || m_recoveryPending)
        return;
    m_recoveryPending = true;
    scheduleReconnect();
}

void DMqttWorker::setState(DMqttClient::EnConnectionState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

QString DMqttWorker::brokerName() const
{
    return m_host + QLatin1Char(':') + QString::number(m_port);
}

void DMqttWorker::doConnect()
{
    if (m_state == DMqttClient::CeConnecting || m_state == DMqttClient::CeConnected
        || m_state == DMqttClient::CeReady) {
        D_LOG(debug) << "MQTT connection to" << brokerName() << "already made or under way";
        return;
    }
    m_reconnectSuppressed = false;
    m_recoveryPending = false;
    m_failureReported = false;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    resetReconnectDelay();
    if (m_host.isEmpty() || m_port == 0) {
        const QString text = QStringLiteral("MQTT connection failed: no broker host and port set");
        D_LOG(warning) << "WARNING:" << text;
        Q_EMIT errorOccurred(text);
        return;
    }
    // libmosquitto refuses a keep-alive under 5 s on every attempt: say so
    // once rather than retry a connection that can never be made.
    if (m_keepAlive != 0 && (m_keepAlive < 5 || m_keepAlive > 65535)) {
        const QString text
            = QStringLiteral("MQTT settings refused: keep-alive of %1 s (0, or 5 to 65535 s)").arg(m_keepAlive);
        D_LOG(warning) << "WARNING:" << text;
        Q_EMIT errorOccurred(text);
        return;
    }
    startSession(false);
}

bool DMqttWorker::startSession(bool reuse)
{
    setState(DMqttClient::CeConnecting);
    if (!m_session) {
        m_session = new DMqttSession(this);
        connect(m_session, &DMqttSession::established, this, &DMqttWorker::onSessionEstablished);
        connect(m_session, &DMqttSession::lost, this, &DMqttWorker::onSessionLost);
        connect(m_session, &DMqttSession::message, this, &DMqttWorker::messageReceived);
        connect(m_session, &DMqttSession::acknowledged, this, [this](int messageId) {
            const quint64 token = m_publicationTokens.take(messageId);
            if (token != 0)
                Q_EMIT published(token);
        });
        connect(m_session, &DMqttSession::subscriptionRefused, this, [this](const QString &topic) {
            const QString text = QStringLiteral("MQTT subscription to %1 refused by the broker").arg(topic);
            D_LOG(warning) << "WARNING:" << text;
            Q_EMIT errorOccurred(text);
        });
    }

    QString error;
    bool started = false;
    if (reuse) {
        started = m_session->reconnect(&error);
    } else {
        DMqttSession::Settings settings;
        settings.host = m_host;
        settings.port = m_port;
        settings.clientId = m_clientId;
        settings.userName = m_userName;
        settings.password = m_password;
        settings.keepAlive = m_keepAlive;
        settings.cleanSession = m_cleanSession;
        settings.willTopic = m_willTopic;
        settings.willPayload = m_willPayload;
        settings.willQos = m_willQos;
        settings.willRetain = m_willRetain;
        if (m_useSsl) {
            settings.tls = makeMqttSslContext(m_sslConfiguration, m_host, &error);
            if (!settings.tls) {
                // A configuration that cannot work is not retried.
                setState(DMqttClient::CeDisconnected);
                const QString text = QStringLiteral("MQTT TLS configuration refused: ") + error;
                D_LOG(warning) << "WARNING:" << text;
                Q_EMIT errorOccurred(text);
                return false;
            }
        }
        D_LOG(debug) << "MQTT connecting to" << brokerName() << "as" << m_clientId << (m_useSsl ? "over TLS" : "");
        started = m_session->open(std::move(settings), &error);
        if (!started && !m_session->isSetUp()) {
            // Settings that cannot work are not retried either.
            setState(DMqttClient::CeDisconnected);
            const QString text = QStringLiteral("MQTT settings refused: ") + error;
            D_LOG(warning) << "WARNING:" << text;
            Q_EMIT errorOccurred(text);
            return false;
        }
    }
    if (!started) {
        reportConnectionFailure(error);
        return false;
    }
    m_connectTimer->start(m_connectTimeoutMs);
    return true;
}

void DMqttWorker::onConnectTimeout()
{
    if (m_state != DMqttClient::CeConnecting || !m_session)
        return;
    // The next attempt starts from a fresh client.
    m_session->close();
    reportConnectionFailure(QStringLiteral("no answer from the broker within %1 ms").arg(m_connectTimeoutMs));
}

void DMqttWorker::reportConnectionFailure(const QString &reason)
{
    m_connectTimer->stop();
    const QString text = QStringLiteral("MQTT connection to %1 failed: %2").arg(brokerName(), reason);
    D_LOG(warning) << "WARNING:" << text;
    // One report per series of failed attempts: the retries that follow
    // would only repeat it every few seconds.
    if (!m_failureReported) {
        m_failureReported = true;
        Q_EMIT errorOccurred(text);
    }
    setState(DMqttClient::CeDisconnected);
    scheduleReconnect();
}

void DMqttWorker::onSessionEstablished(int returnCode)
{
    if (returnCode != 0) {
        Q_EMIT connectionRefused(returnCode);
        reportConnectionFailure(QStringLiteral("refused by the broker: ") + DMqttSession::describeRefusal(returnCode));
        return;
    }
    m_connectTimer->stop();
    D_LOG(debug) << "MQTT connected to" << brokerName();
    m_failureReported = false;
    m_recoveryPending = false;
    resetReconnectDelay();
    setState(DMqttClient::CeConnected);
    for (auto it = m_subscriptions.cbegin(); it != m_subscriptions.cend(); ++it) {
        const int rc = m_session->subscribe(it.key(), it.value());
        if (rc != 0)
            Q_EMIT errorOccurred(
                QStringLiteral("MQTT subscription to %1 failed: %2").arg(it.key(), DMqttSession::describe(rc)));
    }
    setState(DMqttClient::CeReady);
    Q_EMIT connected();
}

void DMqttWorker::onSessionLost(int returnCode, const QString &reason)
{
    Q_UNUSED(returnCode)
    // A refused CONNECT was handled when the answer came, and the next
    // attempt is already scheduled: the broker closing that socket
    // afterwards must not schedule a second one.
    if (m_state == DMqttClient::CeReconnecting || m_state == DMqttClient::CeDisconnected)
        return;
    if (m_state == DMqttClient::CeConnecting) {
        reportConnectionFailure(reason);
        return;
    }
    D_LOG(warning) << "WARNING: MQTT connection to" << brokerName() << "lost:" << reason;
    const bool wasConnected = m_state == DMqttClient::CeConnected || m_state == DMqttClient::CeReady;
    // Publications the broker had not acknowledged are never told published:
    // their senders send them again once connected.
    m_publicationTokens.clear();
    setState(DMqttClient::CeDisconnected);
    if (wasConnected)
        Q_EMIT disconnected();
    scheduleReconnect();
}

void DMqttWorker::onReconnectTimer()
{
    if (m_reconnectSuppressed)
        return;
    startSession(m_session && m_session->isSetUp());
}

void DMqttWorker::doDisconnect()
{
    m_reconnectSuppressed = true;
    m_recoveryPending = false;
    m_connectTimer->stop();
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    const bool wasConnected = m_state == DMqttClient::CeConnected || m_state == DMqttClient::CeReady;
    if (m_session) {
        m_session->close();
        m_session->deleteLater();
        m_session = nullptr;
        // What the gone session had not done is lost with it: its sender sends it again.
        m_publicationTokens.clear();
    }
    setState(DMqttClient::CeDisconnected);
    if (wasConnected) {
        D_LOG(debug) << "MQTT disconnected from" << brokerName();
        Q_EMIT disconnected();
    }
}

void DMqttWorker::doPublish(QString topic, QByteArray payload, int qos, bool retain, quint64 token)
{
    if (m_state != DMqttClient::CeReady || !m_session) {
        Q_EMIT errorOccurred(QStringLiteral("MQTT publish to %1 failed: not connected").arg(topic));
        return;
    }
    int messageId = 0;
    const int rc = m_session->publish(topic, payload, qos, retain, &messageId);
    if (rc != 0) {
        Q_EMIT errorOccurred(QStringLiteral("MQTT publish to %1 failed: %2").arg(topic, DMqttSession::describe(rc)));
        return;
    }
    if (token != 0)
        m_publicationTokens.insert(messageId, token);
}

void DMqttWorker::doSubscribe(QString topic, int qos)
{
    m_subscriptions.insert(topic, qos);
    if (m_state != DMqttClient::CeReady || !m_session)
        return; // subscribed as soon as the connection is made
    const int rc = m_session->subscribe(topic, qos);
    if (rc != 0)
        Q_EMIT errorOccurred(
            QStringLiteral("MQTT subscription to %1 failed: %2").arg(topic, DMqttSession::describe(rc)));
}

void DMqttWorker::doUnsubscribe(QString topic)
{
    m_subscriptions.remove(topic);
    if (m_state != DMqttClient::CeReady || !m_session)
        return;
    const int rc = m_session->unsubscribe(topic);
    if (rc != 0)
        Q_EMIT errorOccurred(
            QStringLiteral("MQTT unsubscription from %1 failed: %2").arg(topic, DMqttSession::describe(rc)));
}
