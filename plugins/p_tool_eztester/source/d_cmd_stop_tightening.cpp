/*
 * Locks the tool through the "lock" property that the listening reads at each line, then answers
 * and finishes within the same call. No reply is awaited, unlike the start, and the virtual preset
 * stays as it was, since a start replaces it anyway.
 */
#include "d_cmd_stop_tightening.h"

#include <utilities/logging/d_utilities_log.h>
#include "p_tool_eztester.h"

namespace EzTesterTool {

DCmdStopTightening::DCmdStopTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("stopTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(QStringLiteral("lockStatus"), QStringLiteral("strg"), QStringLiteral("Locking status from EzTester"));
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
    auto *tool = qobject_cast<PToolEzTester *>(parent());
    if (!tool) {
        D_LOG(critical) << "DCmdStopTightening::executeTheCommand: parent cast to PToolEzTester failed";
        return false;
    }
    // Set before the answer goes out, so that whoever receives "locked" can rely on later lines
    // being dropped.
    tool->setProperty(QStringLiteral("lock"), true, true);
    const bool answered = commandUpdateResult(QStringLiteral("lockStatus"), QStringLiteral("locked"));
    // Nothing was sent, so nothing else would end it: its order would stay open.
    bool done = false;
    commandFinish(done);
    return answered;
}

} // namespace EzTesterTool
