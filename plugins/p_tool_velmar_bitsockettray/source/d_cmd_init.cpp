/*
 * Brings the tray to its initial state by sending program 0 through the shared program command.
 */
#include "d_cmd_init.h"

namespace BitSocketTrayTool {

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DTrayProgramCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Set the tool to initial state"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInit::DCmdInit(QObject *parent)
    : DCmdInit(QVariantMap(), parent)
{
}

DCmdInit::~DCmdInit() = default;

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, parent()));
}

bool DCmdInit::executeTheCommand()
{
    // A refusal by the base class ends the command here, before the tray's program is touched.
    if (!commandExecute())
        return false;
    return sendProgram(0);
}

} // namespace BitSocketTrayTool
