#pragma once

#include <results_management/resultslib_global.h>

#include <QObject>
#include <QString>

/*!
 * The status words stored in a results database.
 *
 * Each value has one text, the word its status column stores. "UNDEFINED"
 * is the text of every Undefined value; no status column accepts it, so
 * storing it fails on the column's check. The enumerator names are known
 * at run time through the namespace's meta-object.
 */
namespace ResultsDatabaseStatus {
Q_NAMESPACE_EXPORT(RESULTSLIB_EXPORT)

//! The state of one action in one step execution ("steps_actions"."status").
enum class ActionStatus { Undefined = 0, Pending = 1, ToDo = 2, Failed = 3, Done = 4, Skipped = 5, Disabled = 6 };
Q_ENUM_NS(ActionStatus)

//! The outcome of one step execution ("step_exec"."status").
enum class StepStatus { Undefined = 0, InProgress = 1, NotOk = 2, Ok = 3 };
Q_ENUM_NS(StepStatus)

//! The outcome of one result event ("events"."status").
enum class EventStatus { Undefined = 0, NotOk = 1, Ok = 2, Skipped = 3 };
Q_ENUM_NS(EventStatus)

//! The state of the whole run ("sequence"."status").
enum class SequenceStatus { Undefined = 0, ToDo = 1, InProgress = 2, Failed = 3, Done = 4 };
Q_ENUM_NS(SequenceStatus)

//! The stored text of \a status; "UNDEFINED" for a value outside the enum.
RESULTSLIB_EXPORT QString toString(ActionStatus status);
RESULTSLIB_EXPORT QString toString(StepStatus status);
RESULTSLIB_EXPORT QString toString(EventStatus status);
RESULTSLIB_EXPORT QString toString(SequenceStatus status);

//! The value whose text is exactly \a text (case-sensitive); Undefined for any other text.
RESULTSLIB_EXPORT ActionStatus toActionStatus(const QString &text);
RESULTSLIB_EXPORT StepStatus toStepStatus(const QString &text);
RESULTSLIB_EXPORT EventStatus toEventStatus(const QString &text);
RESULTSLIB_EXPORT SequenceStatus toSequenceStatus(const QString &text);
} // namespace ResultsDatabaseStatus
