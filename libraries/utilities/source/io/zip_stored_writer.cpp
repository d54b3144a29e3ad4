#include "zip_stored_writer.h"

#include <utilities/io/d_utilities_files.h>

#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace {

constexpr quint32 c_localHeaderSignature = 0x04034b50;
constexpr quint32 c_centralHeaderSignature = 0x02014b50;
constexpr quint32 c_endOfCentralDirectorySignature = 0x06054b50;
constexpr int c_localHeaderSize = 30;
constexpr int c_localHeaderCrcOffset = 14;
constexpr quint16 c_version = 20; // 2.0: stored entries and folders
// Made on Unix: Info-ZIP's unzip takes the names of archives made on MS-DOS for its code page, even when they are
// marked UTF-8. The low byte of the attributes still carries the MS-DOS directory bit that other readers look at.
constexpr quint16 c_versionMadeBy = (3 << 8) | c_version;
constexpr quint32 c_fileAttributes = 0100644u << 16;
constexpr quint32 c_directoryAttributes = (040755u << 16) | 0x10;
constexpr quint16 c_flagUtf8Name = 0x0800;
constexpr quint16 c_methodStored = 0;
// Beyond these the classic format has no room; the zip64 extensions are not written.
constexpr qint64 c_maxOffset = 0xffffffffLL;
constexpr int c_maxEntries = 0xffff;
constexpr int c_maxNameLength = 0xffff;
constexpr int c_copyChunk = 64 * 1024;

void put16(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

void put32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

// Readers take names as code page 437 unless told they are UTF-8; plain ASCII needs no flag.
quint16 nameFlags(const QByteArray &name)
{
    for (const char c : name) {
        if (uchar(c) & 0x80)
            return c_flagUtf8Name;
    }
    return 0;
}

} // namespace

ZipStoredWriter::ZipStoredWriter(const QString &archivePath)
    : m_file(archivePath)
{
}

bool ZipStoredWriter::open()
{
    if (!m_file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray gap(c_reservedGap, '\0');
    return m_file.write(gap) == gap.size();
}

bool ZipStoredWriter::canAdd(const QByteArray &entryName) const
{
    return m_file.isOpen() && !entryName.isEmpty() && !entryName.startsWith('/') && entryName.size() <= c_maxNameLength
        && m_entries.size() < c_maxEntries;
}

bool ZipStoredWriter::addFile(const QString &sourcePath, const QByteArray &entryName)
{
    if (!canAdd(entryName))
        return false;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;

    const qint64 start = m_file.pos();
    Entry entry;
    entry.name = entryName;
    entry.offset = quint32(start);
    setDosTime(entry, source.fileTime(QFileDevice::FileModificationTime));
    if (!writeLocalHeader(entry))
        return rollBack(start);

    const qint64 dataStart = m_file.pos();
    qint64 size = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray buffer(c_copyChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(buffer.data(), buffer.size());
        if (read < 0)
            return rollBack(start);
        if (read == 0)
            break;
        size += read;
        if (dataStart + size > c_maxOffset)
            return rollBack(start);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(read));
        if (m_file.write(buffer.constData(), read) != read)
            return rollBack(start);
    }
    entry.crc = quint32(crc);
    entry.size = quint32(size);
    if (!patchLocalHeader(entry))
        return rollBack(start);
    m_entries.append(entry);
    return true;
}

bool ZipStoredWriter::addDirectory(const QByteArray &entryName)
{
    if (!canAdd(entryName))
        return false;
    const qint64 start = m_file.pos();
    Entry entry;
    entry.name = entryName;
    entry.offset = quint32(start);
    entry.directory = true;
    setDosTime(entry, QDateTime::currentDateTime());
    if (!writeLocalHeader(entry))
        return rollBack(start);
    m_entries.append(entry);
    return true;
}

bool ZipStoredWriter::finish()
{
    if (!m_file.isOpen())
        return false;
    const qint64 directoryOffset = m_file.pos();
    QByteArray directory;
    for (const Entry &entry : qAsConst(m_entries)) {
        put32(directory, c_centralHeaderSignature);
        put16(directory, c_versionMadeBy);
        appendSharedFields(directory, entry);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, entry.directory ? c_directoryAttributes : c_fileAttributes);
        put32(directory, entry.offset);
        directory.append(entry.name);
    }
    if (directoryOffset > c_maxOffset || directory.size() > c_maxOffset)
        return false;

    QByteArray end;
    put32(end, c_endOfCentralDirectorySignature);
    put16(end, 0); // this disk
    put16(end, 0); // disk of the central directory
    put16(end, quint16(m_entries.size()));
    put16(end, quint16(m_entries.size()));
    put32(end, quint32(directory.size()));
    put32(end, quint32(directoryOffset));
    put16(end, 0); // comment
    directory.append(end);
    // A failed write is remembered by the save file and makes the commit fail.
    m_file.write(directory);
    return commitSaveFile(m_file);
}

// From "version needed to extract" to the length of the extra field, local and central headers agree.
void ZipStoredWriter::appendSharedFields(QByteArray &bytes, const Entry &entry)
{
    put16(bytes, c_version); // needed to extract
    put16(bytes, nameFlags(entry.name));
    put16(bytes, c_methodStored);
    put16(bytes, entry.dosTime);
    put16(bytes, entry.dosDate);
    appendCrcAndSizes(bytes, entry);
    put16(bytes, quint16(entry.name.size()));
    put16(bytes, 0); // extra field
}

void ZipStoredWriter::appendCrcAndSizes(QByteArray &bytes, const Entry &entry)
{
    put32(bytes, entry.crc);
    put32(bytes, entry.size); // compressed: entries are stored
    put32(bytes, entry.size);
}

bool ZipStoredWriter::writeLocalHeader(const Entry &entry)
{
    QByteArray header;
    header.reserve(c_localHeaderSize + entry.name.size());
    put32(header, c_localHeaderSignature);
    appendSharedFields(header, entry);
    header.append(entry.name);
    return m_file.write(header) == header.size();
}

// The CRC and the size are known only once the data is written; they go back into the header.
bool ZipStoredWriter::patchLocalHeader(const Entry &entry)
{
    const qint64 end = m_file.pos();
    QByteArray fields;
    appendCrcAndSizes(fields, entry);
    return m_file.seek(entry.offset + c_localHeaderCrcOffset) && m_file.write(fields) == fields.size()
        && m_file.seek(end);
}

bool ZipStoredWriter::rollBack(qint64 entryStart)
{
    m_file.resize(entryStart);
    m_file.seek(entryStart);
    return false;
}

void ZipStoredWriter::setDosTime(Entry &entry, const QDateTime &time)
{
    // MS-DOS time covers 1980 to 2107 in local time, to the even second.
    QDateTime local = time.toLocalTime();
    if (!local.isValid() || local.date().year() < 1980)
        local = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    else if (local.date().year() > 2107)
        local = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    const QDate date = local.date();
    const QTime clock = local.time();
    entry.dosDate = quint16(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
    entry.dosTime = quint16((clock.hour() << 11) | (clock.minute() << 5) | (clock.second() / 2));
}
