/*
 * Keeps one status check open on the ART device for as long as the command runs. Starting it
 * yields an instruction id, replies then update the command's results, and finishing uses the id
 * to stop the check. That id is the only state of its own that the command carries from start to
 * finish.
 */
#include "d_cmd_check_status.h"

#include "art_command_common.h"

namespace ArtPositioningTool {

namespace {

const QString c_toolName = QStringLiteral("toolName");
const QString c_results = QStringLiteral("results");

} // namespace

DCmdCheckStatus::DCmdCheckStatus(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("checkStatus"), QStringLiteral("stopCheckStatus"), parameters, parent)
{
    setDescription(QStringLiteral("Check Art status"));
    declareAParameter(c_toolName, QStringLiteral("strg"), QStringLiteral("Art tool name"), QString(QLatin1String("")));
    declareAResult(QStringLiteral("message"), QStringLiteral("strg"), QStringLiteral("Message"));
    declareAResult(QStringLiteral("color"), QStringLiteral("strg"), QStringLiteral("Color"));
}

DCmdCheckStatus::DCmdCheckStatus(QObject *parent)
    : DCmdCheckStatus(QVariantMap(), parent)
{
}

DCmdCheckStatus::~DCmdCheckStatus() = default;

QSharedPointer<ICommand> DCmdCheckStatus::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdCheckStatus>(new DCmdCheckStatus(parameters, parent()));
}

bool DCmdCheckStatus::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The id must be kept: finishTheCommand() has no other handle on the running check.
    m_instructionId = addInstruction(c_deviceRole, QStringLiteral("checkStatus"),
        { { c_toolName, getParameterValue(c_toolName, QVariant()) } }, c_artTimeoutMs,
        DReplyCallback(this, &DCmdCheckStatus::receiveStatus));
    return true;
}

bool DCmdCheckStatus::receiveStatus(quint64 instructionId, const QVariantMap &reply)
{
    // The id isn't compared, as this command adds a single instruction. A reply without "results"
    // leaves the last status standing and still counts as handled.
    Q_UNUSED(instructionId)
    if (reply.contains(c_results))
        commandSetReply(reply.value(c_results).toMap());
    return true;
}

bool DCmdCheckStatus::finishTheCommand(bool &ok)
{
    // The element's check is stopped before the order ends, so that no status outlives it.
    if (m_instructionId != 0) {
        stopTheInstruction(m_instructionId);
        // Zero marks that nothing is left to stop, so a second call goes straight to
        // commandFinish().
        m_instructionId = 0;
    }
    return commandFinish(ok);
}

} // namespace ArtPositioningTool
