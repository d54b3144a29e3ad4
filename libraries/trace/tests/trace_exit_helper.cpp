// A station program in miniature for the exit tests: it installs the
// traces, starts the security log on the file given as its argument, logs
// 100 security events and quits the way the station does.
#include "d_traces_manager.h"
#include "d_utilities_log.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2)
        return 2;
    // "--no-shutdown": the end of the process alone has to stop the writers.
    const bool prepare = !arguments.contains("--no-shutdown");

    initTraces(QString());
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
