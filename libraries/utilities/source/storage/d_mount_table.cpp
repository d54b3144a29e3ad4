/*
 * Reads the system's mount table and tells which mount holds a path, which SMB share comes from a
 * given source and whether a folder is a mount point. DMountTable::read() opens the file named by
 * mountTablePath(), and parse() turns its lines into the entries that the lookups search in file
 * order. A table is a picture of the moment it was read, so isActiveMountPoint() reads a new one
 * at each call. The path setting is shared by the whole process and guarded by a mutex.
 */
#include <utilities/storage/d_mount_table.h>

#include <utilities/io/d_utilities_files.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {

QMutex s_tableMutex;
QString s_tablePath;

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel writes blanks and back-slashes of a field as "\ooo".
QString decodeMountField(const QByteArray &field)
{
    // The bytes are collected first and decoded as UTF-8 at the end, since one character may span
    // several escapes.
    QByteArray decoded;
    decoded.reserve(field.size());
    const auto digit = [&field](int at) { return field.at(at) - '0'; };
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size() && isOctalDigit(field.at(i + 1))
            && isOctalDigit(field.at(i + 2)) && isOctalDigit(field.at(i + 3))) {
            // Three octal digits make one byte: "\040" gives 0 << 6 | 4 << 3 | 0 = 32, a blank.
            decoded.append(char(digit(i + 1) << 6 | digit(i + 2) << 3 | digit(i + 3)));
            i += 3;
        } else {
            decoded.append(field.at(i));
        }
    }
    return QString::fromUtf8(decoded);
}

bool isOneOf(const QString &type, std::initializer_list<const char *> types)
{
    for (const char *candidate : types) {
        if (type == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

bool DMountEntry::isSmbShare() const
{
    return isOneOf(type, {"cifs", "smb3", "smbfs"});
}

bool DMountEntry::isNetworkMount() const
{
    return isSmbShare() || isOneOf(type, {"nfs", "nfs4", "fuse.sshfs"});
}

bool DMountEntry::holds(const QString &absolutePath) const
{
    return QDir::isAbsolutePath(absolutePath) && isFileInDirectoryTree(mountPoint, absolutePath);
}

std::optional<DMountTable> DMountTable::read()
{
    QFile table(mountTablePath());
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    // procfs files report a size of 0, so read up to the end rather than by size.
    return parse(table.readAll());
}

DMountTable DMountTable::parse(const QByteArray &text)
{
    DMountTable table;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Source, mount point and type are the first three fields; blank and shorter lines are
        // passed over.
        if (fields.size() < 3)
            continue;
        table.m_entries.append({decodeMountField(fields.at(0)), QDir::cleanPath(decodeMountField(fields.at(1))),
            decodeMountField(fields.at(2))});
    }
    return table;
}

std::optional<DMountEntry> DMountTable::mountHolding(const QString &absolutePath) const
{
    std::optional<DMountEntry> holder;
    for (const DMountEntry &entry : m_entries) {
        // The longest mount point is the closest one: for /mnt/usb/a, /mnt/usb wins over /. At
        // equal length the later line wins, as a later mount covers an earlier one at the same
        // place.
        if (entry.holds(absolutePath) && (!holder || entry.mountPoint.size() >= holder->mountPoint.size()))
            holder = entry;
    }
    return holder;
}

std::optional<DMountEntry> DMountTable::smbShareWithSource(const QString &source) const
{
    for (const DMountEntry &entry : m_entries) {
        if (entry.isSmbShare() && entry.source.compare(source, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

QString mountTablePath()
{
    QMutexLocker locker(&s_tableMutex);
    return s_tablePath.isEmpty() ? QString::fromLatin1(DefaultMountTablePath) : s_tablePath;
}

void setMountTablePath(const QString &path)
{
    QMutexLocker locker(&s_tableMutex);
    s_tablePath = path;
}

bool isActiveMountPoint(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A table that cannot be read gives the same false as a folder that is not mounted.
    const std::optional<DMountTable> table = DMountTable::read();
    if (!table)
        return false;
    // The table names mount points by absolute paths; a relative path is taken from the current folder.
    const QString wanted = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    for (const DMountEntry &entry : table->entries()) {
        if (entry.mountPoint == wanted)
            return true;
    }
    return false;
}
