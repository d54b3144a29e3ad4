#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace StationTest {

/*!
 * A Modbus TCP peer that answers from a script, for what a real server
 * never sends: exceptions from another unit, short, malformed, split or
 * stale replies, or silence.
 *
 * It listens on 127.0.0.1 and a free port and runs on the event loop of the
 * thread that made it. Each read of the socket counts as one request and is
 * recorded; it is answered with the next entry of the script, or with
 * silence when the script is empty. An entry is a list of chunks: the first
 * is written at once, each further one \c chunkDelayMs later, so that the
 * driver reads them apart.
 */
class ScriptedModbusResponder : public QObject
{
    Q_OBJECT

public:
    using Reply = QList<QByteArray>;

    explicit ScriptedModbusResponder(QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    //! Queues the answer to the next request.
    void addReply(const Reply &chunks);
    void addReply(const QByteArray &bytes) { addReply(Reply { bytes }); }
    //! Writes \a bytes to the client now, unasked.
    void push(const QByteArray &bytes);
    //! Drops the client's connection.
    void closeClient();

    QList<QByteArray> requests() const { return m_requests; }
    int chunkDelayMs = 60;

signals:
    void requestReceived(const QByteArray &request);
    void clientConnected();

private:
    void onReadyRead();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QList<Reply> m_script;
    QList<QByteArray> m_requests;
};

} // namespace StationTest
