/*
 * Closes the link with a single "disconnect" instruction: executeTheCommand() sends it and
 * cbCloseReply() turns the worker's reply into the command's result.
 */
#include "d_cmd_drv_close_connection.h"

namespace SerialDriver {

namespace {
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const int c_closeTimeout = 2000;
} // namespace

DCmdDrvCloseConnection::DCmdDrvCloseConnection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("closeConnection"), parameters, parent)
{
    setDescription(QStringLiteral("Close serial connection"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Return true if bytes were sent successfully"));
}

DCmdDrvCloseConnection::DCmdDrvCloseConnection(QObject *parent)
    : DCmdDrvCloseConnection(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvCloseConnection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvCloseConnection>(new DCmdDrvCloseConnection(parameters, parent()));
}

bool DCmdDrvCloseConnection::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // An instruction id of 0 means that none was created, so the command then reports failure and
    // no reply is to be expected from it.
    return addInstruction(QString(), QStringLiteral("disconnect"), QVariantMap(), c_closeTimeout,
               DReplyCallback(this, &DCmdDrvCloseConnection::cbCloseReply))
        != 0;
}

bool DCmdDrvCloseConnection::cbCloseReply(quint64 instructionId, const QVariantMap &reply)
{
    // A reply without "doneOk" counts as a failure, because a missing map value is an invalid
    // QVariant and converts to false.
    Q_UNUSED(instructionId)
    return commandUpdateResult(c_cmdSuccess, reply.value(QStringLiteral("doneOk")).toBool());
}

} // namespace SerialDriver
