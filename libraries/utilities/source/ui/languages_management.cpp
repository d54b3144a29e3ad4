/*
 * Loads the offered languages and their translation files, switches the application between them,
 * and writes the first configuration files with the chosen language and keyboard. The state sits
 * in the static m_instance: a map from native name to code, a list model for the user interface,
 * the translation modules and the current code. Loading comes first, because
 * setCurrentLanguageCode() accepts only codes from that map. A change of code takes effect on
 * screen through updateTranslations(), which reloads the translators and then has the QML engine
 * retranslate. The code is stored under a lock so that other threads can read it through
 * getCurrentLanguageCode().
 */
#include <utilities/ui/languages_management.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <utilities/json/json_tools.h>
#include <utilities/ui/keyboard_management.h>
#include <utilities/models/list_item.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlApplicationEngine>
#include <QSaveFile>
#include <QTimeZone>
#include <QTranslator>

namespace {

// Must stay above the definition of m_instance: its constructor copies this text, and static
// objects of one source file are constructed in the order of their definitions.
const QString c_defaultLanguageCode = QStringLiteral("en_GB");
const QString c_languagesFileName = QStringLiteral("languages.json");
const QString c_flagUrl = QStringLiteral("qrc:/flags/%1.svg");

QString nativeName(const QString &code)
{
    return QLocale(code).nativeLanguageName();
}

// Copies the bytes of \a source to \a destination, which is replaced whole
// or not at all. QFile::copy() would also take over the read-only mode of a
// resource, leaving a configuration file the station cannot save.
bool copyWhole(const QString &source, const QString &destination)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    QSaveFile output(destination);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = input.readAll();
    // A short write is cancelled, so the previous destination file, if there was one, stays as it
    // was.
    if (output.write(bytes) != bytes.size()) {
        output.cancelWriting();
        return false;
    }
    return commitSaveFile(output);
}

// The current code is written on the user-interface thread only, and read
// from other threads too (reports are printed in the station's language).
QMutex &currentCodeLock()
{
    // Created on the first call, so it is ready whatever the order in which static objects are
    // constructed.
    static QMutex lock;
    return lock;
}

} // namespace

LanguagesManagement LanguagesManagement::m_instance;

LanguagesManagement::LanguagesManagement()
    : m_languagesModel(new OLM_ListItem)
    , m_currentLanguageCode(c_defaultLanguageCode)
{
}

LanguagesManagement::~LanguagesManagement()
{
    delete m_languagesModel;
}

// Returns -1 when languages.json is missing or cannot be read, and keeps the engine and the
// directory in that case too.
int LanguagesManagement::loadAvailableLanguages(QQmlApplicationEngine *engine, const QString &directory)
{
    m_instance.m_languagesDirectory = addLastPathSepIfNeeded(directory);
    const QString filePath = m_instance.m_languagesDirectory + c_languagesFileName;
    int result = 0;
    QJsonObject configuration;
    if (!QFileInfo::exists(filePath)) {
        D_STATIC_LOG(critical) << "ERROR: Failure to find language configuration file" << filePath;
        result = -1;
    } else if (!JsonTools::readFile(filePath, configuration)) {
        D_STATIC_LOG(critical) << "ERROR: Failure to load language configuration file" << filePath;
        result = -1;
    } else {
        initLanguages(configuration.toVariantMap());
    }
    // Stored after initLanguages(), so an engine passed for the first time is not retranslated by
    // this load; the translators are already installed when it is set.
    m_instance.m_qmlEngine = engine;
    return result;
}

