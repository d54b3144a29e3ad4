/*
 * Gives callers one object per results file and hands nearly every call to the
 * ResultDatabaseHandlerPrivate built in the constructor, where the statements and the run state
 * live. What is done here is small: registering the resources and types, checking that a file
 * opens, and releasing the file on destruction. The overloads that take no execution order fill it
 * in from the current one held by the private part, so that value must be right before they are
 * called. Writes report failure through their return value and reads through the optional error
 * flag, with the text left in lastError(). A new run has to be initialised before its steps can be
 * recorded or read.
 */
#include <results_management/result_database_handler.h>

#include "result_database_handler_private.h"

#include <utilities/logging/d_utilities_log.h>

namespace RDD = ResultsDatabaseDefinition;

// Kept at global scope because Q_INIT_RESOURCE declares a function of its own and does not work
// inside a namespace. The call is needed when the library is linked statically, as its resources
// are then not registered by themselves.
static void initResultsResources()
{
    // The SQL files live in this library; registering them again is harmless.
    Q_INIT_RESOURCE(results_management);
}

// The private part receives this while the facade is still under construction, so its constructor
// may only store the pointer and must not call back through it.
ResultDatabaseHandler::ResultDatabaseHandler(const QString &path, Database::OpenMode openMode, QObject *parent)
    : DObject(parent)
    , d_ptr(std::make_unique<ResultDatabaseHandlerPrivate>(path, openMode, this))
{
    // The schema is read from these resources when the tables are created; without this call a
    // static build would not find it.
    initResultsResources();
    RDD::registerMetaTypes();
}

ResultDatabaseHandler::~ResultDatabaseHandler()
{
    // The run's file is let go now, not when the connection's object is
    // deleted: whoever takes the file next (a copy, a rename, the next
    // handler) finds it closed.
    if (d_ptr)
        d_ptr->closeDatabaseSync();
}

// Answers whether the file can be opened as an existing database, nothing more: neither the tables
// nor their contents are looked at. On failure the reason is in lastError().
bool ResultDatabaseHandler::validateDatabase()
{
    Q_D(ResultDatabaseHandler);
    if (!d) {
        D_LOG(critical) << "ResultDatabaseHandler: null private implementation in validateDatabase()";
        return false;
    }
    // OpenExisting rather than the OpenOrCreate of the routine operations, as a check must not
    // bring into being the file it asks about.
    if (!d->openDatabase(true, Database::OpenExisting))
        return false;
    // Closed at once and not deferred, so that the caller can move or copy the file as soon as the
    // answer is there. A connection left open by an earlier operation is closed by this too.
    d->closeDatabaseSync();
    return true;
}

// Lets go of the file before returning. The handler stays usable: the next operation opens the
// connection again by itself.
void ResultDatabaseHandler::closeDatabaseSync()
{
    Q_D(ResultDatabaseHandler);
    if (!d) {
        D_LOG(critical) << "ResultDatabaseHandler: null private implementation in closeDatabaseSync()";
        return;
    }
    d->closeDatabaseSync();
}

// Holds the outcome of the latest operation only, and a later success clears it, so it has to be
// read right after the call that failed.
DatabaseError ResultDatabaseHandler::lastError() const
{
    Q_D(const ResultDatabaseHandler);
    return d->lastError();
}

QString ResultDatabaseHandler::databasePath() const
{
    Q_D(const ResultDatabaseHandler);
    return d->database()->databasePath();
}

// Work done directly on this object goes round the handler: the caller then opens and closes the
// connection, and lastError() does not follow what happens.
Database *ResultDatabaseHandler::database() const
{
    Q_D(const ResultDatabaseHandler);
    return d->database();
}

int ResultDatabaseHandler::currentStepExecOrder() const
{
    Q_D(const ResultDatabaseHandler);
    return d->currentStepExecOrder();
}

// Kept in memory only and not compared with the file. It starts at -1, so an overload that relies
// on it before it is set passes -1 as the execution order.
void ResultDatabaseHandler::setCurrentStepExecOrder(int order)
{
    Q_D(ResultDatabaseHandler);
    d->setCurrentStepExecOrder(order);
}

QString ResultDatabaseHandler::kestrinName() const
{
    Q_D(const ResultDatabaseHandler);
    return d->kestrinName();
}

// Changes the name held in memory; nothing is written to the results file by this call.
void ResultDatabaseHandler::setKestrinName(const QString &name)
{
    Q_D(ResultDatabaseHandler);
    d->setKestrinName(name);
}

bool ResultDatabaseHandler::initializeDatabase(const QString &kestrinName, const QList<PluginRecord> &plugins,
                                               const QList<UnitRecord> &units, const QByteArray &sequenceJson,
                                               const QVariantMap &annexData)
{
    return d_ptr->initializeDatabase(kestrinName, plugins, units, sequenceJson, annexData);
}

