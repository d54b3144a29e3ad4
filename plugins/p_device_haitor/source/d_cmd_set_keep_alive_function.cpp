#include "d_cmd_set_keep_alive_function.h"

namespace HaitorDevice {

namespace {
const QString c_frame = QStringLiteral("frame");
const QString c_responseFrame = QStringLiteral("responseFrame");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
} // namespace

DCmdSetKeepAliveFonction::DCmdSetKeepAliveFonction(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setKeepAliveFonction"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Set keep alive function"));
    declareAParameter(c_frame, QStringLiteral("strg"), QStringLiteral("The frame to send"));
    declareAParameter(c_responseFrame, QStringLiteral("strg"), QStringLiteral("Expected response Frame"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Success"), false);
}

DCmdSetKeepAliveFonction::DCmdSetKeepAliveFonction(QObject *parent)
    : DCmdSetKeepAliveFonction(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetKeepAliveFonction::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetKeepAliveFonction>(new DCmdSetKeepAliveFonction(parameters, parent()));
}

bool DCmdSetKeepAliveFonction::executeTheCommand()
{
    if (!commandExecute())
        return false;
    addInstruction(QStringLiteral("driver"), QStringLiteral("setKeepAliveFonction"),
        { { c_frame, getParameterValue(c_frame) }, { c_responseFrame, getParameterValue(c_responseFrame) } }, 2000,
        DReplyCallback(this, &DCmdSetKeepAliveFonction::onDriverReply));
    return true;
}

bool DCmdSetKeepAliveFonction::onDriverReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    commandUpdateResult(c_cmdSuccess, reply.value(c_cmdSuccess).toBool());
    bool done = true;
    commandFinish(done);
    return true;
}

} // namespace HaitorDevice
