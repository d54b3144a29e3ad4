/*
 * Brings the station from its command line and display settings to a running event loop.
 * startApplication() leads: it loads fonts, pre-configuration, languages and keyboards, prepares a
 * first start if no configuration is found, installs shipped data, creates the application object,
 * loads its plug-ins and hands over to loadGuiAndStart(). Each stage relies on what the earlier
 * ones stored, above all the pre-configuration, whose values name the directories used later. The
 * application object is shared through a guarded pointer, and an optional hook sees it before its
 * plug-ins load. A failing stage ends the start with a nonzero code.
 */
#include <station/shell/startup.h>

#include <station/shell/application/application.h>
#include <station/shell/glyph.h>
#include <station/shell/station_shipped_data.h>

#include <configuration/d_be_configuration.h>
#include <trace/d_traces_manager.h>
#include <usb_service/d_usb_service.h>
#include <access_management/default_admin_provisioning.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/keyboard_management.h>
#include <utilities/ui/languages_management.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/configuration/station_installation.h>
#include <station/shell/ui_automation_channel.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QOpenGLContext>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QUrl>

namespace {

const QString c_optionPrefix = QStringLiteral("--");
const QString c_logPrintersOption = QStringLiteral("logPrinters");
const QString c_logNetworkInterfacesOption = QStringLiteral("logNetworkInterfaces");
const QString c_supervisedOption = QStringLiteral("supervised");
const QString c_traceConfigOption = QStringLiteral("traceConfig=");

constexpr int c_normalStart = 0;
constexpr int c_firstStart = 2;

// A guarded pointer: it turns null by itself when the object is deleted, so stationApplication()
// does not hand out a dangling address.
QPointer<Application> s_application;

std::function<void(Application *)> &applicationCreatedHook()
{
    // Built on the first call and returned by reference, so that setApplicationCreatedHook()
    // assigns the very object that startApplication() later calls.
    static std::function<void(Application *)> hook;
    return hook;
}

// An existing directory, or one made now with all its parents.
bool isUsableDirectory(const QString &path)
{
    return QFileInfo(path).isDir() || QDir().mkpath(path);
}

// The default configuration files of a first start, into the chosen directory.
bool prepareFirstStart(QApplication &application)
{
    QString path;
    if (!getconfigurationDirectoryPath(path, application))
        return false;
    // The choice is stored before the default files are created. installShippedConfigurationData()
    // reads the same key afterwards to place the USB register.
    if (!PreConfiguration::updateData(QStringLiteral("configDirPath"), path))
        return false;
    // Set before the default files are created, so that the system's language and keyboard layout,
    // where offered, are already the current ones at that moment.
    getCurrentSystemLanguage();
    if (!LanguagesManagement::createDefaultConfigurationFiles())
        return false;
    D_STATIC_LOG(debug) << "First start: default configuration written into" << path;
    return true;
}

// Where the default administrator's name comes from, told once on the
// console when the station made it now. The name itself is never shown.
DefaultAdminProvisioning provisionDefaultAdministrator()
{
    const DefaultAdminProvisioning provisioning = DefaultAdminProvisioning::provision();
    switch (provisioning.outcome()) {
    case DefaultAdminProvisioning::Created:
        D_STATIC_LOG(debug) << qUtf8Printable(QStringLiteral(
            "First start: this station made its default administrator's name and keeps it in %1, "
            "readable by this account only. Log in with that name; change it in that file.")
                                                 .arg(provisioning.filePath()));
        break;
    case DefaultAdminProvisioning::Failed:
        D_STATIC_LOG(critical) << "ERROR: No default administrator: its name cannot be stored in"
                               << provisioning.filePath() << "-" << provisioning.errorString();
        break;
    // Neither outcome is told on the console; a name read from the local file is still recorded
    // later by recordDefaultAdministrator().
    case DefaultAdminProvisioning::Provisioned:
    case DefaultAdminProvisioning::LocalFile:
        break;
    }
    return provisioning;
}

// The security log, which the application object starts, records where the
// name came from unless the station was provisioned with it.
void recordDefaultAdministrator(const DefaultAdminProvisioning &provisioning)
{
    switch (provisioning.outcome()) {
    case DefaultAdminProvisioning::Created:
        securityLog(4, QStringLiteral("USER_CHANGED"),
            QStringLiteral("Default administrator name made and stored in %1").arg(provisioning.filePath()));
        break;
    case DefaultAdminProvisioning::LocalFile:
        securityLog(6, QStringLiteral("APPLICATION"),
            QStringLiteral("Default administrator name read from %1").arg(provisioning.filePath()));
        break;
    case DefaultAdminProvisioning::Failed:
        securityLog(3, QStringLiteral("APPLICATION"), QStringLiteral("No default administrator name"));
        break;
    case DefaultAdminProvisioning::Provisioned:
        break;
    }
}

// What the station reads from its configuration directory and lacks, from
// the data shipped beside the program: before the application object, which
// reads the USB register as it is made.
void installShippedConfigurationData(const StationShippedData &shipped)
{
    shipped.installCatalogue(PreConfiguration::productsDatabaseFilePath(), PreConfiguration::productIconesDirectoryPath());
    // Read only now, because on a first start prepareFirstStart() has just filled it in. While it
    // is empty no register path can be formed, so that step is left out; the catalogue does not
    // depend on it.
    const QString configurationDirectory = PreConfiguration::getData(QStringLiteral("configDirPath")).toString();
    if (!configurationDirectory.isEmpty())
        shipped.installUsbRegister(DUsbService::stationRegisterPath(configurationDirectory));
}

// A station without any report template gets the default one, so that its
// runs yield their reports: once the configuration knows the templates folder.
void installShippedTemplate(const StationShippedData &shipped)
{
    // Without a configuration instance the templates folder is unknown, and nothing is installed.
    if (const DBeConfiguration *configuration = DBeConfiguration::getInstance())
        shipped.installDefaultTemplate(configuration->templatesDirectoryPath());
}

} // namespace

