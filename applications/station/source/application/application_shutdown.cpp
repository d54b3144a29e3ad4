/*
 * Gives the service-stopping, shutdown, reboot and quit calls bodies without effect, while
 * busyBeforeShutdown() answers false, so a caller that asks it has nothing to wait for.
 */
#include "application_p.h"

void Application::addServiceToStopBeforeQuit(const QUuid &) {}
void Application::stopServicesBeforeQuit() {}
void Application::sltCloseApplication() {}
void Application::clearTimers() {}
bool Application::busyBeforeShutdown() const { return false; }
void Application::sltServiceStopped(const QUuid &, const QString &, bool) {}
void Application::doShutdown() {}
void Application::doReboot() {}
void Application::setNextRebootHardOne() {}
void Application::quitApplication(int) {}
void Application::sltFinalizeShutdown() {}
