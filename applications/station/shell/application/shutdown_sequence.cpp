/*
 * Takes the station down in stages that hand over to one another through signals and timers. A
 * quit request records the closing mode and tells the MQTT service, waits for its status to settle
 * if one is pending, then asks the remaining services to stop one at a time. When none is left,
 * the clean-up starts a watchdog, locks and disconnects the tools, releases the plugins, ends the
 * system part and leaves the event loop. The closing mode and the program-quit flag together tell
 * whether a shutdown is under way, and every stage after the wait depends on them.
 */
#include <station/shell/application/shutdown_sequence.h>

#include <station/shell/application/application_p.h>

#include <configuration/d_be_configuration.h>
#include <station/configuration/services/d_mqtt_service.h>
#include <utilities/logging/d_utilities_log.h>
#include <configuration/i_sync_manager.h>
#include <sequencer/controller/lib_sequencer.h>
#include <station/workplace/workspace/workspace.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace StationApplication {

namespace {

std::function<void()> &cleanupHook()
{
    static std::function<void()> hook;
    return hook;
}

void processEventsBriefly()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, ShutdownSequence::c_eventProcessingMs);
}

} // namespace

void ShutdownSequence::setCleanupHook(std::function<void()> hook)
{
    cleanupHook() = std::move(hook);
}

QString ShutdownSequence::closingModeText(int closingMode)
{
    switch (closingMode) {
    case System::CeCmShutDown:
        return QStringLiteral("to shutdown system");
    case System::CeCmSoftReboot:
        return QStringLiteral("to restart application");
    case System::CeCmHardReboot:
        return QStringLiteral("to restart system");
    default:
        return QString();
    }
}

ShutdownSequence::ShutdownSequence(ApplicationPrivate &d)
    : d(d)
{
}

ShutdownSequence::~ShutdownSequence() = default;

void ShutdownSequence::quit(int closingMode)
{
    const QString text = closingModeText(closingMode);
    // The items are joined by single spaces; mode 0 has no text.
    const QString line = text.isEmpty()
        ? QStringLiteral("VERBOSE: ------ CLOSING APPLICATION ------")
        : QStringLiteral("VERBOSE: ------ CLOSING APPLICATION %1 ------").arg(text);
    D_LOG(debug) << qUtf8Printable(line);

    // When both flags are set, only the modification is logged.
    if (d.configChanged)
        securityLog(4, QStringLiteral("CONFIG_CHANGED"), QStringLiteral("Configuration modified"));
    else if (d.configReseted)
        securityLog(4, QStringLiteral("CONFIG_CHANGED"), QStringLiteral("Configuration reseted"));
    securityLog(6, QStringLiteral("APPLICATION"), QStringLiteral("Quit application"));
    if (d.mqttService)
        d.mqttService->onShutdown();

    // Set before the next stage can run, because stopNextService() does nothing while closing() is
    // false. A second request during the status wait replaces the mode but does not restart the
    // wait.
    d.closingMode = closingMode;
    // The plant learns of the shutdown before the station's tools and
    // services go; a broker that does not answer holds it one second.
    if (m_statusWait || (d.mqttService && d.mqttService->isShutdownStatusPending())) {
        waitForStatusPublish();
        return;
    }
    stopNextService();
}

void ShutdownSequence::quitProgram()
{
    // A shutdown under way keeps its closing mode: a restart asked stays a restart.
    if (closing())
        return;
    // The mode passed on is the same as the one at rest, so this flag alone makes closing() true
    // for a plain quit. It has to be set first, since quit() may go straight on to
    // stopNextService().
    m_programQuit = true;
    quit(System::CeCmNothing);
}

bool ShutdownSequence::closing() const
{
    return m_programQuit || d.closingMode != System::CeCmNothing;
}

void ShutdownSequence::waitForStatusPublish()
{
    if (m_statusWait)
        return;
    m_statusWait.reset(new QTimer);
    m_statusWait->setSingleShot(true);
    m_statusWait->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_statusWait.data(), &QTimer::timeout, [this] { statusPublishSettled(false); });
    // The timer is the context of this connection, so the connection ends with it. The service is
    // not null here: with no wait yet, quit() comes this way only when the service reports a
    // pending status.
    QObject::connect(d.mqttService.get(), &DMqttService::sigShutdownStatusSettled, m_statusWait.data(),
        [this] { statusPublishSettled(true); });
    m_statusWait->start(c_statusPublishWaitMs);
}

void ShutdownSequence::statusPublishSettled(bool delivered)
{
    // The answer and the timeout may both arrive; the first one empties the pointer and the second
    // stops here, so the sequence moves on once.
    if (!m_statusWait)
        return;
    if (!delivered)
        D_LOG(warning) << "WARNING: [APP] The broker did not take the SHUTTING_DOWN status within"
                       << c_statusPublishWaitMs << "ms; shutting down without it";
    // Deleted from the event loop: this may run inside the timer's own signal.
    QTimer *wait = m_statusWait.take();
    wait->stop();
    QObject::disconnect(wait, nullptr, nullptr, nullptr);
    if (d.mqttService)
        QObject::disconnect(d.mqttService.get(), nullptr, wait, nullptr);
    wait->deleteLater();
    stopNextService();
}

