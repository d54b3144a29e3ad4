/*
 * Holds the station's main configuration: reads the JSON document, spreads its sections over typed
 * members for the pages, and gathers them again for saving. One shared document, guarded by
 * mainConfigurationLock(), serves readers on other threads, while the members are filled from a
 * copy of it. Construction and reload() both end up in loadSettings(), which applies the sections
 * in a fixed order. Setters change values and signal; the values reach the file through
 * saveSettings(). Users and directories are loaded by calls of their own, after construction.
 */
#include <configuration/d_be_configuration.h>

#include <configuration/directories.h>

#include <access_management/access_control_manager.h>
#include <core/d_directories_paths.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <utilities/processes/d_process_runner.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/date_time.h>
#include <utilities/ui/gui_engine.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/json/json_tools.h>
#include <utilities/ui/keyboard_management.h>
#include <utilities/ui/languages_management.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/models/sequence_io_relation.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QReadLocker>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <QWriteLocker>
#include <QtMath>
#include <QtQml>

#include <cmath>

namespace {

// Run-time section kept inside the shared document. loadSettings() rebuilds it and saveSettings()
// takes it out before writing; the three dotted paths below address its entries.
const QString c_hidden = QStringLiteral("_hidden_");
const QString c_hiddenConfigurationDirectory = QStringLiteral("_hidden_.configurationDirectoryPath");
const QString c_hiddenPluginsDefConf = QStringLiteral("_hidden_.pluginsDefConf");
const QString c_hiddenUserName = QStringLiteral("_hidden_.userName");

const QString c_defaultPluginConfigFilename = QStringLiteral("config_plugin.json");
const QString c_defaultPluginBehaviorFilename = QStringLiteral("behavior_plugin.js");

// Milliseconds, with inclusive bounds: 1000 and 600000 are accepted, 999 and 600001 are not. The
// default serves when the file gives no usable interval at construction.
constexpr int c_defaultSyncIntervalMs = 30000;
constexpr int c_minimumSyncIntervalMs = 1000;
constexpr int c_maximumSyncIntervalMs = 600000;

const QStringList &defaultExcludedPatterns()
{
    static const QStringList patterns { QStringLiteral("*-journal"), QStringLiteral("*-shm"), QStringLiteral("*-wal") };
    return patterns;
}

// A key of another JSON type than expected reads as missing.
QString textOf(const QJsonObject &section, const QString &key, const QString &missing = QString())
{
    // A missing key gives an undefined value, which fails the type test just as a number would, so
    // both end in the fallback. An empty text is still a text and is returned as it is.
    const QJsonValue value = section.value(key);
    return value.isString() ? value.toString() : missing;
}

int integerOf(const QJsonObject &section, const QString &key, int missing = 0)
{
    const QJsonValue value = section.value(key);
    // toInt() also gives the fallback for a number with a fractional part: 12 reads as 12, while
    // 12.5 reads as missing.
    return value.isDouble() ? value.toInt(missing) : missing;
}

bool flagOf(const QJsonObject &section, const QString &key, bool missing = false)
{
    const QJsonValue value = section.value(key);
    // Strict about the type: 1 or "true" in the file is no flag and gives the fallback.
    return value.isBool() ? value.toBool() : missing;
}

QStringList textsOf(const QJsonObject &section, const QString &key)
{
    // There is no fallback list here: a missing key or another type gives an empty one. Elements
    // that are not texts become empty texts, so the result keeps the array's length and positions.
    QStringList texts;
    const QJsonArray array = section.value(key).toArray();
    for (const QJsonValue &element : array)
        texts.append(element.toString());
    return texts;
}

// Gives the document's interval, or the one in force when the value is missing, no number or out
// of bounds. With 30000 in force, 500 leaves 30000 and 2500.9 becomes 2500.
int syncIntervalOf(const QJsonObject &document, int inForce)
{
    const QJsonValue value = document.value(QStringLiteral("sync")).toObject().value(QStringLiteral("interval_ms"));
    if (!value.isDouble())
        return inForce;
    // The bounds are tested on the double, before the cast, because converting a double too large
    // for an int is undefined.
    const double interval = value.toDouble();
    return interval >= c_minimumSyncIntervalMs && interval <= c_maximumSyncIntervalMs ? int(interval) : inForce;
}

// An array replaces the patterns in force even when nothing usable is left in it: [] gives an
// empty list, and [" *.tmp ", 5, ""] gives just "*.tmp". Anything other than an array keeps the
// patterns in force.
QStringList syncPatternsOf(const QJsonObject &document, const QStringList &inForce)
{
    const QJsonValue value
        = document.value(QStringLiteral("sync")).toObject().value(QStringLiteral("excluded_patterns"));
    if (!value.isArray())
        return inForce;
    QStringList patterns;
    for (const QJsonValue &element : value.toArray()) {
        const QString pattern = element.toString().trimmed();
        if (element.isString() && !pattern.isEmpty())
            patterns.append(pattern);
    }
    return patterns;
}

// Reads from disk, not from the shared document. The null argument says that the outcome is not
// wanted here; getMainConfig() works it out for itself afterwards.
QJsonObject readConfigurationFile(const QString &configurationDirectoryPath, const QString &configurationFileName)
{
    // Broken, it is moved aside and its last good version takes its place.
    return DConfigurationFile::readObject(entryPath(configurationDirectoryPath, configurationFileName), nullptr, true);
}

// A copy of the shared document, so that the reader holds the lock only as
// long as the copy takes (a QJsonObject copy only shares its data).
QJsonObject snapshot(const QSharedPointer<QJsonObject> &document)
{
    // The returned copy is built before the locker is destroyed, so it is taken entirely under the
    // lock. Later writes to the shared document detach from it, and the caller works on content
    // that no longer changes.
    QReadLocker locker(&mainConfigurationLock());
    return *document;
}

// Takes a name with or without the opening brace by completing the bare form before parsing. A
// name that is no UUID parses to the null UUID and is refused.
bool isPluginDirectoryName(const QString &name)
{
    const QString braced = name.startsWith(QLatin1Char('{')) ? name : QLatin1Char('{') + name + QLatin1Char('}');
    return !QUuid::fromString(braced).isNull();
}

// The machine's zone as the region page shows it, a region and a city
// ("America/Argentina/Cordoba": "America", "Argentina/Cordoba"); empty for
// a zone without that form ("UTC").
QStringList machineRegionAndCity()
{
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    const int slash = zone.indexOf(QLatin1Char('/'));
    // indexOf() gives -1 without a slash and 0 for a leading one. Together with the second test
    // this ensures that both parts of the result hold text. The split is at the first slash, so a
    // city may contain further ones.
    if (slash <= 0 || slash == zone.size() - 1)
        return {};
    return { zone.left(slash), zone.mid(slash + 1) };
}

bool isLayoutCode(const QString &layout)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_\\-,()+]+$"));
    return code.match(layout).hasMatch();
}

} // namespace

// Maps the formats offered on the pages and saved in the file to Qt's patterns, where capital MM
// is the month and small mm would be minutes. The saved text is the key, so renaming an entry
// would orphan the files that hold it.
const QMap<QString, QString> DBeConfiguration::c_dateFormats {
    { QStringLiteral("DD/MM/YYYY"), QStringLiteral("dd/MM/yyyy") },
    { QStringLiteral("MM/DD/YYYY"), QStringLiteral("MM/dd/yyyy") },
    { QStringLiteral("YYYY-MM-DD"), QStringLiteral("yyyy-MM-dd") },
};
const QString DBeConfiguration::c_24HoursFormat = QStringLiteral("24 h");
const QString DBeConfiguration::c_timeZonesResource = QStringLiteral(":/data/timezones.csv");

