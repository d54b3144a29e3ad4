#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantMap>

#include <functional>

namespace TohnichiTool {

/*!
 * The FD tool's verdict on one click, against the limits of its virtual
 * preset ("torqueMin", "torqueMax", and for torque-and-angle wrenches
 * "angleMin", "angleMax"; limits are inclusive, -1 or absent means not
 * configured).
 *
 * Codes as the receiver's "sendJudgement" takes them: -1 none, 0 OK,
 * 1 high, 2 low.
 */
struct DFdJudgement
{
    //! Tells whether the serial field of the frame names the configured wrench.
    using SerialCheck = std::function<bool(const QByteArray &)>;

    int torqueCode = -1;
    int angleCode = -1;
    //! Hundredths of the wrench's torque unit, truncated toward zero.
    int convertedTorque = -1;
    //! Whole degrees, truncated toward zero.
    int angle = -1;
    bool serialOk = true;
    //! OK in every respect.
    bool ok = false;

    //! A torque-only line, 7 fields: torque in field 2, serial in field 4.
    static DFdJudgement torqueOnly(const QList<QByteArray> &fields, const QVariantMap &preset, const SerialCheck &serial);
    //! A torque-and-angle line, 8 fields: torque in 2, angle in the first three characters of 4, serial in 5.
    static DFdJudgement torqueAndAngle(const QList<QByteArray> &fields, const QVariantMap &preset,
                                       const SerialCheck &serial);
    //! "min - max" of the torque limits, else of the angle limits; empty when neither pair is set.
    static QString range(const QVariantMap &preset);
};

} // namespace TohnichiTool
