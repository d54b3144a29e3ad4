/*
 * Hands the application's close, quit and service stop requests to the shutdown object held by the
 * private data. Shutdown and reboot both end in quitApplication() with a closing mode; the hard
 * reboot flag has to be set before doReboot(), which reads it to pick the mode.
 */
#include <station/shell/application/application_p.h>

#include <station/shell/application/shutdown_sequence.h>

#include <QCoreApplication>

void Application::addServiceToStopBeforeQuit(const QUuid &serviceUuid)
{
    d->servicesToStopBeforeQuit.append(serviceUuid);
}

void Application::stopServicesBeforeQuit() { d->shutdown->stopNextService(); }
void Application::sltCloseApplication() { d->shutdown->close(); }
void Application::quitProgram() { d->shutdown->quitProgram(); }
void Application::clearTimers() { d->shutdown->clearTimers(); }
bool Application::busyBeforeShutdown() const { return d->shutdown->busy(); }

void Application::sltServiceStopped(const QUuid &serviceUuid, const QString &serviceName, bool unexpected)
{
    // Qt knows the sender only while a signal is running this slot, so it is read here and passed
    // on.
    d->shutdown->serviceStopped(serviceUuid, serviceName, unexpected, sender());
}

void Application::doShutdown() { quitApplication(System::CeCmShutDown); }

void Application::doReboot()
{
    quitApplication(d->nextRebootHard ? System::CeCmHardReboot : System::CeCmSoftReboot);
}

void Application::setNextRebootHardOne() { d->nextRebootHard = true; }
void Application::quitApplication(System::EnClosingMode closingMode) { d->shutdown->quit(closingMode); }
void Application::sltFinalizeShutdown() { QCoreApplication::quit(); }
