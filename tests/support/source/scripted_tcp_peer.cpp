/*
 * Plays the far end of a TCP connection on the loopback address: it records each read with its
 * time and answers through a script. The script is a function that turns the bytes read into a
 * list of chunks, each with a delay, which are sent one after the other from timers. Answers go to
 * the current client, and a new connection takes that place from the one before.
 */
#include <test_support/scripted_tcp_peer.h>

#include <test_support/wait_helpers.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace StationTest {

ScriptedTcpPeer::ScriptedTcpPeer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedTcpPeer::takeClient);
    m_server->listen(QHostAddress::LocalHost, 0);
    m_clock.start();
}

ScriptedTcpPeer::~ScriptedTcpPeer()
{
    if (m_client)
        m_client->abort();
}

bool ScriptedTcpPeer::isListening() const
{
    return m_server->isListening();
}

quint16 ScriptedTcpPeer::port() const
{
    return m_server->serverPort();
}

void ScriptedTcpPeer::setScript(const Script &script)
{
    m_script = script;
}

void ScriptedTcpPeer::answerEveryRead(const QByteArray &bytes)
{
    // The script ignores what was read and answers with one chunk without delay. It holds its own
    // copy of the bytes, since it outlives this call.
    m_script = [bytes](const QByteArray &) { return QList<Chunk> { { bytes, 0 } }; };
}

void ScriptedTcpPeer::beSilent()
{
    // Without a script, reads are still recorded but not answered.
    m_script = Script();
}

bool ScriptedTcpPeer::send(const QByteArray &bytes)
{
    if (!hasClient())
        return false;
    // True means that the socket took all bytes for sending, not that the client has read them.
    return m_client->write(bytes) == bytes.size();
}

void ScriptedTcpPeer::closeClient()
{
    if (m_client)
        m_client->disconnectFromHost();
}

bool ScriptedTcpPeer::hasClient() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

QByteArray ScriptedTcpPeer::allBytes() const
{
    // TCP may split or join what the client wrote, so the joined bytes don't depend on where the
    // reads fell.
    QByteArray bytes;
    for (const Read &read : m_reads)
        bytes += read.bytes;
    return bytes;
}

bool ScriptedTcpPeer::waitForReads(int count, int timeoutMs) const
{
    return waitUntil([this, count] { return m_reads.size() >= count; }, timeoutMs);
}

bool ScriptedTcpPeer::waitForConnections(int count, int timeoutMs) const
{
    return waitUntil([this, count] { return m_connections >= count; }, timeoutMs);
}

void ScriptedTcpPeer::takeClient()
{
    // One signal may stand for several waiting connections, so all are taken; the last one stays
    // the client.
    while (QTcpSocket *next = m_server->nextPendingConnection()) {
        // One client at a time: a newcomer replaces the one before.
        if (m_client)
            m_client->abort();
        m_client = next;
        next->setParent(this);
        ++m_connections;
        connect(next, &QTcpSocket::readyRead, this, &ScriptedTcpPeer::readClient);
        connect(next, &QTcpSocket::disconnected, next, &QObject::deleteLater);
    }
}

void ScriptedTcpPeer::readClient()
{
    auto *client = qobject_cast<QTcpSocket *>(sender());
    if (!client)
        return;
    const QByteArray bytes = client->readAll();
    if (bytes.isEmpty())
        return;
    // Recorded before the signal and the script, so both find this read in the record already.
    m_reads.append({ m_clock.elapsed(), bytes });
    emit sigRead(bytes);
    if (m_script && client == m_client)
        writeChunks(m_script(bytes));
}

void ScriptedTcpPeer::writeChunks(QList<Chunk> chunks)
{
    if (chunks.isEmpty())
        return;
    const Chunk first = chunks.takeFirst();
    // Each delay counts from the chunk before: delays of 10 and 20 ms send at about 10 and 30 ms.
    // Even a delay of 0 goes through the event loop. The timer is bound to this object, so chunks
    // still waiting are dropped with it.
    QTimer::singleShot(first.delayMs, this, [this, first, chunks] {
        // A chunk that falls due without a connected client is dropped, and the chunks after it
        // keep their times.
        send(first.bytes);
        writeChunks(chunks);
    });
}

} // namespace StationTest