bool ResultDatabaseHandler::updateActionsData(const QByteArray &sequenceJson)
{
    return d_ptr->updateActionsData(sequenceJson);
}

bool ResultDatabaseHandler::beginStep(const QString &stepId, int *stepExecOrder)
{
    return d_ptr->beginStep(stepId, stepExecOrder);
}

bool ResultDatabaseHandler::planExecutionsInProgress(int *plannedRows)
{
    return d_ptr->planExecutionsInProgress(plannedRows);
}

bool ResultDatabaseHandler::endStep(int stepExecOrder, bool ok)
{
    return d_ptr->endStep(stepExecOrder, ok);
}

// Ends the current step execution: with the current order at 3, endStep(true) acts as endStep(3,
// true). A lone integer converts to bool, so endStep(3) also lands here and ends the current
// execution, whichever that is.
bool ResultDatabaseHandler::endStep(bool ok)
{
    return d_ptr->endStep(d_ptr->currentStepExecOrder(), ok);
}

bool ResultDatabaseHandler::setActionAsToDo(const QString &actionId, int stepExecOrder)
{
    return d_ptr->setActionAsToDo(actionId, stepExecOrder);
}

bool ResultDatabaseHandler::setActionAsToDo(const QString &actionId)
{
    return d_ptr->setActionAsToDo(actionId, d_ptr->currentStepExecOrder());
}

bool ResultDatabaseHandler::setActionAsDisabled(const QString &actionId, int stepExecOrder)
{
    return d_ptr->setActionAsDisabled(actionId, stepExecOrder);
}

bool ResultDatabaseHandler::setActionAsDisabled(const QString &actionId)
{
    return d_ptr->setActionAsDisabled(actionId, d_ptr->currentStepExecOrder());
}

bool ResultDatabaseHandler::endAction(const QString &actionId, int stepExecOrder, int resultCode,
                                      const EventRecord &event, int retriesLeft, const QString &abstract)
{
    return d_ptr->endAction(actionId, stepExecOrder, resultCode, event, retriesLeft, abstract);
}

// The first integer is the result code here but the execution order in the longer overload. With
// the current order at 2, endAction(id, 0, event, 1, text) becomes endAction(id, 2, 0, event, 1,
// text).
bool ResultDatabaseHandler::endAction(const QString &actionId, int resultCode, const EventRecord &event,
                                      int retriesLeft, const QString &abstract)
{
    return d_ptr->endAction(actionId, d_ptr->currentStepExecOrder(), resultCode, event, retriesLeft, abstract);
}

bool ResultDatabaseHandler::skipAllActions(int stepExecOrder, const QStringList &actionIds, const EventRecord &event,
                                           const QString &abstract)
{
    return d_ptr->skipAllActions(stepExecOrder, actionIds, event, abstract);
}

// Returns the id of the comment, or -1 on failure, so the result must not be tested as a boolean:
// -1 would count as true.
int ResultDatabaseHandler::addComment(const QString &userId, const QDateTime &dateTime, const QString &origin,
                                      const QString &comment)
{
    return d_ptr->addComment(userId, dateTime, origin, comment);
}

bool ResultDatabaseHandler::addStepComment(int stepExecOrder, const QString &origin, const QString &comment,
                                           const QDateTime &dateTime, const QString &userId)
{
    return d_ptr->addStepComment(stepExecOrder, origin, comment, dateTime, userId);
}

// The author comes last here but first in addComment(). Several of these arguments are strings, so
// the compiler does not notice when two of them are swapped.
bool ResultDatabaseHandler::addStepComment(const QString &origin, const QString &comment, const QDateTime &dateTime,
                                           const QString &userId)
{
    return d_ptr->addStepComment(d_ptr->currentStepExecOrder(), origin, comment, dateTime, userId);
}

bool ResultDatabaseHandler::addSequenceComment(const QString &origin, const QString &comment,
                                               const QDateTime &dateTime, const QString &userId)
{
    return d_ptr->addSequenceComment(origin, comment, dateTime, userId);
}

bool ResultDatabaseHandler::setSequenceDataValue(const QString &name, const QVariant &value)
{
    return d_ptr->setSequenceDataValue(name, value);
}

bool ResultDatabaseHandler::setSequenceStatus(ResultsDatabaseStatus::SequenceStatus status)
{
    return d_ptr->setSequenceStatus(status);
}

bool ResultDatabaseHandler::getStepActionCounters(int stepExecOrder, int &done, int &failed, int &toDo)
{
    return d_ptr->getStepActionCounters(stepExecOrder, done, failed, toDo);
}

// Returns -1 on failure, so a test for "greater than zero" would take a failed read for a run
// without problems. Compare with 0 for success and treat negative values apart.
int ResultDatabaseHandler::countStepsNotOk()
{
    return d_ptr->countStepsNotOk();
}

