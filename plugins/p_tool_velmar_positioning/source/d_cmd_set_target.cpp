/*
 * Sets the target in up to two chained writes to one register: executeTheCommand() sends the 0,
 * and rplCleared() sends the id kept in m_targetId when the answer to that 0 arrives. For target 0
 * the first write is also the last, so its answer goes straight to rplDone(), the one place where
 * the result is set.
 */
#include "d_cmd_set_target.h"

#include "d_controller_channels.h"

namespace PositioningTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_singlePointId = QStringLiteral("singlePointId");

} // namespace

DCmdSetTarget::DCmdSetTarget(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setTarget"), parameters, parent)
{
    setDescription(QStringLiteral("set target point id to tessaro"));
    declareAParameter(QStringLiteral("targetId"), QStringLiteral("ui16"), QStringLiteral("Target ID for sequencial mode"), 0);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"));
}

DCmdSetTarget::DCmdSetTarget(QObject *parent)
    : DCmdSetTarget(QVariantMap(), parent)
{
}

DCmdSetTarget::~DCmdSetTarget() = default;

QSharedPointer<ICommand> DCmdSetTarget::clone(const QVariantMap &parameters)
{
    // The copy takes the new parameters and this command's parent, but not m_targetId, which it
    // fills from its own parameters when it runs.
    return QSharedPointer<DCmdSetTarget>(new DCmdSetTarget(parameters, parent()));
}

bool DCmdSetTarget::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The cast keeps the low 16 bits: 65537 targets point 1, while 65536 becomes 0 and only clears
    // the register.
    m_targetId = quint16(getParameterValue(QStringLiteral("targetId")).toUInt());
    // Cleared first, so that the controller never guides towards a stale target meanwhile.
    const DReplyCallback callback = m_targetId == 0 ? DReplyCallback(this, &DCmdSetTarget::rplDone)
                                                    : DReplyCallback(this, &DCmdSetTarget::rplCleared);
    // Without a controller nothing would ever answer: the caller is told at once.
    return ControllerChannels::write(*this, c_singlePointId, 0, callback) != 0;
}

bool DCmdSetTarget::rplCleared(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    ControllerChannels::write(*this, c_singlePointId, int(m_targetId), DReplyCallback(this, &DCmdSetTarget::rplDone));
    return true;
}

bool DCmdSetTarget::rplDone(quint64 instructionId, const QVariantMap &reply)
{
    // A reply without "doneOk" converts to false, so it leaves the result unset just as a refusal
    // does.
    Q_UNUSED(instructionId)
    if (reply.value(c_doneOk).toBool())
        commandUpdateResult(c_doneOk, true);
    return true;
}

} // namespace PositioningTool
