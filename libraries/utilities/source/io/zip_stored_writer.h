#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QVector>

class QDateTime;

/*!
 * Writes a zip archive of stored (uncompressed) entries after a reserved
 * gap of zero bytes, with absolute offsets, as the station's archives have
 * always been laid out. libzip cannot leave such a gap, hence this writer.
 *
 * Only the classic format is written: an entry that would need the zip64
 * extensions is refused. The archive is built in a temporary file that
 * replaces the target only when finish() succeeds; a writer destroyed
 * before that leaves the target as it was.
 */
class ZipStoredWriter
{
public:
    static constexpr int c_reservedGap = 65537;

    explicit ZipStoredWriter(const QString &archivePath);

    //! Creates the temporary file and writes the gap.
    bool open();
    //! Adds the content of \a sourcePath as \a entryName; on failure the archive is as before.
    bool addFile(const QString &sourcePath, const QByteArray &entryName);
    //! Adds an empty entry \a entryName, which should end with "/".
    bool addDirectory(const QByteArray &entryName);
    //! Writes the central directory and puts the archive in place.
    bool finish();

private:
    struct Entry
    {
        QByteArray name;
        quint32 crc = 0;
        quint32 size = 0;
        quint32 offset = 0;
        quint16 dosTime = 0;
        quint16 dosDate = 0;
        bool directory = false;
    };

    bool canAdd(const QByteArray &entryName) const;
    bool writeLocalHeader(const Entry &entry);
    bool patchLocalHeader(const Entry &entry);
    bool rollBack(qint64 entryStart);
    static void setDosTime(Entry &entry, const QDateTime &time);
    static void appendSharedFields(QByteArray &bytes, const Entry &entry);
    static void appendCrcAndSizes(QByteArray &bytes, const Entry &entry);

    QSaveFile m_file;
    QVector<Entry> m_entries;
};
