/*
 * Gathers facts about the program and its machine from four sources: a build-time macro, a value
 * handed in at start, a text file and the print system. The revision and the file path are
 * process-wide values that their setters replace for later reads.
 */
#include <station/shell/application/platform_information.h>

#include <QFile>
#include <utilities/printing/d_print_system.h>
#include <QTextStream>

#include <cstdio>

namespace StationApplication {

namespace PlatformInformation {

namespace {

// The path lives inside the function, so it is built on first use and is ready even for a caller
// that runs during static initialisation.
QString &releaseFilePath()
{
    static QString path = QString::fromLatin1(c_defaultOsReleaseFilePath);
    return path;
}

QString &givenGitHash()
{
    static QString hash = QStringLiteral("00000000");
    return hash;
}

} // namespace

QString version()
{
    return QStringLiteral(STATION_APPLICATION_VERSION);
}

QString gitHash()
{
    return givenGitHash();
}

void setGitHash(const QString &hash)
{
    givenGitHash() = hash;
}

QString osVersion()
{
    const QString path = releaseFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The message handler may not be set up for the caller (the
        // information server's parameters); standard error always is.
        std::fprintf(stderr, "Impossible d'ouvrir le fichier %s.\n", qUtf8Printable(path));
        return QString();
    }
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        // A line VERSION_ID="22.04" gives 22.04. A line starting with VERSION= does not match,
        // because the prefix includes the underscore part.
        if (line.startsWith(QLatin1String("VERSION_ID=")))
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed().remove(QLatin1Char('"'));
    }
    return QString();
}

void setOsReleaseFilePath(const QString &path)
{
    releaseFilePath() = path.isEmpty() ? QString::fromLatin1(c_defaultOsReleaseFilePath) : path;
}

QString osReleaseFilePath()
{
    return releaseFilePath();
}

QStringList printers()
{
    // The print system's queues, asked within its bound.
    return printerNames(DPrintSystem().queues().queues);
}

QStringList printerNames(const QList<DPrintQueue> &queues)
{
    // The result is never empty: without queues it holds just this one name.
    QStringList names { QStringLiteral("default") };
    for (const DPrintQueue &queue : queues)
        names << queue.name;
    return names;
}

} // namespace PlatformInformation

} // namespace StationApplication
