#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

#include <test_support/wait_helpers.h>

class QTcpServer;
class QTcpSocket;

namespace StationTest {

/*!
 * The far end of a raw TCP link, on 127.0.0.1 and a port of its own: it
 * takes one client at a time, records every read with the time it came, and
 * answers each read as its script says (or stays silent).
 *
 * It lives on the test's thread and runs on its event loop, so the code
 * under test must run on another thread or the test must wait on signals.
 *
 * \code
 * ScriptedTcpPeer peer;
 * peer.answerEveryRead("OK\r\n");
 * // ... the driver connects to peer.port() and sends "T1\r"
 * QVERIFY(peer.waitForReads(1));
 * QCOMPARE(peer.reads().first().bytes, QByteArray("T1\r"));
 * \endcode
 */
class ScriptedTcpPeer : public QObject
{
    Q_OBJECT

public:
    struct Read
    {
        //! Milliseconds since the peer started listening.
        qint64 at = 0;
        QByteArray bytes;
    };

    //! One piece of an answer, written \a delayMs after the read (or after the previous piece).
    struct Chunk
    {
        QByteArray bytes;
        int delayMs = 0;
    };

    //! Gives the answer to one read; an empty list answers nothing.
    using Script = std::function<QList<Chunk>(const QByteArray &read)>;

    explicit ScriptedTcpPeer(QObject *parent = nullptr);
    ~ScriptedTcpPeer() override;

    //! Whether the peer listens; it starts listening on construction.
    bool isListening() const;
    quint16 port() const;

    void setScript(const Script &script);
    //! Answers every read with \a bytes.
    void answerEveryRead(const QByteArray &bytes);
    //! Answers nothing.
    void beSilent();

    //! Writes \a bytes to the client at once, unasked; false without a client.
    bool send(const QByteArray &bytes);
    //! Closes the client's connection; the peer still takes the next one.
    void closeClient();
    bool hasClient() const;
    //! How many clients connected so far.
    int connections() const { return m_connections; }

    QList<Read> reads() const { return m_reads; }
    //! Every byte read so far, in order.
    QByteArray allBytes() const;
    //! The milliseconds since the peer started listening.
    qint64 elapsed() const { return m_clock.elapsed(); }
    void clearReads() { m_reads.clear(); }

    //! Runs the event loop until \a count reads are recorded in all.
    bool waitForReads(int count, int timeoutMs = c_eventuallyMs) const;
    //! Runs the event loop until \a count clients have connected in all.
    bool waitForConnections(int count, int timeoutMs = c_eventuallyMs) const;

signals:
    void sigRead(const QByteArray &bytes);

private:
    void takeClient();
    void readClient();
    void writeChunks(QList<Chunk> chunks);

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    Script m_script;
    QList<Read> m_reads;
    QElapsedTimer m_clock;
    int m_connections = 0;
};

} // namespace StationTest
