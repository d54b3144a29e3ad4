// The launch scripts: installing script archives and their data files, and
// running the installed script on a scanned text.
#include <station/production/launch_controller.h>
#include <station/production/launch_controller_p.h>
#include <station/production/launch_script.h>

#include <configuration/d_be_configuration.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QDir>
#include <QFileInfo>

using StationApplication::LaunchScript;

void LaunchController::checkInstalledLaunchScript()
{
    DBeConfiguration *configuration = d->configuration;
    if (!configuration || !configuration->sequenceScriptLaunch())
        return;
    const QString archive
        = entryPath(generalScriptsDirectoryPath(), QFileInfo(configuration->sequenceScriptFileName()).fileName());
    if (!openScriptFile(archive)) {
        D_STATIC_LOG(critical) << "ERROR: the installed launch script cannot be opened, the launch script option"
                               << "is switched off:" << qUtf8Printable(archive);
        configuration->setSequenceScriptLaunch(false);
    }
}

bool LaunchController::openScriptFile(const QString &path)
{
    return LaunchScript::check(path);
}

QString LaunchController::addScriptFile(const QString &path)
{
    if (!openScriptFile(path))
        return QString();
    return StationApplication::installScriptFile(path, generalScriptsDirectoryPath());
}

QString LaunchController::addScriptDataFile(const QString &path)
{
    const QFileInfo source(path);
    if (!source.exists()) {
        D_LOG(critical) << "ERROR: Source file does not exist:" << qUtf8Printable(path);
        return QString();
    }
    if (!source.isFile()) {
        D_LOG(critical) << "ERROR: Path is not a file:" << qUtf8Printable(path);
        return QString();
    }
    // A data file must never be something the station could run.
    if (isPythonScript(path)) {
        D_LOG(critical) << "ERROR: Python scripts are not allowed:" << qUtf8Printable(path);
        return QString();
    }
    return StationApplication::installScriptFile(path, generalScriptsDirectoryPath());
}

bool LaunchController::isPythonScript(const QString &path)
{
    return StationApplication::isPythonScriptFile(path);
}

QVariantMap LaunchController::getDataFromLaunchScript(const QString &text)
{
    const DBeConfiguration *configuration = d->configuration;
    if (!configuration || !configuration->sequenceScriptLaunch() || configuration->sequenceScriptFileName().isEmpty())
        return QVariantMap();

    // Installed files are stored by file name alone; a configured name that
    // holds a folder (a configuration may come from the network) is reduced
    // to it, so nothing outside the scripts folder is ever run or read.
    const QString scripts = generalScriptsDirectoryPath();
    const QString archiveName = QFileInfo(configuration->sequenceScriptFileName()).fileName();
    const QString dataName = QFileInfo(configuration->sequenceScriptDataFileName()).fileName();
    QString dataFilePath;
    if (!configuration->sequenceScriptDataFileName().isEmpty()) {
        dataFilePath = entryPath(scripts, dataName);
        if (dataName.isEmpty() || !QFileInfo(dataFilePath).isFile())
            //% "ERROR: the launch script was not found"
            return LaunchScript::failure(QT_TRID_NOOP("System_ERROR_Python_script_data_file_has_not_been_found"));
    }
    return LaunchScript::run(entryPath(scripts, archiveName), text, dataFilePath);
}

QString LaunchController::generalScriptsDirectoryPath() const
{
    return PreConfiguration::getGeneralScriptsDirectoryPath();
}
