/*
 * Lets the wrench base class answer "getDirection" and then finishes the run itself, while clone()
 * makes a fresh command with the given parameters and the same parent.
 */
#include "d_cmd_get_direction.h"

namespace StahlwilleTool {

DCmdGetDirection::DCmdGetDirection(const QVariantMap &parameters, QObject *parent)
    : WrenchTool::DCmdGetDirection(parameters, parent)
{
}

DCmdGetDirection::DCmdGetDirection(QObject *parent)
    : DCmdGetDirection(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetDirection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetDirection>(new DCmdGetDirection(parameters, parent()));
}

bool DCmdGetDirection::executeTheCommand()
{
    // Kept for the return value, as the run is finished whatever the base reports.
    const bool answered = WrenchTool::DCmdGetDirection::executeTheCommand();
    bool done = false;
    commandFinish(done);
    return answered;
}

} // namespace StahlwilleTool
