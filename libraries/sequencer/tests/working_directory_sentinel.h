#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

/*!
 * Points the temporary location, below which sequences get their working
 * directories, into \a temp, and plants a sentinel folder holding an empty
 * "keep.txt" where the uuid "{../../victim}" would lead. Returns the
 * sentinel's path, or an empty text when it could not be made.
 */
inline QString keepWorkingDirectoriesIn(const QTemporaryDir &temp)
{
    if (!temp.isValid())
        return QString();
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString sentinel = QFileInfo(temp.path()).dir().filePath(QStringLiteral("victim"));
    QFile marker(sentinel + QStringLiteral("/keep.txt"));
    if (!QDir().mkpath(sentinel) || !marker.open(QIODevice::WriteOnly))
        return QString();
    return sentinel;
}
