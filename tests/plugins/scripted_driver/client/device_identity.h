#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

class DAbstractPlugin;

namespace StationTest {

//! What a device plug-in says of itself: its identity, its metadata and its commands.
struct DeviceIdentity
{
    QUuid pluginId;
    QString name;
    QString iid;
    QString className;
    bool bypass = false;
    //! The declared command names, sorted.
    QStringList commands;
};

/*!
 * How the running device \a instance, loaded from \a pluginFile, differs
 * from \a expected, and from what every device of the station is (type
 * 'Devi', version "1.0", the property "typeName" present and empty); the
 * empty text when it does not.
 *
 * \code
 * QCOMPARE(deviceIdentityMismatch(instance, pluginFile("plgn_device_art"), expected), QString());
 * \endcode
 */
QString deviceIdentityMismatch(DAbstractPlugin *instance, const QString &pluginFile, const DeviceIdentity &expected);

} // namespace StationTest
