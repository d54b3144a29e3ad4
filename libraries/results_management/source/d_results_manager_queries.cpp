// The query commands: each reads the open run's database and answers the
// sender through sendReturnValue(). Without a database, or without a
// parameter a query needs, nobody is answered.

#include <results_management/d_results_manager.h>

#include <results_management/result_database_handler.h>
#include <results_management/results_database_definition.h>
#include <results_management/results_database_status.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDateTime>
#include <QHash>

namespace {

namespace Def = ResultsDatabaseDefinition;
namespace Status = ResultsDatabaseStatus;

const QString c_returnCommand = QStringLiteral("returnCommand");
const QString c_stepExecOrder = QStringLiteral("stepExecOrder");
const QString c_columns = QStringLiteral("columns");
const QString c_actionId = QStringLiteral("actionId");
const QString c_sequenceInfoCommand = QStringLiteral("sequenceInfo");
// A stored event time: SQLite's CURRENT_TIMESTAMP text, "yyyy-MM-dd HH:mm:ss" in UTC.
// Date and time are read apart and joined as UTC: read whole, the text
// would be taken as local time, and an hour the local clock skips in
// spring would come out invalid.
QDateTime eventTime(const QString &text)
{
    // Characters 0 to 9 are the date, index 10 is the separator and is skipped, and the time
    // starts at 11. Qt takes an unreadable time after a valid date as midnight, while an
    // unreadable date makes the whole value invalid.
    return QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                     QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
}

//! The column list of a request; a value of any other type asks for the defaults.
template<typename Columns>
Columns requestedColumns(const QVariantMap &data)
{
    // The type must match exactly and nothing is converted, so a plain QVariantList is treated
    // like a missing key and yields an empty column list.
    const QVariant value = data.value(c_columns);
    if (value.userType() != qMetaTypeId<Columns>())
        return {};
    return value.value<Columns>();
}

// Tests for presence, not for a valid number: 0 counts as an order of its own, and a value that
// cannot be read as a number also becomes 0 instead of the fallback.
int stepExecOrderOr(const QVariantMap &data, int fallback)
{
    return data.contains(c_stepExecOrder) ? data.value(c_stepExecOrder).toInt() : fallback;
}

} // namespace

// Without a returnCommand in the request the text is empty and sendReturnValue() uses its default.
// That method also adds the success flag and the handler's last error, so the query handlers pass
// on only their own values.
void DResultsManager::answer(const QString &code, const QUuid &src, bool success, const QVariantMap &values,
                             const QVariantMap &request)
{
    sendReturnValue(code, src.toString(), success, values, request.value(c_returnCommand).toString());
}

void DResultsManager::cmdGetSequenceName(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    answer(code, src, true, { { QStringLiteral("sequenceName"), m_databaseHandler->kestrinName() } }, data);
}

void DResultsManager::cmdGetSequenceStatus(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    const Status::SequenceStatus status = m_databaseHandler->getSequenceStatus();
    answer(code, src, true, { { QStringLiteral("sequenceStatus"), Status::toString(status) } }, data);
}

// The order comes from the handler; cmdGetSequenceInfo() sets it there, to -1 when no step is in
// progress.
void DResultsManager::cmdGetCurrentStepExecOrder(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    answer(code, src, true, { { QStringLiteral("currentStepExecOrder"), m_databaseHandler->currentStepExecOrder() } },
           data);
}

void DResultsManager::cmdGetStepStatus(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    // The answer repeats the order that was used under currentStepExecOrder, even when the request
    // chose it: with execution 5 current and a request for 2, the status of execution 2 comes back
    // with the value 2.
    const int order = stepExecOrderOr(data, m_databaseHandler->currentStepExecOrder());
    bool failed = false;
    const Status::StepStatus status = m_databaseHandler->getStepStatus(order, &failed);
    answer(code, src, !failed,
           { { QStringLiteral("currentStepExecOrder"), order },
             { QStringLiteral("stepStatus"), Status::toString(status) } },
           data);
}

void DResultsManager::cmdGetSequenceJson(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    bool failed = false;
    const QByteArray json = m_databaseHandler->getSequenceJson(&failed);
    // Sent as the bytes the handler returned, not as a parsed object, so parsing is left to the
    // receiver.
    answer(code, src, !failed, { { QStringLiteral("sequenceJson"), json } }, data);
}

