/*
 * Keeps the MQTT settings in memory, moves them to and from the service's JSON object, and tries
 * them out against the broker. Property writes go through one template that notifies the page and
 * marks the configuration as changed, while loading writes the members directly and notifies
 * afterwards. A connection test builds a temporary client and a timer. Whichever of the client's
 * signals or the timer comes first leads to the same finishing method, which releases both before
 * it reports. The test uses the values held in memory, so edits need not be saved first.
 */
#include <station/configuration/services/be_mqtt_client.h>

#include <comm/d_certificate_manager.h>
#include <mqtt/d_mqtt_client.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QQmlEngine>
#include <QSslConfiguration>
#include <QTimer>
#include <QUuid>
#include <QVariantMap>

namespace {

// These keys are shared by the load and save methods; changing one makes existing files lose that
// setting, since a missing key leaves the default in place.
const QString c_clientIdKey = QStringLiteral("clientId");
const QString c_usernameKey = QStringLiteral("username");
const QString c_passwordKey = QStringLiteral("password");
const QString c_keepAliveKey = QStringLiteral("keepAlive");
const QString c_cleanSessionKey = QStringLiteral("cleanSession");
const QString c_rootTopicKey = QStringLiteral("rootTopic");
const QString c_commandTopicKey = QStringLiteral("commandTopic");
const QString c_responseTopicKey = QStringLiteral("responseTopic");
const QString c_acceptedSendersKey = QStringLiteral("acceptedSenders");

const QString c_defaultCommandTopic = QStringLiteral("COMMAND");
const QString c_defaultResponseTopic = QStringLiteral("RESPONSE");
const QString c_serialSuffix = QStringLiteral("/{{HALVO_SERIAL}}");
// Any opening mark counts, not just that of the serial number: a topic with another variable is
// left as it is.
const QString c_variableMark = QStringLiteral("{{");
//! How much longer than the test the client itself waits for the broker's answer.
constexpr int c_clientTimeoutMarginMs = 5000;

QString newClientId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Zero is valid, since MQTT uses it to switch the keep-alive off; the upper bound is the largest
// value its 16-bit field holds.
bool isValidKeepAlive(int seconds)
{
    return seconds >= 0 && seconds <= BeMqttClient::c_maximumKeepAlive;
}

// Trims before comparing, so names differing only in outer spaces count as repeats: " a", "a ", ""
// and "b" give "a", "b". The first occurrence sets the order, and case matters.
QStringList cleanedSenders(const QStringList &senders)
{
    QStringList cleaned;
    for (const QString &sender : senders) {
        const QString name = sender.trimmed();
        if (!name.isEmpty() && !cleaned.contains(name))
            cleaned << name;
    }
    return cleaned;
}

} // namespace

// The initial values matter when the file lacks a key: loading then leaves the member untouched.
BeMqttClient::BeMqttClient(QObject *parent)
    : BeServiceBase(QStringLiteral("config_mqtt_client.json"), QStringLiteral("mqtt"), parent)
    , m_clientId(newClientId())
    , m_rootTopic(defaultRootTopic())
    , m_commandTopic(c_defaultCommandTopic)
    , m_responseTopic(c_defaultResponseTopic)
{
    // Called here and not left to the base constructor, where virtual calls would not yet reach
    // this class's overrides.
    loadConfiguration();
    // From here on a setter also emits configurationChanged().
    m_suppressConfigurationChanged = false;
}

// A test still running when the page closes ends without a result: its
// client and timer are children of this object and go with it.
BeMqttClient::~BeMqttClient() = default;

void BeMqttClient::registerClass()
{
    // The initialiser of a local static runs once, so repeated calls register nothing again.
    static const bool registered = [] {
        BeServiceBase::registerClass();
        qmlRegisterType<BeMqttClient>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeMqttClient");
        return true;
    }();
    Q_UNUSED(registered)
}

QString BeMqttClient::defaultRootTopic()
{
    return QStringLiteral("HALVO_CORVEL") + c_serialSuffix;
}

