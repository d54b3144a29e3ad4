#include "d_haitor_link_command.h"

#include "p_device_haitor.h"

namespace HaitorDevice {

namespace {
const QString c_driver = QStringLiteral("driver");
const QString c_frame = QStringLiteral("frame");
const QString c_number = QStringLiteral("number");
} // namespace

DHaitorLinkCommand::DHaitorLinkCommand(const QString &commandName, const QString &stopCommandName,
                                       const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, stopCommandName, parameters, parent)
{
}

PDeviceHaitor *DHaitorLinkCommand::plugin() const
{
    return qobject_cast<PDeviceHaitor *>(parent());
}

quint64 DHaitorLinkCommand::writeBytes(const QByteArray &bytes, const DReplyCallback &handler)
{
    return addInstruction(c_driver, QStringLiteral("write"),
        { { c_frame, bytes }, { QStringLiteral("timeout"), writeTimeoutMs() } }, driverTimeoutMs(),
        handler ? handler : ignoreReply());
}

DReplyCallback DHaitorLinkCommand::ignoreReply()
{
    return DReplyCallback(this, &DHaitorLinkCommand::dropReply);
}

bool DHaitorLinkCommand::dropReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    return true;
}

quint64 DHaitorLinkCommand::writeText(const QString &text, bool wrenchFrame, const DReplyCallback &handler)
{
    if (wrenchFrame)
        m_lastSentWrenchFrame = text;
    return writeBytes(text.toUtf8() + QByteArrayLiteral("\r\n"), handler);
}

bool DHaitorLinkCommand::subscribe()
{
    m_listenInstructionId = addInstruction(c_driver, QStringLiteral("listenEventsData"),
        { { QStringLiteral("subscription"), true } }, driverTimeoutMs(),
        DReplyCallback(this, &DHaitorLinkCommand::onDelivery));
    return m_listenInstructionId != 0;
}

void DHaitorLinkCommand::resetLink()
{
    m_lines.clear();
    m_lastNumber = -1;
    m_lastSentWrenchFrame.clear();
}

void DHaitorLinkCommand::endRun(bool ok)
{
    bool done = ok;
    finishTheCommand(done);
}

void DHaitorLinkCommand::deliveryHandled()
{
}

void DHaitorLinkCommand::beforeFinish()
{
}

bool DHaitorLinkCommand::finishTheCommand(bool &ok)
{
    if (m_ended)
        return false;
    m_ended = true;
    beforeFinish();
    if (m_listenInstructionId != 0) {
        ok = stopTheInstruction(m_listenInstructionId);
        m_listenInstructionId = 0;
    }
    return commandFinish(ok);
}

bool DHaitorLinkCommand::onDelivery(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (m_ended)
        return true;
    if (m_suppressRepeats) {
        const int number = reply.value(c_number).toInt();
        if (number == m_lastNumber)
            return true;
        m_lastNumber = number;
    }
    const QList<QByteArray> lines = m_lines.append(reply.value(c_frame).toByteArray());
    for (const QByteArray &line : lines) {
        if (!takeLine(QString::fromUtf8(line).trimmed()) || m_ended)
            break;
    }
    if (!m_ended)
        deliveryHandled();
    return true;
}

} // namespace HaitorDevice
