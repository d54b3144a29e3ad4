#pragma once

#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

namespace MoxaTest {

//! The plug-in id of the Moxa ioLogik device.
const QUuid c_moxaPluginId(QStringLiteral("{43ae4651-f855-42c1-81e2-c73130e79008}"));

//! One field node of a channel entry.
QVariantMap field(const QString &id, const QVariant &value);
//! One public channel entry as a station configuration holds it.
QVariantMap channel(const QString &id, const QVariantList &fields);

/*!
 * An E1212 table: DI0 (inputs 0–7 in one run), DI2, DI3, DO2 (coil 2,
 * active high), DO3 (coil 3, active high), DO4 (coil 4, active low), AI0
 * (input register 10), HR100 (holding register 100, written as a single
 * register), HR200 (holding registers 200 to 208), and the pulse entries
 * "DO_PulseStatus" 16 (multiple coils), "DO_PulseOnWidth" 32 and
 * "DO_PulseOffWidth" 48 (single registers).
 */
QVariantList e1212Table();

/*!
 * The element parameters of a module whose "reference" is \a reference and
 * whose "parameters" hold \a tables (key → table), as a configuration file
 * gives them: a list of parameter nodes.
 */
QVariantMap element(const QString &reference, const QVariantMap &tables);

} // namespace MoxaTest
