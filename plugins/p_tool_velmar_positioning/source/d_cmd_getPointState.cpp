/*
 * Reads the current point and its state once from the controller. The mode picks the channel in
 * executeTheCommand and is kept in m_mode, because rplReading needs it again later to know which
 * layout the reply has. PointStateReading does the decoding and hands back results, an error text
 * and a handled flag.
 */
#include "d_cmd_getPointState.h"

#include "d_controller_channels.h"
#include "d_point_state_reading.h"
#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

DCmdGetPointState::DCmdGetPointState(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPointState"), parameters, parent)
{
    setDescription(QStringLiteral("Get current point state"));
    declareAParameter(QStringLiteral("mode"), QStringLiteral("bool"), QStringLiteral("0: all points, 1: single point"), 0);
    declareAResult(QStringLiteral("pointId"), QStringLiteral("ui16"), QStringLiteral("ID of the current point"));
    declareAResult(QStringLiteral("pointState"), QStringLiteral("ui16"), QStringLiteral("State of the current point"));
}

DCmdGetPointState::DCmdGetPointState(QObject *parent)
    : DCmdGetPointState(QVariantMap(), parent)
{
}

DCmdGetPointState::~DCmdGetPointState() = default;

QSharedPointer<ICommand> DCmdGetPointState::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPointState>(new DCmdGetPointState(parameters, parent()));
}

bool DCmdGetPointState::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The mode must be stored before the read is sent, since the reply is decoded with it.
    m_mode = quint16(getParameterValue(QStringLiteral("mode")).toUInt());
    const QString channel = m_mode == 0 ? QStringLiteral("pointStateRegisters") : QStringLiteral("allPointId");
    // Without a controller nothing would ever answer: the caller is told at once.
    return ControllerChannels::read(*this, channel, DReplyCallback(this, &DCmdGetPointState::rplReading)) != 0;
}

bool DCmdGetPointState::rplReading(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const PointStateReading reading = PointStateReading::read(
        reply, m_mode != 0, "ERROR: DCmdGetPointState receiveSingleId recieved incorrect reply data size");
    if (!reading.error.isEmpty())
        D_LOG(critical) << qUtf8Printable(reading.error);
    // With no results to report, the decoder's own handled flag is returned and the results of the
    // command stay untouched; the error text, if there is one, has been logged by then.
    return reading.results.isEmpty() ? reading.handled : commandUpdateResults(reading.results);
}

} // namespace PositioningTool
