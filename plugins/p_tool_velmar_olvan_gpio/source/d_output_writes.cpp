/*
 * Gives output-writing commands a shared way to send writes, count their ends and report one
 * outcome. A subclass first announces the number of writes and then issues them; replies and
 * unlinked outputs lower the count, and the last one reports.
 */
#include "d_output_writes.h"

#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_outputs.h>

namespace OlvanGpioTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");

} // namespace

DOutputWriteCommand::DOutputWriteCommand(const QString &name, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(name, parameters, parent)
{
}

void DOutputWriteCommand::expectWrites(int count)
{
    m_pendingReplies = count;
    if (count <= 0)
        reportDone(true);
}

void DOutputWriteCommand::writeOutput(int level, const QString &toolChannel)
{
    const QString deviceChannel = getLinkedChannel(toolChannel);
    // An unlinked output counts as done, not as a failure, so the remaining writes can still end
    // in success.
    if (deviceChannel.isEmpty()) {
        writeDone();
        return;
    }
    const quint64 id = addInstruction(c_deviceRole, QStringLiteral("setValues"),
        { { QStringLiteral("channel"), deviceChannel }, { QStringLiteral("values"), level } }, c_deviceTimeoutMs,
        DReplyCallback(this, &DOutputWriteCommand::cbSetValuesReply));
    if (id != 0) {
        ++m_sentWrites;
        return;
    }
    // No reply will ever come for it (no device, say): the run must end now.
    D_LOG(critical) << "ERROR: The write of output" << qUtf8Printable(toolChannel) << "could not be sent";
    reportDone(false);
}

bool DOutputWriteCommand::cbSetValuesReply(quint64 instructionId, const QVariantMap &reply)
{
    if (instructionId == 0)
        return false;
    if (!GpioTool::writeConfirmed(reply)) {
        D_LOG(critical) << "ERROR: The device did not take an output write:" << convVariantMapToString(reply);
        // A refused write only sets the flag; the report waits until the others have ended too.
        m_writeFailed = true;
    }
    writeDone();
    return true;
}

// With four writes expected and one output unlinked, that output lowers the count to 3 and the
// three replies bring it to 0.
void DOutputWriteCommand::writeDone()
{
    --m_pendingReplies;
    if (m_pendingReplies <= 0)
        reportDone(!m_writeFailed);
}

void DOutputWriteCommand::reportDone(bool doneOk)
{
    // The first report wins: replies arriving after a failed send cannot replace its false.
    if (m_reported)
        return;
    m_reported = true;
    commandUpdateResult(c_doneOk, doneOk);
    // Ending with the last write's end is the base's; with none sent, nothing else would end the order.
    if (m_sentWrites == 0) {
        bool finished = false;
        commandFinish(finished);
    }
}

} // namespace OlvanGpioTool