// Set by initInstance() and cleared by the destructor of the object it points to.
DBeConfiguration *DBeConfiguration::s_instance = nullptr;

// Creates the instance on the first call; later calls return the same object and ignore their
// argument. The order of the steps matters: a waiting update archive is processed before the
// constructor reads the configuration, so the new object starts from the files as the update left
// them.
DBeConfiguration *DBeConfiguration::initInstance(AccessControlManager *accessControlManager)
{
    // The initialiser of a local static runs once, so the type is registered with QML a single
    // time however often this method is called.
    static const bool registered = [] {
        qmlRegisterUncreatableType<Directories>("App", 1, 0, "Directories", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)

    if (s_instance)
        return s_instance;

    const QString configurationDirectoryPath = PreConfiguration::getData(QStringLiteral("configDirPath")).toString();
    // An editor skips this step, so an archive that is waiting is not processed by it.
    if (!PreConfiguration::isEditorOnly()) {
        const QString archivePath = PreConfiguration::backupConfigFilePath(
            PreConfiguration::getData(QStringLiteral("systemUpdateFolder")).toString());
        if (QFile::exists(archivePath))
            processConfigurationUpdate(archivePath, configurationDirectoryPath);
    }
    const QString configurationFileName = PreConfiguration::getData(QStringLiteral("configFilename")).toString();

    QString removableStoragePath = Directories::getRemovableStorageDirectoryPath();
    const QString usbKeyMountPath = PreConfiguration::getData(QStringLiteral("usbKeyMountPath")).toString();
    // The mount path from the pre-configuration counts only on a development computer and only
    // when it is given; otherwise the path found by Directories stands.
    if (PreConfiguration::getData(QStringLiteral("isDevComputer")).toBool() && !usbKeyMountPath.isEmpty())
        removableStoragePath = usbKeyMountPath;

    // The pointer is assigned after the constructor has returned. Code that runs during
    // construction, loadSettings() included, therefore still gets null from getInstance() and has
    // to work with the object itself.
    s_instance = new DBeConfiguration(configurationDirectoryPath, configurationFileName, removableStoragePath,
        accessControlManager, PreConfiguration::syncDatabaseFilePath(),
        PreConfiguration::getTrashStorageDirectoryPath());
    return s_instance;
}

DBeConfiguration *DBeConfiguration::getInstance()
{
    return s_instance;
}

// The steps follow what each one needs. Directories takes the synchronisation values read from the
// file; the document, the DateTime and the relation list must exist before loadSettings() uses
// them; publishToQml() then hands over objects that are already filled. The initialiser list holds
// the same regional values that applyRegionalSettings() falls back to.
DBeConfiguration::DBeConfiguration(const QString &configurationDirectoryPath, const QString &configurationFileName,
    const QString &removableStoragePath, AccessControlManager *accessControlManager,
    const QString &syncDatabaseFilePath, const QString &trashStoragePath, QObject *parent)
    : QObject(parent)
    , m_configurationDirectoryPath(configurationDirectoryPath)
    , m_configurationFileName(configurationFileName)
    , m_accessControlManager(accessControlManager)
    , m_torqueUnit(QStringLiteral("Nm"))
    , m_weightUnit(QStringLiteral("g"))
    , m_distanceUnit(QStringLiteral("m"))
    , m_temperatureUnit(QStringLiteral("°C"))
    , m_region(QStringLiteral("Europe"))
    , m_city(QStringLiteral("Paris"))
    , m_hourFormat(c_24HoursFormat)
    , m_dateFormat(QStringLiteral("DD/MM/YYYY"))
{
    // The synchronisation keeps these for the whole run; applying the
    // document later only feeds the next save.
    m_syncIntervalMs = readSyncIntervalMs(configurationDirectoryPath, configurationFileName, c_defaultSyncIntervalMs);
    m_syncExcludedPatterns
        = readSyncExcludedPatterns(configurationDirectoryPath, configurationFileName, defaultExcludedPatterns());
    m_directories = new Directories(
        syncDatabaseFilePath, trashStoragePath, removableStoragePath, m_syncIntervalMs, m_syncExcludedPatterns, this);

    m_mainConfiguration = QSharedPointer<QJsonObject>::create(getMainConfig(configurationFileName));
    m_dateTime = new DateTime(this);
    m_sequenceIoRelations = new OLM_SequenceIoRelation(this);

    setObjectName(QStringLiteral("BeConfiguration"));
    loadSettings();

    Directories::registerClass();
    SequenceIoRelation::registerClass();
    publishToQml();
    buildFormatLists();
    readTimeZoneTable();
}

DBeConfiguration::~DBeConfiguration()
{
    // Only the registered object clears the pointer; destroying another instance leaves
    // getInstance() working.
    if (s_instance == this)
        s_instance = nullptr;
}

// The file --------------------------------------------------------------------

QJsonObject DBeConfiguration::getMainConfig(const QString &configurationFileName) const
{
    const QString path = entryPath(m_configurationDirectoryPath, configurationFileName);
    // Stays Missing unless readObject() reports something else, and Missing alone does not lead to
    // the default configuration: it also takes kept versions of the file, which show that there
    // once was one.
    DConfigurationFile::Outcome outcome = DConfigurationFile::Outcome::Missing;
    QJsonObject document = DConfigurationFile::readObject(path, &outcome, true);
    // Broken and moved aside (by this read, or by the one of the settings
    // before it) with no good version: the station runs on its default,
    // written for its next start, and the screen says so.
    if (outcome == DConfigurationFile::Outcome::NoGoodVersion
        || (outcome == DConfigurationFile::Outcome::Missing && DConfigurationFile::hasKeptVersions(path))) {
        // The default is written out only when it could be read, so a failed read puts nothing in
        // the configuration file's place.
        if (JsonTools::readFile(PreConfiguration::defaultConfigurationFilePath(), document))
            JsonTools::writeFile(path, document);
    }
    // An empty document is reported and still returned: the apply methods then work from their
    // fallbacks, and the station starts without its settings instead of not at all.
    if (document.isEmpty())
        D_LOG(critical) << "ERROR: Main configuration is not available!";
    return document;
}

// Needs no loaded document: the constructor calls this method and readSyncExcludedPatterns()
// before Directories and the shared document exist. A missing or unusable value comes back as the
// given default.
int DBeConfiguration::readSyncIntervalMs(
    const QString &configurationDirectoryPath, const QString &configurationFileName, int defaultValue)
{
    return syncIntervalOf(readConfigurationFile(configurationDirectoryPath, configurationFileName), defaultValue);
}

QStringList DBeConfiguration::readSyncExcludedPatterns(
    const QString &configurationDirectoryPath, const QString &configurationFileName, const QStringList &defaults)
{
    return syncPatternsOf(readConfigurationFile(configurationDirectoryPath, configurationFileName), defaults);
}

// Takes over what the file holds now and applies it to the members, discarding changes made
// through the setters and not yet saved. Users and directories are not read again here; that takes
// loadUsers() and loadDirectories().
void DBeConfiguration::reload()
{
    // Read before the lock is taken, so that readers on other threads wait for the short exchange
    // below and not for the disk.
    const QJsonObject document = getMainConfig(m_configurationFileName);
    {
        // In place: every holder of the handle sees the new content. The
        // run-time section goes over with it, since a plug-in thread may
        // read it before loadSettings() has rebuilt it.
        QWriteLocker locker(&mainConfigurationLock());
        // Has to be fetched before the assignment below, which replaces the whole object and this
        // section with it. If it was no object, an empty one takes its place, so the section is
        // there in any case.
        const QJsonValue hidden = m_mainConfiguration->value(c_hidden);
        *m_mainConfiguration = document;
        m_mainConfiguration->insert(c_hidden, hidden.isObject() ? hidden : QJsonObject());
    }
    loadSettings();
}

// Runs in two phases. The run-time section is first rebuilt under the write lock; the sections are
// then applied from one snapshot, so they all come from the same state of the document even if
// another thread changes it meanwhile. The plug-in defaults come last and take the write lock
// again for a moment.
void DBeConfiguration::loadSettings()
{
    {
        QWriteLocker locker(&mainConfigurationLock());
        // The plug-ins' defaults in force stay until they are read again at
        // the end: plug-in threads reading the document meanwhile must not
        // find them gone.
        const QJsonValue pluginDefaults = JsonTools::getValue(*m_mainConfiguration, c_hiddenPluginsDefConf);
        m_mainConfiguration->insert(c_hidden, QJsonObject());
        JsonTools::addValue(m_mainConfiguration, c_hiddenConfigurationDirectory, m_configurationDirectoryPath);
        if (pluginDefaults.isObject())
            JsonTools::addValue(m_mainConfiguration, c_hiddenPluginsDefConf, pluginDefaults);
    }
    // The block above has to end first: snapshot() asks for the same lock for reading, which
    // cannot be had while this thread still holds it for writing.
    const QJsonObject document = snapshot(m_mainConfiguration);

    applyGeneral(document);
    applyInformationServer(document);
    // Kept as a whole map instead of one member for each name, so a validator that this class
    // knows nothing of survives a load and a save.
    m_validators = document.value(QStringLiteral("validators")).toObject().toVariantMap();
    const QJsonObject templates = document.value(QStringLiteral("templates")).toObject();
    m_companyLogo = textOf(templates, QStringLiteral("company_logo"));
    m_companyAddress = textOf(templates, QStringLiteral("company_address"));
    m_reportFooter = textOf(templates, QStringLiteral("report_footer"));
    applyComments(document);
    applySequencer(document);
    applySync(document);
    applyRegionalSettings(document);
    applyUtcOffset(document);
    // Comes before the plug-in defaults because these are looked for below the configuration
    // directory.
    createConfigurationDirectory(document);
    readPluginsDefaultConfigurations(document);
}

// Keys that are missing set their member to an empty text, 0 or false and do not keep the earlier
// value, so after a reload these members reflect the file alone. The volume is taken over
// unchecked; getSoundVolume() deals with its range.
void DBeConfiguration::applyGeneral(const QJsonObject &document)
{
    const QJsonObject general = document.value(QStringLiteral("general")).toObject();
    m_workplaceName = textOf(general, QStringLiteral("workplace_name"));
    m_prodLineName = textOf(general, QStringLiteral("production_line_name"));
    m_inactivityTimeout = integerOf(general, QStringLiteral("inactivity_timeout"));
    m_sequenceWarningThreshold = integerOf(general, QStringLiteral("sequenceWarningThreshold"));
    m_forceAutoLogoutForAllUsers = flagOf(general, QStringLiteral("forceAutoLogoutForAllUsers"));
    m_soundVolume = integerOf(general, QStringLiteral("sound_volume"));
    m_hideProductionTimer = flagOf(general, QStringLiteral("hideProductionTimer"));
    m_operatorCannotSelectSequence = flagOf(general, QStringLiteral("operatorCannotSelectSequence"));
    m_lastModification = textOf(general, QStringLiteral("lastModification"));
}

void DBeConfiguration::applyInformationServer(const QJsonObject &document)
{
    // The whole section is kept, not just the port, so that a save can write back its other keys
    // unchanged.
    m_informationServerSection = document.value(QStringLiteral("informationServer")).toObject();
    const QJsonValue port = m_informationServerSection.value(QStringLiteral("modbusPort"));
    const double number = port.isDouble() ? port.toDouble() : 0;
    // Anything but a whole number from 1 to 65535 becomes 0, which means that no port is set: 1502
    // is kept, while 1502.5, 70000 and "1502" all give 0. The range is checked on the double, so
    // the cast to 16 bits cannot lose anything.
    m_informationServerModbusPort
        = number >= 1 && number <= 65535 && number == std::floor(number) ? static_cast<quint16>(number) : 0;
}

void DBeConfiguration::applyComments(const QJsonObject &document)
{
    const QJsonObject comments = document.value(QStringLiteral("comments")).toObject();
    m_skipComments = textsOf(comments, QStringLiteral("skip_comments"));
    m_reworkComments = textsOf(comments, QStringLiteral("rework_comments"));
}

void DBeConfiguration::applySequencer(const QJsonObject &document)
{
    const QJsonObject sequencer = document.value(QStringLiteral("sequencer")).toObject();
    m_sequenceAutoLaunch = flagOf(sequencer, QStringLiteral("sequenceAutoLaunch"));
    m_sequenceAutoSerialNumber = flagOf(sequencer, QStringLiteral("sequenceAutoSerialNumber"));
    m_sequenceIoLaunch = flagOf(sequencer, QStringLiteral("sequenceIoLaunch"));
    m_sequenceScriptLaunch = flagOf(sequencer, QStringLiteral("sequenceScriptLaunch"));
    m_sequenceScriptFileName = textOf(sequencer, QStringLiteral("sequenceScriptPath"));
    m_sequenceScriptDataFileName = textOf(sequencer, QStringLiteral("sequenceScriptData"));
    m_sequenceStatusOutput = textOf(sequencer, QStringLiteral("sequenceStatusOutput"));

    // Emptied first, because a reload would otherwise append the file's rows to those of the
    // previous load.
    m_sequenceIoRelations->clear();
    const QJsonArray relations = sequencer.value(QStringLiteral("sequenceIoRelations")).toArray();
    for (const QJsonValue &relation : relations)
        m_sequenceIoRelations->append(QSharedPointer<SequenceIoRelation>::create(relation.toObject()));
}

// The members themselves are the fallback, so a reloaded document with a missing or unusable value
// keeps the last good one. On the first load this finds the values that the constructor has read.
void DBeConfiguration::applySync(const QJsonObject &document)
{
    m_syncIntervalMs = syncIntervalOf(document, m_syncIntervalMs);
    m_syncExcludedPatterns = syncPatternsOf(document, m_syncExcludedPatterns);
}

void DBeConfiguration::applyRegionalSettings(const QJsonObject &document)
{
    const QJsonObject regional = document.value(QStringLiteral("regionalSettings")).toObject();
    // Set before the unit captions below are looked up, since qtTrId() gives the text for the
    // translation in force at that moment.
    LanguagesManagement::setCurrentLanguageCode(textOf(regional, QStringLiteral("language"), QStringLiteral("en_GB")));
    m_torqueUnit = textOf(regional, QStringLiteral("torque_unit"), QStringLiteral("Nm"));
    m_weightUnit = textOf(regional, QStringLiteral("weight_unit"), QStringLiteral("g"));
    m_distanceUnit = textOf(regional, QStringLiteral("distance_unit"), QStringLiteral("m"));
    m_temperatureUnit = textOf(regional, QStringLiteral("temperature_unit"), QStringLiteral("°C"));
    m_unitsList = {
        //% "Torque unit"
        QVariantMap { { qtTrId("DBeConfiguration_torque_unit"), m_torqueUnit } },
        //% "Weight unit"
        QVariantMap { { qtTrId("DBeConfiguration_weight_unit"), m_weightUnit } },
        //% "Distance unit"
        QVariantMap { { qtTrId("DBeConfiguration_distance_unit"), m_distanceUnit } },
        //% "Temperature unit"
        QVariantMap { { qtTrId("DBeConfiguration_temperature_unit"), m_temperatureUnit } },
    };
    // A missing key means true, whereas a key that is there without being a boolean reads as false
    // through flagOf().
    m_useDefaultNtp
        = regional.contains(QStringLiteral("useDefaultNtp")) ? flagOf(regional, QStringLiteral("useDefaultNtp")) : true;
    m_customNtp = textOf(regional, QStringLiteral("customNtp"));
    // Held in locals because the members must not change yet: whether these fallbacks are used at
    // all is decided at the end of the method.
    const QString region = textOf(regional, QStringLiteral("region"), QStringLiteral("Europe"));
    const QString city = textOf(regional, QStringLiteral("city"), QStringLiteral("Paris"));
    m_hourFormat = textOf(regional, QStringLiteral("hourFormat"), c_24HoursFormat);
    m_dateTime->set24hFormat(isCurrent24HoursFormat());
    m_dateFormat = textOf(regional, QStringLiteral("dateFormat"), QStringLiteral("DD/MM/YYYY"));
    KeyboardManagement::setCurrentKeyboardLayoutCode(
        textOf(regional, QStringLiteral("keyboard_input"), QStringLiteral("gb")), false);
    m_displayDate = flagOf(regional, QStringLiteral("displayDate"));
    m_displaySeconds = flagOf(regional, QStringLiteral("displaySeconds"));
    // The PC's own zone is changed only for a zone the station was given: a
    // blank or new configuration shows the machine's zone and leaves it as
    // it is, so that saving it later asks for no change either.
    const bool zoneConfigured = !textOf(regional, QStringLiteral("region")).isEmpty()
        || !textOf(regional, QStringLiteral("city")).isEmpty();
    if (zoneConfigured) {
        // One configured key is enough to get here, and the fallback completes the pair: a file
        // that holds just the city "Rome" asks for "Europe/Rome".
        setRegion(region, city);
    } else {
        const QStringList machine = machineRegionAndCity();
        // value() and not at(), because the list is empty for a zone such as "UTC"; region and
        // city are then both empty. The signal is sent here because this path does not go through
        // setRegion(), which sends its own.
        m_region = machine.value(0);
        m_city = machine.value(1);
        emit sigRegionChanged();
    }
}

void DBeConfiguration::applyUtcOffset(const QJsonObject &document)
{
    // A missing or non-numeric offset counts as 0 and is still passed on, so that a reload without
    // one clears the offset set before.
    const QJsonValue offset = JsonTools::getValue(document, QStringLiteral("system.utcOffset"));
    // Halves round upwards: 59.5 gives 60, -59.5 gives -59.
    m_dateTime->setUtcOffset(offset.isDouble() ? qFloor(offset.toDouble() + 0.5) : 0);
}

void DBeConfiguration::createConfigurationDirectory(const QJsonObject &document)
{
    // The path comes from the run-time section, which loadSettings() fills before it takes the
    // snapshot; a document straight from the file would not have it. A failure here is logged and
    // loading goes on.
    const QString path = JsonTools::getValue(document, c_hiddenConfigurationDirectory).toString();
    if (path.isEmpty()) {
        D_LOG(critical) << "ERROR: No workspace directory available!";
        return;
    }
    const QString absolutePath = QDir(path).absolutePath();
    if (!QDir(absolutePath).exists() && !QDir().mkpath(absolutePath))
        D_LOG(critical) << "ERROR: Cannot create the configuration directory:" << absolutePath;
}

// Gathers the default configuration of each plug-in directory under the directory's name, written
// as it is on disk, with or without braces. Directories without a readable file are left out. The
// disk is read without the lock; it is taken at the end to put the complete result in place in one
// step, so a reader sees either the old defaults or the new ones.
void DBeConfiguration::readPluginsDefaultConfigurations(const QJsonObject &document)
{
    const QString pluginsDirectory = m_configurationDirectoryPath + QLatin1Char('/')
        + textOf(
            document.value(QStringLiteral("paths")).toObject(), QStringLiteral("plugins"), QStringLiteral("plugins"));
    const QString fileName = textOf(document.value(QStringLiteral("configuration")).toObject(),
        QStringLiteral("pluginConfigFilename"), c_defaultPluginConfigFilename);

    QJsonObject defaults;
    const QFileInfoList entries = QDir(pluginsDirectory).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Other directories may lie beside the plug-ins; only a name that is a UUID counts.
        if (!isPluginDirectoryName(entry.fileName()))
            continue;
        QJsonObject configuration;
        if (JsonTools::readFile(QDir(entry.absoluteFilePath()).absoluteFilePath(fileName), configuration))
            defaults.insert(entry.fileName(), configuration);
    }
    QWriteLocker locker(&mainConfigurationLock());
    JsonTools::addValue(m_mainConfiguration, c_hiddenPluginsDefConf, defaults);
}

