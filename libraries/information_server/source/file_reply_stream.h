#pragma once

// Internal to the information server: the body of a file download, sent as its peer takes it.

#include <QObject>

#include <memory>

class QFile;
class QTcpSocket;

/*!
 * Sends a file as the rest of an HTTP reply whose head is already written:
 * a chunk at a time, and only while less than maxUnsentBytes of the reply
 * wait in the station (the socket's own buffer, and for TLS its encrypted
 * bytes). What the peer does not take stays in the file, so a peer that
 * never reads holds that bound of the station's memory and no more; the
 * worker's idle time drops it, since nothing of its reply is taken.
 *
 * A child of its socket: it goes with the socket. finished() follows the
 * last chunk handed to the socket; a file that ends early or cannot be read
 * ends the connection, since its announced length can no longer be met.
 */
class FileReplyStream : public QObject
{
    Q_OBJECT

public:
    //! The bytes read from the file at a time.
    static constexpr qint64 c_chunkSize = 32 * 1024;

    /*!
     * Sends the \a length bytes of \a file, open for reading, to \a socket
     * after what was written to it; start() begins.
     */
    FileReplyStream(QTcpSocket *socket, std::unique_ptr<QFile> file, qint64 length, qint64 maxUnsentBytes);
    ~FileReplyStream() override;

    //! Whether a file is still being sent to \a socket.
    static bool isSending(const QTcpSocket *socket);
    //! The bytes of \a socket's reply still in the station: its write buffer, and for TLS its encrypted bytes.
    static qint64 unsentBytes(const QTcpSocket *socket);

    void start();

Q_SIGNALS:
    //! The whole file was handed to the socket.
    void finished();

private:
    void sendMore();

    QTcpSocket *m_socket;
    std::unique_ptr<QFile> m_file;
    qint64 m_remaining;
    qint64 m_maxUnsentBytes;
    bool m_sending = false;
};