StartupOptions parseStartupArguments(const QStringList &arguments, const QString &defaultTraceConfigPath)
{
    StartupOptions options;
    // Set before the loop so that a "--traceConfig=" argument replaces it; with several of them,
    // the last one stays.
    options.traceConfigPath = defaultTraceConfigPath;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(c_optionPrefix))
            continue;
        const QString option = argument.mid(c_optionPrefix.size());
        // The three switches must match whole, while the two options with a value match by their
        // beginning: "--logPrinters" is a switch, but "--logPrinters=1" ends up among the unknown
        // arguments.
        if (option == c_logPrintersOption) {
            options.logPrinters = true;
        } else if (option == c_logNetworkInterfacesOption) {
            options.logNetworkInterfaces = true;
        } else if (option == c_supervisedOption) {
            options.supervised = true;
        } else if (option.startsWith(UiAutomationChannel::c_option)) {
            options.uiAutomationSocketPath = option.mid(UiAutomationChannel::c_option.size());
        } else if (option.startsWith(c_traceConfigOption)) {
            QString path = option.mid(c_traceConfigOption.size());
            // The size check matters for a lone quote, which is both the first and the last
            // character and is left as it is. A quoted path of 13 characters becomes mid(1, 11),
            // the 11 characters between the quotes.
            if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
                path = path.mid(1, path.size() - 2);
            options.traceConfigPath = path;
        } else {
            options.unknownArguments.append(option);
        }
    }
    return options;
}

QString defaultTraceConfigPath()
{
    // Made absolute so that the result does not depend on the working directory at the time the
    // file is opened.
    return QFileInfo(StationInstallation::dataFilePath(QStringLiteral("config_logs.json"))).absoluteFilePath();
}

void runDisplayInit()
{
    if (!qEnvironmentVariableIsEmpty("QTGLESSTREAM_DISPLAY"))
        return;
    // These replace values already present in the environment. They must be set before the
    // QApplication is constructed, since the platform plug-in starts with it; the same holds for
    // the high-DPI attribute below.
    qputenv("QT_QPA_EGLFS_PHYSICAL_WIDTH", "213");
    qputenv("QT_QPA_EGLFS_PHYSICAL_HEIGHT", "120");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
}

