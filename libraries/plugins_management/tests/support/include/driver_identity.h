#pragma once

#include <QString>
#include <QUuid>

class DAbstractPlugin;

namespace StationTest {

/*!
 * What every network driver instance shows before its commands are made:
 * its plug-in id and name, the type "Driv", version "1.0" and a "typeName"
 * that is present and empty. Returns the first difference found, or an
 * empty text, so that a test reads QCOMPARE(driverIdentityFault(…), QString()).
 */
QString driverIdentityFault(const DAbstractPlugin *driver, const QUuid &pluginId, const QString &pluginName);

} // namespace StationTest
