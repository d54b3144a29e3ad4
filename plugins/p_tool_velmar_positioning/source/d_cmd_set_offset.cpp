/*
 * Translates the text of "offset" into a command code and writes it to the controller's command
 * register. The text is checked before anything is sent, and rplWrite() publishes the
 * confirmation.
 */
#include "d_cmd_set_offset.h"

#include "d_controller_channels.h"
#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
// The controller's command codes.
constexpr int c_setOffset = 14;
constexpr int c_resetOffset = 15;

} // namespace

DCmdSetOffset::DCmdSetOffset(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setOffset"), parameters, parent)
{
    setDescription(QStringLiteral("set target point id to tessaro"));
    declareAParameter(QStringLiteral("offset"), QStringLiteral("strg"), QStringLiteral("Offset setting"), QString());
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"));
}

DCmdSetOffset::DCmdSetOffset(QObject *parent)
    : DCmdSetOffset(QVariantMap(), parent)
{
}

DCmdSetOffset::~DCmdSetOffset() = default;

QSharedPointer<ICommand> DCmdSetOffset::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetOffset>(new DCmdSetOffset(parameters, parent()));
}

bool DCmdSetOffset::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString offset = getParameterValue(QStringLiteral("offset")).toString();
    // The 0 is never sent: each accepted text replaces it, "reset" giving 15 for example, and the
    // remaining branch returns.
    int code = 0;
    if (offset == QLatin1String("set")) {
        code = c_setOffset;
    } else if (offset == QLatin1String("reset")) {
        code = c_resetOffset;
    } else {
        // Nothing is sent that could answer it: the caller is told at once.
        D_LOG(critical) << "ERROR: setOffset: the offset must be \"set\" or \"reset\", got" << offset;
        return false;
    }
    // A returned id of 0 means no instruction was created, so no answer would come and the caller
    // gets false.
    return ControllerChannels::write(*this, QStringLiteral("cmdRegister"), code, DReplyCallback(this, &DCmdSetOffset::rplWrite))
        != 0;
}

// Returns true for a refusal too, without updating "doneOk"; the savePoints command instead
// returns false there and leaves the refusal to the default handling.
bool DCmdSetOffset::rplWrite(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (reply.value(c_doneOk).toBool())
        commandUpdateResult(c_doneOk, true);
    return true;
}

} // namespace PositioningTool
