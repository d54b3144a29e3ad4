/*
 * Plays prepared replies to a Modbus client from the test's event loop, without parsing what it
 * receives. Each batch of bytes that arrives counts as one request and uses up the next reply in
 * the script; once the script is empty, requests are only recorded.
 */
#include <test_support/modbus/scripted_modbus_responder.h>

#include <QHostAddress>
#include <QTimer>

namespace StationTest {

ScriptedModbusResponder::ScriptedModbusResponder(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Only one client is served: a new connection cuts off the previous one.
            if (m_client)
                m_client->abort();
            m_client = socket;
            connect(socket, &QTcpSocket::readyRead, this, &ScriptedModbusResponder::onReadyRead);
            emit clientConnected();
        }
    });
}

bool ScriptedModbusResponder::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void ScriptedModbusResponder::addReply(const Reply &chunks)
{
    m_script.append(chunks);
}

void ScriptedModbusResponder::push(const QByteArray &bytes)
{
    if (m_client)
        m_client->write(bytes);
}

void ScriptedModbusResponder::closeClient()
{
    if (m_client)
        m_client->disconnectFromHost();
}

void ScriptedModbusResponder::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    const QByteArray request = socket->readAll();
    m_requests.append(request);
    emit requestReceived(request);
    if (m_script.isEmpty())
        return;
    const Reply chunks = m_script.takeFirst();
    for (int i = 0; i < chunks.size(); ++i) {
        const QByteArray chunk = chunks.at(i);
        // Chunk 0 goes out at once and chunk i after i times chunkDelayMs, so three chunks leave
        // at 0, 1 and 2 delays.
        if (i == 0) {
            socket->write(chunk);
            continue;
        }
        // The socket may be deleted before the timer fires; the guarded pointer is then null.
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(chunkDelayMs * i, this, [target, chunk] {
            if (target)
                target->write(chunk);
        });
    }
}

} // namespace StationTest
