/*
 * Prepares the wrench by a chain of device instructions: check the serial id, connect, list the
 * programs, send the initial configuration, set the keep-alive. sendStep sends one instruction and
 * remembers it in m_step and m_pendingId; the handler of its answer sends the next. The first
 * failure ends the chain with "doneOk" false, and only a successful last step gives true.
 */
#include "d_cmd_init.h"

#include <utilities/logging/d_utilities_log.h>

namespace NorbarTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_failed = QStringLiteral("failed");
// Applies to each instruction, not to the whole chain.
constexpr int c_deviceTimeoutMs = 4000;

bool succeeded(const QVariantMap &reply)
{
    // A reply without this key counts as a failure, since an invalid variant converts to false.
    return reply.value(c_cmdSuccess).toBool();
}

} // namespace

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Set initia values of a GPIO pin"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInit::DCmdInit(QObject *parent)
    : DCmdInit(QVariantMap(), parent)
{
}

DCmdInit::~DCmdInit() = default;

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, parent()));
}

bool DCmdInit::executeTheCommand()
{
    const bool started = commandExecute();
    // Nothing sent is nothing that could ever end the run.
    return sendStep(CeCheckSerialId) && started;
}

// Returns false when nothing was sent, and has then already reported "doneOk" false, so the
// handlers need not check the result. A new step needs its own case here and a handler that names
// the same step in takesAnswer.
bool DCmdInit::sendStep(Step step)
{
    QString instruction;
    QVariantMap parameters;
    bool (DCmdInit::*handler)(quint64, const QVariantMap &) = nullptr;
    switch (step) {
    case CeCheckSerialId:
        instruction = QStringLiteral("checkSerialId");
        handler = &DCmdInit::serialIdChecked;
        break;
    case CeConnect:
        instruction = QStringLiteral("searchAndConnect");
        handler = &DCmdInit::deviceConnected;
        break;
    case CeListPrograms:
        instruction = QStringLiteral("listProgram");
        handler = &DCmdInit::programsListed;
        break;
    case CeSendInitConfig:
        instruction = QStringLiteral("sendInitConfig");
        handler = &DCmdInit::initConfigSent;
        break;
    case CeSetKeepAlive:
        instruction = QStringLiteral("setKeepAliveFonction");
        parameters = { { QStringLiteral("frame"), QStringLiteral("DI:C\r\n") },
            { QStringLiteral("responseFrame"), QStringLiteral("OK:") } };
        handler = &DCmdInit::keepAliveSet;
        break;
    case CeNone:
        return false;
    }
    m_step = step;
    m_pendingId = addInstruction(QStringLiteral("device"), instruction, parameters, c_deviceTimeoutMs,
        DReplyCallback(this, handler));
    // An id of 0 means that the instruction was not accepted, so no answer would come to end the
    // run.
    if (m_pendingId != 0)
        return true;
    m_step = CeNone;
    endWith(false);
    return false;
}

bool DCmdInit::takesAnswer(Step step, quint64 instructionId)
{
    // Only the answer of the step under way moves the chain: a repeat of an
    // earlier answer must not send its next instruction a second time.
    if (m_step != step || instructionId != m_pendingId)
        return false;
    // Cleared before the handler goes on, so a second copy of this answer finds CeNone and is
    // ignored.
    m_step = CeNone;
    m_pendingId = 0;
    return true;
}

void DCmdInit::endWith(bool doneOk)
{
    commandUpdateResult(c_doneOk, doneOk);
}

bool DCmdInit::serialIdChecked(quint64 instructionId, const QVariantMap &reply)
{
    if (!takesAnswer(CeCheckSerialId, instructionId))
        return true;
    // A successful reply with an empty serial id is refused too: there would be no wrench to
    // connect to.
    if (succeeded(reply) && !reply.value(QStringLiteral("serialId")).toString().isEmpty()) {
        sendStep(CeConnect);
        return true;
    }
    D_PLAIN_LOG(info) << "[Tool Norbar] ERROR: Tool " << getParametersSection(QStringLiteral("name")).toString()
                      << " does not have a serial Id";
    // Nothing was connected: the wrench is not ready.
    endWith(false);
    return true;
}

bool DCmdInit::deviceConnected(quint64 instructionId, const QVariantMap &reply)
{
    if (!takesAnswer(CeConnect, instructionId))
        return true;
    if (succeeded(reply))
        sendStep(CeListPrograms);
    else
        endWith(false);
    return true;
}

bool DCmdInit::programsListed(quint64 instructionId, const QVariantMap &reply)
{
    if (!takesAnswer(CeListPrograms, instructionId))
        return true;
    if (succeeded(reply))
        sendStep(CeSendInitConfig);
    else
        endWith(false);
    return true;
}

bool DCmdInit::initConfigSent(quint64 instructionId, const QVariantMap &reply)
{
    if (!takesAnswer(CeSendInitConfig, instructionId))
        return true;
    if (succeeded(reply)) {
        D_PLAIN_LOG(info) << "[TOOL NORBAR] INIT OK";
        sendStep(CeSetKeepAlive);
        return true;
    }
    // "failed" only decides whether a line is logged; the run ends as not done with or without it.
    if (reply.value(c_failed).toBool())
        D_PLAIN_LOG(info) << "[TOOL NORBAR] INIT FAILED";
    endWith(false);
    return true;
}

bool DCmdInit::keepAliveSet(quint64 instructionId, const QVariantMap &reply)
{
    if (!takesAnswer(CeSetKeepAlive, instructionId))
        return true;
    // The keep-alive decides the result: if it fails, "doneOk" is false although the configuration
    // was accepted.
    endWith(succeeded(reply));
    return true;
}

} // namespace NorbarTool
