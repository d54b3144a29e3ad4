#pragma once

#include <configuration/sysconfig_global.h>

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class AccessControlManager;
class DateTime;
class DDirectoriesPaths;
class Directories;
class ISyncManager;
class OLM_SequenceIoRelation;

/*!
 * The station's configuration object: the settings of the system
 * configuration file "config_system.json", served to QML as the context
 * property \c beConfig and to the other components by direct calls.
 *
 * The file is read into one JSON document when the object is built. Its
 * settings are applied to the members below; changes made through the
 * setters stay in memory until the application calls saveSettings(), which
 * rebuilds each written section whole. The run-time section "_hidden_"
 * (configuration directory, plug-ins' default configurations, logged user)
 * lives in the document only and never reaches the file.
 *
 * The document is shared by handle (mainConfiguration()) with the plug-in
 * manager and the plug-in threads; this object reads and writes it only
 * under mainConfigurationLock(), and so must every other holder. The
 * object itself lives on the GUI thread and is called from there only.
 *
 * Directory questions go to the owned Directories object, which also owns
 * the storage folders and, unless the station is editor-only, the file
 * synchronisation.
 *
 * One instance serves the station (initInstance()); tests may build their
 * own.
 */
class SYSCONFIG_EXPORT DBeConfiguration : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString appName READ getAppName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QStringList languages READ getLanguages CONSTANT)
    Q_PROPERTY(QString currentLanguage READ getCurrentLanguage WRITE setCurrentLanguage NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QString torqueUnit READ torqueUnit WRITE setTorqueUnit NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QString temperatureUnit READ temperatureUnit WRITE setTemperatureUnit NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QString weightUnit READ weightUnit WRITE setWeightUnit NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QString distanceUnit READ distanceUnit WRITE setDistanceUnit NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QStringList keyboardLayouts READ getKeyboardLayouts CONSTANT)
    Q_PROPERTY(QString keyboardInput READ getKeyboardInput WRITE setKeyboardInput NOTIFY sigConfigurationChanged)

    Q_PROPERTY(QString currentRegion READ currentRegion WRITE setCurrentRegion NOTIFY sigRegionChanged)
    Q_PROPERTY(QString currentCity READ currentCity NOTIFY sigRegionChanged)
    Q_PROPERTY(QStringList timezones READ timezones CONSTANT)
    Q_PROPERTY(QStringList regions READ regions CONSTANT)
    Q_PROPERTY(QStringList cities READ cities NOTIFY sigRegionChanged)
    Q_PROPERTY(QString currentDateFormat READ currentDateFormat NOTIFY sigRegionChanged)
    Q_PROPERTY(QString currentHourFormat READ currentHourFormat NOTIFY sigRegionChanged)
    Q_PROPERTY(bool isCurrent24HoursFormat READ isCurrent24HoursFormat NOTIFY sigRegionChanged)
    Q_PROPERTY(QStringList hourFormats READ hourFormats NOTIFY sigRegionChanged)
    Q_PROPERTY(bool useDefaultNtp READ useDefaultNtp WRITE setUseDefaultNtp NOTIFY sigRegionChanged)
    Q_PROPERTY(QString customNtp READ customNtp WRITE setCustomNtp NOTIFY sigRegionChanged)
    Q_PROPERTY(QStringList dateFormats READ dateFormats CONSTANT)
    Q_PROPERTY(bool displayDate READ displayDate WRITE setDisplayDate NOTIFY sigRegionChanged)
    Q_PROPERTY(bool displaySeconds READ displaySeconds WRITE setDisplaySeconds NOTIFY sigRegionChanged)

    Q_PROPERTY(QString workplaceName READ workplaceName WRITE setWorkplaceName NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QString prodLineName READ prodLineName WRITE setProdLineName NOTIFY sigConfigurationChanged)
    Q_PROPERTY(int inactivityTimeout READ inactivityTimeout WRITE setInactivityTimeout NOTIFY sigConfigurationChanged)
    Q_PROPERTY(int soundVolume READ getSoundVolume WRITE setSoundVolume NOTIFY sigConfigurationChanged)
    Q_PROPERTY(int sequenceWarningThreshold READ sequenceWarningThreshold WRITE setSequenceWarningThreshold NOTIFY
            sigConfigurationChanged)
    Q_PROPERTY(bool forceAutoLogoutForAllUsers READ forceAutoLogoutForAllUsers WRITE setForceAutoLogoutForAllUsers
            NOTIFY sigConfigurationChanged)
    Q_PROPERTY(int availableStorageWarningLimit READ availableStorageWarningLimit WRITE setAvailableStorageWarningLimit
            NOTIFY sigConfigurationChanged)
    Q_PROPERTY(
        bool hideProductionTimer READ hideProductionTimer WRITE setHideProductionTimer NOTIFY sigConfigurationChanged)
    Q_PROPERTY(bool operatorCannotSelectSequence READ operatorCannotSelectSequence WRITE setOperatorCannotSelectSequence
            NOTIFY sigConfigurationChanged)

    Q_PROPERTY(QString mediaDirectoryPath READ mediaDirectoryPath NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QString companyLogo READ companyLogo WRITE setCompanyLogo NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QString companyAddress READ companyAddress NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QString reportFooter READ reportFooter NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QStringList reworkComments READ reworkComments NOTIFY sigConfigurationChanged)
    Q_PROPERTY(QStringList skipComments READ skipComments NOTIFY sigConfigurationChanged)

    Q_PROPERTY(
        bool sequenceAutoLaunch READ sequenceAutoLaunch WRITE setSequenceAutoLaunch NOTIFY sigConfigurationChanged)
    Q_PROPERTY(bool sequenceAutoSerialNumber READ sequenceAutoSerialNumber WRITE setSequenceAutoSerialNumber NOTIFY
            sigConfigurationChanged)
    Q_PROPERTY(bool sequenceIoLaunch READ sequenceIoLaunch WRITE setSequenceIoLaunch NOTIFY sigConfigurationChanged)
    Q_PROPERTY(bool sequenceScriptLaunch READ sequenceScriptLaunch WRITE setSequenceScriptLaunch NOTIFY
            sigConfigurationChanged)
    Q_PROPERTY(QString sequenceStatusOutput READ sequenceStatusOutput WRITE setSequenceStatusOutput NOTIFY
            sigConfigurationChanged)
    Q_PROPERTY(
        QString sequenceScriptPath READ sequenceScriptPath WRITE setSequenceScriptPath NOTIFY sigConfigurationChanged)
    Q_PROPERTY(
        QString sequenceScriptData READ sequenceScriptData WRITE setSequenceScriptData NOTIFY sigConfigurationChanged)
    Q_PROPERTY(OLM_SequenceIoRelation *sequenceIoRelations READ sequenceIoRelations NOTIFY sigSequenceRelationChanged)

