#include "fuzz_target.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace StationFuzz {

namespace {

// Without TZ the C library looks at /etc/localtime again for every local
// time it gives, and every log line of the station starts with one: named,
// the zone is read once.
void nameTheTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    nameTheTimeZone();
    // GLib's event dispatcher writes to its wake-up descriptor for every
    // event posted; Qt's own coalesces them, and a target, which delivers
    // posted events itself, then makes no system call for them.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // argc must outlive the application object.
    static int argc = 1;
    static char name[] = "station-fuzz";
    static char *argv[] = { name, nullptr };
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    Q_UNUSED(application);
}

void silenceQtLog()
{
    nameTheTimeZone();
    if (qEnvironmentVariableIsSet("STATION_FUZZ_LOG"))
        return;
    // Off in every category, the station's log statements do not even build
    // their lines (the time, the thread, the message), which otherwise costs
    // more than many a parser's work; a fatal message is never filtered.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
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
