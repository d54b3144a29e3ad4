#pragma once

#include <wrench_tool/wrench_tool_global.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace WrenchTool {

/*!
 * The "lockingData" a tool that locks in all directions only answers to
 * the step's "locking" (0 unlock, 1 lock all, 2 lock loosening, 3 lock
 * fastening): "lockStatus" is "locked" when \a locking, read as an
 * unsigned number, is exactly 1, otherwise "unlocked"; "fasteningLocked"
 * and "looseningLocked" both tell whether it is "locked".
 */
WRENCH_TOOL_EXPORT QVariantMap lockingData(const QVariant &locking);

/*!
 * \a text with each place marker %1 … %9 replaced by the value of that
 * number in \a values. A text without markers, such as an identifier that
 * has no translation, stays as it is, and no marker is left empty.
 */
WRENCH_TOOL_EXPORT QString fillPlaceMarkers(const QString &text, const QStringList &values);

/*!
 * The one-line summary of a tightening that the step's action shows and
 * the results keep: the translation of "DCmdStart_Prog___1__C___2Nm__A___3_"
 * with \a program, \a torque (in newton-metres) and \a angle in its three
 * place markers. Where no translation with the three markers is loaded,
 * the English form "Prog %1 - C %2Nm - A %3°", as the tightening step
 * writes its own, so that no screen or report shows the identifier.
 */
WRENCH_TOOL_EXPORT QString resultSummary(const QString &program, const QString &torque, const QString &angle);

} // namespace WrenchTool