// The order matters: the current code is settled first, the map and the modules are filled next,
// and the translators are loaded last from what the modules hold. An empty language list ends the
// load before anything is changed.
void LanguagesManagement::initLanguages(const QVariantMap &configuration)
{
    const QString subDirectory = configuration.value(QStringLiteral("directory")).toString();
    const QStringList languages = configuration.value(QStringLiteral("languages")).toStringList();
    if (languages.isEmpty()) {
        D_STATIC_LOG(critical) << "ERROR: No translation lauguage available";
        return;
    }
    // A current code that the configuration does not list is replaced by the default before its
    // files are looked up.
    if (!languages.contains(m_instance.m_currentLanguageCode))
        m_instance.storeCurrentLanguageCode(c_defaultLanguageCode);
    // The native name is the key, so when two codes share one name the later code replaces the
    // earlier.
    for (const QString &code : languages)
        m_instance.m_availableLanguages.insert(nativeName(code), code);

    m_instance.addModules(configuration.value(QStringLiteral("modules")).toList(), subDirectory);
    m_instance.appendLanguageItems(languages);

    D_STATIC_LOG(debug) << "VERBOSE: ****** availableLanguages ="
                        << QStringList(m_instance.m_availableLanguages.values()).join(QStringLiteral(", "));
    updateTranslations();
}

// Keeps, for each module, the files that belong to this application and exist on disk, keyed by
// language code. With the application name "station" and the subdirectory "i18n", the entry
// "station_fr" is looked for as "i18n/station_fr.qm" under the languages directory, while
// "other_fr" is passed over without a warning.
void LanguagesManagement::addModules(const QVariantList &modules, const QString &subDirectory)
{
    const QString folder
        = subDirectory.isEmpty() ? m_languagesDirectory : m_languagesDirectory + subDirectory + QLatin1Char('/');
    const QString applicationName = QCoreApplication::applicationName();
    for (const QVariant &entry : modules) {
        const QVariantMap module = entry.toMap();
        TranslationModule translationModule;
        const QVariantMap files = module.value(QStringLiteral("files")).toMap();
        for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
            const QString fileName = file.value().toString();
            if (!fileName.startsWith(applicationName))
                continue;
            const QString path = folder + fileName;
            // The path is stored without its suffix; QTranslator::load() tries ".qm" itself when
            // the plain name does not exist.
            if (QFileInfo::exists(path + QStringLiteral(".qm")))
                translationModule.files.insert(file.key(), path);
            else
                D_STATIC_LOG(warning) << "WARNING: Language file" << fileName << "does not exist";
        }
        // A module with no usable file is not stored, and an entry of the same name from an
        // earlier load stays untouched.
        if (translationModule.files.isEmpty())
            continue;
        const QString name = module.value(QStringLiteral("name")).toString();
        // A module loaded again keeps its translator, which stays installed.
        translationModule.translator = m_translationModules.value(name).translator;
        m_translationModules.insert(name, translationModule);
    }
}

void LanguagesManagement::appendLanguageItems(const QStringList &codes)
{
    // Codes that lost their place in the map to another code with the same native name get no row,
    // so each row holds a code that setCurrentLanguageCode() accepts.
    const QStringList offered = m_availableLanguages.values();
    for (const QString &code : codes) {
        if (!offered.contains(code))
            continue;
        // "en_GB" has its underscore at 2, so the text from 3 on gives "gb" and the flag gb.svg.
        // Without an underscore lastIndexOf() returns -1, the cut starts at 0 and the whole code
        // names the flag: "fr" gives fr.svg.
        const QString country = code.mid(code.lastIndexOf(QLatin1Char('_')) + 1).toLower();
        m_languagesModel->append(ListItem::create(c_flagUrl.arg(country), code));
    }
}

