/*
 * Acts as a small MQTT broker inside the test's event loop, for a single client whose
 * acknowledgements the test can delay or withhold. onReadyRead() collects bytes and cuts them into
 * whole packets, and handlePacket() records publications and answers. Nothing is forwarded to
 * subscribers. The buffer and the connected flag belong to the current connection and are reset
 * when a new one takes over.
 */
#include <test_support/mqtt/scripted_mqtt_broker.h>

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace StationTest {

namespace {

// Reads a big-endian word. Callers make sure that bytes at and at + 1 exist.
quint16 word(const QByteArray &bytes, int at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

QByteArray packet(quint8 header, const QByteArray &body)
{
    // Every answer here is shorter than 128 bytes: one length byte.
    return QByteArray(1, char(header)) + char(body.size()) + body;
}

} // namespace

ScriptedMqttBroker::ScriptedMqttBroker(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedMqttBroker::onNewConnection);
}

ScriptedMqttBroker::~ScriptedMqttBroker() = default;

bool ScriptedMqttBroker::start()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 ScriptedMqttBroker::port() const
{
    return m_server->serverPort();
}

bool ScriptedMqttBroker::hasClient() const
{
    // An open socket is not enough: the client must have sent its CONNECT too.
    return m_connected && m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void ScriptedMqttBroker::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // One client at a time: a reconnection takes the place of the last one.
        if (m_client)
            m_client->deleteLater();
        m_client = socket;
        // Half a packet left by the previous connection would otherwise be read as the start of
        // this one.
        m_buffer.clear();
        m_connected = false;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void ScriptedMqttBroker::onReadyRead(QTcpSocket *socket)
{
    // A replaced socket lives until its deleteLater() runs and may still deliver data, which must
    // not reach the new client's buffer.
    if (socket != m_client)
        return;
    m_buffer += socket->readAll();
    // One read may bring several packets or part of one, so packets are taken until the rest is
    // incomplete.
    for (;;) {
        // Fixed header, then the remaining length in 7-bit groups.
        if (m_buffer.size() < 2)
            return;
        int length = 0;
        int multiplier = 1;
        int at = 1;
        bool complete = false;
        // The length takes at most four bytes, lowest group first. C1 02 gives 65 + 2 * 128 = 321;
        // at is then 3, so the packet is whole at 324 bytes.
        while (at < m_buffer.size() && at <= 4) {
            const quint8 byte = quint8(m_buffer.at(at++));
            length += (byte & 0x7f) * multiplier;
            multiplier *= 128;
            if ((byte & 0x80) == 0) {
                complete = true;
                break;
            }
        }
        if (!complete || m_buffer.size() < at + length)
            return;
        const quint8 header = quint8(m_buffer.at(0));
        const QByteArray body = m_buffer.mid(at, length);
        m_buffer.remove(0, at + length);
        handlePacket(socket, header, body);
    }
}

void ScriptedMqttBroker::handlePacket(QTcpSocket *socket, quint8 header, const QByteArray &body)
{
    switch (header >> 4) {
    case 1: // CONNECT
        m_connected = true;
        // No session present and return code 0: every CONNECT is accepted.
        socket->write(packet(0x20, QByteArray::fromHex("0000")));
        break;
    case 3: { // PUBLISH
        if (body.size() < 2)
            return;
        const int topicLength = word(body, 0);
        Publication publication;
        publication.topic = QString::fromUtf8(body.mid(2, topicLength));
        // The flags are the low bits of the header: 0x33 is a PUBLISH with QoS 1 and retain set.
        publication.qos = (header >> 1) & 0x3;
        publication.retain = (header & 0x1) != 0;
        int at = 2 + topicLength;
        QByteArray packetId;
        // Only QoS 1 and 2 carry a packet id between topic and payload; at QoS 0 the payload
        // follows the topic directly.
        if (publication.qos > 0) {
            packetId = body.mid(at, 2);
            at += 2;
        }
        publication.payload = body.mid(at);
        m_publications.append(publication);
        emit published(publication.topic, publication.payload);
        // A negative delay withholds the acknowledgement for good, and the publication stays
        // unacknowledged.
        if (publication.qos == 1 && m_acknowledgementDelayMs >= 0) {
            // The index is kept because a reference into the list could dangle once later
            // publications are appended.
            const int index = m_publications.size() - 1;
            const QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(m_acknowledgementDelayMs, this, [this, guarded, packetId, index] {
                if (!guarded)
                    return;
                guarded->write(packet(0x40, packetId));
                m_publications[index].acknowledged = true;
            });
        }
        break;
    }
    case 8: { // SUBSCRIBE: every filter granted QoS 1
        if (body.size() < 2)
            return;
        QByteArray granted = body.left(2);
        int at = 2;
        while (at + 2 <= body.size()) {
            // A filter is two length bytes, its text and a QoS byte, so "a/b" takes 2 + 3 + 1 = 6
            // bytes. The answer needs one code per filter, after the packet id.
            at += 2 + word(body, at) + 1;
            granted += char(1);
        }
        socket->write(packet(0x90, granted));
        break;
    }
    case 10: // UNSUBSCRIBE
        socket->write(packet(0xB0, body.left(2)));
        break;
    case 12: // PINGREQ
        socket->write(packet(0xD0, QByteArray()));
        break;
    case 14: // DISCONNECT
        m_sawDisconnect = true;
        socket->disconnectFromHost();
        break;
    default:
        break;
    }
}

} // namespace StationTest
