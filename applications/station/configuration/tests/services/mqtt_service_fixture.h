#pragma once

#include <station/configuration/tests/services/service_test_fixture.h>

#include <mqtt/d_mqtt_client.h>
#include <station/configuration/services/d_mqtt_service.h>
#include <station/configuration/services/d_mqtt_service_p.h>
#include <station/common/d_system_variables.h>
#include <station/common/i_application_information.h>
#include <station/configuration/tests/services/mqtt_envelope.h>
#include <test_support/mqtt/mosquitto_broker.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace MqttServiceTest {

//! The application's identity as the system variables read it.
class StationIdentity : public QObject, public IApplicationInformation
{
    Q_OBJECT
    Q_INTERFACES(IApplicationInformation)

public:
    explicit StationIdentity(const QString &serialNumber)
        : m_serialNumber(serialNumber)
    {
    }
    QString getHalvoSerialNumber() const override { return m_serialNumber; }
    QString version() const override { return QStringLiteral("4.2.0"); }

private:
    QString m_serialNumber;
};

/*!
 * A TCP relay between the station and the broker on 127.0.0.1, so that a
 * test can break the link as a network would: cut() drops both sides at
 * once without an MQTT DISCONNECT, and while held every new connection is
 * dropped as soon as it is accepted. While stalled, the relay passes
 * nothing on in either direction and drops what it reads, as a link that
 * went dead before either side noticed.
 */
class BrokerLink : public QObject
{
    Q_OBJECT

public:
    explicit BrokerLink(quint16 brokerPort)
        : m_brokerPort(brokerPort)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &BrokerLink::accept);
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    void hold(bool held) { m_held = held; }
    void stall(bool stalled) { m_stalled = stalled; }
    //! Connections relayed so far.
    int relayedCount() const { return m_relayed; }

    void cut()
    {
        for (const auto &pair : qAsConst(m_pairs)) {
            if (pair.first)
                pair.first->abort();
            if (pair.second)
                pair.second->abort();
        }
        m_pairs.clear();
    }

private:
    void accept()
    {
        while (QTcpSocket *station = m_server.nextPendingConnection()) {
            station->setParent(this);
            if (m_held) {
                station->abort();
                station->deleteLater();
                continue;
            }
            ++m_relayed;
            auto *broker = new QTcpSocket(this);
            m_pairs.append(qMakePair(QPointer<QTcpSocket>(station), QPointer<QTcpSocket>(broker)));
            connect(broker, &QTcpSocket::connected, station, [station, broker] { broker->write(station->readAll()); });
            connect(station, &QTcpSocket::readyRead, broker, [this, station, broker] {
                // Kept for the broker's connection until it is up; dropped while stalled.
                if (broker->state() != QAbstractSocket::ConnectedState)
                    return;
                const QByteArray bytes = station->readAll();
                if (!m_stalled)
                    broker->write(bytes);
            });
            connect(broker, &QTcpSocket::readyRead, station, [this, station, broker] {
                const QByteArray bytes = broker->readAll();
                if (!m_stalled)
                    station->write(bytes);
            });
            connect(station, &QTcpSocket::disconnected, broker, &QTcpSocket::disconnectFromHost);
            connect(broker, &QTcpSocket::disconnected, station, &QTcpSocket::disconnectFromHost);
            broker->connectToHost(QHostAddress::LocalHost, m_brokerPort);
        }
    }

    QTcpServer m_server;
    quint16 m_brokerPort;
    bool m_held = false;
    bool m_stalled = false;
    int m_relayed = 0;
    QList<QPair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_pairs;
};

/*!
 * The MQTT service's tests: the station and its certificates, Debian's
 * mosquitto with a TLS listener trusting the station CA, and the
 * configuration file of the service.
 */
class MqttServiceFixture : public ServiceTestFixture
{
    Q_OBJECT

protected:
    void startBroker()
    {
        startStation();
        const StationTest::TlsIdentity server = m_certificates->server();
        m_broker.setTls({ m_certificates->caCertificatePath(), server.certificatePath, server.keyPath });
        QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    }

    QString configPath() const { return QDir(m_configDir).filePath(QStringLiteral("config_mqtt_client.json")); }
    //! Where the service keeps the production messages the broker has not acknowledged.
    QString outboxPath() const { return QDir(m_configDir).filePath(QStringLiteral("mqtt_outbox.sqlite")); }

    void writeConfig(const QJsonObject &config) const
    {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = QJsonDocument(config).toJson();
        QCOMPARE(file.write(bytes), bytes.size());
    }

    //! An enabled service on \a port whose root topic is "FACTORY", accepting the sender "mes-01".
    static QJsonObject brokerConfig(quint16 port, const QString &clientId)
    {
        return QJsonObject {
            { QStringLiteral("enabled"), true },
            { QStringLiteral("serverAddress"), QStringLiteral("127.0.0.1") },
            { QStringLiteral("port"), port },
            { QStringLiteral("clientId"), clientId },
            { QStringLiteral("rootTopic"), QStringLiteral("FACTORY") },
            { QStringLiteral("acceptedSenders"), QJsonArray { QStringLiteral("mes-01") } },
        };
    }

    /*!
     * Starts \a service from the file with the station's identity, serial
     * number \a serial, and (\a withResolver) system variables that know it.
     */
    bool start(DMqttService &service, const QString &serial, bool withResolver = true)
    {
        if (withResolver) {
            m_variables.reset();
            m_identity = std::make_unique<StationIdentity>(serial);
            m_variables = std::make_unique<DSystemVariables>(m_identity.get());
            service.setSystemVariables(m_variables.get());
        }
        return service.loadConfigAndStart(configPath(), serial, QStringLiteral("4.2.0"), QStringLiteral("Debian 12"),
            QStringLiteral("ST-01"), nullptr);
    }

    /*!
     * The QoS of each message the broker delivered to \a subscriber, in
     * order, from mosquitto_sub's debug lines. It subscribes with QoS 1, so
     * a message published with QoS 0 comes with 0.
     */
    static QList<int> deliveredQos(const StationTest::MosquittoSubscriber &subscriber)
    {
        QList<int> levels;
        static const QRegularExpression line(QStringLiteral("received PUBLISH \\(d\\d, q(\\d), r\\d, m\\d+, '"));
        QRegularExpressionMatchIterator match = line.globalMatch(subscriber.output());
        while (match.hasNext())
            levels << match.next().captured(1).toInt();
        return levels;
    }

    static DMqttClient *clientOf(DMqttService &service) { return DMqttServicePrivate::get(&service)->m_client; }
    //! Waits until the client is ready and the outbox has read its file, whose messages are then sent.
    static bool waitUntilReady(DMqttService &service)
    {
        return StationTest::waitUntil([&service] {
            return clientOf(service)->isReady() && !DMqttServicePrivate::get(&service)->m_outbox.isLoading();
        });
    }

    StationTest::MosquittoBroker m_broker;
    // The variables are a child of the identity: they go first.
    std::unique_ptr<StationIdentity> m_identity;
    std::unique_ptr<DSystemVariables> m_variables;
};

} // namespace MqttServiceTest
