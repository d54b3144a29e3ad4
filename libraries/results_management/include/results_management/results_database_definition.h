#pragma once

#include <results_management/resultslib_global.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

/*!
 * The names of the results database: one scope per table, each with the
 * table's name, one constant per column and a Column enum numbering the
 * columns.
 *
 * A row read from a results file travels as a typed row, a map from the
 * scope's Column to the column's content (always text, never a null
 * variant: a NULL reads as an empty string). columnFromName() turns the
 * column names of a selected row into Column values; a name the scope does
 * not know gives the scope's fallback column.
 *
 * The names go into statements as they stand: they are this library's own
 * constants, never outside input.
 */
namespace ResultsDatabaseDefinition {

//! "comments": one row per comment written on the run, on the whole sequence or on a step.
namespace Comments {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { CommentId = 0, DateTime = 1, UserId = 2, Origin = 3, Comment = 4 };
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString commentId;
extern RESULTSLIB_EXPORT const QString dateTime;
extern RESULTSLIB_EXPORT const QString userId;
extern RESULTSLIB_EXPORT const QString origin;
extern RESULTSLIB_EXPORT const QString comment;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; CommentId for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
} // namespace Comments

//! "events": one row per result event of an action in one step execution.
namespace Event {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { EventId = 0, StepExecOrder = 1, ActionId = 2, Datetime = 3, Status = 4, ScrewInPlace = 5, UserId = 6, KestrinName = 7, JsonData = 8, BinaryData = 9, Comment = 10 };
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString eventId;
extern RESULTSLIB_EXPORT const QString stepExecOrder;
extern RESULTSLIB_EXPORT const QString actionId;
extern RESULTSLIB_EXPORT const QString datetime;
extern RESULTSLIB_EXPORT const QString status;
extern RESULTSLIB_EXPORT const QString screwInPlace;
extern RESULTSLIB_EXPORT const QString userId;
extern RESULTSLIB_EXPORT const QString kestrinName;
extern RESULTSLIB_EXPORT const QString jsonData;
extern RESULTSLIB_EXPORT const QString binaryData;
extern RESULTSLIB_EXPORT const QString comment;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; EventId for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
} // namespace Event

//! "steps_actions": one row per action planned in one step execution, with its state there.
namespace StepActions {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { StepExecOrder = 0, ActionId = 1, ExecOrder = 2, Status = 3, RetriesLeft = 4, Abstract = 5 };
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString stepExecOrder;
extern RESULTSLIB_EXPORT const QString actionId;
extern RESULTSLIB_EXPORT const QString execOrder;
extern RESULTSLIB_EXPORT const QString status;
extern RESULTSLIB_EXPORT const QString retriesLeft;
extern RESULTSLIB_EXPORT const QString abstract;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; ActionId for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
} // namespace StepActions

//! "sequence_data": the named values of the run.
namespace SequenceData {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { Name = 0, Value = 1, Visible = 2 };
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString name;
extern RESULTSLIB_EXPORT const QString value;
extern RESULTSLIB_EXPORT const QString visible;
//! The row holding the sequence JSON recorded for the run.
extern RESULTSLIB_EXPORT const QString sequenceJsonEntry;
//! The row holding the sequence JSON recorded for a rework of the run.
extern RESULTSLIB_EXPORT const QString reworkJsonEntry;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; Name for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
} // namespace SequenceData

//! "units": one row per measured quantity with its unit.
namespace Unit {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { Type = 0, Value = 1 };
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString type;
extern RESULTSLIB_EXPORT const QString value;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; Type for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
} // namespace Unit

//! "step_exec": one row per executed step, numbered in the order the steps were first begun.
namespace StepExec {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { StepExecOrder = 0, StepId = 1, Status = 2, Comment = 3, NextStepExecOrder = 4 };
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString stepExecOrder;
extern RESULTSLIB_EXPORT const QString stepId;
extern RESULTSLIB_EXPORT const QString status;
extern RESULTSLIB_EXPORT const QString comment;
extern RESULTSLIB_EXPORT const QString nextStepExecOrder;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; StepExecOrder for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
} // namespace StepExec

//! "steps": one row per step of the recorded sequence.
namespace Step {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { StepId = 0, PluginId = 1, Name = 2, ActionType = 3, Info = 4, Tools = 5, ExecutionMode = 6 };
Q_ENUM_NS(Column)

//! How a step runs its actions: in their planned order or in any order.
enum class ExecutionMode { Sequential = 0, NonSequential = 1 };
Q_ENUM_NS(ExecutionMode)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString stepId;
extern RESULTSLIB_EXPORT const QString pluginId;
extern RESULTSLIB_EXPORT const QString name;
extern RESULTSLIB_EXPORT const QString actionType;
extern RESULTSLIB_EXPORT const QString info;
extern RESULTSLIB_EXPORT const QString tools;
extern RESULTSLIB_EXPORT const QString executionMode;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; Name for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
//! "SEQUENTIAL" or "NON_SEQUENTIAL"; empty for a value outside the enum.
RESULTSLIB_EXPORT QString executionModeName(ExecutionMode mode);
//! Sequential for exactly "SEQUENTIAL", NonSequential for any other text.
RESULTSLIB_EXPORT ExecutionMode executionModeFromName(const QString &name);
} // namespace Step

//! "plugins": one row per step plug-in the sequence uses.
namespace Plugin {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { PluginId = 0, Name = 1, Description = 2 };
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString pluginId;
extern RESULTSLIB_EXPORT const QString name;
extern RESULTSLIB_EXPORT const QString description;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; Name for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
} // namespace Plugin

//! "actions": one row per action of the recorded sequence.
namespace Action {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { ActionId = 0, Name = 1, StepId = 2, JsonData = 3 };
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString actionId;
extern RESULTSLIB_EXPORT const QString name;
extern RESULTSLIB_EXPORT const QString stepId;
extern RESULTSLIB_EXPORT const QString jsonData;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; Name for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
} // namespace Action

//! "sequence": exactly one row, the status of the whole run.
namespace Sequence {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column { Id = 0, Status = 1 };
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
using Columns = QList<Column>;

extern RESULTSLIB_EXPORT const QString tableName;
extern RESULTSLIB_EXPORT const QString id;
extern RESULTSLIB_EXPORT const QString status;

//! The name of \a column; empty for a value outside the enum.
RESULTSLIB_EXPORT QString columnName(Column column);
//! The column named exactly \a name; Id for any other name.
RESULTSLIB_EXPORT Column columnFromName(const QString &name);
} // namespace Sequence

/*!
 * An action joined with its state in one step execution: a row the handler
 * builds from "steps_actions" and "actions"; no table holds it.
 */
namespace ExecutedAction {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

enum class Column {
    ActionId = 0,
    ActionName = 1,
    ActionJsonData = 2,
    StepId = 3,
    StepExecOrder = 4,
    ActionExecOrder = 5,
    ActionStatus = 6,
    RetriesLeft = 7,
    Abstract = 8
};
Q_ENUM_NS(Column)

using Row = QMap<Column, QVariant>;
using Rows = QList<Row>;
} // namespace ExecutedAction

/*!
 * Registers the typed rows, their lists and the column lists with Qt's
 * meta-type system, with their conversions to iterables, so that they
 * travel inside QVariant and through queued connections. Safe to call more
 * than once.
 */
RESULTSLIB_EXPORT void registerMetaTypes();
} // namespace ResultsDatabaseDefinition
