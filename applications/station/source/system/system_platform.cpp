/*
 * Carries the machine side of System: network, host name, clock, power board and closing. The
 * queries here answer with empty values or false and the commands change no state, so
 * endApplication() is the one method with an effect, emitting the fade-out signal where needed and
 * then asking the event loop to end.
 */
#include "system.h"
#include "system_platform_p.h"

#include "d_utilities_log.h"

#include <QCoreApplication>

// The back pointer is not a QObject parent: passing q here does not make System delete this
// object.
SystemPlatform::SystemPlatform(System *q)
    : q(q)
{
}

SystemPlatform::~SystemPlatform() = default;

void SystemPlatform::registerNetworkTypes() {}
void SystemPlatform::takeConfiguration() {}

QStringList System::getNetworkInterfaces() const { return {}; }
QString System::getIPFromInterface(const QString &) const { return {}; }
QString System::getMaskFromInterface(const QString &) const { return {}; }
QString System::getGatewayFromInterface(const QString &) const { return {}; }
QString System::getMacFromInterface(const QString &) const { return {}; }
bool System::getDhcpFromInterface(const QString &) const { return false; }
void System::listConnections() {}
void System::applyNetworkSettings() {}
QString System::getHostname() const { return {}; }
// Every name is answered with false, as is every setHostname() call, so a caller must be ready for
// the refusal.
bool System::isValidHostname(const QString &) const { return false; }
bool System::setHostname(const QString &) { return false; }
void System::setClock(int, int, const QString &) {}
void System::setNTP(bool) {}
void System::setTimezone(const QString &) {}
QString System::getCurrentTimezone() const { return {}; }
bool System::getCurrentNtp() const { return false; }
void System::setNtpServer(const QString &) {}
void System::resetNtpServerToDefault() {}
void System::sendCommandToPowerManagement(const QString &) {}
void System::shutdownCmd() {}
void System::rebootCmd() {}
void System::runClosingAction() {}
void System::setChronyConfigurationPath(const QString &) {}
QString System::chronyConfigurationPath() const { return {}; }
void System::setPowerBoardDevice(const QString &) {}
QString System::powerBoardDevice() const { return {}; }
void System::setRestartCommand(const QString &, const QStringList &) {}
void System::saveNetworkSettings(const QString &, const QString &, const QString &, const QString &, bool) {}
void System::saveHostname(const QString &) {}
void System::resetNetworkSettings() {}

void System::endApplication(int closingMode)
{
    // The parameter is a plain int, so values outside the enum can arrive and need the default
    // branch. Mode 1 emits the signal and then exits, modes 0, 2 and 3 exit directly, and 7 is
    // only logged.
    switch (closingMode) {
    case CeCmShutDown:
        // The window fades out while the event loop winds down.
        Q_EMIT sigApplyFadeOut();
        break;
    case CeCmNothing:
    case CeCmSoftReboot:
    case CeCmHardReboot:
        break;
    default:
        D_LOG(debug) << "[System] Closing mode" << closingMode << "does not end the program";
        return;
    }
    D_LOG(info) << "[System] Ending the application, closing mode" << closingMode;
    // Only tells the event loop to return, with code 0; the call itself comes back and the
    // caller's remaining code still runs.
    QCoreApplication::exit(0);
}
