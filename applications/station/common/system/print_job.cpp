/*
 * Delivers a file's bytes to a TCP printer on a worker thread, with blocking socket calls in place
 * of an event loop. run() turns the outcome of deliver() into one result text. The values given to
 * the constructor are const, so the worker reads them without a lock.
 */
#include <station/common/system/print_job.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QUrl>

PrintJob::PrintJob(const QString &host, int port, const QString &fileName, QObject *parent, int timeoutMs)
    : QThread(parent)
    , m_host(host)
    , m_port(port)
    , m_fileName(fileName)
    , m_timeoutMs(timeoutMs)
{
}

// The worker reads this object's members, so the wait has to come before they are destroyed.
PrintJob::~PrintJob()
{
    wait();
}

QString PrintJob::hostOfAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.contains(QLatin1String("://")))
        return QUrl(trimmed).host();
    // A bare host, perhaps with a port or a path after it.
    return QUrl(QStringLiteral("socket://") + trimmed).host();
}

void PrintJob::run()
{
    if (m_fileName.isEmpty()) {
        Q_EMIT resultReady(QString());
        return;
    }
    Q_EMIT resultReady(deliver() ? QStringLiteral("Done") : QStringLiteral("Fail"));
}

bool PrintJob::deliver() const
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        D_LOG(critical) << "ERROR: PrintJob: cannot read" << qUtf8Printable(m_fileName) << ":"
                        << qUtf8Printable(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Checked before the cast to quint16, which would wrap 74636 to 9100.
    if (m_host.isEmpty() || m_port <= 0 || m_port > 65535) {
        D_LOG(critical) << "ERROR: PrintJob: no printer at" << qUtf8Printable(m_host) << "port" << m_port;
        return false;
    }

    const QDeadlineTimer deadline(m_timeoutMs);
    // What one step uses up is gone for the next; a spent deadline gives 0.
    const auto remaining = [&deadline] { return int(qMax<qint64>(0, deadline.remainingTime())); };
    QTcpSocket socket;
    socket.connectToHost(m_host, quint16(m_port));
    if (!socket.waitForConnected(remaining())) {
        D_LOG(critical) << "ERROR: PrintJob: cannot reach" << qUtf8Printable(m_host) << "port" << m_port << ":"
                        << qUtf8Printable(socket.errorString());
        return false;
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 chunk = socket.write(bytes.constData() + written, bytes.size() - written);
        if (chunk < 0)
            break;
        written += chunk;
    }
    // write() only queues the bytes in the socket; with no event loop here, these waits push them
    // out.
    while (written == bytes.size() && socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(remaining()))
            break;
    }
    if (written != bytes.size() || socket.bytesToWrite() > 0) {
        D_LOG(critical) << "ERROR: PrintJob: sending to" << qUtf8Printable(m_host) << "port" << m_port
                        << "failed:" << qUtf8Printable(socket.errorString());
        return false;
    }
    socket.disconnectFromHost();
    // The socket may be unconnected already, and waitForDisconnected() returns false in that
    // state, so the state is tested first.
    if (socket.state() != QAbstractSocket::UnconnectedState && !socket.waitForDisconnected(remaining())) {
        D_LOG(critical) << "ERROR: PrintJob: the printer at" << qUtf8Printable(m_host) << "port" << m_port
                        << "did not close the connection in time";
        return false;
    }
    return true;
}
