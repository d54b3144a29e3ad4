#pragma once

#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

namespace TessaroTest {

//! The plug-in id of the Tessaro device.
const QUuid c_tessaroPluginId(QStringLiteral("{7dd8a35c-c316-4c89-b667-aec309f5284a}"));

/*!
 * A Tessaro channel table as a configuration file gives it (entries with
 * their fields as {"id", "value"} nodes):
 * - DI3: coil 12, read as "coilsRegister"; DI5: discrete input 5;
 * - FAR: holding register 70000 (4464 on the wire), single register writes;
 * - POINTS: holding registers 100 to 108 ("size" 9), multiple register writes;
 * - OTHER: "size" 2; ANY: holding register 120 without "size";
 * - CMD10: holding registers 130 to 139 ("size" 10);
 * - DO1 (coil 3, single coil writes) and DO2 (coil 4, "size" 1, multiple coil
 *   writes), with their blink periods DO1_blinkPeriod at 40 and
 *   DO2_blinkPeriod at 41 (single registers);
 * - DO_FAR: coil 6, its blink period at 70000;
 * - DO3: coil 5 without a blink-period companion;
 * - do2: coil 7 (multiple coils), AO1: holding register 110 (multiple registers).
 */
QVariantList channelTable();

//! The element parameters of a controller with that table.
QVariantMap element();

} // namespace TessaroTest
