#pragma once

#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

namespace ZeltoTest {

//! The plug-in id of the ZELTO device.
const QUuid c_zeltoPluginId(QStringLiteral("{4c7376f9-f300-45ae-944d-1cb059074ba5}"));

/*!
 * A ZELTO channel table:
 * - alarm: holding register 20, "size" 1;
 * - program: holding register 10, single register writes;
 * - mode: holding register 11, single register writes;
 * - BLOCK: holding registers 30 to 33 ("size" 4).
 */
QVariantList channelTable();

//! The element parameters of a controller with that table, and \a parameters as its "parameters" section when given.
QVariantMap element(const QVariantMap &parameters = QVariantMap());

} // namespace ZeltoTest
