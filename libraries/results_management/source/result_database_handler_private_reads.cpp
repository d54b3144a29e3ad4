/*
 * Answers queries on the results database by reading typed rows, with the columns each caller
 * needs. Some lookups give the key to the database as a condition, while others read a table and
 * pick the matching rows in memory through first and filtered. The in-memory lookups build on the
 * table-wide getters, so a default column list or a row order changed there reaches them too.
 * getExecutedActions joins planned actions with their definitions, and its other forms narrow that
 * result. Failures travel through the optional error flag, since an empty result may also mean
 * that nothing matched.
 */
#include "result_database_handler_private.h"

#include "typed_reads.h"

#include <QHash>

namespace RDD = ResultsDatabaseDefinition;
using namespace TypedReads;
using ResultsDatabaseStatus::ActionStatus;
using ResultsDatabaseStatus::SequenceStatus;
using ResultsDatabaseStatus::StepStatus;

namespace {

// The status word of the first row, or an empty text when there is none.
template<typename Column>
QString firstStatus(const QList<QMap<Column, QVariant>> &rows, Column statusColumn)
{
    return rows.isEmpty() ? QString() : rows.constFirst().value(statusColumn).toString();
}

} // namespace

// Answers "Undefined" for a failed read as well as for an absent row. The local flag is needed
// because the caller may pass no error pointer, while the outcome decides the text here.
QString ResultDatabaseHandlerPrivate::getSequenceStatusText(bool *error)
{
    bool failed = false;
    const RDD::Sequence::Rows rows = read(*this, RDD::Sequence::Columns{RDD::Sequence::Column::Id, RDD::Sequence::Column::Status},
                                          {{RDD::Sequence::id, 1}}, &failed);
    if (error)
        *error = failed;
    if (failed || rows.isEmpty())
        return QStringLiteral("Undefined");
    return firstStatus(rows, RDD::Sequence::Column::Status);
}

// With no row, the empty text from firstStatus goes to toSequenceStatus, which then decides the
// answer; getSequenceStatusText settles that case by itself.
SequenceStatus ResultDatabaseHandlerPrivate::getSequenceStatus(bool *error)
{
    const RDD::Sequence::Rows rows = read(*this, RDD::Sequence::Columns{RDD::Sequence::Column::Id, RDD::Sequence::Column::Status},
                                          {{RDD::Sequence::id, 1}}, error);
    return ResultsDatabaseStatus::toSequenceStatus(firstStatus(rows, RDD::Sequence::Column::Status));
}

// The key is the execution order, not the step id, so the caller needs the number that beginStep
// handed out.
StepStatus ResultDatabaseHandlerPrivate::getStepStatus(int stepExecOrder, bool *error)
{
    const RDD::StepExec::Rows rows =
        read(*this, RDD::StepExec::Columns{RDD::StepExec::Column::StepExecOrder, RDD::StepExec::Column::Status},
             {{RDD::StepExec::stepExecOrder, stepExecOrder}}, error);
    return ResultsDatabaseStatus::toStepStatus(firstStatus(rows, RDD::StepExec::Column::Status));
}

ActionStatus ResultDatabaseHandlerPrivate::getActionStatus(const QString &actionId, int stepExecOrder, bool *error)
{
    // Both conditions are needed because a status belongs to an action within one step execution,
    // not to the action alone.
    const RDD::StepActions::Rows rows =
        read(*this, RDD::StepActions::Columns{RDD::StepActions::Column::ActionId, RDD::StepActions::Column::Status},
             {{RDD::StepActions::actionId, actionId}, {RDD::StepActions::stepExecOrder, stepExecOrder}}, error);
    return ResultsDatabaseStatus::toActionStatus(firstStatus(rows, RDD::StepActions::Column::Status));
}

RDD::StepExec::Rows ResultDatabaseHandlerPrivate::getStepExecs(const RDD::StepExec::Columns &columns, bool *error)
{
    using C = RDD::StepExec::Column;
    // The default list must keep Status, since getLastStepExecInProgress passes an empty list and
    // then compares that column.
    return read(*this, orDefault(columns, {C::StepExecOrder, C::StepId, C::Status, C::Comment, C::NextStepExecOrder}),
                {}, error);
}

RDD::StepExec::Row ResultDatabaseHandlerPrivate::getLastStepExecInProgress(bool *error)
{
    const RDD::StepExec::Rows rows = getStepExecs({}, error);
    const QString inProgress = ResultsDatabaseStatus::toString(StepStatus::InProgress);
    // Searching from the end returns the latest matching row in the order read. The result is an
    // empty row when no execution is in progress.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (it->value(RDD::StepExec::Column::Status).toString() == inProgress)
            return *it;
    }
    return {};
}

