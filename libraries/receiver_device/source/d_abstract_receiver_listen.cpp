#include <receiver_device/d_abstract_receiver_listen.h>

#include <utilities/logging/d_utilities_log.h>

namespace ReceiverDevice {

DAbstractReceiverListen::DAbstractReceiverListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEventsData"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen to data onto serial port"));
}

DAbstractReceiverListen::~DAbstractReceiverListen() = default;

bool DAbstractReceiverListen::executeTheCommand()
{
    if (!commandExecute() || !prepareListening())
        return false;
    m_listenInstructionId = addInstruction(QStringLiteral("driver"), QStringLiteral("listenEventsData"),
        { { QStringLiteral("subscription"), true } }, c_driverListenTimeoutMs,
        DReplyCallback(this, &DAbstractReceiverListen::onDriverReply));
    return m_listenInstructionId != 0;
}

bool DAbstractReceiverListen::finishTheCommand(bool &done)
{
    // Finishing stops the driver's listening with every other instruction
    // still out. A recurrent order ends only here: without it the caller
    // would wait for ever for its last reply.
    m_listenInstructionId = 0;
    return commandFinish(done);
}

bool DAbstractReceiverListen::prepareListening()
{
    return true;
}

bool DAbstractReceiverListen::onDriverReply(quint64 instructionId, const QVariantMap &reply)
{
    const auto frame = reply.constFind(QStringLiteral("frame"));
    if (frame == reply.constEnd()) {
        D_LOG(critical) << "ERROR: replyData contains no frame for instructionId =" << instructionId;
        return false;
    }
    return takeDelivery(frame->toByteArray(), reply.value(QStringLiteral("number")).toUInt());
}

} // namespace ReceiverDevice
