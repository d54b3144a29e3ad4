/*
 * Turns the names of plug-in targets into the paths of their built files, and places those files
 * in a folder as copies or as hard links. The names are looked up in a table that ends with an
 * entry whose target is null.
 */
#include <test_support/plugin_files.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <unistd.h>

namespace StationTest {

QString pluginFile(const QString &target)
{
    for (const Detail::BuiltPluginFile *entry = Detail::c_builtPluginFiles; entry->target; ++entry) {
        if (target == QLatin1String(entry->target))
            return buildPath(QString::fromUtf8(entry->file));
    }
    // qFatal() ends the process, so callers get no empty path for a misspelt name.
    qFatal("No plug-in target is named \"%s\": plug-ins are built by station_add_plugin()",
        qPrintable(target));
    return QString();
}

QStringList pluginFiles(const QStringList &targets)
{
    QStringList files;
    for (const QString &target : targets)
        files << pluginFile(target);
    return files;
}

QStringList pluginTargets()
{
    QStringList targets;
    for (const Detail::BuiltPluginFile *entry = Detail::c_builtPluginFiles; entry->target; ++entry)
        targets << QString::fromUtf8(entry->target);
    return targets;
}

bool copyPluginFiles(const QStringList &targets, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    // Stops at the first failure and leaves the files copied so far in the folder.
    for (const QString &target : targets) {
        const QString file = pluginFile(target);
        const QString copy = QDir(folder).filePath(QFileInfo(file).fileName());
        // QFile::copy() doesn't overwrite, so an older copy has to go first.
        QFile::remove(copy);
        if (!QFile::copy(file, copy))
            return false;
    }
    return true;
}

bool linkOrCopyFile(const QString &source, const QString &target)
{
    QFile::remove(target);
    // link() fails across file systems, for example, and the file is copied then. A hard link
    // shares its content with the source: writing into it in place changes the built file too.
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0
        || QFile::copy(source, target);
}

bool linkPluginFiles(const QStringList &targets, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &target : targets) {
        const QString file = pluginFile(target);
        if (!linkOrCopyFile(file, QDir(folder).filePath(QFileInfo(file).fileName())))
            return false;
    }
    return true;
}

} // namespace StationTest