// The status belongs to a pair of action and step execution: the action must be named, the
// execution defaults to the current one.
void DResultsManager::cmdGetActionStatus(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler || !data.contains(c_actionId))
        return;
    const QString actionId = data.value(c_actionId).toString();
    const int order = stepExecOrderOr(data, m_databaseHandler->currentStepExecOrder());
    bool failed = false;
    const Status::ActionStatus status = m_databaseHandler->getActionStatus(actionId, order, &failed);
    answer(code, src, !failed,
           { { c_actionId, actionId },
             { QStringLiteral("currentStepExecOrder"), order },
             { QStringLiteral("actionStatus"), Status::toString(status) } },
           data);
}

// Success is true whenever a database is open, since the flag speaks of this query and not of the
// error it reports. The error object has its own key, because sendReturnValue() uses lastError for
// the plain text.
void DResultsManager::cmdGetLastError(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    answer(code, src, true, { { QStringLiteral("lastErrorObject"), QVariant::fromValue(m_databaseHandler->lastError()) } },
           data);
}

// stepExec holds a single row here, whereas cmdGetExecutedSteps() sends a list under the same key;
// receivers have to go by the source command.
void DResultsManager::cmdGetLastStepExecInProgress(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    bool failed = false;
    const Def::StepExec::Row row = m_databaseHandler->getLastStepExecInProgress(&failed);
    answer(code, src, !failed, { { QStringLiteral("stepExec"), QVariant::fromValue(row) } }, data);
}

void DResultsManager::cmdGetPlugin(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    const QString pluginId = data.value(QStringLiteral("pluginId")).toString();
    bool failed = false;
    // A single plugin is wrapped into a list of one, so receivers handle one shape. The lookup
    // result is wrapped even if it failed, so the success flag, not the length, tells the outcome.
    const Def::Plugin::Rows plugins = pluginId.isEmpty()
        ? m_databaseHandler->getPlugins(&failed)
        : Def::Plugin::Rows { m_databaseHandler->getPlugin(pluginId, &failed) };
    answer(code, src, !failed, { { QStringLiteral("plugins"), QVariant::fromValue(plugins) } }, data);
}

void DResultsManager::cmdGetUnit(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    const QString type = data.value(QStringLiteral("type")).toString();
    bool failed = false;
    const Def::Unit::Rows units = type.isEmpty() ? m_databaseHandler->getUnits(&failed)
                                                 : Def::Unit::Rows { m_databaseHandler->getUnit(type, &failed) };
    answer(code, src, !failed, { { QStringLiteral("units"), QVariant::fromValue(units) } }, data);
}

void DResultsManager::cmdGetExecutedActions(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    // In the answer, -1 stands for the actions of all step executions. The branch below looks at
    // the key and not at the number, so an order of 0 still filters.
    const int order = stepExecOrderOr(data, -1);
    bool failed = false;
    const Def::ExecutedAction::Rows actions = data.contains(c_stepExecOrder)
        ? m_databaseHandler->getExecutedActions(order, &failed)
        : m_databaseHandler->getExecutedActions(&failed);
    answer(code, src, !failed,
           { { QStringLiteral("executedAction"), QVariant::fromValue(actions) },
             { QStringLiteral("currentStepExecOrder"), order } },
           data);
}

void DResultsManager::cmdGetLastExecutedActions(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    bool failed = false;
    const Def::ExecutedAction::Rows actions = m_databaseHandler->getLastExecutedActions(&failed);
    answer(code, src, !failed, { { QStringLiteral("executedAction"), QVariant::fromValue(actions) } }, data);
}

void DResultsManager::cmdGetSequenceData(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    const QString name = data.value(QStringLiteral("nameFilter")).toString();
    const auto columns = requestedColumns<Def::SequenceData::Columns>(data);
    bool failed = false;
    // A nameFilter picks one entry by its name, sent as a list of one; an empty or missing name
    // asks for all entries.
    const Def::SequenceData::Rows rows = name.isEmpty()
        ? m_databaseHandler->getSequenceData(columns, &failed)
        : Def::SequenceData::Rows { m_databaseHandler->getSequenceDataEntry(name, columns, &failed) };
    answer(code, src, !failed, { { QStringLiteral("sequenceData"), QVariant::fromValue(rows) } }, data);
}

void DResultsManager::cmdGetStep(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler || !data.contains(QStringLiteral("stepId")))
        return;
    bool failed = false;
    const Def::Step::Row step = m_databaseHandler->getStep(data.value(QStringLiteral("stepId")).toString(),
                                                           requestedColumns<Def::Step::Columns>(data), &failed);
    answer(code, src, !failed, { { QStringLiteral("step"), QVariant::fromValue(step) } }, data);
}

