/*
 * Sends one register write to the driver and turns its reply into "doneOk". A derived command
 * declares that result in its constructor, checks its own input and then calls writeRegister();
 * the reply arrives later in rplWrite().
 */
#include "d_zelto_write_command.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <modbus_io_device/d_modbus_io_reply.h>
#include <utilities/logging/d_utilities_log.h>

namespace ZeltoDevice {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
constexpr int c_writeTimeoutMs = 2000;

} // namespace

DZeltoWriteCommand::DZeltoWriteCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, parameters, parent)
{
}

void DZeltoWriteCommand::declareDoneOk()
{
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Done ok"), false);
}

// True says only that the instruction went out; whether the write was done is known in rplWrite().
bool DZeltoWriteCommand::writeRegister(const QString &channel, uint word)
{
    return addInstruction(QStringLiteral("driver"), QStringLiteral("write"),
               ModbusIoDevice::writeParameters(*this, channel, word), c_writeTimeoutMs,
               DReplyCallback(this, &DZeltoWriteCommand::rplWrite))
        != 0;
}

bool DZeltoWriteCommand::rplWrite(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    ModbusIoDevice::ReplyFault fault = ModbusIoDevice::ReplyFault::None;
    const bool doneOk = ModbusIoDevice::writeDone(reply, &fault);
    if (fault != ModbusIoDevice::ReplyFault::None)
        D_LOG(critical) << qUtf8Printable(ModbusIoDevice::replyFaultText(fault));
    // A faulty reply is logged above but still answered, so the caller gets a "doneOk" in either
    // case.
    return commandSetReply({ { c_doneOk, doneOk } });
}

} // namespace ZeltoDevice
