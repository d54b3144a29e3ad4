#include "d_cmd_pollPointState.h"

#include "d_utilities_log.h"

namespace PositioningTool {

namespace {

const QString c_values = QStringLiteral("values");
constexpr int c_replyTimeoutMs = 4000;
constexpr int c_allPointsSize = 2;
constexpr int c_singlePointSize = 19;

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
    m_mode = quint16(getParameterValue(QStringLiteral("mode")).toUInt());
    const bool single = m_mode != 0;
    const DReplyCallback callback = single ? DReplyCallback(this, &DCmdPollPointState::receiveSingleId)
                                           : DReplyCallback(this, &DCmdPollPointState::receiveAllPoints);
    // Without a controller nothing would ever be reported: the caller is told at once.
    return addInstruction(QStringLiteral("device"), QStringLiteral("listenEvents"),
               { { QStringLiteral("channel"), single ? QStringLiteral("allPointId") : QStringLiteral("pointStateRegisters") } },
               c_replyTimeoutMs, callback)
        != 0;
}

bool DCmdPollPointState::receiveAllPoints(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return receive(reply, c_allPointsSize, "ERROR: Return data is not in the correct type");
}

bool DCmdPollPointState::receiveSingleId(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return receive(reply, c_singlePointSize, "ERROR: DCmdPollPointState receiveSingleId recieved incorrect reply data size");
}

bool DCmdPollPointState::receive(const QVariantMap &reply, int size, const char *sizeError)
{
    const auto entry = reply.constFind(c_values);
    if (entry == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // Only a true list: a map (a reading of the wrong size) is not one.
    if (entry->userType() != QMetaType::QVariantList) {
        D_LOG(critical) << "ERROR: Reply data format not managed";
        return true;
    }
    const QVariantList values = entry->toList();
    if (values.size() != size) {
        D_LOG(critical) << sizeError;
        return true;
    }
    return commandUpdateResults({ { QStringLiteral("pointId"), values.first() }, { QStringLiteral("pointState"), values.last() } });
}

} // namespace PositioningTool