// Brings the installed translators in line with the current code. Called after each load of a
// non-empty language list and after each change by setCurrentLanguageCode().
void LanguagesManagement::updateTranslations()
{
    // Iterated by reference, because the translator created or deleted below has to be recorded in
    // the stored module.
    for (TranslationModule &module : m_instance.m_translationModules) {
        // A module without a file for the current code is passed over and keeps the translator it
        // has.
        const QString file = module.files.value(m_instance.m_currentLanguageCode);
        if (file.isEmpty())
            continue;
        // Taken out before load() replaces its contents. Installing it again without this step
        // would put it into the application's list twice.
        if (module.translator)
            QCoreApplication::removeTranslator(module.translator);
        else
            module.translator = new QTranslator(&m_instance);
        if (module.translator->load(file)) {
            QCoreApplication::installTranslator(module.translator);
        } else {
            // The pointer is cleared with the deletion, so the next call creates a new translator
            // instead of touching a deleted one.
            delete module.translator;
            module.translator = nullptr;
            D_STATIC_LOG(critical) << "ERROR: Failure to load translation file :" << file;
        }
    }
    // Comes after the loop, so that the QML texts are evaluated again with the new translators in
    // place.
    if (m_instance.m_qmlEngine) {
        m_instance.m_qmlEngine->retranslate();
        D_STATIC_LOG(debug) << "VERBOSE: ****** Current language :" << getCurrentLanguage();
    }
}

// Returns true only for a real change; the current code and a code that is not offered both give
// false and leave the translators alone. The comparison reads the code without the lock, which
// suits the thread that also writes it.
bool LanguagesManagement::setCurrentLanguageCode(const QString &code)
{
    if (code == m_instance.m_currentLanguageCode || !m_instance.m_availableLanguages.values().contains(code))
        return false;
    m_instance.storeCurrentLanguageCode(code);
    updateTranslations();
    return true;
}

// Stores the code but does not reload translators; the texts change at the next
// updateTranslations(). A name that is not in the map selects the default language.
void LanguagesManagement::setCurrentLanguage(const QString &nativeName)
{
    if (nativeName == getCurrentLanguage())
        return;
    m_instance.storeCurrentLanguageCode(m_instance.m_availableLanguages.value(nativeName, c_defaultLanguageCode));
}

QString LanguagesManagement::getCurrentLanguage()
{
    return nativeName(m_instance.m_currentLanguageCode);
}

QString LanguagesManagement::getCurrentLanguageCode()
{
    // The lock is held while the return value is copied, so a reader on another thread gets either
    // the old or the new code whole.
    const QMutexLocker locker(&currentCodeLock());
    return m_instance.m_currentLanguageCode;
}

// After construction, the current code is assigned only here, which keeps each write under the
// lock.
void LanguagesManagement::storeCurrentLanguageCode(const QString &code)
{
    const QMutexLocker locker(&currentCodeLock());
    m_currentLanguageCode = code;
}

QString LanguagesManagement::getCurrentISO639LanguageCode(const QString &defaultCode)
{
    // "en_GB" gives the locale name "en_GB", and the part before the underscore is "en".
    const QString language = QLocale(m_instance.m_currentLanguageCode).name().section(QLatin1Char('_'), 0, 0);
    return language.isEmpty() ? defaultCode : language;
}

QMap<QString, QString> LanguagesManagement::getAvailableLanguages()
{
    return m_instance.m_availableLanguages;
}

QAbstractListModel *LanguagesManagement::getLanguagesModel()
{
    return m_instance.m_languagesModel;
}

bool LanguagesManagement::isValidModelIndex(int index)
{
    return index >= 0 && index < m_instance.m_languagesModel->rowCount();
}

// The row's reference is the language code that appendLanguageItems() put there; an index outside
// the model is ignored.
void LanguagesManagement::applyLanguage(int index)
{
    if (isValidModelIndex(index))
        setCurrentLanguageCode(m_instance.m_languagesModel->m_items.at(index)->reference().toString());
}

