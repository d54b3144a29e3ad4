/*
 * Answers calls on the Application object about devices, tools, configuration, logging, sound and
 * services. Most bodies do nothing or return a fixed neutral value, such as false, an empty list
 * or a null pointer, and take no notice of their arguments. The getters that do carry state read
 * flags, log messages and error texts straight from the private object behind d. Nothing in these
 * bodies writes to that object, so the getters can be called in any order without affecting one
 * another.
 */
#include "application_p.h"

void Application::updatePluginParameters(const QUuid &, const QVariantMap &) {}
void Application::saveMaintenanceToFile() {}
void Application::addDevice(const QString &, const QString &, const QString &, const QString &, const QString &) {}
void Application::addTool(const QString &, const QString &, const QString &) {}
// The answer is false for every id, so a caller that branches on it takes its "not deleted" path.
bool Application::deleteDevice(const QString &) { return false; }
bool Application::deleteTool(const QString &) { return false; }
QStringList Application::getLinkedToolsToDevice(const QUuid &) const { return {}; }
// A default QUuid is the null id, which a caller can tell from a real one with isNull().
QUuid Application::getPluginIdByToolId(const QUuid &) const { return {}; }
// Null comes back for either value of the flag, so C++ callers have to test the pointer before
// they use it.
OLM_Device *Application::getDevicesModel(bool) const { return nullptr; }
OLM_Tool *Application::getToolsModel(bool, int) const { return nullptr; }
OLM_DNotificationItem *Application::getDevicesNotifications(bool) const { return nullptr; }
// A default QJsonValue has the type Null, not Undefined, and toArray() or toObject() on it gives
// an empty container.
QJsonValue Application::getToolChannels(const QString &) const { return QJsonValue(); }
bool Application::isToolChannelLinked(const QString &, const QString &) const { return false; }
bool Application::isCameraPositioningTool(const QString &) const { return false; }
QStringList Application::getInternalGpio(const QString &) const { return {}; }
QVariantList Application::getInternalGpioLaunchInputs() const { return {}; }
void Application::recheckHardwareIdentities() {}
bool Application::checkToolConnectionStatus(const QUuid &) const { return false; }
bool Application::isInternalGpioToolConnected() const { return false; }
QUuid Application::getToolObjectIdFromName(const QString &) const { return {}; }
void Application::notifySuccess(const QString &) {}
void Application::notifyError(const QString &) {}
void Application::notifyInfo(const QString &) {}
void Application::notifyResult(bool, const QString &) {}
// This getter and the two after it read d at the moment of the call, so d has to be set before
// they are used.
bool Application::configChanged() const { return d->configChanged; }
bool Application::configReseted() const { return d->configReseted; }
bool Application::newConfigLoaded() const { return d->newConfigLoaded; }
void Application::setNewConfigLoaded(bool) {}
void Application::runSaveConfigPages() {}
void Application::saveConfigurationToFile() {}
bool Application::getEnableEditConfig() const { return false; }
bool Application::getEnableUserLogin() const { return false; }
bool Application::getEnableQuitApp() const { return false; }
QString Application::version() const { return {}; }
QString Application::osVersion() const { return {}; }
QString Application::gitHash() const { return {}; }
QString Application::getOsUserName() const { return {}; }
int Application::getCpuTemp() { return 0; }
QString Application::getCurrentISO639LngCode() { return {}; }
QStringList Application::getPrintersList() { return {}; }
bool Application::isFileExists(const QString &) { return false; }
QString Application::getHalvoSerialNumber() const { return {}; }
// The one fixed answer of true among the bool methods here; it does not depend on the path.
bool Application::loadHalvoUpdateFile(const QString &) { return true; }
void Application::setOsReleaseFilePath(const QString &) {}
// The list is returned by value, but QVariantList shares its data until one side changes it, so
// the copy is cheap and a caller's edits do not reach d.
QVariantList Application::logMessagesModel() const { return d->logMessages; }
bool Application::soundAvailable() const { return false; }
bool Application::storageLimitError() const { return d->storageLimitError; }
bool Application::networkConnectionError() const { return d->networkConnectionError; }
bool Application::servicesError() const { return false; }
// Name and message are separate fields, so two calls give a matching pair only if neither field
// changes in between.
QString Application::serviceErrorName() const { return d->serviceErrorName; }
QString Application::serviceErrorMessage() const { return d->serviceErrorMessage; }
bool Application::connectDevice(const QUuid &) { return false; }
void Application::sendCommandTo(const QString &, const QUuid &, const QVariantMap &) {}
void Application::updateMainMenuStatus(bool) {}
void Application::getPluginResource(const QUuid &, const QString &) {}
void Application::Log(const QString &) {}
void Application::warn(const QString &) {}
void Application::log(const QString &) {}
void Application::log(const QVariantList &) {}
void Application::traceItem(QQuickItem *, const QVariantList &) {}
void Application::traceItemChanged() {}
void Application::updateLogMessages(const QVariantList &) {}
void Application::setConfigChanged() {}
void Application::resetConfigChanged() {}
void Application::setConfigReseted() {}
void Application::sltUpdateSound(bool) {}
void Application::sltSoundMediaLoaded() {}
void Application::playTestSound() {}
void Application::reportServiceError(const QString &, const QString &) {}
void Application::suspendApiServer() {}
void Application::resumeApiServer() {}
void Application::setStorageLimitError(bool) {}
void Application::setNetworkConnectionError(bool) {}
void Application::reloadMonitorMode() {}
void Application::printNetworkConfig() {}
void Application::initNFC() {}
