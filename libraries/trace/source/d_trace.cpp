/*
 * Packs one trace into the map a view shows: local time of day without the date, level and message
 * trimmed.
 */
#include <trace/d_trace.h>

#include <QVariantMap>

DTrace::DTrace(QObject *parent)
    : QObject(parent)
{
}

QVariant DTrace::toVariant(const QDateTime &time, const QString &level, const QString &message)
{
    return QVariantMap {
        { logPropertyTime(), time.toLocalTime().toString(QStringLiteral("hh:mm:ss")) },
        { logPropertyLevel(), level.trimmed() },
        { logPropertyMessage(), message.trimmed() },
    };
}
