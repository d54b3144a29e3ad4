/*
 * Sends one fixed answer as soon as it is executed and leaves the order open for the stop command
 * named at construction.
 */
#include "d_cmd_test_tool.h"

namespace STATION_PLUGIN_NAMESPACE {

DCmdTestTool::DCmdTestTool(const QString &name, const QString &stopName, const QVariantMap &answer,
                           const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(name, stopName, parameters, parent)
    , m_stopName(stopName)
    , m_answer(answer)
{
    // Each key of the answer becomes a declared result, described by its own name; an empty answer
    // declares none.
    for (auto it = answer.constBegin(); it != answer.constEnd(); ++it)
        declareAResult(it.key(), QStringLiteral("vart"), it.key());
}

QSharedPointer<ICommand> DCmdTestTool::clone(const QVariantMap &parameters)
{
    // The clone needs the stop name and the answer again, hence the two members.
    return QSharedPointer<DCmdTestTool>(new DCmdTestTool(commandName(), m_stopName, m_answer, parameters, parent()));
}

bool DCmdTestTool::executeTheCommand()
{
    commandExecute();
    // Without declared results an empty answer goes out as it is.
    commandSetReply(m_answer);
    return true;
}

} // namespace STATION_PLUGIN_NAMESPACE