// The signal is passed as a member pointer so that one body serves text, number, flag and list
// settings alike.
template<typename T>
void BeMqttClient::setValue(T &member, const T &value, void (BeMqttClient::*changed)())
{
    if (member == value)
        return;
    // Stored before either signal, so that a slot reading the property back sees the new value.
    member = value;
    emit(this->*changed)();
    if (!m_suppressConfigurationChanged)
        emit configurationChanged();
}

void BeMqttClient::setClientId(const QString &clientId)
{
    // An empty id is kept as typed; it is replaced by a generated one the next time the file is
    // read.
    setValue(m_clientId, clientId, &BeMqttClient::clientIdChanged);
}

void BeMqttClient::setUsername(const QString &username)
{
    setValue(m_username, username, &BeMqttClient::usernameChanged);
}

void BeMqttClient::setPassword(const QString &password)
{
    setValue(m_password, password, &BeMqttClient::passwordChanged);
}

void BeMqttClient::setKeepAlive(int seconds)
{
    // Checked before the range, so writing back the current value is silent.
    if (seconds == m_keepAlive)
        return;
    if (!isValidKeepAlive(seconds)) {
        emit errorOccurred(QStringLiteral("Keep-Alive invalide (doit être entre 0 et 65535 secondes)"));
        return;
    }
    setValue(m_keepAlive, seconds, &BeMqttClient::keepAliveChanged);
}

void BeMqttClient::setCleanSession(bool cleanSession)
{
    setValue(m_cleanSession, cleanSession, &BeMqttClient::cleanSessionChanged);
}

void BeMqttClient::setRootTopic(const QString &topic)
{
    setValue(m_rootTopic, topic, &BeMqttClient::rootTopicChanged);
}

void BeMqttClient::setCommandTopic(const QString &topic)
{
    setValue(m_commandTopic, topic, &BeMqttClient::commandTopicChanged);
}

void BeMqttClient::setResponseTopic(const QString &topic)
{
    setValue(m_responseTopic, topic, &BeMqttClient::responseTopicChanged);
}

void BeMqttClient::setAcceptedSenders(const QStringList &senders)
{
    // " mes-1" would never match the sender of a command.
    setValue(m_acceptedSenders, cleanedSenders(senders), &BeMqttClient::acceptedSendersChanged);
}

// Zero or a negative time restores the default, so a test cannot be left with a limit that expires
// at once.
void BeMqttClient::setConnectionTestTimeout(int milliseconds)
{
    m_testTimeoutMs = milliseconds > 0 ? milliseconds : c_defaultTestTimeoutMs;
}

