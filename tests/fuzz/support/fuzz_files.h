#pragma once

// What the targets of file loaders share: writing the input where the loader
// looks for it, a quiet log, and the check that a loader wrote nothing
// outside the folders it may write to.

#include "fuzz_target.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace StationFuzz {

// Puts the temporary location, below which scratchFolder() and keptFolder()
// are made, on the memory file system when none is chosen: the loaders commit
// every file they write to disk, which on a disk costs more than the loading.
// Call it first, before either folder is made.
inline void preferMemoryTemporaryLocation()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (qEnvironmentVariableIsEmpty("TMPDIR") && memory.isDir() && memory.isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

// What every file target does first: a quiet log, the temporary location on
// the memory file system, and the application object.
inline void initializeFileTarget()
{
    silenceQtLog();
    preferMemoryTemporaryLocation();
    ensureApplication();
}

// A folder of its own for what a target keeps across inputs (storage roots,
// fake programs): apart from scratchFolder(), which each input empties.
// Removed when the process exits.
inline QString keptFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

// Writes \a bytes as the file \a path, making its folders; aborts when it
// cannot, since every later check would then be meaningless.
inline void writeInput(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the input %s\n", qPrintable(path));
        std::abort();
    }
}

// Every file, folder and link below \a folder, links not followed.
inline QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

inline bool isAtOrBelow(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Aborts, naming the entry, when anything below \a scratch lies outside every
// folder of \a allowed (each folder itself counts as inside): a loader wrote
// where an input must never lead it.
inline void requireConfined(const QString &scratch, const QStringList &allowed)
{
    for (const QString &entry : entriesBelow(scratch)) {
        bool inside = false;
        for (const QString &folder : allowed)
            inside = inside || isAtOrBelow(entry, folder) || isAtOrBelow(folder, entry);
        if (!inside) {
            std::fprintf(stderr, "written outside its folder: %s\n", qPrintable(entry));
            std::abort();
        }
    }
}

// Aborts when \a folder holds anything: a place an input must never reach.
inline void requireEmpty(const QString &folder)
{
    const QStringList entries = entriesBelow(folder);
    if (!entries.isEmpty()) {
        std::fprintf(stderr, "written outside its folder: %s\n", qPrintable(entries.first()));
        std::abort();
    }
}

} // namespace StationFuzz
