/*
 * Holds the sending and the reply handling that the tray's commands share. A derived command calls
 * sendProgram() or sendAlarmRead() from its executeTheCommand(). Either one addresses the element
 * in role "device" and hands over a member callback, which later writes the one result, "doneOk"
 * or "ready", through commandUpdateResult().
 */
#include "d_tray_commands.h"

#include <utilities/logging/d_utilities_log.h>

namespace BitSocketTrayTool {

namespace {

const QString c_device = QStringLiteral("device");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");
const QString c_ready = QStringLiteral("ready");
constexpr int c_replyTimeoutMs = 4000;

} // namespace

DTrayProgramCommand::DTrayProgramCommand(const QString &name, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(name, parameters, parent)
{
}

DTrayProgramCommand::~DTrayProgramCommand() = default;

bool DTrayProgramCommand::sendProgram(const QVariant &program)
{
    // addInstruction() returns an instruction id, and 0 means that nothing went out, so the
    // comparison yields the success flag.
    return addInstruction(c_device, QStringLiteral("program"), { { QStringLiteral("program"), program } },
               c_replyTimeoutMs, DReplyCallback(this, &DTrayProgramCommand::cbProgramReply))
        != 0;
}

bool DTrayProgramCommand::cbProgramReply(quint64 instructionId, const QVariantMap &reply)
{
    // Id 0 belongs to no sent instruction, so such a reply must not touch the result.
    if (instructionId == 0)
        return false;
    return commandUpdateResult(c_doneOk, reply.value(c_doneOk, false).toBool());
}

DTrayAlarmCommand::DTrayAlarmCommand(
    const QString &name, const QString &stopName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(name, stopName, parameters, parent)
{
}

DTrayAlarmCommand::~DTrayAlarmCommand() = default;

void DTrayAlarmCommand::declareReady()
{
    declareAResult(c_ready, QStringLiteral("bool"), QStringLiteral("Bit socket ready"), false);
}

bool DTrayAlarmCommand::sendAlarmRead(const QString &instruction)
{
    return addInstruction(c_device, instruction, { { QStringLiteral("channel"), QStringLiteral("alarm") } },
               c_replyTimeoutMs, DReplyCallback(this, &DTrayAlarmCommand::cbValuesReply))
        != 0;
}

bool DTrayAlarmCommand::cbValuesReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto values = reply.constFind(c_values);
    if (values == reply.constEnd()) {
        D_LOG(critical) << "ERROR: reply does not contain values";
        return false;
    }
    // Tested before toList(), which would turn a plain 0 into an empty list and so report a wrong
    // size instead of a wrong format.
    if (values->userType() != QMetaType::QVariantList) {
        D_LOG(critical) << "ERROR: reply does not have the correct format";
        return false;
    }
    const QVariantList alarm = values->toList();
    if (alarm.size() != 1) {
        D_LOG(critical) << "ERROR: reply does not have the correct size";
        return false;
    }
    // The list [1] gives ready false, [0] gives ready true.
    return commandUpdateResult(c_ready, !alarm.first().toBool());
}

} // namespace BitSocketTrayTool
