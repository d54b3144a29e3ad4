#pragma once

#include <station/configuration/services/be_service_base.h>
#include <station/configuration/services/stored_password.h>

#include <QPointer>
#include <QString>
#include <QStringList>

class DMqttClient;
class QTimer;

/*!
 * The back-end of the MQTT client page: the settings of the station's
 * connection to the plant's MQTT broker, kept in "config_mqtt_client.json"
 * next to the settings every service shares, and read by the MQTT service
 * when it starts.
 *
 * Besides the broker's address, port and TLS settings of the base it keeps
 * the client id, the login (the password is scrambled in the file), the
 * keep-alive, the clean-session flag, the three topics and the senders
 * whose remote commands the service runs ("acceptedSenders"). The root
 * topic is a template: a file text without "{{" gets "/{{HALVO_SERIAL}}"
 * appended when it is read, so every station publishes under its own
 * serial number; what the page types is stored as it stands.
 *
 * The connection test connects a throw-away client to the broker, with a
 * client id of its own ("halvo-test-<uuid>") and a clean session, and gives
 * exactly one connectionTestResult(): the broker accepted, refused, did not
 * answer within the time limit, or the connection failed. A TLS mode of 1
 * or more never falls back to a plain connection.
 *
 * The certificates lie in the folder "mqtt" of the certificates directory.
 * Lives on the GUI thread.
 */
class BeMqttClient : public BeServiceBase
{
    Q_OBJECT
    Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(int keepAlive READ keepAlive WRITE setKeepAlive NOTIFY keepAliveChanged)
    Q_PROPERTY(bool cleanSession READ cleanSession WRITE setCleanSession NOTIFY cleanSessionChanged)
    Q_PROPERTY(QString rootTopic READ rootTopic WRITE setRootTopic NOTIFY rootTopicChanged)
    Q_PROPERTY(QString commandTopic READ commandTopic WRITE setCommandTopic NOTIFY commandTopicChanged)
    Q_PROPERTY(QString responseTopic READ responseTopic WRITE setResponseTopic NOTIFY responseTopicChanged)
    Q_PROPERTY(QStringList acceptedSenders READ acceptedSenders WRITE setAcceptedSenders NOTIFY acceptedSendersChanged)

public:
    static constexpr int c_defaultKeepAlive = 15;
    static constexpr int c_maximumKeepAlive = 65535;
    static constexpr int c_defaultTestTimeoutMs = 10000;

    //! Loads "config_mqtt_client.json" of the station's configuration directory.
    explicit BeMqttClient(QObject *parent = nullptr);
    ~BeMqttClient() override;

    //! Registers the type in QML module "App" 1.0 as creatable (and the base first), on the first call only.
    static void registerClass();

    //! "HALVO_CORVEL/{{HALVO_SERIAL}}", the root topic of a station that was never configured.
    static QString defaultRootTopic();

    QString clientId() const { return m_clientId; }
    void setClientId(const QString &clientId);
    QString username() const { return m_username; }
    void setUsername(const QString &username);
    //! In clear in memory only.
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    int keepAlive() const { return m_keepAlive; }
    //! Refuses a value outside 0…65535 seconds with errorOccurred() and keeps the current one.
    void setKeepAlive(int seconds);
    bool cleanSession() const { return m_cleanSession; }
    void setCleanSession(bool cleanSession);
    QString rootTopic() const { return m_rootTopic; }
    //! Stored as typed; the "{{" rule applies when the file is read.
    void setRootTopic(const QString &topic);
    QString commandTopic() const { return m_commandTopic; }
    void setCommandTopic(const QString &topic);
    QString responseTopic() const { return m_responseTopic; }
    void setResponseTopic(const QString &topic);
    //! The senders whose remote commands the MQTT service runs; none accepted when empty.
    QStringList acceptedSenders() const { return m_acceptedSenders; }
    //! Stores the names trimmed, without empty ones or repeats, in the order given.
    void setAcceptedSenders(const QStringList &senders);

    /*!
     * Test seam: the time a connection test waits for the broker's answer
     * (10000 ms unless changed); the failure text gives it in whole seconds.
     */
    void setConnectionTestTimeout(int milliseconds);
    int connectionTestTimeout() const { return m_testTimeoutMs; }

signals:
    void clientIdChanged();
    void usernameChanged();
    void passwordChanged();
    void keepAliveChanged();
    void cleanSessionChanged();
    void rootTopicChanged();
    void commandTopicChanged();
    void responseTopicChanged();
    void acceptedSendersChanged();

protected:
    void loadSpecificConfiguration(const QJsonObject &json) override;
    void saveSpecificConfiguration(QJsonObject &json) const override;
    void performConnectionTest() override;

private slots:
    void onTestClientConnected();
    void onTestClientDisconnected();
    void onTestClientError(const QString &message);
    void onTestClientTimeout();

private:
    //! Stores \a value, emits \a changed and then configurationChanged(); an equal value does nothing.
    template<typename T>
    void setValue(T &member, const T &value, void (BeMqttClient::*changed)());
    //! Releases the test's client and timer, then reports the one result of the test.
    void finishConnectionTest(bool success, const QString &message);

    QString m_clientId;
    QString m_username;
    QString m_password;
    int m_keepAlive = c_defaultKeepAlive;
    bool m_cleanSession = true;
    QString m_rootTopic;
    QString m_commandTopic;
    QString m_responseTopic;
    QStringList m_acceptedSenders;
    // Its text in the file, kept while the password is unchanged.
    mutable StoredPassword m_storedPassword;
    QPointer<DMqttClient> m_testClient;
    QPointer<QTimer> m_testTimer;
    bool m_testConnected = false;
    int m_testTimeoutMs = c_defaultTestTimeoutMs;
};
