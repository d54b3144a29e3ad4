/*
 * Ties a command to its own HCP link and to the "driver" element below it, in both directions:
 * frames the link asks for leave as "write" instructions, and chunks from the listening
 * instruction return to the link. The listening is opened before the text is handed to the link,
 * so a command that cannot hear the tool sends it nothing. Finishing runs through
 * finishTheCommand(), which shuts the delivery path first and the listening second.
 */
#include "d_hcp_command.h"

#include "hytorc_hcp_comm.h"
#include "p_device_hytorc.h"

namespace HytorcDevice {

namespace {
const QString c_driver = QStringLiteral("driver");
} // namespace

DHcpCommand::DHcpCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, parameters, parent)
{
    setUpLink();
}

DHcpCommand::DHcpCommand(const QString &commandName, const QString &stopCommandName, const QVariantMap &parameters,
                         QObject *parent)
    : DAbstractCommand(commandName, stopCommandName, parameters, parent)
{
    setUpLink();
}

void DHcpCommand::setUpLink()
{
    m_link = new HytorcHcpComm(this);
    // These are direct calls on one thread, so the handlers run while the link is still inside
    // processRawData() or a timer slot. The slots are virtual: a subclass's override is reached
    // through these connections and needs none of its own.
    connect(m_link, &HytorcHcpComm::sigWriteRequest, this, [this](const QByteArray &packet) { writeFrame(packet); });
    connect(m_link, &HytorcHcpComm::sigDataReady, this, &DHcpCommand::onDataReady);
    connect(m_link, &HytorcHcpComm::sigError, this, &DHcpCommand::onError);
}

PDeviceHytorc *DHcpCommand::device() const
{
    return qobject_cast<PDeviceHytorc *>(parent());
}

void DHcpCommand::onDataReady(QStringList payloadLines)
{
    Q_UNUSED(payloadLines)
}

void DHcpCommand::onError(QString errorMsg)
{
    Q_UNUSED(errorMsg)
}

bool DHcpCommand::receiveEventData(qulonglong instructionId, QVariantMap replyData)
{
    // A delivery without "number" counts as number 0, and the link skips a number equal to the one
    // before it.
    Q_UNUSED(instructionId)
    if (m_link && !m_finished)
        m_link->processRawData(replyData.value(QStringLiteral("frame")).toByteArray(),
                               replyData.value(QStringLiteral("number"), 0).toInt());
    return true;
}

bool DHcpCommand::rcvWriteReply(qulonglong instructionId, QVariantMap replyData)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(replyData)
    // A frame the driver could not write is a frame the tool never saw:
    // the link's retry timer deals with it.
    return true;
}

bool DHcpCommand::listenToTool(const QVariantMap &parameters)
{
    // The id is kept because finishTheCommand() needs it to stop the listening; 0 means that
    // nothing was opened.
    m_listenInstructionId = addInstruction(c_driver, QStringLiteral("listenEventsData"), parameters,
                                           driverTimeoutMs(), DReplyCallback(this, &DHcpCommand::receiveEventData));
    return m_listenInstructionId != 0;
}

bool DHcpCommand::startExchange(const QVariantMap &listening, const QString &text)
{
    if (!listenToTool(listening))
        return false;
    if (m_link)
        m_link->sendCommand(text);
    return true;
}

void DHcpCommand::writeFrame(const QByteArray &packet)
{
    addInstruction(c_driver, QStringLiteral("write"), { { QStringLiteral("frame"), packet } }, driverTimeoutMs(),
                   DReplyCallback(this, &DHcpCommand::rcvWriteReply));
}

void DHcpCommand::finish()
{
    bool done = true;
    finishTheCommand(done);
}

bool DHcpCommand::finishTheCommand(bool &done)
{
    // Set before the stop below, so that a delivery arriving while the listening is being stopped
    // no longer reaches the link.
    m_finished = true;
    // The reset also voids an opening frame still waiting for its delay, which stopping the retry
    // timer alone would not do.
    if (m_link)
        m_link->resetExchange();
    // An instruction that no longer exists is not stopped, and the caller's value of done then
    // stands. Clearing the id keeps a second call from stopping the same listening again.
    if (m_listenInstructionId != 0) {
        if (getInstruction(m_listenInstructionId))
            done = stopTheInstruction(m_listenInstructionId);
        m_listenInstructionId = 0;
    }
    return commandFinish(done);
}

} // namespace HytorcDevice
