/*
 * Asks the spindles for their direction and merges the answers into one "direction" result.
 * Executing sends the instructions and fills m_directionStates; each reply then comes to
 * receiveDirection(), which records it and looks at the state of the whole tool. The result is
 * given only once no spindle is left waiting.
 */
#include <op_tool/d_cmd_getDirection.h>

#include <utilities/logging/d_utilities_log.h>

namespace OpTool {

namespace {

const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_values = QStringLiteral("values");
const QString c_direction = QStringLiteral("direction");

} // namespace

DCmdGetDirection::DCmdGetDirection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getDirection"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(c_direction, QStringLiteral("bool"), QStringLiteral("true: loosening, false: tightening"));
}

DCmdGetDirection::DCmdGetDirection(QObject *parent)
    : DCmdGetDirection(QVariantMap(), parent)
{
}

DCmdGetDirection::~DCmdGetDirection() = default;

QSharedPointer<ICommand> DCmdGetDirection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetDirection>(new DCmdGetDirection(parameters, parent()));
}

bool DCmdGetDirection::executeTheCommand()
{
    if (!commandExecute())
        return false;
    return Spindles::sendToEverySpindle(*this, QStringLiteral("getDirection"), {},
        DReplyCallback(this, &DCmdGetDirection::receiveDirection), m_directionStates);
}

bool DCmdGetDirection::receiveDirection(quint64 instructionId, const QVariantMap &reply)
{
    // A missing "cmd_success" reads as false too, so it takes the same path as a reported failure.
    if (!reply.value(c_cmdSuccess).toBool()) {
        D_LOG(critical) << "ERROR: Command failed for instructionId =" << instructionId;
        return false;
    }
    if (!m_directionStates.isExpected(instructionId)) {
        D_LOG(critical) << "ERROR: recieved unknown instruction id";
    } else if (!reply.contains(c_values)) {
        D_LOG(warning) << "No direction in the reply to instructionId =" << instructionId;
        return false;
    } else {
        const bool loosening = reply.value(c_values).toBool();
        // The awaited answer is tightening, hence the negation. With two spindles answering false
        // and true, the states are CeAwaited (3) and CeOther (2); the lowest, CeOther, decides,
        // and "direction" becomes true.
        m_directionStates.answer(instructionId, !loosening);
    }
    switch (m_directionStates.state()) {
    case DSpindleAnswers::CeWaiting:
        return true;
    case DSpindleAnswers::CeOther:
        return commandUpdateResult(c_direction, true);
    case DSpindleAnswers::CeAwaited:
        break;
    }
    return commandUpdateResult(c_direction, false);
}

} // namespace OpTool