// Collects the sections in target and writes them as one document: first those of this class, then
// the users, the directories and the logger. The argument is changed in place and stays filled
// even when the write fails. Keys it already held that no step replaces are written along with the
// rest.
bool DBeConfiguration::saveSettings(QJsonObject &target)
{
    const QJsonObject document = snapshot(m_mainConfiguration);
    fillSavedSections(target, document);
    if (m_accessControlManager)
        m_accessControlManager->saveUsers(target);
    m_directories->saveSettings(target);

    // No member holds the logger section, so it is carried over from the loaded document; without
    // this a save into a fresh target would lose it.
    const QJsonObject logger = document.value(QStringLiteral("logger")).toObject();
    if (!logger.isEmpty())
        target.insert(QStringLiteral("logger"), logger);
    // The user name and the plug-in defaults belong to the current run; left in, they would be
    // written to the file as if they were settings.
    target.remove(c_hidden);
    // Replaced whole or not at all: a failure or a power cut mid-write must
    // never leave the station with a torn configuration.
    if (!JsonTools::writeFile(entryPath(m_configurationDirectoryPath, m_configurationFileName), target)) {
        D_LOG(critical) << "ERROR: Couldn't open save file.";
        return false;
    }
    // The shared document is not touched by a save; reload() is what brings the file's content
    // into it.
    return true;
}