void ShutdownSequence::stopNextService()
{
    if (!closing())
        return;
    // With two services left, the first is asked, its stop is reported and removes it, the second
    // follows in the same way, and the third pass finds the list empty and closes.
    if (d.servicesToStopBeforeQuit.isEmpty()) {
        if (d.closeTimer)
            d.closeTimer->stop();
        close();
        return;
    }
    if (d.closeTimer)
        d.closeTimer->start(c_serviceStopTimeoutMs);
    // The service stays at the head of the list until serviceStopped() reports it; asking does not
    // remove it.
    emit d.q->sigStopService(d.servicesToStopBeforeQuit.first());
}

void ShutdownSequence::serviceStopped(
    const QUuid &serviceUuid, const QString &serviceName, bool unexpected, QObject *sender)
{
    // Looked up by its identifier and not taken from the head, because a service may stop out of
    // turn. One that stops while no shutdown is under way leaves the list too, and so is not asked
    // again at quit.
    const int index = d.servicesToStopBeforeQuit.indexOf(serviceUuid);
    if (index >= 0) {
        if (d.closeTimer)
            d.closeTimer->stop();
        d.servicesToStopBeforeQuit.removeAt(index);
        if (closing()) {
            D_LOG(debug) << "Service" << qUtf8Printable(serviceName) << qUtf8Printable(serviceUuid.toString())
                         << "stopped," << d.servicesToStopBeforeQuit.size() << "leaved";
        } else if (unexpected) {
            D_LOG(debug) << "Service" << qUtf8Printable(serviceName) << qUtf8Printable(serviceUuid.toString())
                         << "stopped unexpectedly";
            emit d.q->serviceStoppedUnexpectedly(serviceName);
        } else {
            D_LOG(debug) << "Service" << qUtf8Printable(serviceName) << qUtf8Printable(serviceUuid.toString())
                         << "stopped";
        }
        if (sender)
            sender->deleteLater();
    }
    // Outside a shutdown this returns at once, so an ordinary service stop closes nothing.
    stopNextService();
}

void ShutdownSequence::close()
{
    // A second request (a quit signal during a shutdown) finds the clean-up under way.
    if (m_watchdog)
        return;

    m_watchdog.reset(new QTimer);
    m_watchdog->setSingleShot(true);
    QObject::connect(m_watchdog.data(), &QTimer::timeout, [] {
        D_STATIC_LOG(critical) << "[APP] Shutdown watchdog fired after 20s, forcing process exit";
        // _exit() ends the process without flushing the standard streams, so pending output would
        // be lost without these two calls.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(c_watchdogExitStatus);
    });
    m_watchdog->start(watchdogInterval());

    if (cleanupHook())
        cleanupHook()();

    // Locking has to come before the disconnection, as the tools must still be linked to receive
    // the lock and answer it.
    lockTools();
    if (d.workspace)
        d.workspace->disconnectTools();
    d.pluginsManager.reset();
    if (d.system)
        d.system->endApplication(d.closingMode);
    clearTimers();
    processEventsBriefly();
    // Posted with a delay, so this function returns to the event loop before the loop is told to
    // end.
    QTimer::singleShot(c_finalQuitDelayMs, &QCoreApplication::quit);
}

void ShutdownSequence::lockTools()
{
    // A run may have freed a tool: left so when its link goes, it would
    // fasten with no station to record it.
    if (!d.workspace)
        return;
    QEventLoop waiting;
    QObject::connect(d.workspace.data(), &Workspace::sigToolsLocked, &waiting, &QEventLoop::quit);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &waiting, &QEventLoop::quit);
    // Zero means there is no answer to wait for, so the nested loop is not entered.
    if (d.workspace->lockTools() == 0)
        return;
    bound.start(c_toolsLockTimeoutMs);
    waiting.exec();
    // The bound is a single-shot timer: still active, it means the tools ended the wait; inactive,
    // it means the time ran out.
    if (!bound.isActive())
        D_LOG(critical) << "ERROR: [APP] The tools did not all answer their lock within" << c_toolsLockTimeoutMs
                        << "ms: the station stops all the same";
}

void ShutdownSequence::clearTimers()
{
    D_LOG(debug) << "=== NETTOYAGE AVEC PROCESS EVENTS ===";
    // Stopped and silenced, never deleted: their owners destroy them. A
    // timer whose owner goes away during the events below goes with it.
    QList<QPointer<QTimer>> timers;
    // The search covers children at any depth. The watchdog has no parent, so it is not among them
    // and keeps running.
    const QList<QTimer *> children = d.q->findChildren<QTimer *>();
    for (QTimer *timer : children) {
        timer->stop();
        timers.append(timer);
    }
    processEventsBriefly();
    for (const QPointer<QTimer> &timer : qAsConst(timers)) {
        if (timer)
            timer->disconnect();
    }
    processEventsBriefly();
}

// An open production counts as busy whatever the synchronisation does. A sequencer, configuration
// or sync manager that does not exist counts as idle.
bool ShutdownSequence::busy() const
{
    if (d.sequencer && d.sequencer->sequenceProductionOpened())
        return true;
    if (d.configuration) {
        if (const ISyncManager *syncManager = d.configuration->syncManager())
            return !syncManager->isIdle();
    }
    return false;
}

} // namespace StationApplication
