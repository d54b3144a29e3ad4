/*
 * Sends one judgement to the driver as a text frame, or ends the order without writing when the
 * output is None. executeTheCommand() turns both parameters into codes with judgementCode(),
 * refuses a missing torque, and passes the bytes from judgementFrame() to a single "write"
 * instruction.
 */
#include <receiver_device/d_cmd_send_judgement.h>

#include <utilities/logging/d_utilities_log.h>

namespace ReceiverDevice {

namespace {

const QString c_torque = QStringLiteral("torque");
const QString c_angle = QStringLiteral("angle");

} // namespace

DCmdSendJudgement::DCmdSendJudgement(const QVariantMap &parameters, QObject *parent, Output output)
    : DAbstractCommand(QStringLiteral("sendJudgement"), parameters, parent)
    , m_output(output)
{
    setDescription(QStringLiteral("Send judgement through AT168 frame"));
    declareAParameter(c_torque, QStringLiteral("uint"),
        QStringLiteral("-1: no torque judgement; 0: torque ok; 1: torque high; 2: torque low"), -1);
    declareAParameter(c_angle, QStringLiteral("uint"),
        QStringLiteral("-1: no angle judgement; 0: angle ok; 1: angle high; 2: angle low"), -1);
}

DCmdSendJudgement::DCmdSendJudgement(QObject *parent, Output output)
    : DCmdSendJudgement(QVariantMap(), parent, output)
{
}

DCmdSendJudgement::~DCmdSendJudgement() = default;

QSharedPointer<ICommand> DCmdSendJudgement::clone(const QVariantMap &parameters)
{
    // The output must go along, or the clone would fall back to Receiver and write to a device
    // that takes no judgement.
    return QSharedPointer<DCmdSendJudgement>(new DCmdSendJudgement(parameters, parent(), m_output));
}

bool DCmdSendJudgement::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const quint32 torque = judgementCode(getParameterValue(c_torque));
    // Checked before the output, so an order without a torque fails even where nothing would be
    // written.
    if (torque == c_noJudgement) {
        D_LOG(critical) << "ERROR: Cannot send judgement with no torque for oderId =" << getOrderId();
        return false;
    }
    const quint32 angle = judgementCode(getParameterValue(c_angle));
    // No instruction is added on this path whose reply could end the order, so it is finished
    // here.
    if (m_output == Output::None) {
        bool done = false;
        commandFinish(done);
        return true;
    }
    const quint64 writeId = addInstruction(QStringLiteral("driver"), QStringLiteral("write"),
        { { QStringLiteral("frame"), judgementFrame(torque, angle) }, { QStringLiteral("timeout"), c_writeTimeoutMs } },
        c_writeReplyTimeoutMs);
    return writeId != 0;
}

QByteArray DCmdSendJudgement::judgementFrame(quint32 torque, quint32 angle)
{
    QByteArray frame = QByteArrayLiteral("AT168,") + QByteArray::number(torque);
    // Torque 2 with angle 1 gives "AT168,21"; without an angle it is "AT168,2".
    if (angle != c_noJudgement)
        frame += QByteArray::number(angle);
    return frame + QByteArrayLiteral("\r\n");
}

quint32 DCmdSendJudgement::judgementCode(const QVariant &value)
{
    // A code that is no number must not pass for 0, "OK", on the wrench.
    bool readable = false;
    const qlonglong code = value.toLongLong(&readable);
    if (!readable)
        return c_noJudgement;
    // The value was read as a signed 64-bit number so that -1 is accepted; cut to 32 bits it
    // becomes 0xFFFFFFFF, which is c_noJudgement.
    return quint32(code);
}

} // namespace ReceiverDevice