bool ResultDatabaseHandler::renameDatabase(const QString &newPath, QString *oldPath)
{
    return d_ptr->renameDatabase(newPath, oldPath);
}

ResultsDatabaseStatus::SequenceStatus ResultDatabaseHandler::getSequenceStatus(bool *error)
{
    return d_ptr->getSequenceStatus(error);
}

QString ResultDatabaseHandler::getSequenceStatusText(bool *error)
{
    return d_ptr->getSequenceStatusText(error);
}

ResultsDatabaseStatus::StepStatus ResultDatabaseHandler::getStepStatus(int stepExecOrder, bool *error)
{
    return d_ptr->getStepStatus(stepExecOrder, error);
}

ResultsDatabaseStatus::ActionStatus ResultDatabaseHandler::getActionStatus(const QString &actionId,
                                                                           int stepExecOrder, bool *error)
{
    return d_ptr->getActionStatus(actionId, stepExecOrder, error);
}

// An empty list can mean that there are no rows or that the read failed; pass error to tell the
// two apart. The same holds for the other list reads below.
RDD::StepExec::Rows ResultDatabaseHandler::getStepExecs(const RDD::StepExec::Columns &columns, bool *error)
{
    return d_ptr->getStepExecs(columns, error);
}

RDD::StepExec::Row ResultDatabaseHandler::getLastStepExecInProgress(bool *error)
{
    return d_ptr->getLastStepExecInProgress(error);
}

RDD::StepActions::Rows ResultDatabaseHandler::getStepActions(const RDD::StepActions::Columns &columns, bool *error)
{
    return d_ptr->getStepActions(columns, error);
}

RDD::StepActions::Row ResultDatabaseHandler::getStepAction(const QString &actionId, int stepExecOrder,
                                                           const RDD::StepActions::Columns &columns, bool *error)
{
    return d_ptr->getStepAction(actionId, stepExecOrder, columns, error);
}

RDD::Step::Rows ResultDatabaseHandler::getStepIds(bool *error)
{
    return d_ptr->getStepIds(error);
}

RDD::Step::Row ResultDatabaseHandler::getStep(const QString &stepId, const RDD::Step::Columns &columns, bool *error)
{
    return d_ptr->getStep(stepId, columns, error);
}

RDD::Action::Rows ResultDatabaseHandler::getActions(bool *error)
{
    // The error flag is the third parameter of the private method, so its defaults are spelled
    // out: no columns asks for the standard set, and an empty step id selects the actions of every
    // step.
    return d_ptr->getActions({}, QString(), error);
}

RDD::Plugin::Rows ResultDatabaseHandler::getPlugins(bool *error)
{
    return d_ptr->getPlugins(error);
}

RDD::Plugin::Row ResultDatabaseHandler::getPlugin(const QString &pluginId, bool *error)
{
    return d_ptr->getPlugin(pluginId, error);
}

RDD::Unit::Rows ResultDatabaseHandler::getUnits(bool *error)
{
    return d_ptr->getUnits(error);
}

RDD::Unit::Row ResultDatabaseHandler::getUnit(const QString &type, bool *error)
{
    return d_ptr->getUnit(type, error);
}

RDD::SequenceData::Rows ResultDatabaseHandler::getSequenceData(const RDD::SequenceData::Columns &columns,
                                                               bool *error)
{
    return d_ptr->getSequenceData(columns, error);
}

RDD::SequenceData::Row ResultDatabaseHandler::getSequenceDataEntry(const QString &name,
                                                                   const RDD::SequenceData::Columns &columns,
                                                                   bool *error)
{
    return d_ptr->getSequenceDataEntry(name, columns, error);
}

QByteArray ResultDatabaseHandler::getSequenceJson(bool *error)
{
    return d_ptr->getSequenceJson(error);
}

RDD::Event::Rows ResultDatabaseHandler::getEvents(const RDD::Event::Columns &columns, bool *error)
{
    return d_ptr->getEvents(columns, error);
}

RDD::Event::Rows ResultDatabaseHandler::getEvents(int stepExecOrder, const RDD::Event::Columns &columns, bool *error)
{
    return d_ptr->getEvents(stepExecOrder, columns, error);
}

RDD::ExecutedAction::Rows ResultDatabaseHandler::getExecutedActions(bool *error)
{
    return d_ptr->getExecutedActions(error);
}

RDD::ExecutedAction::Rows ResultDatabaseHandler::getExecutedActions(int stepExecOrder, bool *error)
{
    return d_ptr->getExecutedActions(stepExecOrder, error);
}

RDD::ExecutedAction::Rows ResultDatabaseHandler::getLastExecutedActions(bool *error)
{
    return d_ptr->getLastExecutedActions(error);
}

bool ResultDatabaseHandler::exportCsv(const QString &path)
{
    return d_ptr->exportCsv(path);
}
