#include "d_plugin_tables.h"

QReadWriteLock &pluginTablesLock()
{
    // Never destroyed: the manager's static reference is dropped at process
    // exit after the function-level statics made later have gone.
    static auto *lock = new QReadWriteLock;
    return *lock;
}
