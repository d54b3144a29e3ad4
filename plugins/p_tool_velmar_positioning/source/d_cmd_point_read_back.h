#pragma once

#include "d_abstract_command.h"

namespace PositioningTool {

/*!
 * What the point-teaching commands share: the controller's command block
 * ("cmdRegisters": memory flag, point id, four tolerances, command code),
 * the check of the point id, and the read-back of the point the
 * controller stored last ("lastPointInfoRegisters", nine registers), which
 * becomes the results "pointId", "axis1" to "axis4" (signed),
 * "tolerance1" to "tolerance4" and "doneOk".
 */
class DCmdPointReadBack : public DAbstractCommand
{
    Q_OBJECT

public:
    //! Ids the controller stores: 1 to 2000.
    static constexpr quint16 c_firstPointId = 1;
    static constexpr quint16 c_lastPointId = 2000;

    DCmdPointReadBack(const QString &name, const QVariantMap &parameters, QObject *parent);
    ~DCmdPointReadBack() override;

protected:
    //! Declares the ten results of a read-back.
    void declareReadBackResults();
    //! Declares "pointId" and "volatileMode", the parameters of a command block.
    void declareBlockParameters();
    /*!
     * Reads "volatileMode" and "pointId"; false, logged, when the id is
     * out of range: then nothing may be sent.
     */
    bool readBlockParameters();
    //! Writes the command block with \a tolerances and \a code to "cmdRegisters".
    quint64 writeBlock(const QVariantList &tolerances, int code, const DReplyCallback &callback);
    //! Sends "setValues" on \a channel to the controller.
    quint64 write(const QString &channel, const QVariant &values, const DReplyCallback &callback);

    //! The write's answer: when it is "doneOk" true, the stored point is read back.
    bool rplWrite(quint64 instructionId, const QVariantMap &reply);
    //! Whether the point read back, of id \a pointId, is the one the command stored.
    virtual bool isStoredPoint(quint16 pointId) const = 0;

    quint16 pointId() const { return m_pointId; }

private:
    bool rplReadBack(quint64 instructionId, const QVariantMap &reply);

    bool m_volatile = true;
    quint16 m_pointId = 0;
};

} // namespace PositioningTool
