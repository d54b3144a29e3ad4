/*
 * Ignores the listener switch, reports an empty list of launch inputs and accepts a launch reply
 * without reading it.
 */
#include "station_gpio.h"

#include "workspace.h"
#include "workspace_p.h"

namespace StationWorkspace {

// The list holds one null string, so its size is 1 and first() is valid for any kind.
QStringList StationGpio::getInternalGpio(const QString &) const { return {QString()}; }
QVariantList StationGpio::getInternalGpioLaunchInputs() const { return {}; }
void StationGpio::setGpioListener(bool) {}
bool StationGpio::replyIoSequenceLaunch(qulonglong, const QVariantMap &) { return true; }

} // namespace StationWorkspace
