#include <results_management/results_database_definition.h>

#include "column_catalogue.h"

// The columnName() and columnFromName() of one scope, from its column names
// in the order of its Column enum and the column unknown names fall back to.
#define DEFINE_COLUMN_CATALOGUE(fallback, ...)                                   \
    static const ColumnCatalogue<Column> &catalogue()                           \
    {                                                                           \
        static const ColumnCatalogue<Column> names({__VA_ARGS__}, fallback);    \
        return names;                                                           \
    }                                                                           \
    QString columnName(Column column) { return catalogue().name(column); }      \
    Column columnFromName(const QString &name) { return catalogue().column(name); }

namespace ResultsDatabaseDefinition {

namespace Comments {
const QString tableName = QStringLiteral("comments");
const QString commentId = QStringLiteral("id");
const QString dateTime = QStringLiteral("datetime");
const QString userId = QStringLiteral("user_id");
const QString origin = QStringLiteral("origin");
const QString comment = QStringLiteral("comment");

DEFINE_COLUMN_CATALOGUE(Column::CommentId, commentId, dateTime, userId, origin, comment)
} // namespace Comments

namespace Event {
const QString tableName = QStringLiteral("events");
const QString eventId = QStringLiteral("id");
const QString stepExecOrder = QStringLiteral("step_exec_order");
const QString actionId = QStringLiteral("action_id");
const QString datetime = QStringLiteral("datetime");
const QString status = QStringLiteral("status");
const QString screwInPlace = QStringLiteral("screw_in_place");
const QString userId = QStringLiteral("user_id");
const QString kestrinName = QStringLiteral("kestrin_name");
const QString jsonData = QStringLiteral("json_data");
const QString binaryData = QStringLiteral("binary_data");
const QString comment = QStringLiteral("comment");

DEFINE_COLUMN_CATALOGUE(Column::EventId, eventId, stepExecOrder, actionId, datetime, status, screwInPlace, userId, kestrinName, jsonData, binaryData, comment)
} // namespace Event

namespace StepActions {
const QString tableName = QStringLiteral("steps_actions");
const QString stepExecOrder = QStringLiteral("step_exec_order");
const QString actionId = QStringLiteral("action_id");
const QString execOrder = QStringLiteral("exec_order");
const QString status = QStringLiteral("status");
const QString retriesLeft = QStringLiteral("retriesLeft");
const QString abstract = QStringLiteral("abstract");

DEFINE_COLUMN_CATALOGUE(Column::ActionId, stepExecOrder, actionId, execOrder, status, retriesLeft, abstract)
} // namespace StepActions

namespace SequenceData {
const QString tableName = QStringLiteral("sequence_data");
const QString name = QStringLiteral("name");
const QString value = QStringLiteral("value");
const QString visible = QStringLiteral("visible");
const QString sequenceJsonEntry = QStringLiteral("sequence_json");
const QString reworkJsonEntry = QStringLiteral("rework_json");

DEFINE_COLUMN_CATALOGUE(Column::Name, name, value, visible)
} // namespace SequenceData

namespace Unit {
const QString tableName = QStringLiteral("units");
const QString type = QStringLiteral("type");
const QString value = QStringLiteral("value");

DEFINE_COLUMN_CATALOGUE(Column::Type, type, value)
} // namespace Unit

namespace StepExec {
const QString tableName = QStringLiteral("step_exec");
const QString stepExecOrder = QStringLiteral("step_exec_order");
const QString stepId = QStringLiteral("step_id");
const QString status = QStringLiteral("status");
const QString comment = QStringLiteral("comment");
const QString nextStepExecOrder = QStringLiteral("next_step_exec_order");

DEFINE_COLUMN_CATALOGUE(Column::StepExecOrder, stepExecOrder, stepId, status, comment, nextStepExecOrder)
} // namespace StepExec

namespace Step {
const QString tableName = QStringLiteral("steps");
const QString stepId = QStringLiteral("step_id");
const QString pluginId = QStringLiteral("plugin_id");
const QString name = QStringLiteral("name");
const QString actionType = QStringLiteral("action_type");
const QString info = QStringLiteral("info");
const QString tools = QStringLiteral("tools");
const QString executionMode = QStringLiteral("execution_mode");

DEFINE_COLUMN_CATALOGUE(Column::Name, stepId, pluginId, name, actionType, info, tools, executionMode)

QString executionModeName(ExecutionMode mode)
{
    switch (mode) {
    case ExecutionMode::Sequential:
        return QStringLiteral("SEQUENTIAL");
    case ExecutionMode::NonSequential:
        return QStringLiteral("NON_SEQUENTIAL");
    }
    return QString();
}

ExecutionMode executionModeFromName(const QString &name)
{
    return name == QLatin1String("SEQUENTIAL") ? ExecutionMode::Sequential : ExecutionMode::NonSequential;
}
} // namespace Step

namespace Plugin {
const QString tableName = QStringLiteral("plugins");
const QString pluginId = QStringLiteral("plugin_id");
const QString name = QStringLiteral("name");
const QString description = QStringLiteral("description");

DEFINE_COLUMN_CATALOGUE(Column::Name, pluginId, name, description)
} // namespace Plugin

namespace Action {
const QString tableName = QStringLiteral("actions");
const QString actionId = QStringLiteral("action_id");
const QString name = QStringLiteral("name");
const QString stepId = QStringLiteral("step_id");
const QString jsonData = QStringLiteral("json_data");

DEFINE_COLUMN_CATALOGUE(Column::Name, actionId, name, stepId, jsonData)
} // namespace Action

namespace Sequence {
const QString tableName = QStringLiteral("sequence");
const QString id = QStringLiteral("id");
const QString status = QStringLiteral("status");

DEFINE_COLUMN_CATALOGUE(Column::Id, id, status)
} // namespace Sequence
} // namespace ResultsDatabaseDefinition
