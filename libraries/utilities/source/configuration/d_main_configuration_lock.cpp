#include <utilities/configuration/d_main_configuration_lock.h>

#include <QReadWriteLock>

QReadWriteLock &mainConfigurationLock()
{
    // Never destroyed: a plug-in thread that still ends its instances while
    // the process exits takes it after static destruction has begun.
    static QReadWriteLock *const lock = new QReadWriteLock(QReadWriteLock::Recursive);
    return *lock;
}
