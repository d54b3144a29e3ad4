#pragma once

#include <trace/tracelib_global.h>

#include <QObject>
#include <QString>

/*!
 * The side of the trace manager that the log writers see: finished records
 * come out of sendLogMessage(), and a writer reports its failures to
 * onErrorOccurred(). The writers (the security log file, the syslog client)
 * run on threads of their own and reach it through queued connections.
 */
class TRACELIB_EXPORT ILogEmitter : public QObject
{
    Q_OBJECT

public:
    explicit ILogEmitter(QObject *parent = nullptr);

signals:
    //! One finished record to be written by every writer listening.
    void sendLogMessage(const QString &logMessage);

public slots:
    //! A writer failed; \a errorMessage says how. Does nothing here.
    virtual void onErrorOccurred(const QString &errorMessage);
};
