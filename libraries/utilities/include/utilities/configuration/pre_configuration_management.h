#pragma once

#include <utilities/utilslib_global.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QCoreApplication;
class QJsonObject;
class QJsonValue;

/*!
 * The station's start-up settings and every storage path derived from them.
 *
 * The settings are built into the program: init() computes them from the
 * platform's standard locations, and on a development computer the file
 * "_isdevapp.json" next to the executable overrides some of them. Paths are
 * rooted in the data-storage root {root}, the writable application-data
 * location followed by "/media":
 *
 * | Folder            | Path                             |
 * |-------------------|----------------------------------|
 * | internal storage  | {root}/internal_storage          |
 * | logs              | {root}/internal_storage/logs     |
 * | mounted shares    | {root}/external_storage          |
 * | trash             | {root}/trash                     |
 * | removable storage | {root}/removable_storage         |
 *
 * The start-up calls init() once, tests m_isValid, and stores the chosen
 * configuration directory with updateData("configDirPath", …). From then on
 * the settings are only read, from any thread; nothing is locked, so every
 * write must happen on the main thread before other threads start.
 */
class UTILSLIB_EXPORT PreConfiguration
{
public:
    //! The keys that updateData() and the development-computer file may set.
    static const QStringList c_availableParameters;
    //! Lower-case window visibility names to QWindow::Visibility values.
    static const QMap<QString, int> c_windowVisibilities;

    //! The one instance, alive while the library is loaded.
    static PreConfiguration m_instance;

    PreConfiguration();

    /*!
     * Builds the settings, replacing every earlier one, applies the
     * development-computer file when there is one, looks for the
     * configuration directory and creates the data folders. Returns whether
     * the development-computer file exists; m_isValid tells whether the
     * settings can be used. \a application is the running application,
     * whose directory and name the settings take.
     */
    static bool init(QCoreApplication *application);

    /*!
     * Applies the development-computer file \a path over the current
     * settings, as init() does: members whose name starts with "_" are
     * comments, "windowRect" and the path lists are merged, the other keys
     * of c_availableParameters replace their value and unknown keys are
     * ignored. Returns false, changing nothing, when the file is no JSON
     * object. Creates no folder.
     */
    static bool applyDevelopmentFile(const QString &path);

    //! The value under \a key, invalid when absent; \a found receives whether it is present.
    static QVariant getData(const QString &key, bool *found = nullptr);
    //! Stores \a value under \a key when the key is one of c_availableParameters; false otherwise.
    static bool updateData(const QString &key, const QVariant &value);

    /*!
     * {root} when \a subPath is empty, otherwise {root}/\a subPath. With
     * \a create a missing folder is made with all its missing parents; a
     * failure is logged and the path returned all the same.
     */
    static QString getDataStorageRootPath(const QString &subPath, bool create);
    /*!
     * Roots every storage path in \a root instead of the application-data
     * location, for the rest of the process; for tests, which keep the
     * storage roots in a temporary folder. An empty \a root restores the
     * standard location. Call it on the main thread before other threads start.
     */
    static void overrideDataStorageRootPath(const QString &root);
    static QString getInternalStorageDirectoryPath();
    //! Where network shares are mounted.
    static QString getMountingStorageDirectoryPath();
    static QString getTrashStorageDirectoryPath();
    static QString getLogsDirectoryPath();
    static QString getUpdateLogsDirectoryPath();
    static QString getGeneralScriptsDirectoryPath();
    static QString getToolsBackupsDirectoryPath();
    //! usbKeyMountPath on a development computer that sets it, else {root}/removable_storage, never created here.
    static QString getRemovableStorageDirectoryPath();
    /*!
     * The path under \a key relative to the internal storage, or empty when
     * it lies outside it or is the internal storage itself. Folder names
     * compare whole: a sibling such as "internal_storage_old" is outside.
     */
    static QString getRelativeToInternalPath(const QString &key);
    //! Where the folder under \a key lies in the internal storage by default ("reports/database" …), empty for other keys.
    static QString getDefaultRelativeToInternalPath(const QString &key);
    /*!
     * The internal folder under \a key ("databaseReportsDirPath" …) that the
     * station works in: the configured one when it lies in the internal
     * storage; its default folder there when the configured one lies
     * outside it or is the storage itself, as the roles refuse such a
     * setting; empty when nothing is configured.
     */
    static QString getInternalFolderPath(const QString &key);
    //! The home directory, "/home/root" when it is "/".
    static QString getUserHomePath();

    static QString profileDirectoryPath(const QString &profile);
    static QString sequencesHistoryFilePath();
    static QString syncDatabaseFilePath();
    static QString productsDatabaseFilePath();
    static QString productIconesDirectoryPath();
    //! ":/default/config_system.json", the program's built-in system configuration.
    static QString defaultConfigurationFilePath();
    //! ":/default/elements.json", the program's built-in element topology.
    static QString defaultElementsConfigFilePath();
    //! The system configuration in \a directory, or in configDirPath when \a directory is empty.
    static QString configurationFilePath(const QString &directory = QString());
    static QString elementsConfigFilePath(const QString &directory = QString());
    static QString backupConfigFilePath(const QString &directory = QString());
    static QString configUpdateFilePath(const QString &directory = QString());
    static QString editorConfigFilePath(const QString &profile);
    //! The file names of the main configuration files, in the order the storage panel shows them.
    static QStringList getMainConfigFilesList();

    static bool isEditorOnly() { return getData(QStringLiteral("isEditorOnly")).toBool(); }
    static QString mediaDirectoryPath() { return getData(QStringLiteral("mediaDirPath")).toString(); }
    static QString backupConfigFileName() { return getData(QStringLiteral("backupConfigFilename")).toString(); }
    static QString configUpdateFileName() { return getData(QStringLiteral("configUpdateFilename")).toString(); }
    static QString profilesDirectoryPath() { return getData(QStringLiteral("profilesDirPath")).toString(); }
    static QString databasesDirectoryPath() { return getData(QStringLiteral("databaseReportsDirPath")).toString(); }
    static QString elementsConfigFileName() { return getData(QStringLiteral("elementsFilename")).toString(); }
    static QString sequencesDirectoryPath() { return getData(QStringLiteral("sequencesDirPath")).toString(); }
    static QString pdfReportsDirectoryPath() { return getData(QStringLiteral("pdfReportsDirPath")).toString(); }

    //! The settings; init() replaces them as a whole.
    QVariantMap m_values;
    //! Whether init() has built the settings and read the development-computer file, when there is one.
    bool m_isValid;

private:
    static void applyDevelopmentOverrides(const QJsonObject &overrides);
    static bool overrideValue(const QString &key, const QJsonValue &value, QString *reason);
    static void findConfigurationDirectory();
    static void createDataFolders();
    static QString configDirectoryFilePath(const QString &directory, const QString &fileNameKey);
};
