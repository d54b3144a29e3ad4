#include "file_reply_stream.h"

#include <utilities/logging/d_utilities_log.h>

#include <QFile>
#include <QSslSocket>
#include <QTcpSocket>

FileReplyStream::FileReplyStream(QTcpSocket *socket, std::unique_ptr<QFile> file, qint64 length, qint64 maxUnsentBytes)
    : QObject(socket)
    , m_socket(socket)
    , m_file(std::move(file))
    , m_remaining(length)
    , m_maxUnsentBytes(qMax<qint64>(1, maxUnsentBytes))
{
    setObjectName(QStringLiteral("fileReplyStream"));
}

FileReplyStream::~FileReplyStream() = default;

bool FileReplyStream::isSending(const QTcpSocket *socket)
{
    const auto *stream = socket ? socket->findChild<FileReplyStream *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return stream && stream->m_sending;
}

qint64 FileReplyStream::unsentBytes(const QTcpSocket *socket)
{
    qint64 unsent = socket->bytesToWrite();
    if (const auto *tls = qobject_cast<const QSslSocket *>(socket))
        unsent += tls->encryptedBytesToWrite();
    return unsent;
}

void FileReplyStream::start()
{
    m_sending = true;
    connect(m_socket, &QTcpSocket::bytesWritten, this, &FileReplyStream::sendMore);
    if (auto *tls = qobject_cast<QSslSocket *>(m_socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, &FileReplyStream::sendMore);
    sendMore();
}

void FileReplyStream::sendMore()
{
    if (!m_sending)
        return;
    while (m_remaining > 0) {
        const qint64 room = m_maxUnsentBytes - unsentBytes(m_socket);
        if (room <= 0)
            return; // the peer takes some first
        const QByteArray chunk = m_file->read(qMin(qMin(c_chunkSize, room), m_remaining));
        if (chunk.isEmpty()) {
            D_LOG(critical) << "[ResultsServer] ERROR: File" << m_file->fileName() << "ended" << m_remaining
                            << "bytes before its announced length, connection dropped";
            m_sending = false;
            m_socket->abort();
            return;
        }
        m_remaining -= chunk.size();
        if (m_socket->write(chunk) != chunk.size()) {
            m_sending = false;
            m_socket->abort();
            return;
        }
    }
    m_sending = false;
    disconnect(m_socket, nullptr, this, nullptr);
    m_file.reset();
    emit finished();
    deleteLater();
}