void DResultsManager::cmdGetExecutedSteps(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    bool failed = false;
    const Def::StepExec::Rows steps =
        m_databaseHandler->getStepExecs(requestedColumns<Def::StepExec::Columns>(data), &failed);
    answer(code, src, !failed, { { QStringLiteral("stepExec"), QVariant::fromValue(steps) } }, data);
}

void DResultsManager::cmdGetExecutedStepAction(const QUuid &src, const QString &code, const QVariantMap &data)
{
    // Both keys are needed: unlike in cmdGetActionStatus(), there is no fallback to the current
    // step execution.
    if (!m_databaseHandler || !data.contains(c_actionId) || !data.contains(c_stepExecOrder))
        return;
    bool failed = false;
    const Def::StepActions::Row row = m_databaseHandler->getStepAction(
        data.value(c_actionId).toString(), data.value(c_stepExecOrder).toInt(),
        requestedColumns<Def::StepActions::Columns>(data), &failed);
    answer(code, src, !failed, { { QStringLiteral("stepAction"), QVariant::fromValue(row) } }, data);
}

void DResultsManager::cmdGetEvents(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (!m_databaseHandler)
        return;
    const auto columns = requestedColumns<Def::Event::Columns>(data);
    bool failed = false;
    const Def::Event::Rows events = data.contains(c_stepExecOrder)
        ? m_databaseHandler->getEvents(data.value(c_stepExecOrder).toInt(), columns, &failed)
        : m_databaseHandler->getEvents(columns, &failed);
    answer(code, src, !failed, { { QStringLiteral("events"), QVariant::fromValue(events) } }, data);
}

