/*
 * Writes the library's error and security log lines and marks error texts so that callers can tell
 * them from ordinary values. setRetError() logs a message and hands it back wrapped as a QVariant,
 * which isRetError() later recognises by its prefix and suffix; setJSError() logs the same line
 * but returns undefined. securityLogBounded() puts a shared rate limiter in front of
 * securityLog(). Error lines depend on the critical gate and security lines on the debug gate,
 * each tested before a stream is opened.
 */
#include <utilities/logging/d_utilities_log.h>

#include <utilities/logging/d_log_rate_limiter.h>

#include <QAbstractSocket>
#include <QHostAddress>
#include <QTime>

namespace {

// Prefix and suffix must stay in step with the pattern in errorText(), or isRetError() no longer
// recognises what setRetError() returns.
const QLatin1String c_errorPrefix("throwError(");
const QLatin1String c_errorSuffix(");");

QString errorText(const QString &message)
{
    return QStringLiteral("throwError(%1);").arg(message);
}

// The pattern line of a QML error return: the caller's file, line and object
// take the places of the statement's own.
void logRetError(const QString &file, int line, void *object, const QString &message)
{
    // Tested first, so that a closed gate costs neither the time stamp nor the formatting.
    if (!DLogGate::critical())
        return;
    QDebug stream = D_LOG_LOGGER_.critical();
    stream << "\n" << getDate() << ";\t" << "Thread =" << QThread::currentThread() << ";\t";
    if (object)
        stream << "This =" << static_cast<const void *>(object);
    else
        stream << "static";
    stream << ";\t" << file << ";\t" << line << ";\t" << message;
}

} // namespace

QString getDate()
{
    // Time of day without the date, for example 14:03:07.250.
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

void securityLog(int level, const QString &eventType, const QString &message)
{
    if (!DLogGate::debug())
        return;
    QDebug stream = D_LOG_LOGGER_.debug();
    stream << "[SECURITY]" << ";\t" << level << ";\t";
    stream.noquote() << eventType << ";\t" << message;
}

void securityLogBounded(int level, const QString &eventType, const QString &source, const QString &message)
{
    static DLogRateLimiter limiter;
    // The cut at 80 characters bounds both the limiter's key and the logged line.
    QString safeSource = source.left(80);
    for (QChar &c : safeSource) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    int heldBack = 0;
    // Control characters are already replaced, so the source holds no line break and the last one
    // in the key always separates event type from source.
    if (!limiter.allow(eventType + QLatin1Char('\n') + safeSource, &heldBack))
        return;
    securityLog(level, eventType,
                message + QStringLiteral(" (source: %1)").arg(safeSource) + DLogRateLimiter::heldBackText(heldBack));
}

QString getSocketLink(QAbstractSocket *socket)
{
    if (!socket)
        return QStringLiteral("None");
    // One pass: a scoped IPv6 address or host name such as "fe80::1%2"
    // carries a "%" that a later pass would take for a place holder.
    return QStringLiteral("%1:%4 <-> %2:%5 (%3)")
        .arg(socket->localAddress().toString(), socket->peerAddress().toString(), socket->peerName(),
             QString::number(socket->localPort()), QString::number(socket->peerPort()));
}

QVariant setRetError(const QString &file, int line, const QString &function, void *object, const QString &message)
{
    Q_UNUSED(function)
    const QString text = errorText(message);
    logRetError(file, line, object, message);
    return QVariant(text);
}

QJSValue setJSError(const QString &file, int line, const QString &function, void *object, const QString &message)
{
    Q_UNUSED(function)
    logRetError(file, line, object, message);
    return QJSValue(QJSValue::UndefinedValue);
}

bool isRetError(const QVariant &value)
{
    // The type is checked before the text, as toString() would also convert numbers and other
    // values.
    if (value.userType() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return text.startsWith(c_errorPrefix) && text.endsWith(c_errorSuffix);
}
