/*
 * Subscribes to a controller channel and turns each event into updated results.
 * executeTheCommand() picks the channel from "mode" and registers receivePointState(), which
 * leaves the decoding to PointStateReading and publishes what it returns.
 */
#include "d_cmd_pollPointState.h"

#include "d_point_state_reading.h"
#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

namespace {

constexpr int c_replyTimeoutMs = 4000;

} // namespace

DCmdPollPointState::DCmdPollPointState(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("pollPointState"), QStringLiteral("stopPollPointState"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(QStringLiteral("mode"), QStringLiteral("bool"), QStringLiteral("0: all points, 1: single point"), 0);
    declareAResult(QStringLiteral("pointId"), QStringLiteral("ui16"), QStringLiteral("ID of the current point"));
    declareAResult(QStringLiteral("pointState"), QStringLiteral("ui16"), QStringLiteral("State of the current point"));
}

DCmdPollPointState::DCmdPollPointState(QObject *parent)
    : DCmdPollPointState(QVariantMap(), parent)
{
}

DCmdPollPointState::~DCmdPollPointState() = default;

QSharedPointer<ICommand> DCmdPollPointState::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdPollPointState>(new DCmdPollPointState(parameters, parent()));
}

bool DCmdPollPointState::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Kept in a member because the events arrive after this method has returned, and
    // receivePointState() needs the mode to decode them. It must be set before the subscription;
    // true reads as 1.
    m_mode = quint16(getParameterValue(QStringLiteral("mode")).toUInt());
    const bool single = m_mode != 0;
    // Without a controller nothing would ever be reported: the caller is told at once.
    return addInstruction(QStringLiteral("device"), QStringLiteral("listenEvents"),
               { { QStringLiteral("channel"), single ? QStringLiteral("allPointId") : QStringLiteral("pointStateRegisters") } },
               c_replyTimeoutMs, DReplyCallback(this, &DCmdPollPointState::receivePointState))
        != 0;
}

// The mode passed to read() must match the channel chosen at the start, since the two channels
// deliver lists of different lengths.
bool DCmdPollPointState::receivePointState(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const PointStateReading reading = PointStateReading::read(
        reply, m_mode != 0, "ERROR: DCmdPollPointState receiveSingleId recieved incorrect reply data size");
    // Logging does not end the method: whether anything is published depends only on the results
    // below.
    if (!reading.error.isEmpty())
        D_LOG(critical) << qUtf8Printable(reading.error);
    // With no results nothing is updated and the reader's own "handled" flag is returned;
    // otherwise the outcome of the update is.
    return reading.results.isEmpty() ? reading.handled : commandUpdateResults(reading.results);
}

} // namespace PositioningTool
