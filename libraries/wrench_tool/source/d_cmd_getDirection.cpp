/*
 * Answers a run from a constant, all within one call: the base starts the run, the result is set,
 * and the run is finished before executeTheCommand() returns. No instruction is sent, so no reply
 * handler or state between calls is needed. A clone shares only the parent and gets its own
 * parameters.
 */
#include <wrench_tool/d_cmd_getDirection.h>

namespace WrenchTool {

namespace {

constexpr int c_clockwise = 1;

} // namespace

DCmdGetDirection::DCmdGetDirection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getDirection"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(QStringLiteral("direction"), QStringLiteral("uint"), QStringLiteral("Direction, 1 for CW 2 for CCW"));
}

DCmdGetDirection::DCmdGetDirection(QObject *parent)
    : DCmdGetDirection(QVariantMap(), parent)
{
}

DCmdGetDirection::~DCmdGetDirection() = default;

bool DCmdGetDirection::executeTheCommand()
{
    // A run the base does not start is neither answered nor finished here.
    if (!commandExecute())
        return false;
    const bool answered = commandUpdateResult(QStringLiteral("direction"), c_clockwise);
    // Nothing else would end it: its order would stay registered for the instance's whole life.
    bool done = false;
    commandFinish(done);
    return answered;
}

QSharedPointer<ICommand> DCmdGetDirection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetDirection>(new DCmdGetDirection(parameters, parent()));
}

} // namespace WrenchTool