// Writes the counterpart of what the apply methods read. The inserts replace whole sections, so a
// key that is not listed here is dropped on saving: a new setting needs a line both here and in
// its apply method. Values without a member, such as the paths, are taken from the loaded
// document.
void DBeConfiguration::fillSavedSections(QJsonObject &target, const QJsonObject &document)
{
    // The time written as lastModification is that of this save, not m_lastModification, which
    // keeps the value read from the file.
    target.insert(QStringLiteral("general"),
        QJsonObject {
            { QStringLiteral("workplace_name"), m_workplaceName },
            { QStringLiteral("production_line_name"), m_prodLineName },
            { QStringLiteral("sound_volume"), m_soundVolume },
            { QStringLiteral("inactivity_timeout"), m_inactivityTimeout },
            { QStringLiteral("sequenceWarningThreshold"), m_sequenceWarningThreshold },
            { QStringLiteral("forceAutoLogoutForAllUsers"), m_forceAutoLogoutForAllUsers },
            { QStringLiteral("hideProductionTimer"), m_hideProductionTimer },
            { QStringLiteral("operatorCannotSelectSequence"), m_operatorCannotSelectSequence },
            { QStringLiteral("lastModification"),
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) },
        });
    // Only a station that sets its port or a limit carries the section.
    QJsonObject informationServer = m_informationServerSection;
    // A port that is no port is not written back.
    informationServer.remove(QStringLiteral("modbusPort"));
    if (m_informationServerModbusPort != 0)
        informationServer.insert(QStringLiteral("modbusPort"), int(m_informationServerModbusPort));
    if (!informationServer.isEmpty())
        target.insert(QStringLiteral("informationServer"), informationServer);
    // Language and keyboard layout have no member here. Their managers are asked for the codes in
    // force, the same form in which applyRegionalSettings() hands them over.
    target.insert(QStringLiteral("regionalSettings"),
        QJsonObject {
            { QStringLiteral("language"), LanguagesManagement::getCurrentLanguageCode() },
            { QStringLiteral("torque_unit"), m_torqueUnit },
            { QStringLiteral("weight_unit"), m_weightUnit },
            { QStringLiteral("distance_unit"), m_distanceUnit },
            { QStringLiteral("temperature_unit"), m_temperatureUnit },
            { QStringLiteral("region"), m_region },
            { QStringLiteral("city"), m_city },
            { QStringLiteral("hourFormat"), m_hourFormat },
            { QStringLiteral("dateFormat"), m_dateFormat },
            { QStringLiteral("useDefaultNtp"), m_useDefaultNtp },
            { QStringLiteral("customNtp"), m_customNtp },
            { QStringLiteral("keyboard_input"), KeyboardManagement::getCurrentKeyboardLayoutCode() },
            { QStringLiteral("displayDate"), m_displayDate },
            { QStringLiteral("displaySeconds"), m_displaySeconds },
        });
    QJsonObject system {
        { QStringLiteral("name"), QStringLiteral("Kestrin Velmar") }, { QStringLiteral("version"), version() } };
    // The station's provisioned serial number is no setting of the pages: it stays.
    const QJsonValue serialNumber = document.value(QStringLiteral("system")).toObject().value(QStringLiteral("serial_number"));
    // Undefined means that the key is absent; any other value is copied as it is, without looking
    // at its type.
    if (!serialNumber.isUndefined())
        system.insert(QStringLiteral("serial_number"), serialNumber);
    target.insert(QStringLiteral("system"), system);
    target.insert(QStringLiteral("validators"), QJsonObject::fromVariantMap(m_validators));
    target.insert(QStringLiteral("templates"),
        QJsonObject {
            { QStringLiteral("company_logo"), m_companyLogo },
            { QStringLiteral("company_address"), m_companyAddress },
            { QStringLiteral("report_footer"), m_reportFooter },
        });
    target.insert(QStringLiteral("comments"),
        QJsonObject {
            { QStringLiteral("skip_comments"), QJsonArray::fromStringList(m_skipComments) },
            { QStringLiteral("rework_comments"), QJsonArray::fromStringList(m_reworkComments) },
        });

    QJsonArray relations;
    // qAsConst() keeps the loop from detaching the list, which would copy it if it were shared. A
    // null row is logged and left out, and the remaining rows are still saved.
    for (const QSharedPointer<SequenceIoRelation> &relation : qAsConst(m_sequenceIoRelations->m_items)) {
        if (!relation) {
            D_LOG(critical) << "DBeConfiguration::saveSettings: seqIoRl is null";
            continue;
        }
        relations.append(relation->toJson());
    }
    target.insert(QStringLiteral("sequencer"),
        QJsonObject {
            { QStringLiteral("sequenceAutoLaunch"), m_sequenceAutoLaunch },
            { QStringLiteral("sequenceAutoSerialNumber"), m_sequenceAutoSerialNumber },
            { QStringLiteral("sequenceIoLaunch"), m_sequenceIoLaunch },
            { QStringLiteral("sequenceScriptLaunch"), m_sequenceScriptLaunch },
            { QStringLiteral("sequenceScriptPath"), m_sequenceScriptFileName },
            { QStringLiteral("sequenceScriptData"), m_sequenceScriptDataFileName },
            { QStringLiteral("sequenceStatusOutput"), m_sequenceStatusOutput },
            { QStringLiteral("sequenceIoRelations"), relations },
        });
    target.insert(QStringLiteral("sync"),
        QJsonObject {
            { QStringLiteral("interval_ms"), m_syncIntervalMs },
            { QStringLiteral("excluded_patterns"), QJsonArray::fromStringList(m_syncExcludedPatterns) },
        });

    // Both names come from the document and are written with their defaults filled in, so a file
    // that lacked them names them after the first save.
    const QJsonObject configuration = document.value(QStringLiteral("configuration")).toObject();
    target.insert(QStringLiteral("configuration"),
        QJsonObject {
            { QStringLiteral("pluginConfigFilename"),
                textOf(configuration, QStringLiteral("pluginConfigFilename"), c_defaultPluginConfigFilename) },
            { QStringLiteral("pluginBehaviorFilename"),
                textOf(configuration, QStringLiteral("pluginBehaviorFilename"), c_defaultPluginBehaviorFilename) },
        });
    const QJsonObject paths = document.value(QStringLiteral("paths")).toObject();
    QJsonObject savedPaths;
    // The two lists run in parallel: entry i of one belongs to entry i of the other, so they must
    // be extended together. The key and its default can differ, as "images" falls back to "media".
    const QStringList pathKeys { QStringLiteral("plugins"), QStringLiteral("images"), QStringLiteral("sequences"),
        QStringLiteral("reports") };
    const QStringList pathDefaults { QStringLiteral("plugins"), QStringLiteral("media"), QStringLiteral("sequences"),
        QStringLiteral("reports") };
    for (int i = 0; i < pathKeys.size(); ++i)
        savedPaths.insert(pathKeys.at(i), textOf(paths, pathKeys.at(i), pathDefaults.at(i)));
    target.insert(QStringLiteral("paths"), savedPaths);
}

