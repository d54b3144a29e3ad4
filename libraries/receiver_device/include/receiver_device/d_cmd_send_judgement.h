#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QByteArray>

namespace ReceiverDevice {

/*!
 * "sendJudgement" (one-shot): tells the wrench behind a receiver how its
 * tightening was judged, with the parameters "torque" and "angle", each a
 * code: -1 no judgement (the default), 0 OK, 1 high, 2 low.
 *
 * A torque code of -1, absent or not a number, fails the command with
 * the critical line "ERROR: Cannot send judgement with no torque for
 * oderId =" and the order id, and nothing is written.
 *
 * Otherwise, with the output Receiver, the judgement frame (judgementFrame())
 * goes to the serial driver below as "write" {"frame", "timeout": 500}
 * (role "driver", 3000 ms); the order ends with that write, undone when the
 * driver could not write. With the output None (a receiver that takes no
 * judgement) nothing is written and the order ends at once, done.
 */
class DCmdSendJudgement : public DAbstractCommand
{
    Q_OBJECT

public:
    enum class Output {
        Receiver,
        None,
    };

    //! The code "no judgement": -1 read as an unsigned 32-bit number.
    static constexpr quint32 c_noJudgement = 0xFFFFFFFFu;
    //! The driver's own write time-out, and the reply time-out of the write instruction.
    static constexpr int c_writeTimeoutMs = 500;
    static constexpr int c_writeReplyTimeoutMs = 3000;

    DCmdSendJudgement(const QVariantMap &parameters, QObject *parent, Output output = Output::Receiver);
    explicit DCmdSendJudgement(QObject *parent, Output output = Output::Receiver);
    ~DCmdSendJudgement() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

    Output output() const { return m_output; }

    /*!
     * "AT168,", the torque code in decimal, the angle code in decimal right
     * behind it (nothing when it is c_noJudgement), then CR LF. Codes are
     * written as they are, without a range check.
     */
    static QByteArray judgementFrame(quint32 torque, quint32 angle);
    //! \a value read as a judgement code: -1 and anything that is no integer read as c_noJudgement.
    static quint32 judgementCode(const QVariant &value);

private:
    Output m_output;
};

} // namespace ReceiverDevice
