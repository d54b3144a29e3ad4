/*
 * Gives log emitters an error handler that ignores the message it gets.
 */
#include <trace/i_log_emitter.h>

ILogEmitter::ILogEmitter(QObject *parent)
    : QObject(parent)
{
}

void ILogEmitter::onErrorOccurred(const QString &errorMessage)
{
    Q_UNUSED(errorMessage)
}
