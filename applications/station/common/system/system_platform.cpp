/*
 * Runs the outside commands, sets the host name and closes the program. runCommand() is shared by
 * the clock, network and host name code, and keeps to the budget that applyNetworkSettings() sets.
 * Closing goes in stages: endApplication() applies the pending settings, notes the closing mode
 * and stops the event loop; closingCommand() turns the noted mode into a command and
 * runClosingAction() runs it. Under a supervisor no command is given, and closingExitCode()
 * carries the wish to restart instead.
 */
#include <station/common/system/system.h>
#include <station/common/system/system_platform_p.h>

#include <station/common/system/platform_text_rules.h>

#include <configuration/d_be_configuration.h>
#include <utilities/processes/d_process_runner.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/processes/optional_commands.h>

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QProcess>
#include <QSysInfo>

// The network service's types: connection settings as a map of maps,
// IPv4 addresses as lists of unsigned numbers.
using DBusConnectionSettings = QMap<QString, QVariantMap>;
using DBusAddress = QList<uint>;
using DBusAddressList = QList<QList<uint>>;

SystemPlatform::SystemPlatform(System *q)
    : q(q)
{
}

SystemPlatform::~SystemPlatform() = default;

void SystemPlatform::registerNetworkTypes()
{
    // Qt needs these registered before they can travel in a D-Bus message; the list of addresses
    // holds the address type, so both are named.
    qDBusRegisterMetaType<DBusConnectionSettings>();
    qDBusRegisterMetaType<QVariantMap>();
    qDBusRegisterMetaType<DBusAddress>();
    qDBusRegisterMetaType<DBusAddressList>();
}

void SystemPlatform::takeConfiguration()
{
    configuration = DBeConfiguration::getInstance();
    // Settings saved before the configuration is taken are dropped.
    pendingSettings.clear();
}

QByteArray SystemPlatform::runCommand(const QString &program, const QStringList &arguments, int timeoutMs,
    bool *ok) const
{
    if (!budget.isForever()) {
        const qint64 left = budget.remainingTime();
        if (left <= 0) {
            // Set explicitly: a caller such as setSettings() uses one flag for two commands, and
            // it may still be true from the first.
            if (ok)
                *ok = false;
            D_LOG(critical) << "ERROR: [System] No time left to run" << program << arguments;
            return {};
        }
        // A limit of 5000 ms with 1200 left becomes 1200; with 8000 left it stays 5000.
        timeoutMs = int(qMin<qint64>(timeoutMs, left));
    }
    DProcessRunner runner;
    // The wait for the start has its own limit in the runner, which could otherwise outlast the
    // time allowed here.
    runner.setStartTimeout(qMin(timeoutMs, runner.startTimeout()));
    const DProcessResult result = runner.run(program, arguments, timeoutMs);
    if (ok)
        *ok = result.succeeded();
    if (result.succeeded())
        return result.standardOutput;
    // A feature's command this machine lacks was told once at start.
    if (result.status == DProcessResult::FailedToStart && OptionalCommands::isMissing(program)) {
        D_LOG(debug) << "VERBOSE: [System] not on this machine:" << program;
        return {};
    }
    const QString said = QString::fromUtf8(result.standardError).trimmed();
    D_LOG(critical).noquote() << "ERROR: [System]" << result.errorText << said;
    return {};
}

// Host name ---------------------------------------------------------------

QString System::getHostname() const { return QSysInfo::machineHostName(); }

bool System::isValidHostname(const QString &hostname) const { return PlatformTextRules::isValidHostname(hostname); }

bool System::setHostname(const QString &hostname)
{
    if (!isValidHostname(hostname)) {
        D_LOG(critical) << "ERROR: System::setHostname: invalid hostname" << hostname;
        return false;
    }
    // An unchanged name counts as success and runs no command.
    if (hostname == getHostname())
        return true;
    bool ok = false;
    m_platform->runCommand(QStringLiteral("hostnamectl"), { QStringLiteral("set-hostname"), hostname },
        SystemPlatform::c_queryTimeoutMs, &ok);
    if (ok)
        D_LOG(debug) << "[System] Host name set to" << hostname;
    return ok;
}

