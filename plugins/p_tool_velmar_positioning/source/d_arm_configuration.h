#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

class DAbstractCommand;

namespace PositioningTool {

/*!
 * The arm configuration the controller is given before it works with
 * points: which axes are present and what kind of arm it is. "init" writes
 * it, and so does every command that rewrites the controller's points.
 */
namespace ArmConfiguration {

//! The axis names, by bit of the axis mask: "Axis X" 0, "Axis Y" 1, "Axis Z" 2, "Axis A" 3.
const QMap<QString, int> &axisIndexes();
//! The arm types and their codes: "absolute" 0, "cartesian" 1, "linear" 2, "articulated" 3.
const QMap<QString, int> &armTypeCodes();

/*!
 * The mask of the axes the element has as linked channels: a key of its
 * "channels" map that is an axis name (exact case) and whose channel is
 * linked to a controller channel sets that axis's bit. No "channels" map: 0.
 */
quint8 axisMask(DAbstractCommand &command);
//! The code of the arm type "armType" (instruction first, then the element), "absolute" by default; 0 when unknown.
int armTypeCode(DAbstractCommand &command);
//! The five values of the axes register: 6, 0, 0, the axis mask, the arm-type code.
QVariantList axesRegisterValues(quint8 mask, int armTypeCode);

} // namespace ArmConfiguration

} // namespace PositioningTool
