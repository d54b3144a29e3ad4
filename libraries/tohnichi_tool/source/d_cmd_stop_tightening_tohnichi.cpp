/*
 * Ends a tightening by setting the tool's lock property, which makes the listening command drop
 * the replies that arrive while it is set. No instruction goes out, so the result is answered
 * within the same call.
 */
#include "d_cmd_stop_tightening_tohnichi.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include "d_tohnichi_properties.h"
#include <utilities/logging/d_utilities_log.h>

namespace TohnichiTool {

DCmdStopTighteningTohnichi::DCmdStopTighteningTohnichi(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("stopTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(QStringLiteral("lockStatus"), QStringLiteral("strg"), QStringLiteral("Locking status from Tohnichi"));
}

DCmdStopTighteningTohnichi::DCmdStopTighteningTohnichi(QObject *parent)
    : DCmdStopTighteningTohnichi(QVariantMap(), parent)
{
}

DCmdStopTighteningTohnichi::~DCmdStopTighteningTohnichi() = default;

QSharedPointer<ICommand> DCmdStopTighteningTohnichi::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStopTighteningTohnichi>(new DCmdStopTighteningTohnichi(parameters, parent()));
}

bool DCmdStopTighteningTohnichi::executeTheCommand()
{
    if (!commandExecute())
        return false;
    auto *tool = qobject_cast<DAbstractPlugin *>(parent());
    // The lock lives on the tool, so without one the command fails and gives no result.
    if (!tool) {
        D_LOG(critical) << "DCmdStopTighteningTohnichi::executeTheCommand: p is null";
        return false;
    }
    // Set before the result is answered, so that whoever reacts to "lockStatus" finds the tool
    // already locked.
    tool->setProperty(Property::lock(), true, true);
    return commandUpdateResult(QStringLiteral("lockStatus"), QStringLiteral("locked"));
}

} // namespace TohnichiTool
