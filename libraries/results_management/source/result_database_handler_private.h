#pragma once

#include "database_handler_interface.h"
#include <results_management/result_database_records.h>
#include <results_management/results_database_definition.h>
#include <results_management/results_database_status.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class ResultDatabaseHandler;

/*!
 * The work of ResultDatabaseHandler on one results file.
 *
 * Every operation that touches the file follows one discipline: open the
 * connection (foreign keys on, OpenOrCreate; a connection still pending its
 * deferred close is reused as it is), one statement, the deferred close,
 * and a copy of the Database's error into the handler's last error, which
 * is cleared on success. The helpers selectRows(), insertRows(),
 * updateRows() and execStatement() are that discipline around one
 * statement.
 *
 * Reads take an optional error flag: true when the read failed, false when
 * it succeeded. Typed rows hold every value as text.
 *
 * The operations are grouped by source file: the connection, the schema
 * and the reads of steps and actions (result_database_handler_private.cpp),
 * the other reads (result_database_handler_private_reads.cpp), the
 * recording of a run (result_database_handler_private_recording.cpp), the
 * CSV results file (result_database_handler_private_csv.cpp) and the
 * report (result_database_handler_reports.cpp).
 *
 * Exported for the library's own tests only; not part of its interface.
 */
class RESULTSLIB_EXPORT ResultDatabaseHandlerPrivate : public DatabaseHandlerInterface
{
public:
    ResultDatabaseHandlerPrivate(const QString &path, Database::OpenMode openMode, ResultDatabaseHandler *q);
    ~ResultDatabaseHandlerPrivate() override;

    // Connection and schema.

    //! Database::open with foreign keys on and OpenOrCreate.
    bool openDatabase();
    bool openDatabase(bool foreignKeys, Database::OpenMode mode);
    //! The deferred close.
    void closeDatabase();
    void closeDatabaseSync();
    //! Creates the tables from the schema resource, then the "sequence" row.
    bool initDatabase() override;
    bool createTables();
    bool initSequenceStatus();

    // One statement inside the discipline.

    QList<QVariantMap> selectRows(const QString &table, const QStringList &columns,
                                  const QVariantMap &conditions = {}, bool *error = nullptr);
    bool insertRows(const QString &table, const QList<QVariantList> &rows, const QStringList &columns,
                    QVariant *lastInsertId = nullptr);
    bool updateRows(const QString &table, const QVariantMap &values, const QVariantMap &conditions);
    bool execStatement(const QString &statement, const QVariantMap &bindings = {}, bool useTransaction = true,
                       QVariant *lastInsertId = nullptr);

    // Steps and actions.

    ResultsDatabaseDefinition::Step::Rows getSteps(const ResultsDatabaseDefinition::Step::Columns &columns = {},
                                                   bool *error = nullptr);
    ResultsDatabaseDefinition::Action::Rows getActions(const ResultsDatabaseDefinition::Action::Columns &columns = {},
                                                       const QString &stepId = QString(), bool *error = nullptr);
    ResultsDatabaseDefinition::Action::Row getAction(const QString &actionId, const QString &stepId = QString(),
                                                     const ResultsDatabaseDefinition::Action::Columns &columns = {},
                                                     bool *error = nullptr);
    //! The "steps_actions" rows of one step execution.
    ResultsDatabaseDefinition::StepActions::Rows
    getStepActions(int stepExecOrder, const ResultsDatabaseDefinition::StepActions::Columns &columns = {},
                   bool *error = nullptr);
    bool updateStep(const QString &stepId, const QVariantMap &values);

    // Reads of the run.

