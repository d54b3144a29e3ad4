/*
 * Locks the tool and reports "locked" at once, as a purely local step with no frame to the sensor.
 */
#include <camera_tool/d_cmd_stopTightening.h>

#include <camera_tool/d_camera_lock.h>

#include <plugins_management/plugin/d_abstract_plugin.h>

namespace CameraTool {

DCmdStopTightening::DCmdStopTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("stopTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(QStringLiteral("lockStatus"), QStringLiteral("strg"), QStringLiteral("Locking status from Quendo"));
}

DCmdStopTightening::DCmdStopTightening(QObject *parent)
    : DCmdStopTightening(QVariantMap(), parent)
{
}

DCmdStopTightening::~DCmdStopTightening() = default;

QSharedPointer<ICommand> DCmdStopTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStopTightening>(new DCmdStopTightening(parameters, parent()));
}

bool DCmdStopTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    auto *tool = qobject_cast<DAbstractPlugin *>(parent());
    // Without a plug-in as parent there is nothing to lock, so the command fails before any
    // "lockStatus" is reported.
    if (!tool)
        return false;
    // Locked before the result goes out, so a caller that reacts to "locked" finds the tool in
    // that state. DCmdStartTightening passes -1 instead of 0 when its program was not confirmed.
    lock(*tool, 0);
    const bool answered = commandUpdateResult(QStringLiteral("lockStatus"), QStringLiteral("locked"));
    // It sends nothing, so nothing else would end its order.
    bool done = false;
    commandFinish(done);
    return answered;
}

} // namespace CameraTool