public:
    //! Date format names to their Qt date patterns.
    static const QMap<QString, QString> c_dateFormats;
    //! The hour format that selects the 24-hour clock; any other text selects the 12-hour one.
    static const QString c_24HoursFormat;
    //! The time-zone table of the executable: "<offset>;<Region/City>" lines.
    static const QString c_timeZonesResource;
    //! How long the time-zone command may run.
    static constexpr int TimeZoneCommandTimeoutMs = 10000;

    /*!
     * Makes the station's instance on the first call, after applying a
     * waiting update archive (unless the station is editor-only), and
     * returns it. The paths come from the pre-configuration.
     */
    static DBeConfiguration *initInstance(AccessControlManager *accessControlManager);
    //! The station's instance, or null before initInstance().
    static DBeConfiguration *getInstance();

    /*!
     * Reads the configuration file \a configurationFileName of
     * \a configurationDirectoryPath and applies it; \a accessControlManager
     * is not owned and may go away at any time.
     */
    DBeConfiguration(const QString &configurationDirectoryPath, const QString &configurationFileName,
        const QString &removableStoragePath, AccessControlManager *accessControlManager,
        const QString &syncDatabaseFilePath, const QString &trashStoragePath, QObject *parent = nullptr);
    ~DBeConfiguration() override;

    // The file ----------------------------------------------------------------

    //! Applies the in-memory document to the settings.
    void loadSettings();
    //! Re-reads the file into the shared document, in place, then applies it.
    void reload();
    /*!
     * Puts every section of the configuration into \a target (what the
     * caller put there stays, "_hidden_" never) and writes \a target as the
     * file, replacing it whole. Returns false, with the previous file left
     * as it was, when the new file could not be written entirely.
     */
    bool saveSettings(QJsonObject &target);
    //! The object of the file \a configurationFileName in the configuration directory; empty on failure.
    QJsonObject getMainConfig(const QString &configurationFileName) const;

    //! "sync.interval_ms" of the file when it lies in 1000..600000, else \a defaultValue.
    static int readSyncIntervalMs(
        const QString &configurationDirectoryPath, const QString &configurationFileName, int defaultValue);
    //! The patterns of "sync.excluded_patterns" of the file, else \a defaults.
    static QStringList readSyncExcludedPatterns(
        const QString &configurationDirectoryPath, const QString &configurationFileName, const QStringList &defaults);

    /*!
     * Applies the update archive \a archivePath to the configuration
     * directory: its element topology replaces the station's, its
     * configuration update replaces whole sections of the system
     * configuration file. The archive is deleted once applied; every
     * outcome is logged.
     *
     * An archive that cannot be opened stays where it is, and its identity
     * (size and SHA-256 of its content) is kept beside it in
     * "<archive>.refused": the next starts leave that same archive alone,
     * and only another one dropped in its place is tried.
     */
    static void processConfigurationUpdate(const QString &archivePath, const QString &configurationDirectoryPath);

    //! Hands the users and groups of the document to access control.
    void loadUsers();
    //! Hands the document to the directories, which build the folders and their roles.
    void loadDirectories();

    QString configurationDirectoryPath() const { return m_configurationDirectoryPath; }
    QString configurationFileName() const { return m_configurationFileName; }
    //! The shared configuration document; read and write it under mainConfigurationLock().
    QSharedPointer<QJsonObject> mainConfiguration() const { return m_mainConfiguration; }
    Directories *directories() const { return m_directories; }
    DateTime *dateTime() const { return m_dateTime; }

    //! The value at the dotted \a path of the document; invalid when there is none.
    Q_INVOKABLE QVariant getConfigParameter(const QString &path) const;
    //! The "logger" object of the document; empty when it is absent or no object.
    QVariantMap getLoggerSection() const;
    //! "general.lastModification" as last loaded.
    QString lastModification() const { return m_lastModification; }

    // Directories -------------------------------------------------------------

    QString mediaDirectoryPath() const;
    QString sequencesDirectoryPath() const;
    QString databasesDirectoryPath() const;
    QString templatesDirectoryPath() const;
    QString generalScriptsDirectoryPath() const;
    QString updateFolderPath() const;
    QString pdfReportsDirectoryPath() const;
    QString getLocalDatabasesDirectoryPath() const;
    QString getLocalMediaDirectoryPath() const;
    QString getLocalPdfReportsDirectoryPath() const;
    QString getLocalSequencesDirectoryPath() const;
    QString getLocalTemplatesDirectoryPath() const;
    QString getLocalToolBackupsDirectoryPath() const;
    QSharedPointer<DDirectoriesPaths> directoriesPaths() const;
    QString getMountedPathFromAdress(const QString &address, bool &ok) const;
    QString networkAddressToLocalDrive(const QString &address, bool &ok) const;
    //! The file synchronisation, or null in editor-only mode.
    ISyncManager *syncManager() const;

    // Dates and times ---------------------------------------------------------

    //! The Qt pattern of the current date format; empty for an unknown format name.
    QString getQDateStringFormat() const;
    //! "HH:mm" on the 24-hour clock, else "hh:mm A".
    QString getQTimeStringFormat() const;
    Q_INVOKABLE QDate stringToDate(const QString &text) const;
    Q_INVOKABLE QString dateToString(const QDate &date) const;
    Q_INVOKABLE QDateTime stringToTime(const QString &text) const;
    Q_INVOKABLE QString timeToString(const QDateTime &time) const;
    //! Date, one blank and time; empty for an invalid value.
    Q_INVOKABLE QString dateTimeToString(const QDateTime &dateTime) const;
    Q_INVOKABLE void setFormats(const QString &hourFormat, const QString &dateFormat);

    QString currentDateFormat() const { return m_dateFormat; }
    QString currentHourFormat() const { return m_hourFormat; }
    bool isCurrent24HoursFormat() const { return m_hourFormat == c_24HoursFormat; }
    QStringList hourFormats() const { return m_hourFormats; }
    QStringList dateFormats() const { return m_dateFormats; }

    // Region, language and keyboard -------------------------------------------

    /*!
     * Stores \a region and \a city and sets the system's time zone to
     * "<region>/<city>" when that is a zone this machine knows and differs
     * from the current one. Blocks until the command ends.
     */
    Q_INVOKABLE void setRegion(const QString &region, const QString &city);
    QString currentRegion() const { return m_region; }
    //! Stores the region alone; the system's time zone is left as it is.
    void setCurrentRegion(const QString &region);
    QString currentCity() const { return m_city; }
    QStringList timezones() const { return m_timeZones; }
    QStringList regions() const { return m_citiesByRegion.keys(); }
    QStringList cities() const { return m_citiesByRegion.value(m_region); }

    bool useDefaultNtp() const { return m_useDefaultNtp; }
    void setUseDefaultNtp(bool use);
    QString customNtp() const { return m_customNtp; }
    void setCustomNtp(const QString &server);
    bool displayDate() const { return m_displayDate; }
    void setDisplayDate(bool display);
    bool displaySeconds() const { return m_displaySeconds; }
    void setDisplaySeconds(bool display);

    static QString getAppName();
    static QString version();
    QStringList getLanguages() const;
    QString getCurrentLanguage() const;
    void setCurrentLanguage(const QString &nativeName);
    QStringList getKeyboardLayouts() const;
    QString getKeyboardInput() const;
    //! Selects the layout of \a text and writes it to the compositor when the selection changed.
    void setKeyboardInput(const QString &text);
    /*!
     * Writes \a layout, in lower case, into the compositor's keyboard
     * setting. Only layout codes are taken (letters, digits and "_-,()+");
     * anything else is refused with a log line and writes nothing.
     */
    Q_INVOKABLE void setKeyMapLayout(const QString &layout);

    // Settings ------------------------------------------------------------------

    //! Four one-entry maps, torque, weight, distance and temperature in this
    //! order, each from the translated unit kind to the configured unit;
    //! rebuilt at every load (a unit changed later shows at the next load).
    QVariantList unitsList() const { return m_unitsList; }
    QString torqueUnit() const { return m_torqueUnit; }
    void setTorqueUnit(const QString &unit);
    QString temperatureUnit() const { return m_temperatureUnit; }
    void setTemperatureUnit(const QString &unit);
    QString weightUnit() const { return m_weightUnit; }
    void setWeightUnit(const QString &unit);
    QString distanceUnit() const { return m_distanceUnit; }
    void setDistanceUnit(const QString &unit);

    QString workplaceName() const { return m_workplaceName; }
    void setWorkplaceName(const QString &name);
    QString prodLineName() const { return m_prodLineName; }
    void setProdLineName(const QString &name);
    int inactivityTimeout() const { return m_inactivityTimeout; }
    void setInactivityTimeout(int minutes);
    //! The stored volume when it lies in 0..100, else 100.
    int getSoundVolume() const;
    void setSoundVolume(int volume);
    int sequenceWarningThreshold() const { return m_sequenceWarningThreshold; }
    void setSequenceWarningThreshold(int percent);
    bool forceAutoLogoutForAllUsers() const { return m_forceAutoLogoutForAllUsers; }
    void setForceAutoLogoutForAllUsers(bool force);
    int availableStorageWarningLimit() const { return m_availableStorageWarningLimit; }
    void setAvailableStorageWarningLimit(int limit);
    bool hideProductionTimer() const { return m_hideProductionTimer; }
    void setHideProductionTimer(bool hide);
    bool operatorCannotSelectSequence() const { return m_operatorCannotSelectSequence; }
    void setOperatorCannotSelectSequence(bool cannot);
    /*!
     * The TCP port of the information server's status registers, from
     * "informationServer" / "modbusPort" of the file: a number from 1 to
     * 65535, written back as it was read. 0 when the file sets none (or
     * sets anything else): the information server then listens on its own
     * default, 5000. Stations that share a machine set one each.
     */
    quint16 informationServerModbusPort() const { return m_informationServerModbusPort; }
    /*!
     * The whole "informationServer" section of the file, as a map: the
     * limits of the information server's ports are kept there beside the
     * port (InformationServerSettings names them). Written back as it was
     * read, the port aside.
     */
    QVariantMap informationServerSection() const { return m_informationServerSection.toVariantMap(); }

    // Comments and validators ---------------------------------------------------

    QStringList skipComments() const { return m_skipComments; }
    QStringList reworkComments() const { return m_reworkComments; }
    Q_INVOKABLE QString getSkipCommentFromIndex(int index) const;
    Q_INVOKABLE QString getReworkCommentFromIndex(int index) const;
    Q_INVOKABLE void addSkipComment(const QString &comment);
    Q_INVOKABLE void addReworkComment(const QString &comment);
    Q_INVOKABLE void editSkipComment(int index, const QString &comment);
    Q_INVOKABLE void editReworkComment(int index, const QString &comment);
    Q_INVOKABLE void removeSkipComment(int index);
    Q_INVOKABLE void removeReworkComment(int index);

    //! The validator \a name as text; empty when there is none.
    Q_INVOKABLE QString getValidator(const QString &name) const;
    //! Inserts every entry of \a validators, replacing those of the same names.
    Q_INVOKABLE void updateValidator(const QVariantMap &validators);

    // Templates and logo --------------------------------------------------------

    QString companyLogo() const { return m_companyLogo; }
    void setCompanyLogo(const QString &fileName);
    QString companyAddress() const { return m_companyAddress; }
    QString reportFooter() const { return m_reportFooter; }
    Q_INVOKABLE void saveTemplateParameters(const QString &companyAddress, const QString &reportFooter);
    /*!
     * Copies \a sourcePath into the templates directory, keeping a file of
     * that name already there, and returns the file name. The signal and
     * the refresh of the templates list follow even when the source is
     * missing.
     */
    Q_INVOKABLE QString addTemplateFile(const QString &sourcePath);
    //! addTemplateFile() into the media directory, without templates-list refresh.
    Q_INVOKABLE QString addCompanyLogo(const QString &sourcePath);
    /*!
     * Removes the template \a fileName. Only the file-name part counts, so
     * nothing outside the templates directory can be reached; "", "." and
     * ".." are refused.
     */
    Q_INVOKABLE void deleteTemplateFile(const QString &fileName);

    // Sequence launch -----------------------------------------------------------

    bool sequenceAutoLaunch() const { return m_sequenceAutoLaunch; }
    void setSequenceAutoLaunch(bool enabled) { m_sequenceAutoLaunch = enabled; }
    bool sequenceAutoSerialNumber() const { return m_sequenceAutoSerialNumber; }
    void setSequenceAutoSerialNumber(bool enabled) { m_sequenceAutoSerialNumber = enabled; }
    bool sequenceIoLaunch() const { return m_sequenceIoLaunch; }
    void setSequenceIoLaunch(bool enabled) { m_sequenceIoLaunch = enabled; }
    bool sequenceScriptLaunch() const { return m_sequenceScriptLaunch; }
    void setSequenceScriptLaunch(bool enabled) { m_sequenceScriptLaunch = enabled; }
    QString sequenceStatusOutput() const { return m_sequenceStatusOutput; }
    void setSequenceStatusOutput(const QString &output) { m_sequenceStatusOutput = output; }
    //! The media directory, "/" and the launch script's file name.
    QString sequenceScriptPath() const;
    //! Stores \a fileName as the launch script's file name.
    void setSequenceScriptPath(const QString &fileName) { m_sequenceScriptFileName = fileName; }
    //! The media directory, "/" and the script data's file name.
    QString sequenceScriptData() const;
    void setSequenceScriptData(const QString &fileName) { m_sequenceScriptDataFileName = fileName; }
    //! The script data's file name alone; empty when none is set.
    QString sequenceScriptDataFileName() const { return m_sequenceScriptDataFileName; }
    QString sequenceScriptFileName() const { return m_sequenceScriptFileName; }

    OLM_SequenceIoRelation *sequenceIoRelations() const { return m_sequenceIoRelations; }
    //! Whether a relation has \a binaryCode; its row goes to \a index.
    bool checkSeqRelationExist(const int &binaryCode, int &index) const;
    //! Appends a relation; false for a code of 0 or less, an empty name or a code already used.
    Q_INVOKABLE bool addSequenceIoRelation(int binaryCode, const QString &sequenceBaseName);
    /*!
     * Gives the row \a index the code and the name; when another row holds
     * the code already, that row takes the name instead, so that a code
     * never appears twice.
     */
    Q_INVOKABLE void editSequenceIoRelation(int index, int binaryCode, const QString &sequenceBaseName);
    Q_INVOKABLE void removeSequenceIoRelation(int index);