// Builds one nested snapshot of the run: step id to step entry, and within it action id to action
// entry. It is more than a query: it also stores the name from the request and the current step
// execution order in the handler, and other commands use that order as their default. The answer
// goes out as sequenceInfo, whatever returnCommand the request holds.
void DResultsManager::cmdGetSequenceInfo(const QUuid &src, const QString &code, const QVariantMap &data)
{
    using StepExecColumn = Def::StepExec::Column;
    using ActionColumn = Def::ExecutedAction::Column;
    using EventColumn = Def::Event::Column;

    if (!m_databaseHandler || !data.contains(QStringLiteral("kestrinName")))
        return;
    m_databaseHandler->setKestrinName(data.value(QStringLiteral("kestrinName")).toString());

    bool failed = false;
    // A read reports into readFailed, which is then merged with |=, so a later read that succeeds
    // cannot hide an earlier failure.
    bool readFailed = false;
    const Def::Step::Rows stepIds = m_databaseHandler->getStepIds(&readFailed);
    failed |= readFailed;
    const Def::StepExec::Rows stepExecs = m_databaseHandler->getStepExecs(
        { StepExecColumn::StepId, StepExecColumn::Status, StepExecColumn::StepExecOrder }, &readFailed);
    failed |= readFailed;
    const Def::SequenceData::Rows sequenceData = m_databaseHandler->getSequenceData(
        { Def::SequenceData::Column::Name, Def::SequenceData::Column::Value }, &readFailed);
    failed |= readFailed;
    const Def::ExecutedAction::Rows executedActions = m_databaseHandler->getExecutedActions();
    const QString sequenceStatus = m_databaseHandler->getSequenceStatusText();
    const Def::Event::Rows events =
        m_databaseHandler->getEvents({ EventColumn::Datetime, EventColumn::ActionId, EventColumn::JsonData });

    // Starts with an empty entry for every step id, so that steps not yet executed appear too,
    // recognisable by their missing status.
    QVariantMap steps;
    for (const Def::Step::Row &step : stepIds)
        steps.insert(step.value(Def::Step::Column::StepId).toString(), QVariantMap());

    // Among events of one action at the same second, the first stored wins.
    struct LastResult
    {
        QDateTime time;
        QString json;
    };
    // Keyed by action id alone, so an action run in several step executions has one latest result
    // over all of them.
    QHash<QString, LastResult> lastResults;
    for (const Def::Event::Row &event : events) {
        const QString actionId = event.value(EventColumn::ActionId).toString();
        const QDateTime time = eventTime(event.value(EventColumn::Datetime).toString());
        const auto kept = lastResults.constFind(actionId);
        // The strict comparison keeps the first of two equal times: results A at 10:00:05, B at
        // 10:00:05 and C at 10:00:03 leave A, while one at 10:00:06 would replace it.
        if (kept == lastResults.cend() || time > kept->time)
            lastResults.insert(actionId, { time, event.value(EventColumn::JsonData).toString() });
    }

    int currentStepExec = -1;
    int highestOrder = -1;
    QString currentStepId;
    for (const Def::StepExec::Row &stepExec : stepExecs) {
        const QString stepId = stepExec.value(StepExecColumn::StepId).toString();
        const QString status = stepExec.value(StepExecColumn::Status).toString();
        const int order = stepExec.value(StepExecColumn::StepExecOrder).toInt();
        // value() hands out a copy, so the entry is read, changed and put back. A step executed
        // twice keeps one entry, overwritten by the row read last: orders 0 and then 3 leave 3.
        QVariantMap entry = steps.value(stepId).toMap();
        entry.insert(QStringLiteral("status"), status);
        entry.insert(QStringLiteral("stepExecOrder"), order);
        steps.insert(stepId, entry);
        // Tracked apart from the step in progress: with orders 0, 1 and 2 and none in progress,
        // highestOrder is 2 while currentStepExec stays -1.
        highestOrder = qMax(highestOrder, order);
        if (status == Status::toString(Status::StepStatus::InProgress)) {
            currentStepExec = order;
            currentStepId = stepId;
        }
    }

    QString currentActionId;
    for (const Def::ExecutedAction::Row &action : executedActions) {
        const QString actionId = action.value(ActionColumn::ActionId).toString();
        const QString status = action.value(ActionColumn::ActionStatus).toString();
        QVariantMap entry { { QStringLiteral("status"), status },
                            { QStringLiteral("retriesLeft"), action.value(ActionColumn::RetriesLeft) },
                            { QStringLiteral("execOrder"), action.value(ActionColumn::ActionExecOrder) },
                            { QStringLiteral("abstract"), action.value(ActionColumn::Abstract) } };
        const auto lastResult = lastResults.constFind(actionId);
        if (lastResult != lastResults.cend())
            entry.insert(QStringLiteral("lastResults"), lastResult->json);

        const QString stepId = action.value(ActionColumn::StepId).toString();
        // Both levels are copies: the action goes into actions, actions into step, and step back
        // into steps. Leaving out either of the last two inserts would lose the action.
        QVariantMap step = steps.value(stepId).toMap();
        QVariantMap actions = step.value(QStringLiteral("actions")).toMap();
        actions.insert(actionId, entry);
        step.insert(QStringLiteral("actions"), actions);
        steps.insert(stepId, step);

        // Only the latest step execution counts: with highestOrder 4, an action still to do in
        // execution 3 is passed over. If several match, the last row wins, so the choice depends
        // on the order in which the handler returns them.
        if (action.value(ActionColumn::StepExecOrder).toInt() == highestOrder
            && status == Status::toString(Status::ActionStatus::ToDo))
            currentActionId = actionId;
    }

    QVariantMap values;
    for (const Def::SequenceData::Row &row : sequenceData)
        values.insert(row.value(Def::SequenceData::Column::Name).toString(),
                      row.value(Def::SequenceData::Column::Value).toString());

    // From here on, commands that default to the current step execution use this value, which is
    // -1 if no step is in progress.
    m_databaseHandler->setCurrentStepExecOrder(currentStepExec);

    // currentStepId and currentStepExec are present even with no step in progress, as an empty
    // text and -1; currentActionId is left out when there is none.
    QVariantMap info { { QStringLiteral("sequenceData"), values },
                       { QStringLiteral("steps"), steps },
                       { QStringLiteral("sequenceStatus"), sequenceStatus },
                       { QStringLiteral("currentStepId"), currentStepId },
                       { QStringLiteral("currentStepExec"), currentStepExec } };
    if (!currentActionId.isEmpty())
        info.insert(QStringLiteral("currentActionId"), currentActionId);
    // The steps map is keyed by step id; the sequencer looks the previous
    // execution up by its order, as it always has.
    const QString previousKey = QString::number(currentStepExec - 1);
    if (currentStepExec > 0 && steps.value(previousKey).toMap().contains(QStringLiteral("status")))
        info.insert(QStringLiteral("lastStepState"), steps.value(previousKey).toMap().value(QStringLiteral("status")));

    // Sent even when a read failed: success is then false, and the values hold whatever could be
    // read.
    sendReturnValue(code, src.toString(), !failed, info, c_sequenceInfoCommand);
    if (failed)
        D_LOG(critical) << "ERROR: command cmdGetSequenceInfo failed";
}
