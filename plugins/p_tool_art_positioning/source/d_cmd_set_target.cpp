/*
 * Sends the id of the next point to the device and reports back only a confirmation.
 * executeTheCommand() cuts the id to 16 bits and wraps it for the element. The reply goes to
 * receiveTarget(), which this command has in place of copyDoneOk() because a refusal is not
 * relayed.
 */
#include "d_cmd_set_target.h"

#include "art_command_common.h"

namespace ArtPositioningTool {

DCmdSetTarget::DCmdSetTarget(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setTarget"), parameters, parent)
{
    setDescription(QStringLiteral("Set target point id to ART"));
    declareAParameter(QStringLiteral("targetId"), QStringLiteral("ui16"), QStringLiteral("Target ID for sequencial mode"), 0);
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"));
}

DCmdSetTarget::DCmdSetTarget(QObject *parent)
    : DCmdSetTarget(QVariantMap(), parent)
{
}

DCmdSetTarget::~DCmdSetTarget() = default;

QSharedPointer<ICommand> DCmdSetTarget::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetTarget>(new DCmdSetTarget(parameters, parent()));
}

bool DCmdSetTarget::executeTheCommand()
{
    commandExecute();
    // The cast keeps the low 16 bits: 70000 is sent as 70000 - 65536 = 4464. A text that is no
    // number reads as 0.
    const quint16 targetId = quint16(getParameterValue(QStringLiteral("targetId"), QVariant()).toUInt());
    addInstruction(c_deviceRole, QStringLiteral("setTarget"),
        { { c_parametersKey, QVariantMap { { QStringLiteral("targetId"), int(targetId) } } } }, c_artTimeoutMs,
        DReplyCallback(this, &DCmdSetTarget::receiveTarget));
    return true;
}

bool DCmdSetTarget::receiveTarget(quint64 instructionId, const QVariantMap &reply)
{
    // The default false below makes a reply without "doneOk" count like a refusal.
    Q_UNUSED(instructionId)
    if (reply.value(QStringLiteral("doneOk"), false).toBool())
        commandUpdateResult(QStringLiteral("doneOk"), true);
    return true;
}

} // namespace ArtPositioningTool
