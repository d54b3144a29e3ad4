// station_launch_harness: the station program, plus a remote launch.
//
// Once the workspace is loaded it asks the application for a run of the
// sequence whose file base name is in STATION_HARNESS_SEQUENCE, for the
// serial number in STATION_HARNESS_SERIAL, through the launch handshake,
// exactly as a launch command from the message bus does; on the valid
// answer it starts the run. One line per outcome on standard output:
//
//   harness: launch requested <base name> <serial>
//   harness: launch valid <resolved base name>
//   harness: launch invalid <code> <message>
//   harness: sequence started
#include "application.h"
#include "startup.h"
#include "station_program.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdio>
#include <memory>

namespace {

const QString c_source = QStringLiteral("mqtt:harness");

void printLine(const QString &line)
{
    const QByteArray text = QByteArrayLiteral("harness: ") + line.toUtf8() + '\n';
    std::fputs(text.constData(), stdout);
    std::fflush(stdout);
}

//! Requests the launch once, when the workspace is first loaded, and starts the run it validates.
void attachRemoteLaunch(Application *application)
{
    const QString baseName = qEnvironmentVariable("STATION_HARNESS_SEQUENCE");
    const QString serial = qEnvironmentVariable("STATION_HARNESS_SERIAL");
    auto requested = std::make_shared<bool>(false);
    const auto requestOnce = [application, baseName, serial, requested] {
        if (*requested || !application->workspaceLoaded())
            return;
        *requested = true;
        printLine(QStringLiteral("launch requested %1 %2").arg(baseName, serial));
        application->requestSequenceLaunchByBaseName(baseName, serial, 0, c_source);
    };
    QObject::connect(application, &Application::workspaceLoadedChanged, application, requestOnce);
    QObject::connect(application, &Application::sigSequenceLaunchValid, application,
        [application](const QString &source, const SequenceLaunchValidation &validation) {
            if (source != c_source)
                return;
            printLine(QStringLiteral("launch valid %1").arg(validation.resolvedBaseName()));
            application->startSequence();
            printLine(QStringLiteral("sequence started"));
        });
    QObject::connect(application, &Application::sigSequenceLaunchInvalid, application,
        [](const QString &source, const SequenceLaunchValidation &validation) {
            if (source == c_source)
                printLine(QStringLiteral("launch invalid %1 %2").arg(validation.errorCode()).arg(validation.errorMessage()));
        });
    requestOnce();
}

} // namespace

int main(int argc, char *argv[])
{
    setApplicationCreatedHook(attachRemoteLaunch);
    return runStationProgram(argc, argv);
}
