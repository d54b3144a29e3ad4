#pragma once

#include <QString>
#include <QVariantMap>

namespace HaitorDevice {

/*!
 * The wrench's program records and the presets made of them.
 *
 * A record line's body ("UNT0,TRQ25,ANG30,…") holds one field per comma;
 * each field of at least three characters is an entry whose key is its
 * first three characters (the field code) and whose value is the rest, as
 * text; a repeated code keeps the later value.
 *
 * A preset is the record plus "unit" (from "UNT": 0 "N.m", 1 "ft.lb",
 * 2 "lbf.ft", 3 "kgf.m"), "torque" (from "TRQ", in hundredths, truncated
 * exactly in decimal so that 12.5 gives 1250), "targetAngle" ("ANG"),
 * "snugTorque" ("SNG"), "auditMode" ("ADT") and "numberOfReadings"
 * ("NUM"). The stored-list lookup and the selection on the wrench differ
 * on two points, which PresetRule names.
 */
namespace HaitorProgram {

enum class PresetRule {
    //! From the stored list: an unknown unit reads "N.m", "NUM" 0 reads "1".
    StoredList,
    //! From the wrench's answer to a selection: an unknown unit is empty, "NUM" stays as given.
    Selection,
};

//! The entries of a record body.
QVariantMap parseRecord(const QString &body);
//! \a record with the six preset entries added by \a rule.
QVariantMap presetOf(const QVariantMap &record, PresetRule rule);
//! A torque text in hundredths, truncated toward zero without binary rounding; 0 when it is no number.
int hundredthsOf(const QString &text);

} // namespace HaitorProgram

} // namespace HaitorDevice