public slots:
    //! Keeps the logged user's name at "_hidden_.userName" of the document.
    void sltUserNameChanged(const QString &userName);

signals:
    void sigConfigurationChanged();
    void sigSequenceRelationChanged();
    void sigRegionChanged();

private:
    void applyGeneral(const QJsonObject &document);
    void applyInformationServer(const QJsonObject &document);
    void applyComments(const QJsonObject &document);
    void applySequencer(const QJsonObject &document);
    void applySync(const QJsonObject &document);
    void applyRegionalSettings(const QJsonObject &document);
    void applyUtcOffset(const QJsonObject &document);
    void createConfigurationDirectory(const QJsonObject &document);
    void readPluginsDefaultConfigurations(const QJsonObject &document);
    void fillSavedSections(QJsonObject &target, const QJsonObject &document);
    void publishToQml();
    void buildFormatLists();
    void readTimeZoneTable();
    bool changeSystemTimeZone(const QString &zone) const;
    //! Stores \a value and emits \a announce, changed or not.
    template<typename T>
    void store(T &member, const T &value, void (DBeConfiguration::*announce)());
    QString copyIntoDirectory(const QString &sourcePath, const QString &directoryPath) const;

    QString commentAt(const QStringList &comments, int index) const;
    void addComment(QStringList &comments, const QString &comment);
    void editComment(QStringList &comments, int index, const QString &comment);
    void removeComment(QStringList &comments, int index);

    static DBeConfiguration *s_instance;

    QString m_configurationDirectoryPath;
    QString m_configurationFileName;
    QSharedPointer<QJsonObject> m_mainConfiguration;
    QPointer<AccessControlManager> m_accessControlManager;
    Directories *m_directories = nullptr;
    DateTime *m_dateTime = nullptr;
    OLM_SequenceIoRelation *m_sequenceIoRelations = nullptr;

    // general
    QString m_workplaceName;
    QString m_prodLineName;
    int m_inactivityTimeout = 60;
    int m_soundVolume = 100;
    int m_sequenceWarningThreshold = 90;
    int m_availableStorageWarningLimit = 5;
    bool m_forceAutoLogoutForAllUsers = false;
    quint16 m_informationServerModbusPort = 0;
    QJsonObject m_informationServerSection;
    bool m_hideProductionTimer = false;
    bool m_operatorCannotSelectSequence = false;
    QString m_lastModification;

    // regionalSettings
    QVariantList m_unitsList;
    QString m_torqueUnit;
    QString m_weightUnit;
    QString m_distanceUnit;
    QString m_temperatureUnit;
    bool m_useDefaultNtp = true;
    QString m_customNtp;
    QString m_region;
    QString m_city;
    QString m_hourFormat;
    QString m_dateFormat;
    bool m_displayDate = false;
    bool m_displaySeconds = false;

    QVariantMap m_validators;
    QString m_companyLogo;
    QString m_companyAddress;
    QString m_reportFooter;
    QStringList m_skipComments;
    QStringList m_reworkComments;

    // sequencer
    bool m_sequenceAutoLaunch = false;
    bool m_sequenceAutoSerialNumber = false;
    bool m_sequenceIoLaunch = false;
    bool m_sequenceScriptLaunch = false;
    QString m_sequenceScriptFileName;
    QString m_sequenceScriptDataFileName;
    QString m_sequenceStatusOutput;

    // sync: only written back; the synchronisation took its values at construction
    int m_syncIntervalMs = 30000;
    QStringList m_syncExcludedPatterns;

    QStringList m_dateFormats;
    QStringList m_hourFormats;
    QStringList m_timeZones;
    QMap<QString, QStringList> m_citiesByRegion;
};