RDD::StepActions::Rows ResultDatabaseHandlerPrivate::getStepActions(const RDD::StepActions::Columns &columns,
                                                                    bool *error)
{
    using C = RDD::StepActions::Column;
    return read(*this,
                orDefault(columns, {C::StepExecOrder, C::ActionId, C::ExecOrder, C::Status, C::RetriesLeft, C::Abstract}),
                {}, error);
}

RDD::StepActions::Row ResultDatabaseHandlerPrivate::getStepAction(const QString &actionId, int stepExecOrder,
                                                                  const RDD::StepActions::Columns &columns,
                                                                  bool *error)
{
    using C = RDD::StepActions::Column;
    // The comparison below needs both key columns, so a request for {Status} also reads ActionId
    // and StepExecOrder. An empty request stays empty, because adding keys to it would defeat the
    // default list of getStepActions.
    const RDD::StepActions::Columns wanted =
        columns.isEmpty() ? columns : including(columns, {C::ActionId, C::StepExecOrder});
    return first(getStepActions(wanted, error), [&](const RDD::StepActions::Row &row) {
        return row.value(C::ActionId).toString() == actionId && holdsNumber(row.value(C::StepExecOrder), stepExecOrder);
    });
}

// The rows carry the id alone; other columns looked up in them come back as invalid values.
RDD::Step::Rows ResultDatabaseHandlerPrivate::getStepIds(bool *error)
{
    return read(*this, RDD::Step::Columns{RDD::Step::Column::StepId}, {}, error);
}

RDD::Step::Row ResultDatabaseHandlerPrivate::getStep(const QString &stepId, const RDD::Step::Columns &columns,
                                                     bool *error)
{
    using C = RDD::Step::Column;
    // StepId is added for the comparison below, so the returned row can hold one column more than
    // was asked for. An empty request is handed on as it is, leaving the choice of columns to
    // getSteps.
    const RDD::Step::Columns wanted = columns.isEmpty() ? columns : including(columns, {C::StepId});
    return first(getSteps(wanted, error),
                 [&](const RDD::Step::Row &row) { return row.value(C::StepId).toString() == stepId; });
}

RDD::Plugin::Rows ResultDatabaseHandlerPrivate::getPlugins(bool *error)
{
    return read(*this, RDD::Plugin::Columns{RDD::Plugin::Column::PluginId, RDD::Plugin::Column::Name}, {}, error);
}

// An empty row means that no plugin has this id, which recordSequence uses to decide whether to
// insert it.
RDD::Plugin::Row ResultDatabaseHandlerPrivate::getPlugin(const QString &pluginId, bool *error)
{
    return first(getPlugins(error), [&](const RDD::Plugin::Row &row) {
        return row.value(RDD::Plugin::Column::PluginId).toString() == pluginId;
    });
}

RDD::Unit::Rows ResultDatabaseHandlerPrivate::getUnits(bool *error)
{
    return read(*this, RDD::Unit::Columns{RDD::Unit::Column::Type, RDD::Unit::Column::Value}, {}, error);
}

// Units are keyed by their type; as with plugins, recordSequence takes an empty row as leave to
// insert.
RDD::Unit::Row ResultDatabaseHandlerPrivate::getUnit(const QString &type, bool *error)
{
    return first(getUnits(error),
                 [&](const RDD::Unit::Row &row) { return row.value(RDD::Unit::Column::Type).toString() == type; });
}

RDD::SequenceData::Rows ResultDatabaseHandlerPrivate::getSequenceData(const RDD::SequenceData::Columns &columns,
                                                                      bool *error)
{
    using C = RDD::SequenceData::Column;
    return read(*this, orDefault(columns, {C::Name, C::Value, C::Visible}), {}, error);
}

RDD::SequenceData::Row ResultDatabaseHandlerPrivate::getSequenceDataEntry(const QString &name,
                                                                          const RDD::SequenceData::Columns &columns,
                                                                          bool *error)
{
    using C = RDD::SequenceData::Column;
    // Name must be among the columns read, or no row could match. For example, getSequenceJson
    // asks for Value alone and still finds its entry.
    const RDD::SequenceData::Columns wanted = columns.isEmpty() ? columns : including(columns, {C::Name});
    return first(getSequenceData(wanted, error),
                 [&](const RDD::SequenceData::Row &row) { return row.value(C::Name).toString() == name; });
}

// Here the database selects the name itself, so the other entries, which may hold large JSON
// texts, are not fetched. An invalid QVariant marks an absent entry, unlike a stored empty text,
// which comes back as a valid value.
QVariant ResultDatabaseHandlerPrivate::getSequenceDataValue(const QString &name, bool *error)
{
    using C = RDD::SequenceData::Column;
    const RDD::SequenceData::Rows rows =
        read(*this, RDD::SequenceData::Columns{C::Name, C::Value}, {{RDD::SequenceData::name, name}}, error);
    return rows.isEmpty() ? QVariant() : rows.constFirst().value(C::Value);
}