    ResultsDatabaseStatus::SequenceStatus getSequenceStatus(bool *error = nullptr);
    QString getSequenceStatusText(bool *error = nullptr);
    ResultsDatabaseStatus::StepStatus getStepStatus(int stepExecOrder, bool *error = nullptr);
    ResultsDatabaseStatus::ActionStatus getActionStatus(const QString &actionId, int stepExecOrder,
                                                        bool *error = nullptr);
    ResultsDatabaseDefinition::StepExec::Rows
    getStepExecs(const ResultsDatabaseDefinition::StepExec::Columns &columns = {}, bool *error = nullptr);
    ResultsDatabaseDefinition::StepExec::Row getLastStepExecInProgress(bool *error = nullptr);
    //! Every "steps_actions" row.
    ResultsDatabaseDefinition::StepActions::Rows
    getStepActions(const ResultsDatabaseDefinition::StepActions::Columns &columns = {}, bool *error = nullptr);
    ResultsDatabaseDefinition::StepActions::Row
    getStepAction(const QString &actionId, int stepExecOrder,
                  const ResultsDatabaseDefinition::StepActions::Columns &columns = {}, bool *error = nullptr);
    ResultsDatabaseDefinition::Step::Rows getStepIds(bool *error = nullptr);
    ResultsDatabaseDefinition::Step::Row getStep(const QString &stepId,
                                                 const ResultsDatabaseDefinition::Step::Columns &columns = {},
                                                 bool *error = nullptr);
    ResultsDatabaseDefinition::Plugin::Rows getPlugins(bool *error = nullptr);
    ResultsDatabaseDefinition::Plugin::Row getPlugin(const QString &pluginId, bool *error = nullptr);
    ResultsDatabaseDefinition::Unit::Rows getUnits(bool *error = nullptr);
    ResultsDatabaseDefinition::Unit::Row getUnit(const QString &type, bool *error = nullptr);
    ResultsDatabaseDefinition::SequenceData::Rows
    getSequenceData(const ResultsDatabaseDefinition::SequenceData::Columns &columns = {}, bool *error = nullptr);
    ResultsDatabaseDefinition::SequenceData::Row
    getSequenceDataEntry(const QString &name, const ResultsDatabaseDefinition::SequenceData::Columns &columns = {},
                         bool *error = nullptr);
    //! The value of the run value \a name; an invalid variant when there is none.
    QVariant getSequenceDataValue(const QString &name, bool *error = nullptr);
    QByteArray getSequenceJson(bool *error = nullptr);
    ResultsDatabaseDefinition::Event::Rows getEvents(const ResultsDatabaseDefinition::Event::Columns &columns = {},
                                                     bool *error = nullptr);
    ResultsDatabaseDefinition::Event::Rows getEvents(int stepExecOrder,
                                                     const ResultsDatabaseDefinition::Event::Columns &columns = {},
                                                     bool *error = nullptr);
    ResultsDatabaseDefinition::ExecutedAction::Rows getExecutedActions(bool *error = nullptr);
    ResultsDatabaseDefinition::ExecutedAction::Rows getExecutedActions(int stepExecOrder, bool *error = nullptr);
    ResultsDatabaseDefinition::ExecutedAction::Rows getLastExecutedActions(bool *error = nullptr);

    // Recording a run.