int startApplication(QApplication &application, QQmlApplicationEngine &engine)
{
    // Comes before all else here: the starting mode, the shipped data and the plug-in directories
    // are all looked up through the pre-configuration that it loads.
    const int initResult = runApplicationInit(application, engine);
    if (initResult != 0)
        return initResult;

    bool prepared = true;
    if (getStartingMode() == c_firstStart) {
        prepared = prepareFirstStart(application);
        if (!prepared)
            D_STATIC_LOG(critical) << "Failure to prepare application start";
    }

    // Stays empty unless the application object exists after its hook has run. An empty name skips
    // the GUI and ends in exit code 1, so a failed preparation and a vanished application object
    // leave by the same path.
    QString guiName;
    if (prepared) {
        const StationShippedData shipped;
        installShippedConfigurationData(shipped);
        // Done before the application object exists, but the outcome is kept: it can enter the
        // security log only once that object has been made.
        const DefaultAdminProvisioning defaultAdministrator = provisionDefaultAdministrator();
        s_application = new Application(&application, engine);
        if (s_application) {
            recordDefaultAdministrator(defaultAdministrator);
            installShippedTemplate(shipped);
        }
        if (s_application && applicationCreatedHook())
            applicationCreatedHook()(s_application);
        // Tested again because the hook is outside code: if it deleted the object, the guarded
        // pointer is null by now and no plug-ins are loaded.
        if (s_application) {
            D_STATIC_LOG(debug) << "VERBOSE: Plug-in directories:" << pluginsDirectories();
            s_application->loadPlugins(pluginsDirectories());
            guiName = QStringLiteral("main");
        }
    }

    if (!guiName.isEmpty())
        return loadGuiAndStart(application, engine, guiName);

    D_STATIC_LOG(critical) << "FATAL_ERROR: No application found to start";
    return 1;
}

Application *stationApplication()
{
    return s_application;
}

void setApplicationCreatedHook(std::function<void(Application *)> hook)
{
    applicationCreatedHook() = std::move(hook);
}

int runApplicationInit(QApplication &application, QQmlApplicationEngine &engine)
{
    // The graph kit's QML types come before the pre-configuration once
    // they exist.

    if (!loadApplicationsFonts(QStringLiteral(":/fonts/"))) {
        D_STATIC_LOG(critical) << "ERROR: Failure to load Fonts";
        return -1;
    }

    PreConfiguration::init(&application);
    if (!PreConfiguration::m_instance.m_isValid) {
        D_STATIC_LOG(critical) << "ERROR: Failure to load a valid pre configuration";
        return -1;
    }

    // Beside the program in the build tree, in the data folder once installed.
    const QString languagesFile = StationInstallation::dataFilePath(
        QStringLiteral("languages.json"), PreConfiguration::getData(QStringLiteral("appDirPath")).toString());
    // The folder is passed, not the file: for "/data/languages.json", absolutePath() gives
    // "/data".
    const int languagesResult
        = LanguagesManagement::loadAvailableLanguages(&engine, QFileInfo(languagesFile).absolutePath());
    if (languagesResult != 0)
        return languagesResult;

    return KeyboardManagement::loadAvailableKeyboardLayouts();
}

int getStartingMode()
{
    // A configuration kept aside (broken, or its last good version) is the
    // station's own: never a first start, which would make a new one elsewhere.
    const QString configurationFile = PreConfiguration::configurationFilePath();
    // The || binds tighter than the ?:, so either the file itself or a kept version of it is
    // enough for a normal start.
    return QFileInfo::exists(configurationFile) || DConfigurationFile::hasKeptVersions(configurationFile) ? c_normalStart
                                                                                                         : c_firstStart;
}

