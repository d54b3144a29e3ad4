/*
 * Runs the polling of a device as one long order: executing sends the worker a startListening
 * instruction and keeps its id, finishing stops that instruction and then queues stopListening. A
 * clone begins with that id at 0, so it has nothing to stop until it has been executed itself.
 */
#include "d_cmd_drv_listen.h"

namespace TcpDriver {

namespace {

const QString c_recurrentInterval = QStringLiteral("recurrentInterval");
const QString c_stopListening = QStringLiteral("stopListening");

} // namespace

DCmdDrvListen::DCmdDrvListen(const QVariantMap &parameters, QObject *parent)
    : DCmdDrvFrame(QStringLiteral("listenEventsData"), c_stopListening,
        QStringLiteral("Listen the serial connection to retrieve data"), QStringLiteral("startListening"), parameters,
        parent)
{
    declareAParameter(c_recurrentInterval, QStringLiteral("int"), QString());
}

DCmdDrvListen::DCmdDrvListen(QObject *parent)
    : DCmdDrvListen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvListen>(new DCmdDrvListen(parameters, parent()));
}

bool DCmdDrvListen::executeTheCommand()
{
    const bool started = commandExecute();
    // The repetition is the worker's own polling, not a recurrent local instruction.
    m_listenInstructionId = sendFrame({ { QStringLiteral("interval"), getParameterValue(c_recurrentInterval) },
        { QStringLiteral("subscription"), true } });
    return started;
}

bool DCmdDrvListen::finishTheCommand(bool &ok)
{
    // The id is 0 until executeTheCommand has stored one; ok then reaches commandFinish just as
    // the caller set it.
    if (m_listenInstructionId != 0) {
        if (stopTheInstruction(m_listenInstructionId))
            ok = addInstruction(QString(), c_stopListening, QVariantMap(), 0) != 0;
        else
            ok = false;
    }
    return commandFinish(ok);
}

} // namespace TcpDriver