void DBeConfiguration::loadUsers()
{
    // A configuration made without an access control manager has no users to load or to save.
    if (!m_accessControlManager)
        return;
    // The two converters capture this object and look up the date format when they are called, not
    // now, so they follow a later change of format.
    m_accessControlManager->loadUsers(
        snapshot(m_mainConfiguration), [this](const QDate &date) { return dateToString(date); },
        [this](const QString &text) { return stringToDate(text); });
}

void DBeConfiguration::loadDirectories()
{
    // A value of its own around a copy: whatever loadSettings() does with its argument, the shared
    // document stays as it is.
    QJsonValue document(snapshot(m_mainConfiguration));
    m_directories->loadSettings(document);
}

// Looks up one dotted path in the live document, for example "system.serial_number" or an entry of
// the run-time section. The value is converted while the lock is still held.
QVariant DBeConfiguration::getConfigParameter(const QString &path) const
{
    bool found = false;
    QReadLocker locker(&mainConfigurationLock());
    const QJsonValue value = JsonTools::getValue(m_mainConfiguration, path, &found);
    // The flag decides, not the value, so an invalid QVariant means that the path does not exist
    // and is not mixed up with an entry that happens to be empty, 0 or false.
    return found ? value.toVariant() : QVariant();
}

QVariantMap DBeConfiguration::getLoggerSection() const
{
    return snapshot(m_mainConfiguration).value(QStringLiteral("logger")).toObject().toVariantMap();
}

// Puts the name into the run-time section, where code that only knows configuration paths finds it
// through getConfigParameter(). The write lock is needed because other threads may be reading the
// document.
void DBeConfiguration::sltUserNameChanged(const QString &userName)
{
    QWriteLocker locker(&mainConfigurationLock());
    JsonTools::addValue(m_mainConfiguration, c_hiddenUserName, userName);
}

// Makes this object, the directories and the clock known to QML under fixed names. The engine has
// to exist and be valid before the configuration is built: without it the failure is logged, and
// nothing here tries again later.
void DBeConfiguration::publishToQml()
{
    GuiEngine *engine = GuiEngine::s_instance;
    if (!engine) {
        D_LOG(critical) << "Failure to get instance of GuiEngine";
        return;
    }
    if (!engine->isValid()) {
        D_LOG(critical) << "GuiEngine instance is not valid";
        return;
    }
    engine->setContextProperties({
        { QStringLiteral("beConfig"), this },
        { QStringLiteral("directories"), m_directories },
        { QStringLiteral("dateTime"), m_dateTime },
    });
}

// Directories -------------------------------------------------------------------

