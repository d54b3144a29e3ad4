#include <station/shell/station_program.h>

#include <station/shell/application/application.h>
#include <station/shell/quit_signal_watcher.h>
#include <station/shell/startup.h>
#include <station/shell/startup_diagnostics.h>
#include <station/common/system/system.h>
#include <station/shell/ui_automation_channel.h>

#include <trace/d_traces_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/gui_engine.h>
#include <utilities/ui/keyboard_management.h>

#include <QApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <malloc.h>

namespace {

// Where the embedded panel's compositor keeps its keyboard layout, when a
// test or a development computer keeps it elsewhere.
const char c_compositorConfigVariable[] = "STATION_COMPOSITOR_CONFIG_FILE";

void printUnknownArgument(const QString &argument)
{
    const QByteArray line = QByteArrayLiteral("Unknown argument: ") + argument.toLatin1() + '\n';
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}

// A service manager's SIGTERM or a Ctrl+C ends the program as its header's
// quit does: the "Quit application" security event, the plant told of the
// shutdown, the registered services, then the application's clean-up, so
// that the tools are disconnected and the run's database is closed before
// the process ends. A signal that comes again while it ends (a Ctrl+C that
// reached the program both from the terminal and through a wrapper that
// passes it on), or during a shutdown asked otherwise, changes nothing.
void quitOnSignal(int signalNumber)
{
    static bool quitting = false;
    if (quitting)
        return;
    quitting = true;
    D_STATIC_LOG(debug) << "Quit requested by signal" << signalNumber;
    if (Application *application = stationApplication()) {
        application->quitProgram();
    } else {
        securityLog(6, QStringLiteral("APPLICATION"), QStringLiteral("Quit application"));
        QCoreApplication::exit(0);
    }
}

/*!
 * Starts the program again in this very process: the same process id,
 * parent, terminal, session and environment (the screen it was given
 * included), so that whatever started the station — a shell, a service
 * manager, a wrapper that waits for it — still holds it. The descriptors
 * the program opened are closed on the way, so the new image finds its
 * ports and files free. Returns only when the program could not be
 * started (logged); the caller then starts it on its own.
 */
bool restartInPlace(const QByteArray &program, const std::vector<QByteArray> &arguments)
{
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    // Above standard input, output and error, nothing this image opened reaches the next one.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int descriptor = 3, last = int(::sysconf(_SC_OPEN_MAX)); descriptor < last; ++descriptor) {
            const int flags = ::fcntl(descriptor, F_GETFD);
            if (flags >= 0)
                ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
        }
    }
    ::execv(program.constData(), argv.data());
    const QByteArray line = QByteArrayLiteral("ERROR: [System] The station cannot start again in place: ")
        + QByteArray(std::strerror(errno)) + '\n';
    std::fputs(line.constData(), stderr);
    return false;
}

/*!
 * Gives the system back at once the memory of large blocks freed. By
 * default the C library raises its threshold of blocks mapped on their own
 * to the size of each large block freed, and keeps the next ones of that
 * size in its heaps, which it seldom gives back: a peer that sends a few
 * documents of megabytes, refused as they came, would leave the station
 * larger for good. With a fixed threshold, every block above it is mapped
 * alone and unmapped when freed.
 */
void keepLargeBlocksApart()
{
    constexpr int c_largeBlockBytes = 256 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, c_largeBlockBytes);
}

} // namespace

int runStationProgram(int argc, char *argv[])
{
    keepLargeBlocksApart();
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
    // The command line as given, before Qt takes its own options out of it:
    // a restart in place gives the program the whole of it again.
    std::vector<QByteArray> commandLine(argv, argv + argc);
    runDisplayInit();

    QApplication application(argc, argv);
    auto engine = std::make_unique<QQmlApplicationEngine>();
    // Part of the per-user configuration and data locations that the
    // pre-configuration derives its folders from.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmar"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("velmar.fr"));
    auto guiEngine = std::make_unique<GuiEngine>(engine.get());
    QApplication::setQuitOnLastWindowClosed(true);

    const QString compositorConfig = qEnvironmentVariable(c_compositorConfigVariable);
    if (!compositorConfig.isEmpty())
        KeyboardManagement::setCompositorConfigFilePath(compositorConfig);

    const StartupOptions options
        = parseStartupArguments(QCoreApplication::arguments().mid(1), defaultTraceConfigPath());
    for (const QString &argument : options.unknownArguments)
        printUnknownArgument(argument);

    initTraces(options.traceConfigPath, engine->rootContext());
    D_STATIC_LOG(debug) << "VERBOSE: Release mode";

    QuitSignalWatcher quitSignals;
    QObject::connect(&quitSignals, &QuitSignalWatcher::quitRequested, &application, &quitOnSignal);

    checkOpenSslCompatibility();
    reportMissingCommands();
    if (options.logPrinters)
        listPrintersOnTraces();
    if (options.logNetworkInterfaces)
        listNetworkAddressesOnTraces(true);

    // The test-automation seam, only when the command line asks for it.
    std::unique_ptr<UiAutomationChannel> automation;
    if (!options.uiAutomationSocketPath.isEmpty()) {
        automation = std::make_unique<UiAutomationChannel>();
        if (!automation->listen(options.uiAutomationSocketPath)) {
            D_STATIC_LOG(critical) << "ERROR: The UI automation channel cannot listen:" << automation->errorString();
            DTracesManager::instance().prepareShutdown();
            return 1;
        }
        D_STATIC_LOG(warning) << "WARNING: UI automation channel listening on" << options.uiAutomationSocketPath
                              << "- a test seam, never for production";
    }

    int result = startApplication(application, *engine);

    // What the closing mode asks of the machine (power off, reboot, start
    // again) runs once the station has cleaned up, so that the program
    // started again finds its ports and files free.
    System *system = stationApplication()
        ? stationApplication()->findChild<System *>(QString(), Qt::FindDirectChildrenOnly)
        : nullptr;
    if (system && options.supervised) {
        // The supervisor's machine is left alone; a restart is its to do.
        system->setSupervised(true);
        if (result == 0)
            result = system->closingExitCode();
    }
    const System::ClosingCommand closingCommand = system ? system->closingCommand() : System::ClosingCommand();

    // The screens go first, then the application object they show (its
    // destructor stops the plug-in manager thread), then what it left for
    // deferred deletion. The log writers stop last, whatever way the start
    // ended, so that what the clean-up reports is still written.
    automation.reset();
    guiEngine.reset();
    engine.reset();
    delete stationApplication();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (closingCommand.detached) {
        // The program again: once its logs are written, in this process,
        // under whatever started it, rather than beside it.
        D_STATIC_LOG(info) << "INFO: [System] Closing action: the station starts again in place";
        DTracesManager::instance().prepareShutdown();
        if (closingCommand.program == QCoreApplication::applicationFilePath() && !commandLine.empty())
            restartInPlace(QFile::encodeName(closingCommand.program), commandLine);
        System::runClosingCommand(closingCommand);
        return result;
    }
    System::runClosingCommand(closingCommand);
    DTracesManager::instance().prepareShutdown();
    return result;
}
