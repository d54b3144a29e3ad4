/*
 * Works out where plugins and data files lie, starting from the program's own folder. Relative
 * folders set by macros are joined to it as plain text, and only dataFilePath() asks the disk
 * whether something is there.
 */
#include <utilities/configuration/station_installation.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// STATION_BUILD_PLUGINS_FROM_PROGRAM, STATION_INSTALL_PLUGINS_FROM_PROGRAM
// and STATION_INSTALL_DATA_FROM_PROGRAM are the folders relative to the
// program's folder, as the top-level CMakeLists.txt lays them out.

namespace StationInstallation {

namespace {

QString below(const QString &directory, const char *relative)
{
    // With "/opt/app/bin" and "../lib" this gives "/opt/app/lib": the ".." is resolved in the
    // text, so links are not followed.
    return QDir::cleanPath(directory + QLatin1Char('/') + QLatin1String(relative));
}

} // namespace

QStringList pluginDirectories(const QString &programDirectory)
{
    return { below(programDirectory, STATION_BUILD_PLUGINS_FROM_PROGRAM),
        below(programDirectory, STATION_INSTALL_PLUGINS_FROM_PROGRAM) };
}

QString installedDataDirectory(const QString &programDirectory)
{
    return below(programDirectory, STATION_INSTALL_DATA_FROM_PROGRAM);
}

QString dataFilePath(const QString &name, const QString &programDirectory)
{
    const QString besideProgram = QDir(programDirectory).filePath(name);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    const QString installed = QDir(installedDataDirectory(programDirectory)).filePath(name);
    // When neither file exists the path beside the program is answered, so callers must expect a
    // path to nothing.
    return QFileInfo::exists(installed) ? installed : besideProgram;
}

QString dataFilePath(const QString &name)
{
    return dataFilePath(name, QCoreApplication::applicationDirPath());
}

} // namespace StationInstallation
