#pragma once

// A QTcpSocket with no descriptor and no network under it, for the targets
// of parsers that read a socket: the code under test holds it as its link,
// finds it connected, reads what the target hands it and writes into a
// buffer the target may look at. Nothing is polled: feed() emits
// readyRead() at once, so the parser has taken the bytes in when it
// returns, and connectToHost() connects with the next delivery of posted
// calls (QCoreApplication::sendPostedEvents()).
//
// Everything the parsers call on their socket goes through a virtual
// function of QIODevice or QAbstractSocket, or through one that only reads
// the socket's state, so that the socket engine, which this socket never
// has, is never reached.

#include <QByteArray>
#include <QHostAddress>
#include <QMetaObject>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>

namespace StationFuzz {

class InProcessSocket : public QTcpSocket
{
public:
    //! Whether connectToHost() connects (the default) or leaves the socket unconnected, as a refused peer does.
    enum class Peer { Answers, Refuses };

    //! How the socket starts: connected, as a server's accepted one, or waiting for connectToHost().
    enum class Start { Connected, Unconnected };

    //! A socket connected to a peer on 127.0.0.1, or, with Start::Unconnected, one a client connects.
    explicit InProcessSocket(QObject *parent = nullptr, Start start = Start::Connected)
        : QTcpSocket(parent)
    {
        if (start == Start::Connected)
            becomeConnected();
    }

    //! How a later connectToHost() ends.
    void setPeer(Peer peer) { m_peer = peer; }

    /*!
     * Hands \a bytes to the reader as one read of the socket: readyRead() is
     * emitted before this returns, as long as the socket is open. Bytes the
     * reader leaves wait for its next read.
     */
    void feed(const QByteArray &bytes)
    {
        if (state() != ConnectedState || bytes.isEmpty())
            return;
        if (m_readAt == m_incoming.size()) {
            m_incoming = bytes;
            m_readAt = 0;
        } else {
            m_incoming.append(bytes);
        }
        emit readyRead();
    }

    //! Tells the writer that everything written so far was taken by the peer (bytesWritten()).
    void takeWritten()
    {
        const qint64 taken = m_written.size() - m_reportedWritten;
        m_reportedWritten = m_written.size();
        if (taken > 0 && state() == ConnectedState)
            emit bytesWritten(taken);
    }

    //! What was written to the socket since clearWritten(), up to a bound (parsers' replies are checked by their heads).
    const QByteArray &written() const { return m_written; }
    void clearWritten()
    {
        m_written.clear();
        m_reportedWritten = 0;
    }
    //! Also keeps what is written in \a sink (up to the same bound), which may outlive the socket.
    void keepWrittenIn(QByteArray *sink) { m_sink = sink; }

    //! The peer hangs up: what waits is dropped and the socket is disconnected.
    void hangUp() { closeLink(); }

    qint64 bytesAvailable() const override { return pending() + QTcpSocket::bytesAvailable(); }
    qint64 bytesToWrite() const override { return 0; }
    bool canReadLine() const override
    {
        return m_incoming.indexOf('\n', m_readAt) >= 0 || QTcpSocket::canReadLine();
    }
    bool atEnd() const override { return pending() == 0 && QTcpSocket::atEnd(); }
    qintptr socketDescriptor() const override { return -1; }
    void setSocketOption(SocketOption, const QVariant &) override {}
    QVariant socketOption(SocketOption) override { return QVariant(); }
    void setReadBufferSize(qint64) override {}
    bool waitForConnected(int = 30000) override { return state() == ConnectedState; }
    bool waitForReadyRead(int = 30000) override { return false; }
    bool waitForBytesWritten(int = 30000) override { return false; }
    bool waitForDisconnected(int = 30000) override { return state() == UnconnectedState; }

    void connectToHost(const QString &, quint16, OpenMode = ReadWrite, NetworkLayerProtocol = AnyIPProtocol) override
    {
        if (state() != UnconnectedState)
            return;
        // As over a network, the outcome comes from the event loop: here,
        // with the next delivery of posted calls.
        setSocketState(ConnectingState);
        emit stateChanged(ConnectingState);
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (state() != ConnectingState)
                    return;
                if (m_peer == Peer::Refuses) {
                    setSocketState(UnconnectedState);
                    setSocketError(ConnectionRefusedError);
                    emit stateChanged(UnconnectedState);
                    emit errorOccurred(ConnectionRefusedError);
                    return;
                }
                becomeConnected();
                emit stateChanged(ConnectedState);
                emit connected();
            },
            Qt::QueuedConnection);
    }
    void connectToHost(const QHostAddress &, quint16, OpenMode = ReadWrite) override
    {
        connectToHost(QString(), 0);
    }
    void disconnectFromHost() override { closeLink(); }
    void close() override { closeLink(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Read from an offset, not by removing from the front: a flood read
        // in small pieces costs its length once, not its length per piece.
        const qint64 count = std::min<qint64>(maxSize, pending());
        if (count > 0) {
            std::memcpy(data, m_incoming.constData() + m_readAt, size_t(count));
            m_readAt += int(count);
        }
        if (m_readAt == m_incoming.size()) {
            m_incoming.clear();
            m_readAt = 0;
        }
        return count;
    }
    qint64 readLineData(char *data, qint64 maxSize) override { return QIODevice::readLineData(data, maxSize); }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (state() != ConnectedState)
            return -1;
        for (QByteArray *kept : { &m_written, m_sink }) {
            if (kept && kept->size() < c_keptBytes)
                kept->append(data, int(std::min<qint64>(size, c_keptBytes - kept->size())));
        }
        return size;
    }

private:
    static constexpr int c_keptBytes = 64 * 1024;

    void becomeConnected()
    {
        setPeerAddress(QHostAddress::LocalHost);
        setPeerPort(8080);
        setLocalAddress(QHostAddress::LocalHost);
        setOpenMode(ReadWrite | Unbuffered);
        setSocketState(ConnectedState);
    }

    void closeLink()
    {
        if (state() == UnconnectedState)
            return;
        if (state() != ConnectedState) {
            // An attempt under way is given up without a word, as QAbstractSocket does.
            setSocketState(UnconnectedState);
            emit stateChanged(UnconnectedState);
            return;
        }
        m_incoming.clear();
        m_readAt = 0;
        setOpenMode(NotOpen);
        setSocketState(UnconnectedState);
        emit stateChanged(UnconnectedState);
        emit disconnected();
    }

    int pending() const { return m_incoming.size() - m_readAt; }

    QByteArray m_incoming;
    int m_readAt = 0;
    QByteArray m_written;
    QByteArray *m_sink = nullptr;
    qint64 m_reportedWritten = 0;
    Peer m_peer = Peer::Answers;
};

} // namespace StationFuzz
