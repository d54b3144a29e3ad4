/*
 * Builds a sequence archive for tests by writing the nodes to a scratch JSON file, then packing
 * that file under a fixed entry name.
 */
#pragma once

#include <zip_archive.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QTemporaryDir>

namespace ApplicationTest {

//! Writes the sequence archive "<baseName>.seq" holding \a nodes into \a folder, as the editor saves it.
inline bool writeSequence(const QString &folder, const QString &baseName, const QJsonArray &nodes)
{
    // Removed with its contents when the function returns, on the failure paths too.
    QTemporaryDir scratch;
    const QString entry = scratch.filePath(QStringLiteral("sequence.json"));
    QFile file(entry);
    // An empty node array still passes, because its JSON text has brackets.
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(nodes).toJson()) <= 0)
        return false;
    // Flushes the buffered text to disk before the archive takes the file by its path.
    file.close();
    Zip zip;
    const QString archive = QDir(folder).filePath(baseName + QStringLiteral(".seq"));
    if (!zip.CreateInMemory(archive.toStdString()))
        return false;
    const bool added = zip.AddFile(entry.toStdString(), "sequence.json");
    zip.Close();
    return added && QFileInfo::exists(archive);
}

} // namespace ApplicationTest