    bool initializeDatabase(const QString &kestrinName, const QList<PluginRecord> &plugins,
                            const QList<UnitRecord> &units, const QByteArray &sequenceJson,
                            const QVariantMap &annexData);
    bool recordSequence(const QList<PluginRecord> &plugins, const QList<UnitRecord> &units,
                        const QByteArray &sequenceJson, const QVariantMap &annexData);
    bool updateActionsData(const QByteArray &sequenceJson);
    bool beginStep(const QString &stepId, int *stepExecOrder = nullptr);
    /*!
     * Plans, in one commit, the actions missing from each step execution in
     * progress; \a plannedRows receives the number of rows added.
     */
    bool planExecutionsInProgress(int *plannedRows = nullptr);
    bool endStep(int stepExecOrder, bool ok);
    bool setActionAsToDo(const QString &actionId, int stepExecOrder);
    bool setActionAsDisabled(const QString &actionId, int stepExecOrder);
    bool endAction(const QString &actionId, int stepExecOrder, int resultCode, const EventRecord &event,
                   int retriesLeft, const QString &abstract);
    bool skipAllActions(int stepExecOrder, const QStringList &actionIds, const EventRecord &event,
                        const QString &abstract);
    //! The comment's "id", -1 on failure.
    int addComment(const QString &userId, const QDateTime &dateTime, const QString &origin, const QString &comment);
    bool addStepComment(int stepExecOrder, const QString &origin, const QString &comment, const QDateTime &dateTime,
                        const QString &userId);
    bool addSequenceComment(const QString &origin, const QString &comment, const QDateTime &dateTime,
                            const QString &userId);
    bool setSequenceDataValue(const QString &name, const QVariant &value);
    bool setSequenceStatus(ResultsDatabaseStatus::SequenceStatus status);
    bool getStepActionCounters(int stepExecOrder, int &done, int &failed, int &toDo);
    //! The number of step executions that are not "OK", -1 on failure.
    int countStepsNotOk();
    bool renameDatabase(const QString &newPath, QString *oldPath = nullptr);

    bool insertPlugin(const QString &pluginId, const QString &name);
    bool insertUnit(const QString &type, const QString &value);
    bool insertSequenceData(const QVariantMap &values);
    bool insertSteps(const QByteArray &sequenceJson);
    bool insertStep(const QJsonObject &step);
    bool insertAction(const QJsonObject &action, const QString &stepId);
    //! Finds or adds the "step_exec" row of \a stepId; \a stepExecOrder receives its order,
    //! \a existed whether the row was there already.
    bool insertStepExec(const QString &stepId, int &stepExecOrder, bool *existed = nullptr);
    /*!
     * The actions of \a stepId planned in its execution \a stepExecOrder,
     * but for those of \a alreadyPlanned, which keep their row and rank;
     * \a plannedRows, when given, is increased by the rows added.
     */
    bool insertStepPlan(const QString &stepId, int stepExecOrder, const QSet<QString> &alreadyPlanned = {},
                        int *plannedRows = nullptr);
    bool insertStepAction(int stepExecOrder, const QString &actionId, int execOrder, int retriesLeft);
    bool insertEvent(int stepExecOrder, const QString &actionId, ResultsDatabaseStatus::EventStatus status,
                     const EventRecord &event);
    //! Finds or adds a "comments" row; \a commentId receives its "id".
    bool insertComment(const QString &userId, const QDateTime &dateTime, const QString &origin,
                       const QString &comment, int &commentId);
    bool updateStepAction(const QString &actionId, int stepExecOrder, const QVariantMap &values);
    bool updateStepExec(int stepExecOrder, const QVariantMap &values);
    bool updateSequence(const QVariantMap &values);
    bool updateSequenceData(const QString &name, const QVariant &value);
    bool updateAction(const QJsonObject &action);

    // The CSV results file.

    bool exportCsv(const QString &path);

    // The report (result_database_handler_reports.cpp).

    void preparePDFGenerator();
    QString getReportTemplate(bool *error = nullptr);

    // Run state.

    int currentStepExecOrder() const { return m_currentStepExecOrder; }
    void setCurrentStepExecOrder(int order) { m_currentStepExecOrder = order; }
    int actionExecutionCounter() const { return m_actionExecutionCounter; }
    void setActionExecutionCounter(int counter) { m_actionExecutionCounter = counter; }
    QString kestrinName() const { return m_kestrinName; }
    void setKestrinName(const QString &name) { m_kestrinName = name; }

    //! The facade that owns this part.
    ResultDatabaseHandler *q() const { return m_q; }

private:
    int m_currentStepExecOrder = -1;
    int m_actionExecutionCounter = 0;
    QString m_kestrinName;
    ResultDatabaseHandler *m_q;
};