// Kept unchecked; setHostname() tests it when applyNetworkSettings() gets to it.
void System::saveHostname(const QString &hostname) { m_platform->pendingHostname = hostname; }

// Closing -----------------------------------------------------------------

void System::endApplication(int closingMode)
{
    // Comes before the mode is looked at, so the settings are applied even when the mode does not
    // end the program.
    applyNetworkSettings();
    switch (closingMode) {
    case CeCmShutDown:
        m_platform->closingMode = closingMode;
        shutdownCmd();
        return;
    // CeCmNothing ends the program too, but closingCommand() has no command for it.
    case CeCmNothing:
    case CeCmSoftReboot:
    case CeCmHardReboot:
        m_platform->closingMode = closingMode;
        rebootCmd();
        return;
    default:
        D_LOG(debug) << "[System] Closing mode" << closingMode << "does not end the program";
        return;
    }
}

void System::shutdownCmd()
{
    // The window fades out while the event loop winds down.
    Q_EMIT sigApplyFadeOut();
    rebootCmd();
}

void System::rebootCmd()
{
    D_LOG(debug) << "[System] Ending the application, closing mode" << m_platform->closingMode;
    // exit() makes exec() return and does not end the process: code after the event loop can still
    // read the closing mode.
    QCoreApplication::exit(0);
}

System::ClosingCommand System::closingCommand() const
{
    // The supervisor owns the machine, and starts the program again itself.
    if (m_platform->supervised)
        return {};
    switch (m_platform->closingMode) {
    case CeCmShutDown:
        return { QStringLiteral("systemctl"), { QStringLiteral("poweroff") }, false };
    case CeCmHardReboot:
        return { QStringLiteral("systemctl"), { QStringLiteral("reboot") }, false };
    case CeCmSoftReboot:
        if (m_platform->restartCommandSet)
            return { m_platform->restartProgram, m_platform->restartArguments, true };
        // The first argument is the program's own path, which is passed separately; the last field
        // marks a start that is not waited for.
        return { QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1), true };
    default:
        return {};
    }
}

void System::setSupervised(bool supervised) { m_platform->supervised = supervised; }
bool System::isSupervised() const { return m_platform->supervised; }

int System::closingExitCode() const
{
    // Both kinds of reboot ask the supervisor for a restart. A shutdown gives 0, and so does a
    // program without a supervisor, which has closingCommand() to act on.
    const bool restart = m_platform->closingMode == CeCmSoftReboot || m_platform->closingMode == CeCmHardReboot;
    return m_platform->supervised && restart ? c_restartExitCode : 0;
}

bool System::runClosingCommand(const ClosingCommand &command)
{
    // Nothing to run counts as success.
    if (command.isEmpty())
        return true;
    D_STATIC_LOG(debug) << "[System] Closing action:" << command.program << command.arguments;
    if (command.detached) {
        // The program started again outlives this one: nothing here waits for it.
        if (QProcess::startDetached(command.program, command.arguments))
            return true;
        D_STATIC_LOG(critical) << "ERROR: [System] Failure to start" << command.program << "again";
        return false;
    }
    DProcessRunner runner;
    // This command is waited for, up to 5000 ms, to learn whether it succeeded.
    const DProcessResult result = runner.run(command.program, command.arguments, SystemPlatform::c_queryTimeoutMs);
    if (result.succeeded())
        return true;
    D_STATIC_LOG(critical).noquote() << "ERROR: [System]" << result.errorText;
    return false;
}

void System::runClosingAction() { runClosingCommand(closingCommand()); }

// Seams -------------------------------------------------------------------

void System::setChronyConfigurationPath(const QString &path) { m_platform->chronyPath = path; }
QString System::chronyConfigurationPath() const { return m_platform->chronyPath; }
void System::setPowerBoardDevice(const QString &device) { m_platform->powerDevice = device; }
QString System::powerBoardDevice() const { return m_platform->powerDevice; }

void System::setNetworkApplyBudget(int milliseconds) { m_platform->applyBudgetMs = milliseconds; }

void System::setRestartCommand(const QString &program, const QStringList &arguments)
{
    // From now on a soft reboot starts this program instead of the running executable with its own
    // arguments.
    m_platform->restartCommandSet = true;
    m_platform->restartProgram = program;
    m_platform->restartArguments = arguments;
}