QString DBeConfiguration::mediaDirectoryPath() const
{
    // The path getters from here down to directoriesPaths() keep no copy. They ask m_directories
    // on each call, so callers should ask again and not store a path for long.
    return m_directories->getMediaDirectoryPath();
}

QString DBeConfiguration::sequencesDirectoryPath() const
{
    return m_directories->getSequencesDirectoryPath();
}

QString DBeConfiguration::databasesDirectoryPath() const
{
    return m_directories->getDatabasesDirectoryPath();
}

QString DBeConfiguration::templatesDirectoryPath() const
{
    return m_directories->getTemplatesDirectoryPath();
}

QString DBeConfiguration::generalScriptsDirectoryPath() const
{
    return m_directories->getGeneralScriptsDirectoryPath();
}

QString DBeConfiguration::updateFolderPath() const
{
    return m_directories->getUpdateFolderPath();
}

QString DBeConfiguration::pdfReportsDirectoryPath() const
{
    return m_directories->getPdfReportsDirectoryPath();
}

QString DBeConfiguration::getLocalDatabasesDirectoryPath() const
{
    return m_directories->getLocalDatabasesDirectoryPath();
}

QString DBeConfiguration::getLocalMediaDirectoryPath() const
{
    return m_directories->getLocalMediaDirectoryPath();
}

QString DBeConfiguration::getLocalPdfReportsDirectoryPath() const
{
    return m_directories->getLocalPdfReportsDirectoryPath();
}

QString DBeConfiguration::getLocalSequencesDirectoryPath() const
{
    return m_directories->getLocalSequencesDirectoryPath();
}

QString DBeConfiguration::getLocalTemplatesDirectoryPath() const
{
    return m_directories->getLocalTemplatesDirectoryPath();
}

QString DBeConfiguration::getLocalToolBackupsDirectoryPath() const
{
    return m_directories->getLocalToolBackupsDirectoryPath();
}

QSharedPointer<DDirectoriesPaths> DBeConfiguration::directoriesPaths() const
{
    return m_directories->directoriesPaths();
}

QString DBeConfiguration::getMountedPathFromAdress(const QString &address, bool &ok) const
{
    // The flag is handed straight through: its value and the text returned for an address that is
    // not found are decided by Directories.
    return m_directories->getMountedPathFromAdress(address, ok);
}

QString DBeConfiguration::networkAddressToLocalDrive(const QString &address, bool &ok) const
{
    return m_directories->networkAddressToLocalDrive(address, ok);
}

ISyncManager *DBeConfiguration::syncManager() const
{
    return m_directories->syncManager();
}

// Dates and times -----------------------------------------------------------------

QString DBeConfiguration::getQDateStringFormat() const
{
    // Empty for a format that is not in the table, for example one edited by hand in the file;
    // dateToString() tests for this before it formats anything.
    return c_dateFormats.value(m_dateFormat);
}

QString DBeConfiguration::getQTimeStringFormat() const
{
    // With the AM/PM marker, hh counts twelve hours: five past three in the afternoon is "15:05"
    // in one form and "03:05 PM" in the other.
    return isCurrent24HoursFormat() ? QStringLiteral("HH:mm") : QStringLiteral("hh:mm A");
}

// The C locale: the AM/PM markers and digits must not follow the machine's language.
QDate DBeConfiguration::stringToDate(const QString &text) const
{
    // The format in force decides the meaning: a text beginning with 03/04 is the 3rd of April
    // under DD/MM/YYYY and the 4th of March under MM/DD/YYYY. A text that does not fit the pattern
    // gives an invalid date.
    return QLocale::c().toDate(text, getQDateStringFormat());
}

QString DBeConfiguration::dateToString(const QDate &date) const
{
    const QString pattern = getQDateStringFormat();
    return pattern.isEmpty() ? QString() : QLocale::c().toString(date, pattern);
}

QDateTime DBeConfiguration::stringToTime(const QString &text) const
{
    // The text carries no date, so Qt fills in a default day; only the time part of the result
    // means anything.
    return QLocale::c().toDateTime(text, getQTimeStringFormat());
}

QString DBeConfiguration::timeToString(const QDateTime &time) const
{
    return QLocale::c().toString(time, getQTimeStringFormat());
}

QString DBeConfiguration::dateTimeToString(const QDateTime &dateTime) const
{
    if (!dateTime.isValid())
        return QString();
    // Date and time go into one pattern, "dd/MM/yyyy HH:mm" with the default formats, so a single
    // call writes both.
    return QLocale::c().toString(dateTime, getQDateStringFormat() + QLatin1Char(' ') + getQTimeStringFormat());
}

// Both formats are stored before anything is told of them, so a listener to the one signal at the
// end never sees the new hour format together with the old date format.
void DBeConfiguration::setFormats(const QString &hourFormat, const QString &dateFormat)
{
    m_hourFormat = hourFormat;
    m_dateFormat = dateFormat;
    m_dateTime->set24hFormat(isCurrent24HoursFormat());
    emit sigRegionChanged();
}

void DBeConfiguration::buildFormatLists()
{
    // These texts are what setFormats() receives back, so each must be a key of c_dateFormats; one
    // without an entry there would leave dates without a pattern.
    m_dateFormats
        = QStringList { QStringLiteral("DD/MM/YYYY"), QStringLiteral("MM/DD/YYYY"), QStringLiteral("YYYY-MM-DD") };
    m_hourFormats = QStringList { c_24HoursFormat, QStringLiteral("12 h") };
}

// Fills the sorted list of zones and the cities of each region from the resource table. A row
// counts when it has exactly two fields, and the second is the zone: "America/Argentina/Cordoba"
// is filed under "America" as "Argentina/Cordoba". If the table cannot be opened, the lists stay
// empty.
void DBeConfiguration::readTimeZoneTable()
{
    QFile table(c_timeZonesResource);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Drops repeated zones and lets the machine's own zone be looked up quickly after the loop.
    QSet<QString> zones;
    while (!table.atEnd()) {
        const QStringList fields = QString::fromUtf8(table.readLine()).split(QLatin1Char(';'));
        if (fields.size() != 2)
            continue;
        QString zone = fields.at(1);
        // readLine() keeps the line end, which would otherwise become part of the city's name.
        zone.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        zones.insert(zone);
        const int separator = zone.indexOf(QLatin1Char('/'));
        // The index operator creates the region's list at its first city. A zone without a slash
        // stays in the list of zones but belongs to no region.
        if (separator >= 0)
            m_citiesByRegion[zone.left(separator)].append(zone.mid(separator + 1));
    }
    // The machine's own zone is offered even where the table has no row
    // for it ("Etc/UTC"), so that the page shows the zone in force.
    const QStringList machine = machineRegionAndCity();
    if (!machine.isEmpty() && !zones.contains(machine.join(QLatin1Char('/')))) {
        zones.insert(machine.join(QLatin1Char('/')));
        m_citiesByRegion[machine.at(0)].append(machine.at(1));
    }
    m_timeZones = zones.values();
    // A QSet has no defined order, so without sorting the list could differ from one start to the
    // next.
    m_timeZones.sort();
}

// Shared body of the simple setters: assigns the value and emits the signal given as a member
// pointer. It signals even when the value is the same; setDisplayDate() and setDisplaySeconds()
// compare first and therefore do without it.
template<typename T>
void DBeConfiguration::store(T &member, const T &value, void (DBeConfiguration::*announce)())
{
    member = value;
    emit(this->*announce)();
}

// Region, language and keyboard ---------------------------------------------------------

