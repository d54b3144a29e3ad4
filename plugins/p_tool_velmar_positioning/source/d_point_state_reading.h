#pragma once

#include <QString>
#include <QVariantMap>

namespace PositioningTool {

/*!
 * A reading of the controller's point state, as "getValues" or
 * "listenEvents" give it: "pointStateRegisters" (two values: the point the
 * arm is at, then its state) or, for the target point of a sequential run,
 * "allPointId" (nineteen values: first the point, last the state).
 */
struct PointStateReading
{
    //! False when the reply holds no "values" at all: the command's default handling takes it.
    bool handled = true;
    //! What is wrong with the reading, to be logged by the command; empty for a good one.
    QString error;
    //! "pointId" and "pointState" of a good reading; empty otherwise.
    QVariantMap results;

    //! Reads \a reply of the "allPointId" registers when \a singlePoint, else of "pointStateRegisters".
    static PointStateReading read(const QVariantMap &reply, bool singlePoint, const char *singlePointSizeError);
};

} // namespace PositioningTool