// A new station starts in the zone its PC is in: the delivered zone would
// have the start change the PC's clock to it. A zone without a region and a
// city ("UTC", "Etc/UTC", no place the region page offers) leaves them out,
// and the PC's zone stays as it is.
static void takeTheMachineTimeZone(QJsonObject &configuration)
{
    // toObject() returns a copy, so the changed object has to be inserted again at the end. Its
    // other keys, such as the language, are kept.
    QJsonObject regional = configuration.value(QStringLiteral("regionalSettings")).toObject();
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    const int slash = zone.indexOf(QLatin1Char('/'));
    // "Europe/Paris" has its slash at 6 and gives "Europe" and "Paris". Only the first slash
    // divides, so "America/Argentina/Ushuaia" gives the city "Argentina/Ushuaia". A slash at
    // either end of the text does not count as a region and a city.
    if (slash > 0 && slash < zone.size() - 1 && !zone.startsWith(QLatin1String("Etc/"))) {
        regional.insert(QStringLiteral("region"), zone.left(slash));
        regional.insert(QStringLiteral("city"), zone.mid(slash + 1));
    } else {
        regional.remove(QStringLiteral("region"));
        regional.remove(QStringLiteral("city"));
    }
    configuration.insert(QStringLiteral("regionalSettings"), regional);
}

// Builds the configuration from the delivered defaults, puts in the current language, keyboard
// layout and time zone, and writes it; then supplies the elements file. The main file is written
// on each call that gets that far, while an existing elements file is kept. A false result does
// not mean that nothing was written: the main file is already in place when the elements step
// fails.
bool LanguagesManagement::createDefaultConfigurationFiles()
{
    const auto configuration = QSharedPointer<QJsonObject>::create();
    if (!JsonTools::readFile(PreConfiguration::defaultConfigurationFilePath(), *configuration)) {
        D_STATIC_LOG(critical) << "ERROR: Failure to read default configuration file";
        // The chosen layout still goes to the compositor, although no configuration file will be
        // written.
        KeyboardManagement::applyKeyboardLayout();
        return false;
    }
    if (!JsonTools::setObjectValue(
            configuration, QStringLiteral("regionalSettings.language"), m_instance.m_currentLanguageCode)) {
        D_STATIC_LOG(critical) << "ERROR: Failure to set language in configuration file";
        KeyboardManagement::applyKeyboardLayout();
        return false;
    }
    if (!JsonTools::setObjectValue(configuration, QStringLiteral("regionalSettings.keyboard_input"),
            KeyboardManagement::getCurrentKeyboardLayoutCode())) {
        D_STATIC_LOG(critical) << "ERROR: Failure to set keyboard layout in configuration file";
        return false;
    }
    KeyboardManagement::applyKeyboardLayout();
    takeTheMachineTimeZone(*configuration);

    // Without a configuration folder the paths would name the file-system
    // root: nothing is written there.
    if (PreConfiguration::getData(QStringLiteral("configDirPath")).toString().isEmpty()) {
        D_STATIC_LOG(critical) << "ERROR: Failure to save configuration file: no configuration folder is set";
        return false;
    }
    const QString configurationFile = PreConfiguration::configurationFilePath();
    // The start-up may have chosen a configuration folder that does not exist yet.
    QDir().mkpath(QFileInfo(configurationFile).absolutePath());
    if (!JsonTools::writeFile(configurationFile, *configuration)) {
        D_STATIC_LOG(critical) << "ERROR: Failure to save configuration file" << configurationFile;
        return false;
    }

    const QString elementsFile = PreConfiguration::elementsConfigFilePath();
    // An elements file that is already there is left alone, and the call counts as a success.
    if (QFileInfo::exists(elementsFile)) {
        D_STATIC_LOG(debug) << "VERBOSE: Elements configuration file already exists";
        return true;
    }
    const QString defaultElementsFile = PreConfiguration::defaultElementsConfigFilePath();
    if (!QFileInfo::exists(defaultElementsFile)) {
        D_STATIC_LOG(critical) << "ERROR: Failure to get default elements configuration file";
        return false;
    }
    if (!copyWhole(defaultElementsFile, elementsFile)) {
        D_STATIC_LOG(critical) << "ERROR: Failure to copy elements configuration file" << elementsFile;
        return false;
    }
    return true;
}