void DBeConfiguration::setRegion(const QString &region, const QString &city)
{
    // Stored before the zone is checked, and kept even if the change below fails: the members say
    // what was asked for, which is not necessarily the zone the machine runs on. The signal at the
    // end is sent in either case.
    m_region = region;
    m_city = city;
    const QString zone = region + QLatin1Char('/') + city;
    // Loading a configured zone comes through here too, so the comparison spares a run of the
    // command at each start when the zone is already in force.
    if (zone.toUtf8() != QTimeZone::systemTimeZoneId()) {
        // Region and city may each be valid and still make no zone, like "Asia/Paris"; such a pair
        // is logged and the command is not run.
        if (QTimeZone::isTimeZoneIdAvailable(zone.toUtf8())) {
            if (changeSystemTimeZone(zone))
                //% "The system time zone has been changed"
                D_LOG(debug) << qtTrId("DBeConfiguration_The_system_time_zone_has_been_successfully_changed_");
            else
                //% "Error while changing the system time zone"
                D_LOG(critical) << qtTrId("DBeConfiguration_Error_changing_system_time_zone_");
        } else {
            //% "Error: invalid region or city"
            D_LOG(critical) << qtTrId("DBeConfiguration_Error__invalid_region__city") << zone;
        }
    }
    emit sigRegionChanged();
}

// Runs timedatectl and reads its result straight away, so the caller waits for the command, at
// most for the given timeout. The zone is an argument of its own. Details of a failure are logged
// here, and setRegion() adds the message for the user's language.
bool DBeConfiguration::changeSystemTimeZone(const QString &zone) const
{
    DProcessRunner runner;
    const DProcessResult result
        = runner.run(QStringLiteral("timedatectl"), { QStringLiteral("set-timezone"), zone }, TimeZoneCommandTimeoutMs);
    if (!result.succeeded())
        D_LOG(critical) << "ERROR:" << result.errorText << QString::fromUtf8(result.standardError).trimmed();
    return result.succeeded();
}

void DBeConfiguration::setCurrentRegion(const QString &region)
{
    // Changes the member and signals, no more: the machine's zone needs the city as well and is
    // changed by setRegion().
    store(m_region, region, &DBeConfiguration::sigRegionChanged);
}

void DBeConfiguration::setUseDefaultNtp(bool use)
{
    store(m_useDefaultNtp, use, &DBeConfiguration::sigRegionChanged);
}

void DBeConfiguration::setCustomNtp(const QString &server)
{
    store(m_customNtp, server, &DBeConfiguration::sigRegionChanged);
}

void DBeConfiguration::setDisplayDate(bool display)
{
    if (m_displayDate == display)
        return;
    m_displayDate = display;
    emit sigRegionChanged();
}

void DBeConfiguration::setDisplaySeconds(bool display)
{
    if (m_displaySeconds == display)
        return;
    m_displaySeconds = display;
    emit sigRegionChanged();
}

QString DBeConfiguration::getAppName()
{
    return QStringLiteral("Halvo Corvel Editor");
}

QString DBeConfiguration::version()
{
    return QStringLiteral("@VERSION@");
}

QStringList DBeConfiguration::getLanguages() const
{
    return LanguagesManagement::getAvailableLanguages().keys();
}

QString DBeConfiguration::getCurrentLanguage() const
{
    return LanguagesManagement::getCurrentLanguage();
}

void DBeConfiguration::setCurrentLanguage(const QString &nativeName)
{
    // There is no member or signal for this here: LanguagesManagement holds the choice, and a save
    // asks it for the code.
    LanguagesManagement::setCurrentLanguage(nativeName);
}

QStringList DBeConfiguration::getKeyboardLayouts() const
{
    return KeyboardManagement::getKeyboardLayouts();
}

QString DBeConfiguration::getKeyboardInput() const
{
    return KeyboardManagement::getCurrentKeyboardLayout();
}

void DBeConfiguration::setKeyboardInput(const QString &text)
{
    // The layout is applied only when the manager reports that the choice was taken, so a refused
    // name leaves the keyboard as it was.
    if (KeyboardManagement::setCurrentKeyboardLayout(text))
        KeyboardManagement::applyKeyboardLayout();
}

void DBeConfiguration::setKeyMapLayout(const QString &layout)
{
    if (layout.isEmpty())
        return;
    // The text becomes a line of the compositor's file: a line break or any
    // other character would add settings of its own.
    if (!isLayoutCode(layout)) {
        D_LOG(critical) << "ERROR: not a keyboard layout code:" << layout;
        return;
    }
    if (!KeyboardManagement::m_instance.writeKeymapLayout(layout.toLower()))
        D_LOG(debug) << "ERROR: cannot open file: " << KeyboardManagement::compositorConfigFilePath();
}

// Settings -------------------------------------------------------------------------------

