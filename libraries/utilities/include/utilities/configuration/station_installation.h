#pragma once

#include <utilities/utilslib_global.h>

#include <QString>
#include <QStringList>

/*!
 * \file
 * Where the station finds what it ships beside its program, whether it runs
 * from its build tree or installed under a prefix P (`cmake --install`, the
 * Debian package):
 *
 * | What                                    | Build tree        | Installed                  |
 * |-----------------------------------------|-------------------|----------------------------|
 * | the programs                            | build/bin         | P/bin                      |
 * | the shared libraries                    | build/lib         | P/lib/stationapp           |
 * | the plug-ins                            | build/plugins     | P/lib/stationapp/plugins   |
 * | the data ("languages.json", "translations/", "helpFiles/", "config_logs.json", …) | build/bin | P/share/stationapp |
 *
 * The folders are found from the program's own folder, so a tree installed
 * with DESTDIR, or moved as a whole, still finds its parts. The layout
 * under the prefix is the one the build was configured with.
 */
namespace StationInstallation {

/*!
 * The plug-in folders of a program in \a programDirectory, in this order:
 * the build tree's plug-in folder, then the installed one. Both are always
 * listed, cleaned; whether they exist is the loader's business.
 */
UTILSLIB_EXPORT QStringList pluginDirectories(const QString &programDirectory);

//! The installed data folder of a program in \a programDirectory (it may not exist).
UTILSLIB_EXPORT QString installedDataDirectory(const QString &programDirectory);

/*!
 * The shipped file or folder \a name: in \a programDirectory when it is
 * there (the build tree, or a file an integrator put beside the program),
 * else in the installed data folder when it is there, else the path in
 * \a programDirectory, so that a message names the usual place.
 */
UTILSLIB_EXPORT QString dataFilePath(const QString &name, const QString &programDirectory);

//! dataFilePath() for the running program's folder.
UTILSLIB_EXPORT QString dataFilePath(const QString &name);

} // namespace StationInstallation
