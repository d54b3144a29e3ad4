/*
 * Answers with the lock state held in the tool's "locking" property and sends nothing to the
 * device, so the answer is what was last recorded, not a level read back from the output. The
 * result is reported first and the command then ends itself.
 */
#include "d_cmd_getDirection.h"

#include "p_tool_velmar_io_screwdriver.h"

namespace IoScrewdriverTool {

DCmdGetDirection::DCmdGetDirection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getDirection"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(QStringLiteral("direction"), QStringLiteral("bool"), QStringLiteral("Direction"));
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
    if (!commandExecute())
        return false;
    auto *tool = qobject_cast<PToolVelmarIoScrewdriver *>(parent());
    if (!tool)
        return false;
    // Just the low 16 bits count, as in the commands that record the value: 65537 would be
    // reported as 1.
    const int direction = int(tool->getProperty(QStringLiteral("locking")).toUInt() & 0xFFFFu);
    const bool reported = commandUpdateResult(QStringLiteral("direction"), direction);
    // With no instruction to wait for, nothing else would end the order.
    bool finished = false;
    commandFinish(finished);
    return reported;
}

} // namespace IoScrewdriverTool