void DBeConfiguration::setTorqueUnit(const QString &unit)
{
    // The setters of this part store what they are given and signal on each call; setSoundVolume()
    // is the one that corrects its input.
    store(m_torqueUnit, unit, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setTemperatureUnit(const QString &unit)
{
    store(m_temperatureUnit, unit, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setWeightUnit(const QString &unit)
{
    store(m_weightUnit, unit, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setDistanceUnit(const QString &unit)
{
    store(m_distanceUnit, unit, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setWorkplaceName(const QString &name)
{
    store(m_workplaceName, name, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setProdLineName(const QString &name)
{
    store(m_prodLineName, name, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setInactivityTimeout(int minutes)
{
    store(m_inactivityTimeout, minutes, &DBeConfiguration::sigConfigurationChanged);
}

int DBeConfiguration::getSoundVolume() const
{
    // The check is repeated on reading because a value loaded from the file is not tested: 150 or
    // -1 in the file is heard as 100, and 0 stays 0.
    return m_soundVolume >= 0 && m_soundVolume <= 100 ? m_soundVolume : 100;
}

void DBeConfiguration::setSoundVolume(int volume)
{
    // Out of range means full volume and not the nearest bound: -5 gives 100, not 0.
    m_soundVolume = volume >= 0 && volume <= 100 ? volume : 100;
    emit sigConfigurationChanged();
}

void DBeConfiguration::setSequenceWarningThreshold(int percent)
{
    store(m_sequenceWarningThreshold, percent, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setForceAutoLogoutForAllUsers(bool force)
{
    store(m_forceAutoLogoutForAllUsers, force, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setAvailableStorageWarningLimit(int limit)
{
    store(m_availableStorageWarningLimit, limit, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setHideProductionTimer(bool hide)
{
    store(m_hideProductionTimer, hide, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::setOperatorCannotSelectSequence(bool cannot)
{
    store(m_operatorCannotSelectSequence, cannot, &DBeConfiguration::sigConfigurationChanged);
}

// Comments and validators ------------------------------------------------------------------

QString DBeConfiguration::commentAt(const QStringList &comments, int index) const
{
    // at() requires a valid index, so both ends are tested first; the caller gets an empty text
    // for a row that does not exist.
    if (index < 0 || index >= comments.size()) {
        D_LOG(critical) << "ERROR: index out of rage";
        return QString();
    }
    return comments.at(index);
}

// Works on the list passed by reference, so skip and rework comments follow the same rules: an
// empty comment is ignored without a signal, and a repeated one is accepted.
void DBeConfiguration::addComment(QStringList &comments, const QString &comment)
{
    if (comment.isEmpty())
        return;
    comments.append(comment);
    emit sigConfigurationChanged();
}

void DBeConfiguration::editComment(QStringList &comments, int index, const QString &comment)
{
    // An empty text does not delete the entry; removeComment() is there for that.
    if (index < 0 || index >= comments.size() || comment.isEmpty())
        return;
    comments[index] = comment;
    emit sigConfigurationChanged();
}

void DBeConfiguration::removeComment(QStringList &comments, int index)
{
    if (index < 0 || index >= comments.size())
        return;
    // The entries behind it move down by one, so an index remembered from before may now name
    // another comment.
    comments.removeAt(index);
    emit sigConfigurationChanged();
}

QString DBeConfiguration::getSkipCommentFromIndex(int index) const
{
    return commentAt(m_skipComments, index);
}

QString DBeConfiguration::getReworkCommentFromIndex(int index) const
{
    return commentAt(m_reworkComments, index);
}

void DBeConfiguration::addSkipComment(const QString &comment)
{
    addComment(m_skipComments, comment);
}

void DBeConfiguration::addReworkComment(const QString &comment)
{
    addComment(m_reworkComments, comment);
}

void DBeConfiguration::editSkipComment(int index, const QString &comment)
{
    editComment(m_skipComments, index, comment);
}

void DBeConfiguration::editReworkComment(int index, const QString &comment)
{
    editComment(m_reworkComments, index, comment);
}

void DBeConfiguration::removeSkipComment(int index)
{
    removeComment(m_skipComments, index);
}

void DBeConfiguration::removeReworkComment(int index)
{
    removeComment(m_reworkComments, index);
}

QString DBeConfiguration::getValidator(const QString &name) const
{
    // An unknown name gives an empty text.
    return m_validators.value(name).toString();
}

// Merges the given entries: names already known get the new value, new ones are added and the
// others stay, so a caller may pass only what has changed.
void DBeConfiguration::updateValidator(const QVariantMap &validators)
{
    for (auto entry = validators.constBegin(); entry != validators.constEnd(); ++entry)
        m_validators.insert(entry.key(), entry.value());
}

// Templates and logo ----------------------------------------------------------------------

void DBeConfiguration::setCompanyLogo(const QString &fileName)
{
    store(m_companyLogo, fileName, &DBeConfiguration::sigConfigurationChanged);
}

void DBeConfiguration::saveTemplateParameters(const QString &companyAddress, const QString &reportFooter)
{
    m_companyAddress = companyAddress;
    m_reportFooter = reportFooter;
    // One signal after both texts are stored, so a listener reads them as a pair.
    emit sigConfigurationChanged();
}

// Copies under the source's own file name and never overwrites: if the directory already has a
// file of that name, that one is kept. The name is returned whether or not a copy was made, and a
// failed copy shows only in the log.
QString DBeConfiguration::copyIntoDirectory(const QString &sourcePath, const QString &directoryPath) const
{
    const QFileInfo source(sourcePath);
    const QString fileName = source.fileName();
    const QString targetPath = entryPath(directoryPath, fileName);
    if (source.isFile() && !QFile::exists(targetPath) && !QFile::copy(sourcePath, targetPath))
        D_LOG(critical) << "ERROR: File copy failed:" << sourcePath << " to " << targetPath;
    return fileName;
}

QString DBeConfiguration::addTemplateFile(const QString &sourcePath)
{
    const QString fileName = copyIntoDirectory(sourcePath, templatesDirectoryPath());
    emit sigConfigurationChanged();
    // Comes after the copy, so that the refreshed list can include the new file.
    m_directories->updateTemplatesList();
    return fileName;
}

QString DBeConfiguration::addCompanyLogo(const QString &sourcePath)
{
    // Only brings the file into the media directory; making it the logo in use is left to
    // setCompanyLogo().
    const QString fileName = copyIntoDirectory(sourcePath, mediaDirectoryPath());
    emit sigConfigurationChanged();
    return fileName;
}

void DBeConfiguration::deleteTemplateFile(const QString &fileName)
{
    // The name comes from QML: only its last component may name a file, so
    // "../config_system.json" cannot reach beyond the templates directory.
    const QString name = QFileInfo(fileName).fileName();
    // Taking the last component still leaves these cases: a path that ends in a slash gives an
    // empty name, and "../.." gives "..", which would stand for a directory.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        D_LOG(critical) << "ERROR: not a template file name:" << fileName;
        return;
    }
    const QString path = entryPath(templatesDirectoryPath(), name);
    // A file that is not there is passed over in silence; only a deletion that fails is logged.
    if (QFileInfo(path).isFile() && !QFile::remove(path))
        D_LOG(critical) << "ERROR: cannot delete file:" << path;
}

// Sequence launch --------------------------------------------------------------------------

QString DBeConfiguration::sequenceScriptPath() const
{
    // The setting holds a bare file name, and the path is put together on each call, so it follows
    // the media directory. Without a name the result is that directory with a slash at the end.
    return mediaDirectoryPath() + QLatin1Char('/') + m_sequenceScriptFileName;
}

QString DBeConfiguration::sequenceScriptData() const
{
    return mediaDirectoryPath() + QLatin1Char('/') + m_sequenceScriptDataFileName;
}

// Searches for the first row with this code. The index is written only when true is returned, so
// callers give it a starting value of their own. Null rows are logged and passed over.
bool DBeConfiguration::checkSeqRelationExist(const int &binaryCode, int &index) const
{
    const QList<QSharedPointer<SequenceIoRelation>> &relations = m_sequenceIoRelations->m_items;
    for (int row = 0; row < relations.size(); ++row) {
        if (!relations.at(row)) {
            D_LOG(critical) << "DBeConfiguration::checkSeqRelationExist: seqIoRl is null";
            continue;
        }
        if (relations.at(row)->binaryCode() == binaryCode) {
            index = row;
            return true;
        }
    }
    return false;
}

// Adds a row and says whether it did. Codes must be above 0 and not used yet, and the sequence
// needs a name; otherwise the list stays as it is and no signal is sent.
bool DBeConfiguration::addSequenceIoRelation(int binaryCode, const QString &sequenceBaseName)
{
    int existing = -1;
    if (binaryCode <= 0 || sequenceBaseName.isEmpty() || checkSeqRelationExist(binaryCode, existing))
        return false;
    m_sequenceIoRelations->append(QSharedPointer<SequenceIoRelation>::create(binaryCode, sequenceBaseName));
    emit sigSequenceRelationChanged();
    return true;
}

// Gives a row a new code and name, unless the code already has a row. With code 5 for A in row 0
// and code 7 for B in row 1, editing row 0 to code 7 and name C renames row 1 to C and leaves row
// 0 alone. Keeping code 5 finds row 0 itself and just renames it.
void DBeConfiguration::editSequenceIoRelation(int index, int binaryCode, const QString &sequenceBaseName)
{
    const QList<QSharedPointer<SequenceIoRelation>> &relations = m_sequenceIoRelations->m_items;
    // The row is checked even though the name may go to another one, so a call with a bad index
    // changes nothing at all.
    if (binaryCode <= 0 || sequenceBaseName.isEmpty() || index < 0 || index >= relations.size())
        return;
    int atIndex = -1;
    if (checkSeqRelationExist(binaryCode, atIndex)) {
        // The code is taken: its row gets the name, so that no code appears twice.
        const QSharedPointer<SequenceIoRelation> &owner = relations.at(atIndex);
        if (!owner) {
            D_LOG(critical) << "DBeConfiguration::editSequenceIoRelation: sequenceIoRelation at atIndex is null";
            return;
        }
        owner->setSequenceBaseName(sequenceBaseName);
    } else {
        const QSharedPointer<SequenceIoRelation> &relation = relations.at(index);
        if (!relation) {
            D_LOG(critical) << "DBeConfiguration::editSequenceIoRelation: sequenceIoRelation at index is null";
            return;
        }
        relation->update(binaryCode, sequenceBaseName);
    }
    // Reached on both paths once a row has changed; the early returns above send nothing.
    emit sigSequenceRelationChanged();
}

void DBeConfiguration::removeSequenceIoRelation(int index)
{
    if (index < 0 || index >= m_sequenceIoRelations->length()) {
        D_LOG(critical) << "ERROR: index out of range";
        return;
    }
    // The rows behind it move down by one, so indexes held by a caller have to be looked up again
    // after the signal.
    m_sequenceIoRelations->removeAt(index);
    emit sigSequenceRelationChanged();
}