bool getconfigurationDirectoryPath(QString &path, QApplication &application)
{
    Q_UNUSED(application)
    path.clear();

    const QString preconfigured = PreConfiguration::getData(QStringLiteral("configDirPath")).toString();
    if (!preconfigured.isEmpty()) {
        if (isUsableDirectory(preconfigured)) {
            path = preconfigured;
            return true;
        }
        // Not fatal: the search goes on with the candidates, and the call fails only if that list
        // is empty too.
        D_STATIC_LOG(critical) << "ERROR: pre-configured configurationDirectoryPath cannot be created:"
                               << preconfigured;
    }

    const QStringList candidates = PreConfiguration::getData(QStringLiteral("configDirPaths")).toStringList();
    if (candidates.isEmpty()) {
        D_STATIC_LOG(critical) << "ERROR: Failure to get possible configuration folders from pre configuration";
        return false;
    }
    // Two passes, so that an existing directory wins over an earlier one that would have to be
    // made. If the list holds "/a", which is missing, and "/b", which exists, the result is "/b"
    // and "/a" is not created.
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            path = candidate;
            return true;
        }
    }
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QDir().mkpath(candidate)) {
            path = candidate;
            return true;
        }
    }
    // The last resort counts as success, so the caller goes on with the program's directory.
    path = QCoreApplication::applicationDirPath();
    return true;
}

void getCurrentSystemLanguage()
{
    const QString name = QLocale::system().name();
    LanguagesManagement::setCurrentLanguageCode(name);
    // The language takes the whole locale name, the keyboard only the part before the underscore:
    // "fr_FR" gives the layout code "fr". A name without an underscore, such as "C", is passed
    // whole.
    KeyboardManagement::setCurrentKeyboardLayoutCode(name.section(QLatin1Char('_'), 0, 0), false);
}

QStringList pluginsDirectories()
{
    const QStringList paths = PreConfiguration::getData(QStringLiteral("pluginsPaths")).toStringList();
    return paths.isEmpty() ? QStringList { QCoreApplication::applicationDirPath() } : paths;
}

bool chooseSceneGraphBackend()
{
    // A renderer named by the environment, or chosen by the program already, stays.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE")
        || !QQuickWindow::sceneGraphBackend().isEmpty())
        return false;
    // Qt Quick aborts the program when its window gets no OpenGL context:
    // one made here first tells whether the platform has any.
    QOpenGLContext probe;
    // Only the success of the creation counts. The probe is never made current and is destroyed on
    // return.
    if (probe.create())
        return false;
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    D_STATIC_LOG(debug) << "VERBOSE: No OpenGL context can be made on this screen: the window is drawn in software";
    return true;
}

int loadGuiAndStart(QApplication &application, QQmlApplicationEngine &engine, const QString &name)
{
    const QUrl url(QStringLiteral("qrc:/") + name + QStringLiteral(".qml"));
    // Must come before the page is loaded: Qt Quick takes the backend when the first window is
    // constructed, and a later choice has no effect on it. The default surface format below is set
    // ahead of the window for the same reason.
    chooseSceneGraphBackend();

    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // Asks for 8 samples per pixel to smooth edges; it is a request, and the platform may grant
    // fewer.
    format.setSamples(8);
    QSurfaceFormat::setDefaultFormat(format);

    // Queued because load() can emit this before exec() runs, when exit() would have no event loop
    // to end. Delivered inside the loop, exit(-1) makes exec() return -1. The address is compared
    // so that another page's failure does not end the station.
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &application,
        [url](QObject *object, const QUrl &objectUrl) {
            if (!object && objectUrl == url) {
                D_STATIC_LOG(critical) << "FATAL_ERROR: GUI not created";
                QCoreApplication::exit(-1);
            }
        },
        Qt::QueuedConnection);
    engine.load(url);
    // A page that fails during load() is caught here, before the event loop starts, so the queued
    // handler above does not get to run and the code is 1 rather than -1.
    if (engine.rootObjects().isEmpty()) {
        D_STATIC_LOG(critical) << "FATAL_ERROR: GUI not loaded";
        return 1;
    }

    D_STATIC_LOG(debug) << "------- All preparation done : start event loop -------";
    const int result = application.exec();
    D_STATIC_LOG(debug) << "------- Stop event loop : return =" << result << "-------";
    return result;
}
