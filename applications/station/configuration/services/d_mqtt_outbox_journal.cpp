#include <station/configuration/services/d_mqtt_outbox_journal.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDataStream>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

//! Begins every record, so that a reader finds the next one after a damaged one.
const QByteArray c_marker("MQOB", 4);
//! The marker, the body's length (32 bits) and its checksum (16 bits), all big-endian.
constexpr int c_headerSize = 4 + 4 + 2;
//! No message of the station comes near it: a length beyond it is damage.
constexpr quint32 c_maximumBody = 64 * 1024 * 1024;
constexpr QDataStream::Version c_streamVersion = QDataStream::Qt_5_15;

} // namespace

DMqttOutboxJournal::DMqttOutboxJournal(const QString &path)
    : m_path(path)
{
}

bool DMqttOutboxJournal::open()
{
    QMutexLocker lock(&m_mutex);
    const bool existed = QFileInfo::exists(m_path);
    // Each write returns once its record is on the disk itself, not only in
    // the kernel's cache: a power cut right after append() keeps the message.
    const int descriptor
        = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_DSYNC | O_CLOEXEC, 0666);
    const QString failure = descriptor < 0 ? qt_error_string(errno) : QString();
    // Unbuffered: each record leaves in the write that append() makes.
    if (descriptor < 0
        || !m_file.open(descriptor, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
            QFileDevice::AutoCloseHandle)) {
        if (descriptor >= 0)
            ::close(descriptor);
        D_STATIC_LOG(critical) << "ERROR: The MQTT outbox's journal" << m_path << "cannot be opened:"
                               << (failure.isEmpty() ? m_file.errorString() : failure)
                               << "; a message is on disk only once the outbox's database has it";
        return false;
    }
    // A file just made is found after a power cut only once its folder's entry is on the disk too.
    if (!existed)
        syncFolderOf(m_path);
    m_heldAtOpening = m_file.size();
    return true;
}

QByteArray DMqttOutboxJournal::record(const DMqttOutbox::Entry &entry)
{
    QByteArray body;
    {
        QDataStream stream(&body, QIODevice::WriteOnly);
        stream.setVersion(c_streamVersion);
        stream << entry.topic << entry.payload << qint32(entry.qos) << entry.retain;
    }
    QByteArray bytes(c_headerSize, Qt::Uninitialized);
    memcpy(bytes.data(), c_marker.constData(), 4);
    qToBigEndian<quint32>(quint32(body.size()), bytes.data() + 4);
    qToBigEndian<quint16>(qChecksum(body.constData(), uint(body.size())), bytes.data() + 8);
    return bytes + body;
}

bool DMqttOutboxJournal::append(const DMqttOutbox::Entry &entry)
{
    const QByteArray bytes = record(entry);
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return false;
    if (m_file.write(bytes) != bytes.size()) {
        // A disk that is full, most likely: the database may still take it.
        if (!std::exchange(m_failureLogged, true))
            D_STATIC_LOG(critical) << "ERROR: The MQTT outbox's journal" << m_path
                                   << "does not take messages:" << m_file.errorString();
        return false;
    }
    ++m_unsettled;
    return true;
}

void DMqttOutboxJournal::settle(int count)
{
    QMutexLocker lock(&m_mutex);
    m_unsettled = qMax(0, m_unsettled - count);
    // The next record goes to the start again: the file is opened for appending.
    if (m_unsettled == 0 && m_file.isOpen() && m_file.size() > 0) {
        // The writes are synced as they go, a truncation is not: the
        // messages settled would otherwise come back after a power cut.
        if (!m_file.resize(0) || ::fdatasync(m_file.handle()) != 0)
            D_STATIC_LOG(warning) << "WARNING: The MQTT outbox's journal" << m_path
                                  << "cannot be emptied:" << m_file.errorString();
    }
}

void DMqttOutboxJournal::holdBack(int count)
{
    QMutexLocker lock(&m_mutex);
    m_unsettled += count;
}

void DMqttOutboxJournal::close()
{
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return;
    const bool empty = m_file.size() == 0;
    m_file.close();
    if (empty)
        QFile::remove(m_path);
}

QList<DMqttOutbox::Entry> DMqttOutboxJournal::read(const QString &path, qint64 length)
{
    QList<DMqttOutbox::Entry> entries;
    QFile file(path);
    if (length <= 0 || !file.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray bytes = file.read(length);
    int at = bytes.indexOf(c_marker);
    while (at >= 0 && bytes.size() - at >= c_headerSize) {
        const quint32 bodySize = qFromBigEndian<quint32>(bytes.constData() + at + 4);
        const quint16 checksum = qFromBigEndian<quint16>(bytes.constData() + at + 8);
        const int bodyAt = at + c_headerSize;
        if (bodySize > c_maximumBody || bodySize > quint32(bytes.size() - bodyAt)
            || qChecksum(bytes.constData() + bodyAt, bodySize) != checksum) {
            at = bytes.indexOf(c_marker, at + 1);
            continue;
        }
        QDataStream stream(bytes.mid(bodyAt, int(bodySize)));
        stream.setVersion(c_streamVersion);
        DMqttOutbox::Entry entry;
        qint32 qos = 1;
        stream >> entry.topic >> entry.payload >> qos >> entry.retain;
        if (stream.status() == QDataStream::Ok && !entry.topic.isEmpty()) {
            entry.qos = qBound(0, int(qos), 2);
            entries.append(entry);
        }
        at = bytes.indexOf(c_marker, bodyAt + int(bodySize));
    }
    return entries;
}
