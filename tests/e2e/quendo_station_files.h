#pragma once

#include "station_chain.h"

namespace StationTest {

/*!
 * \file
 * The files of a station with one Quendo screwdriver: its element file
 * (Modbus TCP driver → Quendo device → Quendo screwdriver "T1") and
 * tightening sequences on that screwdriver, saved through the station's
 * sequence API. Shared by the headless station and the tests that run the
 * station program itself.
 */

namespace QuendoStation {

extern const QUuid c_driverPluginId;
extern const QUuid c_devicePluginId;
extern const QUuid c_toolPluginId;
extern const QUuid c_stepPluginId;
//! The screwdriver's name, which the sequences name as their tool.
extern const QString c_toolName;
//! The plug-in targets the station loads for this chain and its tightening step.
QStringList pluginTargets();

using ChainIds = StationTest::ChainIds;
using TighteningAction = StationTest::TighteningAction;

/*!
 * The chain for the controller on 127.0.0.1:\a port, the device configured
 * with \a device; the parameters the editor shows named as an integrator of
 * a station of \a language ("en_GB", "fr_FR") names them.
 */
ToolChain chain(quint16 port, const QVariantMap &device, const QString &language = QStringLiteral("en_GB"));

//! The names chain() gives the driver's host and port parameters in \a language.
QStringList addressParameterNames(const QString &language);

/*!
 * Writes, whole or not at all, the element file \a path: the workspace's
 * root over the tool \a ids.tool on the device \a ids.device, configured
 * with \a device (QuendoController::deviceConfiguration()), on the Modbus
 * TCP driver \a ids.driver to 127.0.0.1:\a port.
 */
bool writeElementsFile(const QString &path, const ChainIds &ids, quint16 port, const QVariantMap &device);

/*!
 * Saves into \a sequencesPath, through the station's sequence API, the
 * validated sequence \a id / \a name: link in → a tightening step with
 * \a actions on T1 → link out, with the run report template, copied into
 * \a templatesPath. Its base name, empty on failure.
 */
QString saveTighteningSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<TighteningAction> &actions);

/*!
 * Saves, as saveTighteningSequence() does, the sequence \a id / \a name of
 * a bracket: the tightening step "Screwing" with a screw on each of the
 * programs 1 and 2 (no retry), then the input step "Frame", whose action
 * "Frame number" keeps the operator's text in the run value "frame". With
 * \a continueOnNok the screwing goes on to the next screw after a NOK one;
 * otherwise a NOK screw holds the step until it is skipped or reworked.
 */
QString saveBracketSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, bool continueOnNok = false);

/*!
 * Saves the sequence \a id / \a name of one step, \a label (its one action
 * named alike), which prints a label of the run's serial number (its text
 * and its QR code) on the station's printer \a printer.
 */
QString saveLabelSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QString &label, const QString &printer);

} // namespace QuendoStation
} // namespace StationTest
