#pragma once

#include <results_management/resultslib_global.h>

#include <utilities/kernel/d_object.h>
#include <results_management/database.h>
#include <results_management/result_database_records.h>
#include <results_management/results_database_definition.h>
#include <results_management/results_database_status.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class PDFGenerator;
class ResultDatabaseHandlerPrivate;

/*!
 * The results database of one product run, as the results manager sees it:
 * recording the run, reading it back and exporting it.
 *
 * One handler per open results file. Nothing is opened at construction: a
 * new run's file is created by initializeDatabase(), a continued run's file
 * is checked by validateDatabase() first. The file, once opened, stays
 * open while the run's operations follow each other and closes when it has
 * been idle for Database::idleCloseDelay(), when it is renamed, or when
 * closeDatabaseSync() or the handler's destruction closes it; so the
 * handler needs the event loop of the thread it lives on, and must only be
 * used on that thread.
 *
 * Every operation answers its success; lastError() then describes the most
 * recent operation (empty after a success). Reads take an optional error
 * flag, set to true on failure and to false on success, and return typed
 * rows whose values are text.
 */
class RESULTSLIB_EXPORT ResultDatabaseHandler : public DObject
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(ResultDatabaseHandler)

public:
    /*!
     * A handler of the file at \a path. \a openMode is CreateNew for a new
     * run (the file must not exist) and OpenExisting for a continued run.
     */
    ResultDatabaseHandler(const QString &path, Database::OpenMode openMode, QObject *parent = nullptr);
    //! Closes the connection; its object is deleted later on the handler's thread.
    ~ResultDatabaseHandler() override;

    //! Opens the existing file with its size and integrity checks, then closes it at once.
    bool validateDatabase();
    //! Closes the connection now.
    void closeDatabaseSync();
    DatabaseError lastError() const;
    //! The path of the results file.
    QString databasePath() const;
    //! The Database the handler works on (for data models on its connection).
    Database *database() const;

    // Run state, without database access.

    int currentStepExecOrder() const;
    void setCurrentStepExecOrder(int order);
    QString kestrinName() const;
    void setKestrinName(const QString &name);

    // Recording a run.

    bool initializeDatabase(const QString &kestrinName, const QList<PluginRecord> &plugins,
                            const QList<UnitRecord> &units, const QByteArray &sequenceJson,
                            const QVariantMap &annexData);
    bool updateActionsData(const QByteArray &sequenceJson);
    bool beginStep(const QString &stepId, int *stepExecOrder = nullptr);
    /*!
     * For a continued run: gives each step execution still in progress the
     * planned actions it lacks, as its beginning plans them, in one commit;
     * \a plannedRows receives the number of rows added. A file written when
     * a step's beginning took several commits may hold such an execution.
     */
    bool planExecutionsInProgress(int *plannedRows = nullptr);
    bool endStep(int stepExecOrder, bool ok);
    bool endStep(bool ok);
    bool setActionAsToDo(const QString &actionId, int stepExecOrder);
    bool setActionAsToDo(const QString &actionId);
    bool setActionAsDisabled(const QString &actionId, int stepExecOrder);
    bool setActionAsDisabled(const QString &actionId);
    //! \a resultCode is the action's Action::Status value.
    bool endAction(const QString &actionId, int stepExecOrder, int resultCode, const EventRecord &event,
                   int retriesLeft, const QString &abstract);
    bool endAction(const QString &actionId, int resultCode, const EventRecord &event, int retriesLeft,
                   const QString &abstract);
    bool skipAllActions(int stepExecOrder, const QStringList &actionIds, const EventRecord &event,
                        const QString &abstract);
    //! The comment's "id", -1 on failure.
    int addComment(const QString &userId, const QDateTime &dateTime, const QString &origin, const QString &comment);
    bool addStepComment(int stepExecOrder, const QString &origin, const QString &comment, const QDateTime &dateTime,
                        const QString &userId);
    bool addStepComment(const QString &origin, const QString &comment, const QDateTime &dateTime,
                        const QString &userId);
    bool addSequenceComment(const QString &origin, const QString &comment, const QDateTime &dateTime,
                            const QString &userId);
    bool setSequenceDataValue(const QString &name, const QVariant &value);
    bool setSequenceStatus(ResultsDatabaseStatus::SequenceStatus status);
    bool getStepActionCounters(int stepExecOrder, int &done, int &failed, int &toDo);
    //! The number of step executions that are not "OK", -1 on failure.
    int countStepsNotOk();
    //! Renames the file; \a oldPath, when given, receives the former path on success.
    bool renameDatabase(const QString &newPath, QString *oldPath = nullptr);

    // Reading a run.

    ResultsDatabaseStatus::SequenceStatus getSequenceStatus(bool *error = nullptr);
    //! The stored status text; "Undefined" when there is no row or the read fails.
    QString getSequenceStatusText(bool *error = nullptr);
    ResultsDatabaseStatus::StepStatus getStepStatus(int stepExecOrder, bool *error = nullptr);
    ResultsDatabaseStatus::ActionStatus getActionStatus(const QString &actionId, int stepExecOrder,
                                                        bool *error = nullptr);
    ResultsDatabaseDefinition::StepExec::Rows
    getStepExecs(const ResultsDatabaseDefinition::StepExec::Columns &columns = {}, bool *error = nullptr);
    //! The last step execution still "IN_PROGRESS", all columns; empty when none.
    ResultsDatabaseDefinition::StepExec::Row getLastStepExecInProgress(bool *error = nullptr);
    ResultsDatabaseDefinition::StepActions::Rows
    getStepActions(const ResultsDatabaseDefinition::StepActions::Columns &columns = {}, bool *error = nullptr);
    ResultsDatabaseDefinition::StepActions::Row
    getStepAction(const QString &actionId, int stepExecOrder,
                  const ResultsDatabaseDefinition::StepActions::Columns &columns = {}, bool *error = nullptr);
    ResultsDatabaseDefinition::Step::Rows getStepIds(bool *error = nullptr);
    ResultsDatabaseDefinition::Step::Row getStep(const QString &stepId,
                                                 const ResultsDatabaseDefinition::Step::Columns &columns = {},
                                                 bool *error = nullptr);
    //! Every action of the recorded sequence, with the default columns.
    ResultsDatabaseDefinition::Action::Rows getActions(bool *error = nullptr);
    ResultsDatabaseDefinition::Plugin::Rows getPlugins(bool *error = nullptr);
    ResultsDatabaseDefinition::Plugin::Row getPlugin(const QString &pluginId, bool *error = nullptr);
    ResultsDatabaseDefinition::Unit::Rows getUnits(bool *error = nullptr);
    ResultsDatabaseDefinition::Unit::Row getUnit(const QString &type, bool *error = nullptr);
    ResultsDatabaseDefinition::SequenceData::Rows
    getSequenceData(const ResultsDatabaseDefinition::SequenceData::Columns &columns = {}, bool *error = nullptr);
    ResultsDatabaseDefinition::SequenceData::Row
    getSequenceDataEntry(const QString &name, const ResultsDatabaseDefinition::SequenceData::Columns &columns = {},
                         bool *error = nullptr);
    //! The recorded sequence JSON; empty when none was recorded.
    QByteArray getSequenceJson(bool *error = nullptr);
    ResultsDatabaseDefinition::Event::Rows getEvents(const ResultsDatabaseDefinition::Event::Columns &columns = {},
                                                     bool *error = nullptr);
    ResultsDatabaseDefinition::Event::Rows getEvents(int stepExecOrder,
                                                     const ResultsDatabaseDefinition::Event::Columns &columns = {},
                                                     bool *error = nullptr);
    //! Every planned action of every step execution, joined with its definition.
    ResultsDatabaseDefinition::ExecutedAction::Rows getExecutedActions(bool *error = nullptr);
    ResultsDatabaseDefinition::ExecutedAction::Rows getExecutedActions(int stepExecOrder, bool *error = nullptr);
    //! The executed actions of the last step execution.
    ResultsDatabaseDefinition::ExecutedAction::Rows getLastExecutedActions(bool *error = nullptr);

    // Exporting a run.

    //! Writes the CSV results file of the run to \a path.
    bool exportCsv(const QString &path);

    // Reporting a run.

    //! The report generator of this results file, owned by the handler.
    PDFGenerator *pdfGenerator() const;
    /*!
     * Hands the run to the report generator: the data sources "all_events"
     * (one row per result event), "units", "sequence_data" and "comments",
     * read now, and the variables "kestrin_name" and "sequence_status".
     * A source that cannot be read is logged and left out.
     */
    void preparePDFGenerator();
    /*!
     * The report template named by the recorded sequence ("reportTemplate"
     * of its first step); empty when none is named. A recorded sequence that
     * is not a JSON array sets \a error.
     */
    QString getReportTemplate(bool *error = nullptr);

private:
    std::unique_ptr<ResultDatabaseHandlerPrivate> d_ptr;
};
