#include "d_main_configuration_lock.h"

#include <QReadWriteLock>

QReadWriteLock &mainConfigurationLock()
{
    static QReadWriteLock lock(QReadWriteLock::Recursive);
    return lock;
}
