/*
 * Compares a driver plug-in with the identity a test expects and returns a text naming the first
 * mismatch found, or a null string when there is none, the null check on the driver coming first
 * because the later ones call into it.
 */
#include "driver_identity.h"

#include <plugins_management/plugin/d_abstract_plugin.h>

namespace StationTest {

QString driverIdentityFault(const DAbstractPlugin *driver, const QUuid &pluginId, const QString &pluginName)
{
    if (!driver)
        return QStringLiteral("no driver instance");
    if (driver->pluginUuid() != pluginId)
        return QStringLiteral("plug-in id %1").arg(driver->pluginUuid().toString());
    if (driver->pluginName() != pluginName)
        return QStringLiteral("plug-in name %1").arg(driver->pluginName());
    if (int(driver->pluginType()) != 0x44726976)
        return QStringLiteral("plug-in type %1").arg(int(driver->pluginType()), 0, 16);
    if (driver->pluginVersion() != Q_UINT64_C(0x0001000000000000))
        return QStringLiteral("plug-in version %1").arg(driver->pluginVersion(), 0, 16);
    bool found = false;
    const QString typeName = driver->getProperty(QStringLiteral("typeName"), &found).toString();
    // The property must exist and hold a string that is empty but not null: QString() is refused
    // here, while a string with content is refused by the next check.
    if (!found || typeName.isNull())
        return QStringLiteral("no \"typeName\"");
    if (!typeName.isEmpty())
        return QStringLiteral("\"typeName\" %1").arg(typeName);
    return {};
}

} // namespace StationTest
