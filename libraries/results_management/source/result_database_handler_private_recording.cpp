/*
 * Writes a run into the results database: first its sequence, then each step's execution and plan,
 * then the action results, comments and statuses. A step begins with an execution row and one
 * planned row per action, and results later update those rows and add events. Two pieces of
 * handler state link the calls: the current step execution order, which chains executions
 * together, and the action counter, which ranks actions in the order they end. beginStep sets
 * both, so it must come before the results of its step. Records that belong together are written
 * in one transaction, and failures are reported through setLastError.
 */
#include "result_database_handler_private.h"
#include <utilities/json/json_tools.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_stop_point.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace RDD = ResultsDatabaseDefinition;
using ResultsDatabaseStatus::ActionStatus;
using ResultsDatabaseStatus::EventStatus;

namespace {

// Shared by endStep and addStepComment, which refuse a negative execution order.
const QString stepExecOrderMissing = QStringLiteral("Error : Step exec order missing to end a step.");

// Events are written in multi-row inserts; 100 rows of 9 columns stay below
// SQLite's historical limit of 999 bound values per statement.
constexpr int eventChunkSize = 100;

// The result codes of the sequence model's actions, as the running sequence
// sends them.
enum ActionResultCode {
    ActionDone = -1,
    ActionNotStarted = 0,
    ActionRunning = 1,
    ActionSuccess = 2,
    ActionFailure = 3,
    ActionSkipped = 4,
};

// One result code yields two words, one for the planned action and one for its event. They can
// part: endAction may turn the action back to be done while the event stays failed.
struct StoredStatuses
{
    ActionStatus action;
    EventStatus event;
};

// An action that ended while not started, still running, or with a code
// nobody knows did not succeed: it counts as failed.
StoredStatuses storedStatuses(int resultCode)
{
    // Codes -1 and 2 store the same pair, so a later reader cannot tell them apart; 0, 1 and 3
    // fall to the default.
    switch (resultCode) {
    case ActionDone:
    case ActionSuccess:
        return { ActionStatus::Done, EventStatus::Ok };
    case ActionSkipped:
        return { ActionStatus::Skipped, EventStatus::Skipped };
    default:
        return { ActionStatus::Failed, EventStatus::NotOk };
    }
}

// Qt binds a null QString as SQL NULL; the NOT NULL text columns take an
// empty text instead.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// A value that is not a JSON text, a number included, becomes an empty text. Action ids go through
// toVariant instead, which keeps a numeric 7 as "7".
QString jsonText(const QJsonValue &value)
{
    return text(value.toString());
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

const QStringList &eventColumns()
{
    // The order must match the values built in eventRow, which are paired with it by position. A
    // tenth column would also break the chunk size: 100 rows of 10 make 1000 bound values, above
    // the limit of 999.
    static const QStringList columns { RDD::Event::stepExecOrder, RDD::Event::actionId, RDD::Event::status,
        RDD::Event::kestrinName, RDD::Event::screwInPlace, RDD::Event::userId, RDD::Event::jsonData,
        RDD::Event::binaryData, RDD::Event::comment };
    return columns;
}

QVariantList eventRow(int stepExecOrder, const QString &actionId, EventStatus status, const QString &kestrinName,
    const EventRecord &event)
{
    // The nine values stand in the order of eventColumns; move or add one in both places together.
    return { stepExecOrder, text(actionId), ResultsDatabaseStatus::toString(status), text(kestrinName),
        event.screwInPlace() ? 1 : 0, text(event.userId()), text(event.jsonData()), text(event.binaryData()),
        text(event.comment()) };
}

QString commentTime(const QDateTime &dateTime)
{
    // Fractions of a second are dropped, so the same comment sent at 14:05:09.200 and 14:05:09.800
    // gets one stored time, and insertComment finds it again.
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The sequence JSON of a run: the root array of step objects.
bool parseSequenceJson(ResultDatabaseHandlerPrivate &d, const QByteArray &sequenceJson, QJsonArray &steps)
{
    QJsonParseError parseError;
    const QJsonDocument document = JsonTools::parseDocument(sequenceJson, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return d.setLastError(false, QStringLiteral("Json parsing error: ") + parseError.errorString());
    d.setLastError(true, QString());
    // Valid JSON whose root is not an array is no error: it gives an empty list and success, and
    // the callers' loops then do nothing.
    steps = document.isArray() ? document.array() : QJsonArray();
    return true;
}

// A select on the connection the caller opened, so that an operation that
// opens first (and reports a failed open on its own) does not reopen it.
QList<QVariantMap> selectOnOpenConnection(ResultDatabaseHandlerPrivate &d, const QString &table,
    const QStringList &columns, const QVariantMap &conditions, bool &failed)
{
    // The caller must have opened the connection and must not close it again: it is closed here
    // whether the select worked or not.
    failed = false;
    const QList<QVariantMap> rows = d.database()->select(table, columns, conditions, Database::And, &failed);
    d.closeDatabase();
    d.setLastError(!failed, d.database()->lastError());
    return rows;
}

// The rank the action was planned with in its step execution; 0 when none
// was planned (non-sequential steps) or the action was not planned. Read
// through the table's key, the first row in the table's order.
int plannedExecOrder(ResultDatabaseHandlerPrivate &d, const QString &actionId, int stepExecOrder)
{
    // The table and column names are constants put in once, while the two values are bound on each
    // call, so one statement text serves every lookup.
    static const QString statement
        = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :actionId AND %4 = :stepExecOrder ORDER BY rowid LIMIT 1")
              .arg(RDD::StepActions::execOrder, RDD::StepActions::tableName, RDD::StepActions::actionId,
                  RDD::StepActions::stepExecOrder);
    QSqlQuery query;
    if (!d.database()->execQuery(query, statement,
            { { QStringLiteral("actionId"), text(actionId) }, { QStringLiteral("stepExecOrder"), stepExecOrder } }))
        return 0;
    const int order = query.next() ? query.value(0).toInt() : 0;
    // The statement is kept for the next result: it lets go of the file now.
    query.finish();
    return order;
}

} // namespace

bool ResultDatabaseHandlerPrivate::initializeDatabase(const QString &kestrinName, const QList<PluginRecord> &plugins,
    const QList<UnitRecord> &units, const QByteArray &sequenceJson, const QVariantMap &annexData)
{
    setKestrinName(kestrinName);
    // Other open modes work under the final name directly; recordSequence then adds the plugins,
    // units and data entries that are not stored yet.
    if (openMode() != Database::CreateNew)
        return initDatabase() && recordSequence(plugins, units, sequenceJson, annexData);

    // A new run's database takes its name only once made whole: a station
    // stopped while it is made must not leave under that name a run that
    // holds no sequence, which could then be neither continued nor begun
    // again. A work file left so holds no run and is made anew.
    const QString path = database()->databasePath();
    // Checked before the path is switched, so a refusal leaves both the existing file and the
    // handler's path untouched.
    if (QFileInfo::exists(path))
        return setLastError(false, QStringLiteral("Cannot create database: file already exists: %1").arg(path));
    const QString workPath = path + QStringLiteral(".part");
    QFile::remove(workPath);
    // From here on the inserts go to the work file: for run.db that is run.db.part. Either the
    // rename or the failure branch below must end this state.
    database()->setDatabasePath(workPath);
    const bool made = initDatabase();
    if (made)
        StationStopPoint::reached("runDatabaseBeingMade");
    // The order of the conditions matters: the file takes its final name only after the tables are
    // made and the sequence is recorded.
    if (made && recordSequence(plugins, units, sequenceJson, annexData) && database()->rename(path))
        return true;
    // The text is fetched before the cleanup below, which could disturb it. The database's own
    // error serves when the handler holds none, as the rename is called on the database directly.
    const QString error = lastError().text().isEmpty() ? database()->lastError() : lastError().text();
    // Without this the handler would go on pointing at the work file removed on the next line.
    database()->setDatabasePath(path);
    QFile::remove(workPath);
    return setLastError(false, error);
}

bool ResultDatabaseHandlerPrivate::recordSequence(const QList<PluginRecord> &plugins, const QList<UnitRecord> &units,
    const QByteArray &sequenceJson, const QVariantMap &annexData)
{
    // A plugin already stored is left as it is, even if the given name differs, so recording into
    // an existing database adds no duplicates. Units follow the same rule by type.
    for (const PluginRecord &plugin : plugins) {
        if (getPlugin(plugin.id()).isEmpty() && !insertPlugin(plugin.id(), plugin.name()))
            return false;
    }
    for (const UnitRecord &unit : units) {
        if (getUnit(unit.type()).isEmpty() && !insertUnit(unit.type(), unit.value()))
            return false;
    }
    // The copy lets the sequence JSON join the annex entries in one insert; an annex entry under
    // the same name would be replaced by it.
    QVariantMap runValues = annexData;
    runValues.insert(RDD::SequenceData::sequenceJsonEntry, sequenceJson);
    if (!insertSequenceData(runValues))
        return false;
    return insertSteps(sequenceJson);
}

bool ResultDatabaseHandlerPrivate::insertPlugin(const QString &pluginId, const QString &name)
{
    return insertRows(
        RDD::Plugin::tableName, { { text(pluginId), text(name) } }, { RDD::Plugin::pluginId, RDD::Plugin::name });
}

bool ResultDatabaseHandlerPrivate::insertUnit(const QString &type, const QString &value)
{
    return insertRows(RDD::Unit::tableName, { { text(type), text(value) } }, { RDD::Unit::type, RDD::Unit::value });
}

bool ResultDatabaseHandlerPrivate::insertSequenceData(const QVariantMap &values)
{
    QList<QVariantList> rows;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // An entry already stored keeps its value; changing it takes updateSequenceData.
        if (!getSequenceDataEntry(it.key()).isEmpty())
            continue;
        // The two JSON documents get visible 0 and other entries get 1.
        const bool hidden
            = it.key() == RDD::SequenceData::sequenceJsonEntry || it.key() == RDD::SequenceData::reworkJsonEntry;
        rows.append({ it.key(), it.value(), hidden ? 0 : 1 });
    }
    return insertRows(RDD::SequenceData::tableName, rows,
        { RDD::SequenceData::name, RDD::SequenceData::value, RDD::SequenceData::visible });
}

bool ResultDatabaseHandlerPrivate::insertSteps(const QByteArray &sequenceJson)
{
    QJsonArray steps;
    if (!parseSequenceJson(*this, sequenceJson, steps))
        return false;
    for (const QJsonValue &stepValue : qAsConst(steps)) {
        const QJsonObject step = stepValue.toObject();
        // A step without an "actions" key is not recorded at all, whereas one with an empty list
        // is stored as a step without actions.
        if (!step.contains(QLatin1String("actions")))
            continue;
        if (!insertStep(step)) {
            D_LOG(critical) << "ERROR: insert step :" << qUtf8Printable(database()->lastError());
            return false;
        }
        // The id is converted just as insertStep does it, so that the actions refer to the id the
        // step row really has.
        const QString stepId = jsonText(step.value(QLatin1String("id")));
        const QJsonArray actions = step.value(QLatin1String("actions")).toArray();
        for (const QJsonValue &action : actions) {
            if (!insertAction(action.toObject(), stepId)) {
                D_LOG(critical) << "ERROR: insert action :" << qUtf8Printable(database()->lastError());
                return false;
            }
        }
    }
    return true;
}

bool ResultDatabaseHandlerPrivate::insertStep(const QJsonObject &step)
{
    const QJsonValue tools = step.value(QLatin1String("tools"));
    // Only the exact text "non-sequential" selects that mode; an absent or different value counts
    // as sequential. insertStepPlan reads the stored mode back to decide how actions are ranked.
    const RDD::Step::ExecutionMode mode
        = step.value(QLatin1String("sequenceType")).toString() == QLatin1String("non-sequential")
        ? RDD::Step::ExecutionMode::NonSequential
        : RDD::Step::ExecutionMode::Sequential;
    // The values follow the column list below by position: "type" goes to the plugin id and
    // "label" to the name. Tools that are no object are stored as {}.
    const QVariantList row { jsonText(step.value(QLatin1String("id"))), jsonText(step.value(QLatin1String("type"))),
        jsonText(step.value(QLatin1String("label"))), jsonText(step.value(QLatin1String("actionType"))),
        jsonText(step.value(QLatin1String("info"))), compactJson(tools.toObject()),
        RDD::Step::executionModeName(mode) };
    return insertRows(RDD::Step::tableName, { row },
        { RDD::Step::stepId, RDD::Step::pluginId, RDD::Step::name, RDD::Step::actionType, RDD::Step::info,
            RDD::Step::tools, RDD::Step::executionMode });
}

bool ResultDatabaseHandlerPrivate::insertAction(const QJsonObject &action, const QString &stepId)
{
    // Going through QVariant accepts an id written as a number or as a text. updateAction must
    // convert it the same way to find the row again.
    const QString actionId = text(action.value(QLatin1String("id")).toVariant().toString());
    const QJsonValue label = action.value(QLatin1String("label"));
    // Without a text label, an action with id 12 is named "action 12".
    const QString name = label.isString() ? label.toString() : QStringLiteral("action ") + actionId;
    // The whole definition is stored because later code reads from it: insertStepPlan takes the
    // retries and exportCsv the position data.
    return insertRows(RDD::Action::tableName, { { actionId, text(name), compactJson(action), text(stepId) } },
        { RDD::Action::actionId, RDD::Action::name, RDD::Action::jsonData, RDD::Action::stepId });
}

bool ResultDatabaseHandlerPrivate::beginStep(const QString &stepId, int *stepExecOrder)
{
    // Ranks given to actions as they end start again at 1 for each step.
    setActionExecutionCounter(0);
    if (!openDatabase())
        return false;

    // The step's execution and the actions planned in it are one record: a
    // run continued after a power cut resumes the execution it finds, and
    // an execution without its plan would keep the results of its actions
    // away from their statuses and from the report.
    int order = -1;
    bool existed = false;
    const bool begun = database()->inOneTransaction([&] {
        if (!insertStepExec(stepId, order, &existed))
            return false;
        StationStopPoint::reached("stepExecWritten");
        // The current order may change only after insertStepExec has run, because that call uses
        // it to link the former execution to the new one.
        const int previous = currentStepExecOrder();
        setCurrentStepExecOrder(order);
        const bool planned = insertStepPlan(stepId, order);
        // A new execution whose plan failed is not kept, so the handler must not go on pointing at
        // it. One that existed before is still in the table and stays current.
        if (!planned && !existed)
            setCurrentStepExecOrder(previous);
        return planned;
    });
    closeDatabase();
    // A caller's value is overwritten only when the order names a stored execution; after a failed
    // new beginning it stays as it was.
    if (stepExecOrder && (begun || existed))
        *stepExecOrder = order;
    return begun || setLastError(false, database()->lastError());
}

bool ResultDatabaseHandlerPrivate::planExecutionsInProgress(int *plannedRows)
{
    if (plannedRows)
        *plannedRows = 0;
    if (!openDatabase())
        return false;
    bool failed = false;
    // The connection opened above has to be closed on each way out, which is why the failure
    // branch below closes it too.
    const RDD::StepExec::Rows executions = getStepExecs(
        { RDD::StepExec::Column::StepExecOrder, RDD::StepExec::Column::StepId, RDD::StepExec::Column::Status },
        &failed);
    if (failed) {
        closeDatabase();
        return false;
    }

    // A file written while a step's beginning took a commit per row may hold
    // an execution without all of its plan. Continued as it stands, the
    // step's results would find no action to record against: they would
    // lose their status and be left out of the report. Such an execution
    // is given the plan its beginning makes; executions that ended are
    // kept as they were recorded.
    const QString inProgress = ResultsDatabaseStatus::toString(ResultsDatabaseStatus::StepStatus::InProgress);
    // Counted locally and handed out after the transaction succeeds, so a failure reports 0 rows,
    // not the number of rows that were given up.
    int added = 0;
    const bool planned = database()->inOneTransaction([&] {
        for (const RDD::StepExec::Row &execution : executions) {
            if (execution.value(RDD::StepExec::Column::Status).toString() != inProgress)
                continue;
            const int order = execution.value(RDD::StepExec::Column::StepExecOrder).toInt();
            bool readFailed = false;
            QSet<QString> present;
            for (const RDD::StepActions::Row &row :
                 getStepActions(order, { RDD::StepActions::Column::ActionId }, &readFailed))
                present.insert(row.value(RDD::StepActions::Column::ActionId).toString());
            // A failed read must stop here: its empty set would look like an execution without a
            // plan, and rows already present would be inserted again. Returning false gives up the
            // additions for the other executions too, as they share the transaction.
            if (readFailed
                || !insertStepPlan(execution.value(RDD::StepExec::Column::StepId).toString(), order, present, &added))
                return false;
        }
        return true;
    });
    closeDatabase();
    if (!planned)
        return setLastError(false, database()->lastError());
    if (plannedRows)
        *plannedRows = added;
    return true;
}

// Used both for a fresh step and to complete a partial plan. Actions listed in alreadyPlanned are
// passed over, and plannedRows, when given, is increased and not reset, so that one counter can
// sum several executions.
bool ResultDatabaseHandlerPrivate::insertStepPlan(
    const QString &stepId, int stepExecOrder, const QSet<QString> &alreadyPlanned, int *plannedRows)
{
    const RDD::Action::Rows actions
        = getActions({ RDD::Action::Column::ActionId, RDD::Action::Column::JsonData }, stepId);
    const RDD::Step::Row step = getStep(stepId, { RDD::Step::Column::ExecutionMode });
    const bool sequential = RDD::Step::executionModeFromName(step.value(RDD::Step::Column::ExecutionMode).toString())
        == RDD::Step::ExecutionMode::Sequential;

    int rank = 0;
    for (const RDD::Action::Row &action : actions) {
        const QJsonObject definition
            = JsonTools::parseDocument(action.value(RDD::Action::Column::JsonData).toString().toUtf8()).object();
        // Absent retries, or a value that is not a whole number, count as 0.
        const int retries = definition.value(QLatin1String("retries")).toInt(0);
        // The rank advances before the check for planned actions, so gaps are filled with the
        // right numbers: with A, B and C where B is present, A gets 1 and C gets 3. Non-sequential
        // actions get 0, which tells endAction and skipAllActions to rank them later.
        const int execOrder = sequential ? ++rank : 0;
        const QString actionId = action.value(RDD::Action::Column::ActionId).toString();
        if (alreadyPlanned.contains(actionId))
            continue;
        if (!insertStepAction(stepExecOrder, actionId, execOrder, retries))
            return false;
        if (plannedRows)
            ++*plannedRows;
    }
    return true;
}

bool ResultDatabaseHandlerPrivate::insertStepExec(const QString &stepId, int &stepExecOrder, bool *existed)
{
    bool failed = false;
    const QList<QVariantMap> rows = selectRows(
        RDD::StepExec::tableName, { RDD::StepExec::stepExecOrder }, { { RDD::StepExec::stepId, stepId } }, &failed);
    if (failed)
        return false;
    // A step that already has an execution gets it back with no new row and no new link, so
    // beginning it again resumes that execution.
    if (!rows.isEmpty()) {
        stepExecOrder = rows.first().value(RDD::StepExec::stepExecOrder).toInt();
        if (existed)
            *existed = true;
        return true;
    }

    QVariant lastInsertId;
    if (!insertRows(RDD::StepExec::tableName, { { text(stepId) } }, { RDD::StepExec::stepId }, &lastInsertId))
        return false;
    // The key the database generated for the new row is the execution order itself.
    stepExecOrder = lastInsertId.toInt();
    const int previous = currentStepExecOrder();
    // A negative current order means there is no former execution to link. Otherwise, with 3
    // current and 4 new, row 3 gets 4 as its next order.
    if (previous < 0)
        return true;
    return updateStepExec(previous, { { RDD::StepExec::nextStepExecOrder, stepExecOrder } });
}

bool ResultDatabaseHandlerPrivate::insertStepAction(
    int stepExecOrder, const QString &actionId, int execOrder, int retriesLeft)
{
    // No status is given here, so the column takes whatever the table provides. The abstract
    // starts as an empty text until the action ends or is skipped.
    return insertRows(RDD::StepActions::tableName,
        { { stepExecOrder, text(actionId), execOrder, retriesLeft, QStringLiteral("") } },
        { RDD::StepActions::stepExecOrder, RDD::StepActions::actionId, RDD::StepActions::execOrder,
            RDD::StepActions::retriesLeft, RDD::StepActions::abstract });
}

// Writes the status alone; the current execution order is kept, so that the next new step can
// still be linked to this one.
bool ResultDatabaseHandlerPrivate::endStep(int stepExecOrder, bool ok)
{
    if (stepExecOrder < 0)
        return setLastError(false, stepExecOrderMissing);
    const auto status = ok ? ResultsDatabaseStatus::StepStatus::Ok : ResultsDatabaseStatus::StepStatus::NotOk;
    return updateStepExec(stepExecOrder, { { RDD::StepExec::status, ResultsDatabaseStatus::toString(status) } });
}

// Changes the status only: rank, retries left and abstract keep their values.
bool ResultDatabaseHandlerPrivate::setActionAsToDo(const QString &actionId, int stepExecOrder)
{
    return updateStepAction(
        actionId, stepExecOrder, { { RDD::StepActions::status, ResultsDatabaseStatus::toString(ActionStatus::ToDo) } });
}

// A disabled action falls into none of the three counts of getStepActionCounters.
bool ResultDatabaseHandlerPrivate::setActionAsDisabled(const QString &actionId, int stepExecOrder)
{
    return updateStepAction(actionId, stepExecOrder,
        { { RDD::StepActions::status, ResultsDatabaseStatus::toString(ActionStatus::Disabled) } });
}

bool ResultDatabaseHandlerPrivate::endAction(const QString &actionId, int stepExecOrder, int resultCode,
    const EventRecord &event, int retriesLeft, const QString &abstract)
{
    StoredStatuses statuses = storedStatuses(resultCode);
    QVariantMap values;
    // A failure with 2 retries left stores those 2 and sets the action back to be done, while its
    // event still records the failed attempt. With none left the action stays failed.
    if (retriesLeft > 0) {
        values.insert(RDD::StepActions::retriesLeft, retriesLeft);
        if (statuses.action == ActionStatus::Failed)
            statuses.action = ActionStatus::ToDo;
    }
    values.insert(RDD::StepActions::abstract, text(abstract));
    values.insert(RDD::StepActions::status, ResultsDatabaseStatus::toString(statuses.action));

    // The action's new state and its event are one record: one commit keeps
    // both or neither, so no action reads as ended without its result.
    if (!openDatabase())
        return false;
    // Remembered before the transaction, because the counter lives in the handler and is not
    // rolled back with the database.
    const int counter = actionExecutionCounter();
    const bool ended = database()->inOneTransaction([&] {
        // Actions of non-sequential steps were planned with rank 0: they
        // take the rank in which they end.
        if (plannedExecOrder(*this, actionId, stepExecOrder) == 0) {
            // With the counter at 2, the action ending now gets rank 3. Once stored, the rank is
            // no longer 0, so an action ended again after a retry keeps its first rank and does
            // not move the counter.
            setActionExecutionCounter(counter + 1);
            values.insert(RDD::StepActions::execOrder, counter + 1);
        }
        // The event is inserted only if the action was updated, and a false result from either one
        // gives up both.
        const bool written = updateStepAction(actionId, stepExecOrder, values)
            && insertEvent(stepExecOrder, actionId, statuses.event, event);
        if (written)
            StationStopPoint::reached("resultWritten");
        return written;
    });
    closeDatabase();
    if (!ended) {
        // A rank taken by a record that was not kept is free again.
        setActionExecutionCounter(counter);
        return setLastError(false, database()->lastError());
    }
    StationStopPoint::reached("resultCommitted");
    return true;
}

bool ResultDatabaseHandlerPrivate::insertEvent(
    int stepExecOrder, const QString &actionId, EventStatus status, const EventRecord &event)
{
    return insertRows(
        RDD::Event::tableName, { eventRow(stepExecOrder, actionId, status, kestrinName(), event) }, eventColumns());
}

bool ResultDatabaseHandlerPrivate::skipAllActions(
    int stepExecOrder, const QStringList &actionIds, const EventRecord &event, const QString &abstract)
{
    // Nothing to skip counts as success, before the order is checked or the database opened.
    if (actionIds.isEmpty())
        return true;
    if (stepExecOrder < 1) {
        D_LOG(critical) << "ERROR: skipAllActions : invalid step exec order" << stepExecOrder;
        return false;
    }
    if (!openDatabase()) {
        D_LOG(critical) << "ERROR: skipAllActions : database open failed";
        return false;
    }
    bool failed = false;
    const QList<QVariantMap> planned = selectOnOpenConnection(*this, RDD::StepActions::tableName,
        { RDD::StepActions::actionId, RDD::StepActions::execOrder },
        { { RDD::StepActions::stepExecOrder, stepExecOrder } }, failed);
    if (failed) {
        D_LOG(critical) << "ERROR: skipAllActions : select error:" << qUtf8Printable(database()->lastError());
        return false;
    }

    // Ranks follow the order of the planned rows, not of the requested ids.
    int counter = actionExecutionCounter();
    // A set makes the test for each planned row cheap when many actions are skipped at once.
    const QSet<QString> requested(actionIds.cbegin(), actionIds.cend());
    QHash<QString, int> ranks;
    for (const QVariantMap &row : planned) {
        const QString actionId = row.value(RDD::StepActions::actionId).toString();
        if (!requested.contains(actionId))
            continue;
        // Actions planned in sequence keep their rank. With the counter at 0 and unranked rows A,
        // B and C, a request for C and A gives A rank 1 and C rank 2.
        int rank = row.value(RDD::StepActions::execOrder).toInt();
        if (rank < 1)
            rank = ++counter;
        ranks.insert(actionId, rank);
    }

    QList<QVariantList> pendingEvents;
    QString chunkError;
    for (const QString &actionId : actionIds) {
        const auto rank = ranks.constFind(actionId);
        // An id that was not planned in this execution is logged and passed over; it does not make
        // the call fail.
        if (rank == ranks.cend()) {
            D_LOG(critical) << "ERROR: skipAllActions : action not found in steps_actions, ignored:"
                            << qUtf8Printable(actionId);
            continue;
        }
        const QVariantMap values { { RDD::StepActions::abstract, text(abstract) },
            { RDD::StepActions::status, ResultsDatabaseStatus::toString(ActionStatus::Skipped) },
            { RDD::StepActions::execOrder, *rank } };
        if (!updateStepAction(actionId, stepExecOrder, values)) {
            D_LOG(critical) << "ERROR: skipAllActions : updateStepAction failed:"
                            << qUtf8Printable(database()->lastError());
            return false;
        }
        pendingEvents.append(eventRow(stepExecOrder, actionId, EventStatus::Skipped, kestrinName(), event));
        // Full chunks go out inside the loop and the rest after it: 250 actions make two inserts
        // of 100 and a last one of 50.
        if (pendingEvents.size() == eventChunkSize) {
            if (!insertRows(RDD::Event::tableName, pendingEvents, eventColumns())) {
                D_LOG(critical) << "ERROR: skipAllActions : insertEvents chunk error:"
                                << qUtf8Printable(database()->lastError());
                // The first failure is kept, and the loop goes on so that the remaining actions
                // still get their skipped status.
                if (chunkError.isEmpty())
                    chunkError = database()->lastError();
            }
            pendingEvents.clear();
        }
    }
    // A later statement that succeeded cleared the handler's error: the
    // failed chunk is what the caller must hear about.
    if (!chunkError.isEmpty())
        return setLastError(false, chunkError);
    // When the number of events is an exact multiple of the chunk size, nothing is pending and no
    // insert is made.
    if (!pendingEvents.isEmpty() && !insertRows(RDD::Event::tableName, pendingEvents, eventColumns())) {
        D_LOG(critical) << "ERROR: skipAllActions : insertEvents last chunk error:"
                        << qUtf8Printable(database()->lastError());
        return false;
    }
    // The handler's counter moves only once everything is written; the earlier failure returns
    // leave it as it was.
    setActionExecutionCounter(counter);
    return true;
}

// Returns the id of the stored comment, whether new or reused, and -1 on failure.
int ResultDatabaseHandlerPrivate::addComment(
    const QString &userId, const QDateTime &dateTime, const QString &origin, const QString &comment)
{
    int commentId = -1;
    return insertComment(userId, dateTime, origin, comment, commentId) ? commentId : -1;
}

bool ResultDatabaseHandlerPrivate::insertComment(
    const QString &userId, const QDateTime &dateTime, const QString &origin, const QString &comment, int &commentId)
{
    commentId = -1;
    // Only the very same comment is reused: two different comments given in
    // one second are two rows, so that nobody's text is lost or attributed
    // to someone else.
    const QVariantMap row { { RDD::Comments::dateTime, commentTime(dateTime) }, { RDD::Comments::userId, text(userId) },
        { RDD::Comments::origin, text(origin) }, { RDD::Comments::comment, text(comment) } };
    bool failed = false;
    const QList<QVariantMap> stored = selectRows(RDD::Comments::tableName, { RDD::Comments::commentId }, row, &failed);
    // A failed lookup is treated like no match and falls through to the insert, which then decides
    // the outcome.
    if (!failed && !stored.isEmpty()) {
        commentId = stored.first().value(RDD::Comments::commentId).toInt();
        return true;
    }
    QVariant lastInsertId;
    if (!insertRows(RDD::Comments::tableName,
            { { row.value(RDD::Comments::dateTime), row.value(RDD::Comments::userId), row.value(RDD::Comments::origin),
                row.value(RDD::Comments::comment) } },
            { RDD::Comments::dateTime, RDD::Comments::userId, RDD::Comments::origin, RDD::Comments::comment },
            &lastInsertId))
        return false;
    commentId = lastInsertId.toInt();
    return true;
}

bool ResultDatabaseHandlerPrivate::addStepComment(
    int stepExecOrder, const QString &origin, const QString &comment, const QDateTime &dateTime, const QString &userId)
{
    if (stepExecOrder < 0)
        return setLastError(false, stepExecOrderMissing);
    // The step's comment field holds the id of a comment row, such as "12", when that row could be
    // stored; otherwise the text itself is kept there. An empty comment makes no row and clears
    // the field.
    QString stored = text(comment);
    int commentId = -1;
    if (!comment.isEmpty() && insertComment(userId, dateTime, origin, comment, commentId) && commentId >= 1)
        stored = QString::number(commentId);
    return updateStepExec(stepExecOrder, { { RDD::StepExec::comment, stored } });
}

bool ResultDatabaseHandlerPrivate::addSequenceComment(
    const QString &origin, const QString &comment, const QDateTime &dateTime, const QString &userId)
{
    static const QString commentEntry = QStringLiteral("COMMENT");
    static const QString separator = QStringLiteral(", ");
    // An empty comment is refused before anything is read or written, unlike in addStepComment,
    // where it clears the field.
    if (comment.isEmpty())
        return false;

    bool failed = false;
    const QString storedIds = getSequenceDataValue(commentEntry, &failed).toString();
    // The entry is a list of comment ids: "3, 7" becomes "3, 7, 9" after a comment stored as 9.
    // Splitting an empty text would give one empty item and a stray separator, hence the check.
    QStringList ids;
    if (!failed && !storedIds.isEmpty())
        ids = storedIds.split(separator);

    int commentId = -1;
    // An invalid time is replaced by the present one, so the comment row always has a usable date.
    const QDateTime when = dateTime.isValid() ? dateTime : QDateTime::currentDateTime();
    if (insertComment(userId, when, origin, comment, commentId) && commentId >= 1)
        ids.append(QString::number(commentId));
    return updateSequenceData(commentEntry, text(ids.join(separator)));
}

bool ResultDatabaseHandlerPrivate::setSequenceDataValue(const QString &name, const QVariant &value)
{
    return updateSequenceData(name, value);
}

bool ResultDatabaseHandlerPrivate::setSequenceStatus(ResultsDatabaseStatus::SequenceStatus status)
{
    return updateSequence({ { RDD::Sequence::status, ResultsDatabaseStatus::toString(status) } });
}

// Refreshes the stored definitions from a changed sequence without touching plans, statuses or
// events. Steps are matched by id against those recorded, and the first failed update ends the
// call.
bool ResultDatabaseHandlerPrivate::updateActionsData(const QByteArray &sequenceJson)
{
    QJsonArray steps;
    if (!parseSequenceJson(*this, sequenceJson, steps))
        return false;
    bool failed = false;
    const RDD::Step::Rows storedSteps = getSteps({ RDD::Step::Column::StepId }, &failed);
    if (failed) {
        D_LOG(critical) << "ERROR: could not get steps list";
        return false;
    }
    QSet<QString> stepIds;
    for (const RDD::Step::Row &step : storedSteps)
        stepIds.insert(step.value(RDD::Step::Column::StepId).toString());

    for (const QJsonValue &stepValue : qAsConst(steps)) {
        const QJsonObject step = stepValue.toObject();
        if (!step.contains(QLatin1String("id")) || !step.contains(QLatin1String("actions")))
            continue;
        // Actions of an unknown step have no rows to update, so the step is logged and passed over
        // while the others go on.
        if (!stepIds.contains(step.value(QLatin1String("id")).toString())) {
            D_LOG(critical) << "WARNING: new step found, skipping";
            continue;
        }
        const QJsonArray actions = step.value(QLatin1String("actions")).toArray();
        for (const QJsonValue &action : actions) {
            if (!updateAction(action.toObject())) {
                D_LOG(critical) << "ERROR: update action :" << qUtf8Printable(database()->lastError());
                return false;
            }
        }
    }
    return true;
}

// Replaces the definition as a whole; the name and step id written by insertAction stay as they
// were.
bool ResultDatabaseHandlerPrivate::updateAction(const QJsonObject &action)
{
    return updateRows(RDD::Action::tableName, { { RDD::Action::jsonData, compactJson(action) } },
        { { RDD::Action::actionId, text(action.value(QLatin1String("id")).toVariant().toString()) } });
}

bool ResultDatabaseHandlerPrivate::getStepActionCounters(int stepExecOrder, int &done, int &failed, int &toDo)
{
    // Cleared first, so that a failed call leaves zeros and not the caller's old numbers.
    done = failed = toDo = 0;
    if (!openDatabase())
        return false;
    bool selectFailed = false;
    const QList<QVariantMap> rows = selectOnOpenConnection(*this, RDD::StepActions::tableName,
        { RDD::StepActions::status }, { { RDD::StepActions::stepExecOrder, stepExecOrder } }, selectFailed);
    if (selectFailed) {
        D_LOG(critical) << "ERROR: getStepActionCounters query failed";
        return false;
    }
    for (const QVariantMap &row : rows) {
        // Skipped counts as failed, and pending as still to do. For example, done, skipped,
        // pending and disabled give 1, 1 and 1, the disabled one being left out.
        switch (ResultsDatabaseStatus::toActionStatus(row.value(RDD::StepActions::status).toString())) {
        case ActionStatus::Done:
            ++done;
            break;
        case ActionStatus::Failed:
        case ActionStatus::Skipped:
            ++failed;
            break;
        case ActionStatus::ToDo:
        case ActionStatus::Pending:
            ++toDo;
            break;
        default:
            break;
        }
    }
    return true;
}

// Returns -1 when the read fails, so a caller must test for that before taking 0 to mean that
// every step is ok.
int ResultDatabaseHandlerPrivate::countStepsNotOk()
{
    if (!openDatabase())
        return -1;
    bool failed = false;
    const QList<QVariantMap> rows
        = selectOnOpenConnection(*this, RDD::StepExec::tableName, { RDD::StepExec::status }, {}, failed);
    if (failed) {
        D_LOG(critical) << "ERROR: countStepsNotOk query failed";
        return -1;
    }
    // Whatever is not ok is counted, a step still in progress included: ok, not ok and in progress
    // give 2.
    const QString ok = ResultsDatabaseStatus::toString(ResultsDatabaseStatus::StepStatus::Ok);
    return int(std::count_if(rows.cbegin(), rows.cend(),
        [&ok](const QVariantMap &row) { return row.value(RDD::StepExec::status).toString() != ok; }));
}

bool ResultDatabaseHandlerPrivate::renameDatabase(const QString &newPath, QString *oldPath)
{
    // Read before the rename, which may change the path the database reports. The caller receives
    // it only when the rename succeeded.
    const QString previousPath = database()->databasePath();
    if (!database()->rename(newPath))
        return false;
    if (oldPath)
        *oldPath = previousPath;
    return true;
}

// Both keys are needed, or the change would reach the same action in other executions.
bool ResultDatabaseHandlerPrivate::updateStepAction(
    const QString &actionId, int stepExecOrder, const QVariantMap &values)
{
    return updateRows(RDD::StepActions::tableName, values,
        { { RDD::StepActions::actionId, actionId }, { RDD::StepActions::stepExecOrder, stepExecOrder } });
}

bool ResultDatabaseHandlerPrivate::updateStepExec(int stepExecOrder, const QVariantMap &values)
{
    return updateRows(RDD::StepExec::tableName, values, { { RDD::StepExec::stepExecOrder, stepExecOrder } });
}

// The run's status sits in the row with id 1, the same one getSequenceStatus reads.
bool ResultDatabaseHandlerPrivate::updateSequence(const QVariantMap &values)
{
    return updateRows(RDD::Sequence::tableName, values, { { RDD::Sequence::id, 1 } });
}

// Writes the value column alone, so an entry's visibility stays as insertSequenceData set it.
bool ResultDatabaseHandlerPrivate::updateSequenceData(const QString &name, const QVariant &value)
{
    return updateRows(RDD::SequenceData::tableName, { { RDD::SequenceData::value, value } },
        { { RDD::SequenceData::name, text(name) } });
}
