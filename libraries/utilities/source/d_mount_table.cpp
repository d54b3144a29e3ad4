#include "d_mount_table.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex s_tableMutex;
QString s_tablePath;

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel writes blanks and back-slashes of a mount point as "\ooo".
QByteArray decodeMountField(const QByteArray &field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    const auto digit = [&field](int at) { return field.at(at) - '0'; };
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size() && isOctalDigit(field.at(i + 1))
            && isOctalDigit(field.at(i + 2)) && isOctalDigit(field.at(i + 3))) {
            decoded.append(char(digit(i + 1) << 6 | digit(i + 2) << 3 | digit(i + 3)));
            i += 3;
        } else {
            decoded.append(field.at(i));
        }
    }
    return decoded;
}

} // namespace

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
    QFile table(mountTablePath());
    if (!table.open(QIODevice::ReadOnly))
        return false;

    // The table names mount points by absolute paths; a relative path is taken from the current folder.
    const QString wanted = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // procfs files report a size of 0, so read up to the end rather than by size.
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (QDir::cleanPath(QString::fromUtf8(decodeMountField(fields.at(1)))) == wanted)
            return true;
    }
    return false;
}
