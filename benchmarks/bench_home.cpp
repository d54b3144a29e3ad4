/*
 * Points HOME and four XDG variables at folders below a temporary directory, so that whatever
 * reads them later in the process stays inside it.
 */
#include "bench_home.h"

#include <QDir>
#include <QTemporaryDir>

namespace Bench {

bool useHomeOfItsOwn(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" }) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        qputenv(variable, folder.toLocal8Bit());
    }
    return true;
}

} // namespace Bench
