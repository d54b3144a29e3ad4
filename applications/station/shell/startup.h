#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Application;
class QApplication;
class QQmlApplicationEngine;

/*!
 * \file
 * How stationapp comes up, in a fixed order, and every way the start can
 * fail with the exit code that the process then returns:
 *
 * | Situation                                              | Code |
 * |--------------------------------------------------------|------|
 * | the UI automation channel asked for cannot listen       | 1    |
 * | the fonts or the icon glyph table could not be loaded  | -1   |
 * | the pre-configuration is not valid                     | -1   |
 * | the language list or the keyboard map is missing       | -1   |
 * | the first-start configuration could not be prepared    | 1    |
 * | the application object is gone right after its creation | 1   |
 * | main.qml left the engine without a root object         | 1    |
 * | the engine created no object for main.qml (event loop) | -1   |
 * | the shutdown watchdog fired: the clean-up hung         | 3    |
 * | normal end of the event loop                           | its exit code |
 *
 * Any other "--" argument is reported as "Unknown argument: …" and the
 * start goes on. Before the application object exists the start-up makes
 * sure the station has a default administrator (DefaultAdminProvisioning):
 * on a first start without a provisioned name it makes one and tells the
 * console in which owner-only file it is kept (never the name); the
 * security log records where the name came from. The diagnostics tell in
 * one line the optional system commands the machine lacks
 * (optional_commands.h); the code that runs them then stays quiet.
 *
 * The functions run on the main thread; their log lines carry "static" as
 * their object.
 */

//! What the command line asks of the start-up.
struct StartupOptions
{
    //! "--logPrinters": list the printers into the traces.
    bool logPrinters = false;
    //! "--logNetworkInterfaces": list the Ethernet and Wi-Fi interfaces that are up.
    bool logNetworkInterfaces = false;
    //! "--traceConfig=<file>", the last one given, or the default path.
    QString traceConfigPath;
    /*!
     * "--uiAutomationSocket=<path>", the last one given: the socket of the
     * test-automation channel (UiAutomationChannel); empty, and no channel,
     * unless a test asks for it.
     */
    QString uiAutomationSocketPath;
    /*!
     * "--supervised": another program (the demo, scripts/supervise, a
     * service manager) runs the station and owns the machine. Closings never power it off, reboot it or start the
     * station again; a restart ends the station with
     * System::c_restartExitCode, and the supervisor starts it again.
     */
    bool supervised = false;
    //! Every other argument beginning with "--", without its two dashes, in command-line order.
    QStringList unknownArguments;
};

/*!
 * Reads \a arguments, the program's arguments after the program name, once
 * Qt has taken its own options out. Only arguments beginning with "--" are
 * options, compared case-sensitively after the two dashes; others are
 * ignored. A trace configuration path that both begins and ends with a
 * double quote (the shell passed the quotes through) loses them.
 */
StartupOptions parseStartupArguments(const QStringList &arguments, const QString &defaultTraceConfigPath);

/*!
 * The absolute path of "config_logs.json" in the program's directory, or in
 * the installed data folder when only that one holds it (station_installation.h).
 */
QString defaultTraceConfigPath();

/*!
 * Prepares the display before the Qt application exists: unless
 * QTGLESSTREAM_DISPLAY holds a value, gives the embedded panel's physical
 * size (213 × 120 mm) to the EGLFS platform and enables high-DPI scaling.
 */
void runDisplayInit();

/*!
 * Everything from the pre-configuration to the end of the event loop:
 * runApplicationInit(), the default configuration on a first start, the
 * application object (a child of \a application) with its plug-ins from
 * pluginsDirectories(), and main.qml. Returns the exit code. The
 * application object outlives the call; stationApplication() finds it.
 */
int startApplication(QApplication &application, QQmlApplicationEngine &engine);

//! The application object that startApplication() made, while it exists; null otherwise.
Application *stationApplication();

/*!
 * Has startApplication() call \a hook with the application object right
 * after making it, before its plug-ins are asked for and before main.qml
 * loads; an empty \a hook removes it. For test harness programs.
 */
void setApplicationCreatedHook(std::function<void(Application *)> hook);

/*!
 * The fonts with the icon glyph table (from ":/fonts/"), the
 * pre-configuration, the languages (from "languages.json" beside the
 * program, or in the installed data folder, their translations beside it)
 * and the keyboard layouts. Returns 0, or the code of the failing
 * step (-1).
 */
int runApplicationInit(QApplication &application, QQmlApplicationEngine &engine);

//! 0 when the system configuration file exists (normal start), 2 when it does not (first start).
int getStartingMode();

/*!
 * Chooses the configuration directory of a first start into \a path: the
 * pre-configured "configDirPath" when it exists or can be made, else the
 * first candidate of "configDirPaths" that exists, else the first that can
 * be made, else the program's directory. False, with \a path empty, when
 * the pre-configuration lists no candidate. \a application is not used.
 */
bool getconfigurationDirectoryPath(QString &path, QApplication &application);

//! Makes the language and the keyboard layout of the system locale current, where they are offered.
void getCurrentSystemLanguage();

/*!
 * The directories searched for plug-ins: the pre-configuration's
 * "pluginsPaths", or the program's directory alone when it lists none.
 */
QStringList pluginsDirectories();

/*!
 * Has Qt Quick draw in software when the platform can make no OpenGL
 * context (the offscreen platform, a screen without a graphics driver),
 * rather than abort at the first window; true when it did. A renderer
 * named by QT_QUICK_BACKEND (or QMLSCENE_DEVICE), or chosen before, stays.
 */
bool chooseSceneGraphBackend();

/*!
 * Loads "qrc:/<name>.qml" (the renderer chosen first, chooseSceneGraphBackend()) and runs the one event loop of the main thread;
 * once it has ended, prepares the traces for the end of the process.
 * Returns the event loop's code, or 1 when the page gave no root object
 * (then no event loop runs).
 */
int loadGuiAndStart(QApplication &application, QQmlApplicationEngine &engine, const QString &name);
