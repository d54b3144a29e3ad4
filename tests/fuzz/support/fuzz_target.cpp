#include "fuzz_target.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace StationFuzz {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // argc must outlive the application object.
    static int argc = 1;
    static char name[] = "station-fuzz";
    static char *argv[] = { name, nullptr };
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    Q_UNUSED(application);
}

void silenceQtLog()
{
    if (qEnvironmentVariableIsSet("STATION_FUZZ_LOG"))
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
            std::abort();
        }
    });
}

QString scratchFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder)
        folder = std::make_unique<QTemporaryDir>();
    QDir dir(folder->path());
    dir.removeRecursively();
    QDir().mkpath(folder->path());
    return folder->path();
}

} // namespace StationFuzz
