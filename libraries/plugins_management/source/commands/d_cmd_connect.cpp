/*
 * Asks the lower elements of a plug-in to connect and publishes the state of the link as the
 * "connected" result. Execution sends one instruction per role, replies update m_isConnected, and
 * a lost link or a stop ends in finishTheCommand(), which withdraws the result if it still stands.
 */
#include <plugins_management/commands/d_cmd_connect.h>

namespace {

const QString c_connect = QStringLiteral("connect");
const QString c_connected = QStringLiteral("connected");
const QString c_opRev = QStringLiteral("opRev");

} // namespace

DCmdConnect::DCmdConnect(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(c_connect, QStringLiteral("disconnect"), parameters, parent)
{
    setDescription(QStringLiteral("Send the connect command to its lowers elements"));
    declareAResult(
        c_connected, QStringLiteral("bool"), QStringLiteral("Return TRUE if connected, FALSE otherwise"), QVariant());
}

DCmdConnect::DCmdConnect(QObject *parent)
    : DCmdConnect(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdConnect::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdConnect>(new DCmdConnect(parameters, parent()));
}

bool DCmdConnect::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Takes nine tenths of replyTimeout, so 9000 gives 8100 ms for each instruction.
    const int timeoutMs
        = static_cast<int>(static_cast<double>(getParameterValue(QStringLiteral("replyTimeout")).toUInt()) * 0.9);
    // The Open Protocol revision for a driver's own "connect"; a device
    // configured with one hands it down.
    const QString opRev = getParameterValue(c_opRev, QStringLiteral("-1")).toString();
    const QStringList roles = getPluginLowersRoles();
    for (const QString &role : roles) {
        QVariantMap parameters;
        // An unset revision reads as "-1" and is still sent; only an explicitly empty one is left
        // out.
        if (role == QLatin1String("driver") && !opRev.isEmpty())
            parameters.insert(c_opRev, opRev);
        m_instructionId = addInstruction(
            role, c_connect, parameters, timeoutMs, DReplyCallback(this, &DCmdConnect::receiveConnectReply));
    }
    // Without lower roles there is nothing to send, which counts as success.
    return roles.isEmpty() || m_instructionId != 0;
}

bool DCmdConnect::receiveConnectReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_connected))
        return false;
    const bool connected = reply.value(c_connected).toBool();
    // A repeated state is accepted but not published again. A "false" before any link was up also
    // stops here; takeEndAsOutcome() publishes that failure.
    if (connected == m_isConnected)
        return true;
    // Stored before finishing, so that finishTheCommand() does not publish "false" a second time.
    m_isConnected = connected;
    bool ok = commandUpdateResult(c_connected, connected);
    if (!connected)
        finishTheCommand(ok);
    return ok;
}

bool DCmdConnect::takeEndAsOutcome(quint64 instructionId)
{
    Q_UNUSED(instructionId)
    // A link that was up and went without a word is lost footing, not an outcome.
    if (m_isConnected)
        return false;
    // Its requester hears of the failed attempt before the order ends.
    commandUpdateResult(c_connected, false);
    return true;
}

bool DCmdConnect::finishTheCommand(bool &done)
{
    // A link still marked as up is reported as down before the command data finishes.
    if (m_isConnected) {
        m_isConnected = false;
        commandUpdateResult(c_connected, false);
    }
    const bool finished = commandFinish(done);
    m_instructionId = 0;
    return finished;
}
