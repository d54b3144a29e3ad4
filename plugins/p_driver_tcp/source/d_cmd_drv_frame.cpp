#include "d_cmd_drv_frame.h"

namespace TcpDriver {

namespace {

const QString c_frame = QStringLiteral("frame");
const int c_workerTimeout = 2000;

} // namespace

DCmdDrvFrame::DCmdDrvFrame(const QString &commandName, const QString &stopCommandName, const QString &description,
    const QString &workerFunction, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, stopCommandName, parameters, parent)
    , m_workerFunction(workerFunction)
{
    setDescription(description);
    declareAParameter(c_frame, QStringLiteral("strg"), QStringLiteral("Frame"));
    declareAResult(QStringLiteral("results"), QStringLiteral("varM"),
        QStringLiteral("Return a list of the register values of the connected device"));
}

bool DCmdDrvFrame::executeTheCommand()
{
    const bool started = commandExecute();
    sendFrame();
    return started;
}

quint64 DCmdDrvFrame::sendFrame(const QVariantMap &extra)
{
    QVariantMap input = extra;
    input.insert(c_frame, getParameterValue(c_frame));
    return addInstruction(
        QString(), m_workerFunction, input, c_workerTimeout, DReplyCallback(this, &DCmdDrvFrame::receiveResults));
}

bool DCmdDrvFrame::receiveResults(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return commandUpdateResult(QStringLiteral("results"), reply);
}

} // namespace TcpDriver