// Each key is optional and handled on its own. Empty topics and an empty client id fall back to
// usable values, whereas an empty username or password is kept.
void BeMqttClient::loadSpecificConfiguration(const QJsonObject &json)
{
    if (json.contains(c_clientIdKey)) {
        m_clientId = json.value(c_clientIdKey).toString();
        // Each station needs an id of its own: the broker drops the older of two equal ones.
        if (m_clientId.isEmpty())
            m_clientId = newClientId();
    }
    if (json.contains(c_usernameKey))
        m_username = json.value(c_usernameKey).toString();
    if (json.contains(c_passwordKey)) {
        // The file text goes through the same helper object that later produces the text to save,
        // which lets it keep that text while the password is unchanged.
        m_password = m_storedPassword.read(json.value(c_passwordKey).toString());
    }
    if (json.contains(c_keepAliveKey)) {
        const QJsonValue value = json.value(c_keepAliveKey);
        // A text such as "30" is not a number here and gives 15, as does a fraction; 70000 passes
        // this line but fails the range check below.
        const int seconds = value.isDouble() ? value.toInt(c_defaultKeepAlive) : c_defaultKeepAlive;
        // A hand-written value the page could not have set falls back as a text does.
        m_keepAlive = isValidKeepAlive(seconds) ? seconds : c_defaultKeepAlive;
    }
    if (json.contains(c_cleanSessionKey))
        m_cleanSession = json.value(c_cleanSessionKey).toBool(true);
    if (json.contains(c_rootTopicKey)) {
        m_rootTopic = json.value(c_rootTopicKey).toString();
        // For example "plant" becomes "plant/{{HALVO_SERIAL}}", while "plant/{{LINE}}" stays
        // unchanged. An empty text takes the full default, which already holds the variable.
        if (m_rootTopic.isEmpty())
            m_rootTopic = defaultRootTopic();
        else if (!m_rootTopic.contains(c_variableMark))
            m_rootTopic += c_serialSuffix;
    }
    if (json.contains(c_commandTopicKey)) {
        m_commandTopic = json.value(c_commandTopicKey).toString();
        if (m_commandTopic.isEmpty())
            m_commandTopic = c_defaultCommandTopic;
    }
    if (json.contains(c_responseTopicKey)) {
        m_responseTopic = json.value(c_responseTopicKey).toString();
        if (m_responseTopic.isEmpty())
            m_responseTopic = c_defaultResponseTopic;
    }
    if (json.contains(c_acceptedSendersKey)) {
        QStringList senders;
        // A value that is not an array reads as an empty one, which leaves no accepted sender.
        const QJsonArray array = json.value(c_acceptedSendersKey).toArray();
        for (const QJsonValue &sender : array) {
            if (sender.isString())
                senders << sender.toString();
        }
        m_acceptedSenders = cleanedSenders(senders);
    }

    // Emitted once all members are set, so a slot reading several properties finds them
    // consistent. These are sent even for unchanged values, and without configurationChanged(),
    // because loading is not an edit.
    emit clientIdChanged();
    emit usernameChanged();
    emit passwordChanged();
    emit keepAliveChanged();
    emit cleanSessionChanged();
    emit rootTopicChanged();
    emit commandTopicChanged();
    emit responseTopicChanged();
    emit acceptedSendersChanged();
}

void BeMqttClient::saveSpecificConfiguration(QJsonObject &json) const
{
    json.insert(c_clientIdKey, m_clientId);
    json.insert(c_usernameKey, m_username);
    json.insert(c_passwordKey, m_storedPassword.scrambled(m_password));
    json.insert(c_keepAliveKey, m_keepAlive);
    json.insert(c_cleanSessionKey, m_cleanSession);
    json.insert(c_rootTopicKey, m_rootTopic);
    json.insert(c_commandTopicKey, m_commandTopic);
    json.insert(c_responseTopicKey, m_responseTopic);
    json.insert(c_acceptedSendersKey, QJsonArray::fromStringList(m_acceptedSenders));
}

