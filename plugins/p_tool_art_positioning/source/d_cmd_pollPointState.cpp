/*
 * Turns one open "listenEvents" instruction into a series of results for the caller.
 * executeTheCommand() sends it with the mode and the tool's name. Each reply then lands in
 * receivePointState(), which drops what is no event and publishes the values of an event in one
 * update.
 */
#include "d_cmd_pollPointState.h"

#include "art_command_common.h"

namespace ArtPositioningTool {

namespace {

const QString c_results = QStringLiteral("results");
// The names are the same in the element's event and in the declared results, so one loop can copy
// them; a key added here needs its declareAResult() in the constructor too.
const QStringList c_eventKeys { QStringLiteral("pointId"), QStringLiteral("pointState"), QStringLiteral("message"),
    QStringLiteral("proximity") };

} // namespace

DCmdPollPointState::DCmdPollPointState(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("pollPointState"), QStringLiteral("stopPollPointState"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(QStringLiteral("mode"), QStringLiteral("bool"), QStringLiteral("0: all points, 1: single point"), 0);
    declareAResult(QStringLiteral("pointId"), QStringLiteral("ui16"), QStringLiteral("ID of the current point"));
    declareAResult(QStringLiteral("pointState"), QStringLiteral("ui16"), QStringLiteral("State of the current point"));
    declareAResult(QStringLiteral("message"), QStringLiteral("strg"), QStringLiteral("Art status message"));
    declareAResult(QStringLiteral("proximity"), QStringLiteral("strg"), QStringLiteral("Art status proximity code"));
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
    commandExecute();
    const QString toolName = artToolName(*this);
    // A caller's true becomes 1, false or an absent mode 0; the value then travels as an int,
    // whatever type the caller used.
    m_mode = quint16(getParameterValue(QStringLiteral("mode"), QVariant()).toUInt());
    const QVariantMap parameters { { QStringLiteral("mode"), int(m_mode) }, { QStringLiteral("toolName"), toolName } };
    addInstruction(c_deviceRole, QStringLiteral("listenEvents"), { { c_parametersKey, parameters } }, c_artTimeoutMs,
        DReplyCallback(this, &DCmdPollPointState::receivePointState));
    return true;
}

bool DCmdPollPointState::receivePointState(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QVariant results = reply.value(c_results);
    if (results.userType() != QMetaType::QVariantMap && results.userType() != QMetaType::QVariantHash)
        return true;
    const QVariantMap event = results.toMap();
    // Built anew for each event: a key the event lacks goes in as an invalid value, not as the
    // value of the event before, and keys outside the list are left behind.
    QVariantMap update;
    for (const QString &key : c_eventKeys)
        update.insert(key, event.value(key));
    commandUpdateResults(update);
    return true;
}

} // namespace ArtPositioningTool
