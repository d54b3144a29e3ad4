#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

/*!
 * Points the runtime folder, below which sequences get their working
 * directories ("<temp>/stationapp/station-<key>/openedSequences"), into \a temp (private,
 * as a temporary folder is made), and plants a sentinel folder holding an
 * empty "keep.txt" where the uuid "{../../victim}" would lead. Call it
 * before anything asks for privateRuntimeFolder(): the process keeps the
 * first answer. Returns the sentinel's path, or an empty text when it could
 * not be made.
 */
inline QString keepWorkingDirectoriesIn(const QTemporaryDir &temp)
{
    if (!temp.isValid())
        return QString();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temp.path()));
    const QString sentinel = QDir(temp.path()).filePath(QStringLiteral("victim"));
    QFile marker(sentinel + QStringLiteral("/keep.txt"));
    if (!QDir().mkpath(sentinel) || !marker.open(QIODevice::WriteOnly))
        return QString();
    return sentinel;
}