void BeMqttClient::performConnectionTest()
{
    // A second request during a test is ignored: the running test still gives its single result.
    if (m_testClient)
        return;
    // The early exits use the normal finishing method too, which copes with a client and timer
    // that do not exist yet.
    if (!DMqttClient::isMqttAvailable()) {
        //% "MQTT support is not available in this build"
        finishConnectionTest(false, qtTrId("BeMqttClient_MQTT_not_available"));
        return;
    }

    // Holds "p12Password" in clear: never logged.
    const QVariantMap config = buildConnectionTestConfig();
    // Stays null for a plain connection; further down, null is what tells plain from TLS.
    QSslConfiguration sslConfiguration;
    if (config.value(QStringLiteral("tlsMode")).toInt() >= 1) {
        DCertificateManager *manager = certificateManager();
        if (!manager) {
            //% "Certificate manager unavailable"
            finishConnectionTest(false, qtTrId("BeMqttClient_Certificate_manager_unavailable"));
            return;
        }
        // A null configuration would make the client connect in plain, the
        // login in clear to a peer the operator meant to be checked.
        sslConfiguration = manager->buildSslConfiguration(DCertificateManager::ClientRole, config);
        if (sslConfiguration.isNull()) {
            //% "Failed to build TLS configuration"
            finishConnectionTest(false, qtTrId("BeMqttClient_Failed_to_build_TLS_configuration"));
            return;
        }
    }

    // A broker closes the older of two connections with equal ids, so testing under the configured
    // id could cut off the running service.
    const QString testClientId = QStringLiteral("halvo-test-") + newClientId();
    m_testClient = new DMqttClient(this);
    if (!sslConfiguration.isNull())
        m_testClient->setSslConfiguration(sslConfiguration);
    m_testClient->setKeepAlive(m_keepAlive);
    // The test leaves no session behind on the broker, whatever the page says.
    m_testClient->setCleanSession(true);
    // The test's own limit decides: the client gives up a silent broker later.
    m_testClient->setConnectTimeout(m_testTimeoutMs + c_clientTimeoutMarginMs);
    m_testClient->setConnectionConfig(
        serverAddress(), quint16(port()), testClientId, m_username, m_password);

    // Reset before connecting, as the flag may still be set from an earlier successful test.
    m_testConnected = false;
    connect(m_testClient, &DMqttClient::connected, this, &BeMqttClient::onTestClientConnected);
    connect(m_testClient, &DMqttClient::disconnected, this, &BeMqttClient::onTestClientDisconnected);
    // A refused CONNECT ends the attempt as the broker's closing it would.
    connect(m_testClient, &DMqttClient::connectionRefused, this, &BeMqttClient::onTestClientDisconnected);
    connect(m_testClient, &DMqttClient::errorOccurred, this, &BeMqttClient::onTestClientError);

    m_testTimer = new QTimer(this);
    m_testTimer->setSingleShot(true);
    m_testTimer->setTimerType(Qt::PreciseTimer);
    connect(m_testTimer, &QTimer::timeout, this, &BeMqttClient::onTestClientTimeout);
    // Started before the connection attempt, so that an attempt which ends at once finds the timer
    // and stops it.
    m_testTimer->start(m_testTimeoutMs);

    D_LOG(debug) << "BeMqttClient: testing the connection to" << serverAddress() << ":" << port() << "as"
                << testClientId << (sslConfiguration.isNull() ? "" : "over TLS");
    // Kept last: a signal raised during this call may already finish the test and clear the client
    // pointer.
    m_testClient->connectToHost();
}

void BeMqttClient::onTestClientConnected()
{
    m_testConnected = true;
    //% "Connection successful"
    finishConnectionTest(true, qtTrId("BeMqttClient_Connection_successful"));
}

void BeMqttClient::onTestClientDisconnected()
{
    // A connection lost after the broker accepted is not a refusal.
    if (m_testConnected)
        return;
    //% "Broker refused the connection (check username, password or ACL)"
    finishConnectionTest(false, qtTrId("BeMqttClient_Broker_refused_connection"));
}

void BeMqttClient::onTestClientError(const QString &message)
{
    finishConnectionTest(false, message);
}

void BeMqttClient::onTestClientTimeout()
{
    // Rounds up to whole seconds: 10000 ms gives 10, 1500 ms gives 2, and a limit below one second
    // reads as 1 rather than 0.
    const int seconds = (m_testTimeoutMs + 999) / 1000;
    //% "Connection timed out after %1 seconds"
    finishConnectionTest(false, qtTrId("BeMqttClient_Connection_timed_out_after__1_seconds").arg(seconds));
}

void BeMqttClient::finishConnectionTest(bool success, const QString &message)
{
    if (m_testTimer) {
        m_testTimer->stop();
        m_testTimer->deleteLater();
        m_testTimer = nullptr;
    }
    if (m_testClient) {
        // Cut off first, because closing the connection may emit signals that would enter this
        // method again and report a second result.
        disconnect(m_testClient, nullptr, this, nullptr);
        m_testClient->disconnectFromHost();
        // Deferred deletion, since this method can be running inside a signal of this very client.
        m_testClient->deleteLater();
        // Cleared by hand: the guarded pointer would only become null at the later deletion, and
        // until then a new test would be ignored.
        m_testClient = nullptr;
    }
    D_LOG(debug) << "BeMqttClient: connection test" << (success ? "succeeded:" : "failed:") << message;
    // Reported after the release, so a listener can start the next test straight from the result.
    onConnectionTestCompleted(success, message);
}