// An absent entry ends as an empty byte array, because each conversion in the chain accepts the
// default value. A caller that must tell a failed read from an absent sequence has to look at
// error.
QByteArray ResultDatabaseHandlerPrivate::getSequenceJson(bool *error)
{
    using C = RDD::SequenceData::Column;
    return getSequenceDataEntry(RDD::SequenceData::sequenceJsonEntry, {C::Value}, error).value(C::Value).toString().toUtf8();
}

RDD::Event::Rows ResultDatabaseHandlerPrivate::getEvents(const RDD::Event::Columns &columns, bool *error)
{
    using C = RDD::Event::Column;
    // The defaults include the JSON and binary data of each event, so a caller that needs little
    // should name its columns.
    return read(*this,
                orDefault(columns, {C::EventId, C::StepExecOrder, C::ActionId, C::Datetime, C::Status, C::ScrewInPlace,
                                    C::UserId, C::KestrinName, C::JsonData, C::BinaryData, C::Comment}),
                {}, error);
}

RDD::Event::Rows ResultDatabaseHandlerPrivate::getEvents(int stepExecOrder, const RDD::Event::Columns &columns,
                                                         bool *error)
{
    using C = RDD::Event::Column;
    // StepExecOrder is read even when not asked for, since the filter below compares it.
    const RDD::Event::Columns wanted = columns.isEmpty() ? columns : including(columns, {C::StepExecOrder});
    return filtered(getEvents(wanted, error), [&](const RDD::Event::Row &row) {
        return holdsNumber(row.value(C::StepExecOrder), stepExecOrder);
    });
}

RDD::ExecutedAction::Rows ResultDatabaseHandlerPrivate::getExecutedActions(bool *error)
{
    using A = RDD::Action::Column;
    using S = RDD::StepActions::Column;
    using E = RDD::ExecutedAction::Column;

    // Each read gets its own flag, so that the second one cannot hide a failure of the first; the
    // caller sees the two combined.
    bool actionsFailed = false;
    bool stepActionsFailed = false;
    const RDD::Action::Rows actions = getActions({}, QString(), &actionsFailed);
    const RDD::StepActions::Rows stepActions = getStepActions({}, &stepActionsFailed);
    if (error)
        *error = actionsFailed || stepActionsFailed;

    // The index maps an id to a position in the constant action list, so the join below finds each
    // definition without scanning the list again.
    QHash<QString, int> actionIndex;
    for (int position = 0; position < actions.size(); ++position)
        actionIndex.insert(actions.at(position).value(A::ActionId).toString(), position);

    RDD::ExecutedAction::Rows executed;
    // The planned rows drive the join: the result follows their order, an action planned in two
    // executions appears twice, and one never planned is absent.
    for (const RDD::StepActions::Row &stepAction : stepActions) {
        const QString actionId = stepAction.value(S::ActionId).toString();
        const auto found = actionIndex.constFind(actionId);
        // A planned row without a stored definition has no name or data to show and is left out.
        if (found == actionIndex.cend())
            continue;
        const RDD::Action::Row &action = actions.at(found.value());
        // What the action is comes from its definition; ranks, status, retries and abstract come
        // from the planned row, as they belong to one execution.
        executed << RDD::ExecutedAction::Row{{E::ActionId, actionId},
                                             {E::ActionName, action.value(A::Name)},
                                             {E::ActionJsonData, action.value(A::JsonData)},
                                             {E::StepId, action.value(A::StepId)},
                                             {E::StepExecOrder, stepAction.value(S::StepExecOrder)},
                                             {E::ActionExecOrder, stepAction.value(S::ExecOrder)},
                                             {E::ActionStatus, stepAction.value(S::Status)},
                                             {E::RetriesLeft, stepAction.value(S::RetriesLeft)},
                                             {E::Abstract, stepAction.value(S::Abstract)}};
    }
    return executed;
}

RDD::ExecutedAction::Rows ResultDatabaseHandlerPrivate::getExecutedActions(int stepExecOrder, bool *error)
{
    // The full join is built first and then narrowed, so asking for one execution costs as much as
    // asking for all.
    return filtered(getExecutedActions(error), [&](const RDD::ExecutedAction::Row &row) {
        return holdsNumber(row.value(RDD::ExecutedAction::Column::StepExecOrder), stepExecOrder);
    });
}

RDD::ExecutedAction::Rows ResultDatabaseHandlerPrivate::getLastExecutedActions(bool *error)
{
    // Last means the final row in the order read, whatever its status. With no execution the
    // answer is an empty list, and error keeps what getStepExecs reported.
    const RDD::StepExec::Rows executions = getStepExecs({RDD::StepExec::Column::StepExecOrder}, error);
    if (executions.isEmpty())
        return {};
    return getExecutedActions(executions.constLast().value(RDD::StepExec::Column::StepExecOrder).toInt(), error);
}
