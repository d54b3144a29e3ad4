/*
 * Hands the keep-alive job to the serial driver in a single instruction and reports whether the
 * driver took it. executeTheCommand() sends the fixed set from driverParameters() and names
 * receiveDriverReply() as the callback, which copies the driver's verdict into both results and
 * ends the command.
 */
#include "d_cmd_set_keep_alive_function.h"

#include "hytorc_hcp_comm.h"

namespace HytorcDevice {

namespace {
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_doneOk = QStringLiteral("doneOk");
// How long the driver may take to answer the instruction. It is separate from the 20000 ms
// interval, which travels inside the parameters.
constexpr int c_driverTimeoutMs = 2000;
} // namespace

DCmdSetKeepAliveFonction::DCmdSetKeepAliveFonction(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setKeepAliveFonction"), parameters, parent)
{
    setDescription(QStringLiteral("Set HYTORC binary keep-alive (Using NACK as heartbeat)"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("obligatoire ?"), false);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Command success status "), false);
}

DCmdSetKeepAliveFonction::DCmdSetKeepAliveFonction(QObject *parent)
    : DCmdSetKeepAliveFonction(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetKeepAliveFonction::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetKeepAliveFonction>(new DCmdSetKeepAliveFonction(parameters, parent()));
}

QVariantMap DCmdSetKeepAliveFonction::driverParameters()
{
    // The key "timeout" carries the keep-alive interval here, not the wait for the driver's reply.
    // The frames come from HytorcHcpComm, so their bytes are defined in one place.
    return { { QStringLiteral("frame"), HytorcHcpComm::buildKeepAliveFrame() },
             { QStringLiteral("responseFrame"), HytorcHcpComm::buildNackFrame() },
             { QStringLiteral("ackFrame"), HytorcHcpComm::buildAckFrame() },
             { QStringLiteral("timeout"), keepAliveIntervalMs() } };
}

bool DCmdSetKeepAliveFonction::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Nothing sent is nothing that could ever end the run.
    return addInstruction(QStringLiteral("driver"), QStringLiteral("setKeepAliveFonction"), driverParameters(),
                          c_driverTimeoutMs, DReplyCallback(this, &DCmdSetKeepAliveFonction::receiveDriverReply))
        != 0;
}

bool DCmdSetKeepAliveFonction::receiveDriverReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const bool ok = reply.value(c_cmdSuccess).toBool();
    // One verdict feeds both results, so they cannot differ. They are set before commandFinish()
    // so that they are in place when the run ends.
    commandUpdateResults({ { c_cmdSuccess, ok }, { c_doneOk, ok } });
    bool done = true;
    commandFinish(done);
    // Also true when the driver reported a failure; that failure travels in the results, not in
    // the return value.
    return true;
}

} // namespace HytorcDevice
