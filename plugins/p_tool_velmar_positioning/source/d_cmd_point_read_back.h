#pragma once

#include "d_cmd_point_block.h"

namespace PositioningTool {

/*!
 * A point-teaching command that reports the point the controller stored:
 * once the controller took its write, the point stored last
 * ("lastPointInfoRegisters", nine registers) is read back and becomes the
 * results "pointId", "axis1" to "axis4" (signed), "tolerance1" to
 * "tolerance4" and "doneOk".
 */
class DCmdPointReadBack : public DCmdPointBlock
{
    Q_OBJECT

public:
    DCmdPointReadBack(const QString &name, const QVariantMap &parameters, QObject *parent);
    ~DCmdPointReadBack() override;

protected:
    //! Declares the ten results of a read-back.
    void declareReadBackResults();
    //! The write's answer: when it is "doneOk" true, the stored point is read back.
    bool rplWrite(quint64 instructionId, const QVariantMap &reply);
    //! Whether the point read back, of id \a pointId, is the one the command stored.
    virtual bool isStoredPoint(quint16 pointId) const = 0;

private:
    bool rplReadBack(quint64 instructionId, const QVariantMap &reply);
};

} // namespace PositioningTool
