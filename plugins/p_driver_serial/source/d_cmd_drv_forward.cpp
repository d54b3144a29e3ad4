/*
 * Gathers the declared parameters, sends them to the worker as one instruction and turns the reply
 * into the command's one result. Subclasses make their declarations in the constructor, because
 * execution walks the list built there.
 */
#include "d_cmd_drv_forward.h"

namespace SerialDriver {

namespace {
const int c_workerTimeout = 2000;
} // namespace

DCmdDrvForward::DCmdDrvForward(const QString &name, Result result, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(name, parameters, parent)
    , m_result(result)
{
}

void DCmdDrvForward::declareForwarded(const QString &name, const QString &type, const QString &description,
    const QVariant &defaultValue)
{
    // Only a name the base accepts joins the list, so executeTheCommand() does not ask for a
    // parameter whose declaration failed.
    if (declareAParameter(name, type, description, defaultValue))
        m_forwarded << name;
}

void DCmdDrvForward::declareOutcome(const QString &name, const QString &type, const QString &description)
{
    if (declareAResult(name, type, description))
        m_outcome = name;
}

bool DCmdDrvForward::executeTheCommand()
{
    if (!commandExecute())
        return false;
    QVariantMap parameters;
    for (const QString &name : qAsConst(m_forwarded))
        parameters.insert(name, getParameterValue(name));
    return addInstruction(QString(), commandName(), parameters, c_workerTimeout,
               DReplyCallback(this, &DCmdDrvForward::cbWorkerReply))
        != 0;
}

bool DCmdDrvForward::cbWorkerReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (m_result == Result::WholeAnswer)
        return commandUpdateResult(m_outcome, reply);
    // For {"doneOk": true} the outcome is true; a reply without that key gives an invalid
    // QVariant.
    return commandUpdateResult(m_outcome, reply.value(QStringLiteral("doneOk")));
}

} // namespace SerialDriver
