#pragma once

#include <trace/tracelib_global.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

/*!
 * The trace vocabulary for QML, registered as the singleton \c Trace of the
 * module \c LibTrace 1.0: the eight level words and the three keys of a
 * display entry. QML reads, for example, \c Trace.C_logPropertyMessage to
 * index an entry of the message bar and compares an entry's level with
 * \c Trace.C_logLevelError. The object holds no state.
 */
class TRACELIB_EXPORT DTrace : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString C_logLevelDebug READ logLevelDebug CONSTANT)
    Q_PROPERTY(QString C_logLevelVerbose READ logLevelVerbose CONSTANT)
    Q_PROPERTY(QString C_logLevelInfo READ logLevelInfo CONSTANT)
    Q_PROPERTY(QString C_logLevelUser READ logLevelUser CONSTANT)
    Q_PROPERTY(QString C_logLevelWarning READ logLevelWarning CONSTANT)
    Q_PROPERTY(QString C_logLevelError READ logLevelError CONSTANT)
    Q_PROPERTY(QString C_logLevelCritical READ logLevelCritical CONSTANT)
    Q_PROPERTY(QString C_logLevelFatal READ logLevelFatal CONSTANT)
    Q_PROPERTY(QString C_logPropertyTime READ logPropertyTime CONSTANT)
    Q_PROPERTY(QString C_logPropertyLevel READ logPropertyLevel CONSTANT)
    Q_PROPERTY(QString C_logPropertyMessage READ logPropertyMessage CONSTANT)

public:
    explicit DTrace(QObject *parent = nullptr);

    static QString logLevelDebug() { return QStringLiteral("DEBUG"); }
    static QString logLevelVerbose() { return QStringLiteral("VERBOSE"); }
    static QString logLevelInfo() { return QStringLiteral("INFO"); }
    static QString logLevelUser() { return QStringLiteral("USER"); }
    static QString logLevelWarning() { return QStringLiteral("WARNING"); }
    static QString logLevelError() { return QStringLiteral("ERROR"); }
    static QString logLevelCritical() { return QStringLiteral("CRITICAL"); }
    static QString logLevelFatal() { return QStringLiteral("FATAL"); }
    static QString logPropertyTime() { return QStringLiteral("time"); }
    static QString logPropertyLevel() { return QStringLiteral("level"); }
    static QString logPropertyMessage() { return QStringLiteral("message"); }

    /*!
     * One display entry: a map of "time" (\a time as local "hh:mm:ss"),
     * "level" and "message", the last two trimmed.
     */
    static QVariant toVariant(const QDateTime &time, const QString &level, const QString &message);
};
