#include "results_database_definition.h"

#include "column_catalogue.h"

namespace ResultsDatabaseDefinition {

namespace Comments {
const QString tableName = QStringLiteral("comments");
const QString commentId = QStringLiteral("id");
const QString dateTime = QStringLiteral("datetime");
const QString userId = QStringLiteral("user_id");
const QString origin = QStringLiteral("origin");
const QString comment = QStringLiteral("comment");

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({commentId, dateTime, userId, origin, comment}, Column::CommentId);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}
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

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({eventId, stepExecOrder, actionId, datetime, status, screwInPlace, userId, kestrinName, jsonData, binaryData, comment}, Column::EventId);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}
} // namespace Event

namespace StepActions {
const QString tableName = QStringLiteral("steps_actions");
const QString stepExecOrder = QStringLiteral("step_exec_order");
const QString actionId = QStringLiteral("action_id");
const QString execOrder = QStringLiteral("exec_order");
const QString status = QStringLiteral("status");
const QString retriesLeft = QStringLiteral("retriesLeft");
const QString abstract = QStringLiteral("abstract");

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({stepExecOrder, actionId, execOrder, status, retriesLeft, abstract}, Column::ActionId);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}
} // namespace StepActions

namespace SequenceData {
const QString tableName = QStringLiteral("sequence_data");
const QString name = QStringLiteral("name");
const QString value = QStringLiteral("value");
const QString visible = QStringLiteral("visible");
const QString sequenceJsonEntry = QStringLiteral("sequence_json");
const QString reworkJsonEntry = QStringLiteral("rework_json");

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({name, value, visible}, Column::Name);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}
} // namespace SequenceData

namespace Unit {
const QString tableName = QStringLiteral("units");
const QString type = QStringLiteral("type");
const QString value = QStringLiteral("value");

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({type, value}, Column::Type);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}
} // namespace Unit

namespace StepExec {
const QString tableName = QStringLiteral("step_exec");
const QString stepExecOrder = QStringLiteral("step_exec_order");
const QString stepId = QStringLiteral("step_id");
const QString status = QStringLiteral("status");
const QString comment = QStringLiteral("comment");
const QString nextStepExecOrder = QStringLiteral("next_step_exec_order");

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({stepExecOrder, stepId, status, comment, nextStepExecOrder}, Column::StepExecOrder);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}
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

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({stepId, pluginId, name, actionType, info, tools, executionMode}, Column::Name);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}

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

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({pluginId, name, description}, Column::Name);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}
} // namespace Plugin

namespace Action {
const QString tableName = QStringLiteral("actions");
const QString actionId = QStringLiteral("action_id");
const QString name = QStringLiteral("name");
const QString stepId = QStringLiteral("step_id");
const QString jsonData = QStringLiteral("json_data");

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({actionId, name, stepId, jsonData}, Column::Name);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}
} // namespace Action

namespace Sequence {
const QString tableName = QStringLiteral("sequence");
const QString id = QStringLiteral("id");
const QString status = QStringLiteral("status");

static const ColumnCatalogue<Column> &catalogue()
{
    static const ColumnCatalogue<Column> names({id, status}, Column::Id);
    return names;
}

QString columnName(Column column)
{
    return catalogue().name(column);
}

Column columnFromName(const QString &name)
{
    return catalogue().column(name);
}
} // namespace Sequence
} // namespace ResultsDatabaseDefinition
