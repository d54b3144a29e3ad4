#pragma once

#include <utilities/utilslib_global.h>

#include <QDebug>
#include <QJSValue>
#include <QLoggingCategory>
#include <QString>
#include <QThread>
#include <QVariant>

class QAbstractSocket;

/*!
 * \file
 * The station's log statement.
 *
 * Every diagnostic line of the station has the same items, separated by
 * ";\t" so that the trace system can cut out the thread, the object and the
 * message:
 *
 *     "\n" "hh:mm:ss.zzz" ;\t Thread = <thread> ;\t This = <object> ;\t <file> ;\t <line> ;\t <message…>
 *
 * Write a line with the macro that matches the context and stream the
 * message after it, beginning with its level word:
 *
 * \code
 * D_LOG(critical) << "ERROR: Cannot open file:" << path;        // in a member function
 * D_STATIC_LOG(warning) << "WARNING: Unknown type:" << name;    // in a static or free function
 * D_OBJECT_LOG(info, owner) << "INFO: loaded";                  // on behalf of another object
 * D_PLAIN_LOG(critical) << "DErrorRegistry: duplicate error code" << code;  // the message alone
 * D_LOG(info).noquote() << "Read" << path;                      // the message's texts unquoted
 * \endcode
 *
 * The level is one of debug, info, warning and critical. The logger is made
 * without source context (category "default"), so the file and line appear
 * only as items of the line itself.
 *
 * A statement is a whole statement, not an expression: like qCDebug(), it
 * looks at the "default" category first and, when that level is off (a
 * logging rule such as "default.debug=false"), builds no line at all and
 * evaluates nothing of what is streamed into it. Qt would drop such a line
 * anyway, after it was formatted; the lines that are written are the same.
 */

namespace DLogGate {
// Whether a line of the level would be written: the "default" category
// decides, as Qt's output does for a logger without a category of its own.
// Once the category is gone (static destruction), every line goes through.
inline bool debug() noexcept
{
    const QLoggingCategory *category = QLoggingCategory::defaultCategory();
    return !category || category->isDebugEnabled();
}
inline bool info() noexcept
{
    const QLoggingCategory *category = QLoggingCategory::defaultCategory();
    return !category || category->isInfoEnabled();
}
inline bool warning() noexcept
{
    const QLoggingCategory *category = QLoggingCategory::defaultCategory();
    return !category || category->isWarningEnabled();
}
inline bool critical() noexcept
{
    const QLoggingCategory *category = QLoggingCategory::defaultCategory();
    return !category || category->isCriticalEnabled();
}
} // namespace DLogGate

// The logger of a build without message context: no file, line or function,
// but the category "default", which message handlers may read unguarded.
#define D_LOG_LOGGER_ QMessageLogger(nullptr, 0, nullptr)

// Runs the statement after it once when the level is on, never otherwise.
// A loop rather than an "if", so that an "else" after a statement still
// belongs to the caller's own "if".
#define D_LOG_GATE_(level) \
    for (bool d_log_enabled_ = ::DLogGate::level(); d_log_enabled_; d_log_enabled_ = false)

#define D_LOG_HEAD_(level) \
    D_LOG_LOGGER_.level() << "\n" << ::getDate() << ";\t" << "Thread =" << QThread::currentThread() << ";\t"

#define D_LOG_TAIL_ << ";\t" << __FILE__ << ";\t" << __LINE__ << ";\t"

//! A pattern line whose object item is "This =" and \a object.
#define D_OBJECT_LOG(level, object) D_LOG_GATE_(level)(D_LOG_HEAD_(level) << "This =" << (object) D_LOG_TAIL_)

//! A pattern line written from a member function: the object item is "This =" and \c this.
#define D_LOG(level) D_OBJECT_LOG(level, this)

//! A pattern line written from a static or free function: the object item is "static".
#define D_STATIC_LOG(level) D_LOG_GATE_(level)(D_LOG_HEAD_(level) << "static" D_LOG_TAIL_)

//! A plain line: the message items only, without time, thread, object, file and line.
#define D_PLAIN_LOG(level) D_LOG_GATE_(level) D_LOG_LOGGER_.level()

//! The current local time as "hh:mm:ss.zzz", the time stamp of every pattern line.
UTILSLIB_EXPORT QString getDate();

/*!
 * Writes a security event as one plain debug line "[SECURITY] ;\t level ;\t
 * type ;\t message", which the trace system routes to the security log. The
 * type and the message are written unquoted.
 */
UTILSLIB_EXPORT void securityLog(int level, const QString &eventType, const QString &message);

/*!
 * A security event that someone outside can repeat at will (a refused
 * login, a refused remote command): written as securityLog() writes it,
 * the message followed by " (source: <source>)", at most
 * DLogRateLimiter::c_defaultBurst times per event type and source within
 * DLogRateLimiter::c_defaultWindowMs; the first event written after events
 * were held back says how many. \a source names where the attempt came
 * from ("HTTP 10.0.0.7", "MQTT sender mes-01", "login field"); control
 * characters in it are replaced and it is cut to 80 characters, since it
 * may be the peer's own text.
 */
UTILSLIB_EXPORT void securityLogBounded(int level, const QString &eventType, const QString &source,
                                        const QString &message);

/*!
 * Describes a socket's connection as "local:port <-> peer:port (peer name)",
 * or "None" for a null socket.
 */
UTILSLIB_EXPORT QString getSocketLink(QAbstractSocket *socket);

/*!
 * Builds the error text "throwError(<message>);" that is handed back to a
 * QML caller, and logs the message as a critical pattern line for the given
 * source \a file, \a line and \a object (null gives "static"). The function
 * signature is accepted for the caller's convenience and not written.
 */
UTILSLIB_EXPORT QVariant setRetError(const QString &file, int line, const QString &function, void *object,
                                     const QString &message);

/*!
 * Logs like setRetError() and returns an undefined JS value: a failed
 * conversion hands QML nothing it could use. No script engine is involved,
 * so the value never outlives an engine.
 */
UTILSLIB_EXPORT QJSValue setJSError(const QString &file, int line, const QString &function, void *object,
                                    const QString &message);

//! Whether \a value is an error text made by setRetError(): a string "throwError(…);".
UTILSLIB_EXPORT bool isRetError(const QVariant &value);
