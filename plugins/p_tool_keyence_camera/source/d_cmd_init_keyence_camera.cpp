/*
 * Answers "init" within one call and without a frame to the sensor. The command gives its parent
 * tool a lock, updates "doneOk" to true and then finishes its own order.
 */
#include "d_cmd_init_keyence_camera.h"

#include "p_tool_keyence_camera.h"

#include <camera_tool/d_camera_lock.h>

namespace KeyenceCameraTool {

DCmdInitKeyenceCamera::DCmdInitKeyenceCamera(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Init arm tool"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInitKeyenceCamera::DCmdInitKeyenceCamera(QObject *parent)
    : DCmdInitKeyenceCamera(QVariantMap(), parent)
{
}

DCmdInitKeyenceCamera::~DCmdInitKeyenceCamera() = default;

QSharedPointer<ICommand> DCmdInitKeyenceCamera::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInitKeyenceCamera>(new DCmdInitKeyenceCamera(parameters, parent()));
}

bool DCmdInitKeyenceCamera::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The lock is created on the parent, so under a parent of another class the command returns
    // false before it touches a lock or a result.
    auto *tool = qobject_cast<PToolKeyenceCamera *>(parent());
    if (!tool)
        return false;
    // Must come before the answer, so that a caller who reads "doneOk" finds the lock present.
    CameraTool::createLocking(*tool);
    const bool answered = commandUpdateResult(QStringLiteral("doneOk"), true);
    // It sends nothing, so nothing else would end its order.
    bool done = false;
    commandFinish(done);
    return answered;
}

} // namespace KeyenceCameraTool
