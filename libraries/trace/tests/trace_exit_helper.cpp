// A station program in miniature for the exit tests: it installs the
// traces, starts the security log on the file given as its argument, logs
// 100 security events and quits the way the station does.
#include <trace/d_traces_manager.h>
#include <utilities/logging/d_utilities_log.h>

#include <QCoreApplication>
#include <QTimer>

namespace {

// Warns from the static destruction at the program's end, as library
// globals do when their last connections or timers go.
struct LateWarnings
{
    ~LateWarnings()
    {
        qWarning("QSqlDatabasePrivate::removeDatabase: connection 'qt_sql_default_connection' is still in use, "
                 "all queries will cease to work.");
        qWarning("WARNING: a warning at the very end");
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2)
        return 2;
    // "--no-shutdown": the end of the process alone has to stop the writers.
    const bool prepare = !arguments.contains("--no-shutdown");

    initTraces(QString());
    // "--late-warnings": warnings from static destructors, made after the
    // trace system and before the first warning of the run.
    if (arguments.contains("--late-warnings")) {
        static LateWarnings lateWarnings;
        qWarning("WARNING: the first warning of the run");
    }
    initSecurityLogger("ST-01", {}, {},
                       { { "securityLogFilePath", arguments.at(1) }, { "maxLogFileSize", 1 << 20 } });
    for (int index = 1; index <= 100; ++index)
        securityLog(6, "APPLICATION", QString("event %1").arg(index));

    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    const int result = application.exec();
    if (prepare)
        DTracesManager::instance().prepareShutdown();
    return result;
}
