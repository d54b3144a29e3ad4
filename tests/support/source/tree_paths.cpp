/*
 * Finds the source and build trees at run time and turns relative paths into paths below them. The
 * search starts at the running program's folder and climbs until it meets a note file, whose text
 * is the source folder; the folder holding the note is the build tree. The working folder plays no
 * part.
 */
#include <test_support/tree_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace StationTest {

namespace {

constexpr char c_noteName[] = "station_source_tree.txt";

struct Trees
{
    QString source;
    QString build;
};

// The program's own file: the test programs may ask before their
// QCoreApplication exists (a fixture path kept in a global).
QString programFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

Trees findTrees()
{
    const QString start = programFolder();
    QDir folder(start);
    // The program's own folder is tried first. With the program in /b/tests/bin and the note in
    // /b, the third try succeeds and the build tree is /b.
    do {
        QFile note(folder.filePath(QLatin1String(c_noteName)));
        if (note.open(QIODevice::ReadOnly)) {
            const QString source = QString::fromUtf8(note.readAll()).trimmed();
            if (source.isEmpty() || !QFileInfo(source).isDir())
                qFatal("%s names no folder", qPrintable(note.fileName()));
            return { QDir::cleanPath(source), folder.absolutePath() };
        }
    } while (folder.cdUp());
    qFatal("No %s in %s or a folder above it: test programs run from the build folder they were built in", c_noteName,
        qPrintable(start));
    return {};
}

const Trees &trees()
{
    // Searched on the first call and kept, so later calls cost nothing.
    static const Trees found = findTrees();
    return found;
}

} // namespace

QString sourceTree()
{
    return trees().source;
}

QString buildTree()
{
    return trees().build;
}

QString sourcePath(const QString &relative)
{
    return sourceTree() + QLatin1Char('/') + relative;
}

QString buildPath(const QString &relative)
{
    return buildTree() + QLatin1Char('/') + relative;
}

} // namespace StationTest
