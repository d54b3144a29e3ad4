/*
 * Runs the demo as two child processes and reports one exit code through finished(). The simulator
 * starts first, and the station follows only when a line of the simulator's output says that it
 * listens. From then on the station decides how the demo ends: its exit stops the simulator,
 * unless it asked for a restart. m_quitting, shared by the slots and the start timer, keeps a demo
 * that is ending from starting a station.
 */
#include "demo_supervisor.h"

#include "child_program.h"

#include <station/common/system/system.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QTimer>

#include <cstdio>

namespace StationDemo {

namespace {

// What the simulator writes once it takes connections.
const QByteArray c_simulatorListening = QByteArrayLiteral(" listens on 127.0.0.1:");

} // namespace

DemoSupervisor::DemoSupervisor(const DemoStationFolder &folder, const QString &programDirectory,
    const QStringList &stationArguments, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_programDirectory(programDirectory)
    , m_stationArguments(stationArguments)
{
}

DemoSupervisor::~DemoSupervisor()
{
    // Never leave a program of the demo behind, whatever way the demo ends.
    for (ChildProgram *program : { m_station.get(), m_simulator.get() }) {
        // The station comes first in the list, so it can close down while its controller still
        // answers. Each program may take c_simulatorStopMs to end by itself before it is killed.
        if (program && program->state() != QProcess::NotRunning) {
            program->terminate();
            if (!program->waitForFinished(c_simulatorStopMs))
                program->kill();
            program->waitForFinished(c_simulatorStopMs);
        }
    }
}

bool DemoSupervisor::start(QString *error)
{
    m_simulator = std::make_unique<ChildProgram>();
    m_simulator->setProgram(QDir(m_programDirectory).filePath(QStringLiteral("controller_simulator")));
    // The port is read from the folder's marker file, so the folder must be prepared before this
    // call; otherwise it is 0.
    m_simulator->setArguments({ QStringLiteral("--port"), QString::number(m_folder.controllerPort()),
        QStringLiteral("--nok-file"), m_folder.nokFile(), QStringLiteral("--exit-with-parent") });
    // With both channels merged, readSimulator() finds the listening line whether it comes on
    // standard output or standard error.
    m_simulator->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_simulator.get(), &QProcess::readyRead, this, &DemoSupervisor::readSimulator);
    connect(m_simulator.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        &DemoSupervisor::simulatorEnded);
    m_simulator->start();
    if (!m_simulator->waitForStarted()) {
        *error = QStringLiteral("the controller simulator %1 cannot start: %2")
                     .arg(m_simulator->program(), m_simulator->errorString());
        return false;
    }
    // Gives up on a simulator that runs but never says it listens. Stopping it leads to
    // simulatorEnded(), which emits finished(1) as there is no station.
    QTimer::singleShot(c_simulatorStartMs, this, [this] {
        if (m_station || m_quitting)
            return;
        D_PLAIN_LOG(critical) << "station_demo: the controller simulator did not come up in time";
        m_quitting = true;
        stopSimulator();
    });
    return true;
}

void DemoSupervisor::readSimulator()
{
    // Output comes in arbitrary pieces, so an incomplete line waits in the buffer: after "a\nb",
    // "a" is echoed and "b" stays until its newline arrives.
    m_simulatorLines.append(m_simulator->readAll());
    int end = 0;
    while ((end = m_simulatorLines.indexOf('\n')) >= 0) {
        const QByteArray line = m_simulatorLines.left(end + 1);
        m_simulatorLines.remove(0, end + 1);
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        if (!m_station && !m_quitting && line.contains(c_simulatorListening))
            startStation();
    }
}

void DemoSupervisor::startStation()
{
    m_station = std::make_unique<ChildProgram>();
    m_station->setProgram(QDir(m_programDirectory).filePath(QStringLiteral("stationapp")));
    // The demo owns the machine: the station never turns it off or reboots it.
    m_station->setArguments(QStringList { QStringLiteral("--supervised") } + m_stationArguments);
    m_station->setProcessEnvironment(m_folder.stationEnvironment(QProcessEnvironment::systemEnvironment()));
    m_station->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(m_station.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        [this](int exitCode, QProcess::ExitStatus status) { stationEnded(exitCode, status == QProcess::CrashExit); });
    // QProcess emits no finished() for a program that failed to start, so the end is reported by
    // hand here. Other errors are left alone: a crash also emits finished() and would be handled
    // twice.
    connect(m_station.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError problem) {
        if (problem == QProcess::FailedToStart) {
            D_PLAIN_LOG(critical) << qUtf8Printable(
                QStringLiteral("station_demo: the station %1 cannot start: %2")
                    .arg(m_station->program(), m_station->errorString()));
            stationEnded(1, true);
        }
    });
    D_PLAIN_LOG(info) << qUtf8Printable(QStringLiteral("station_demo: the demo station runs on %1").arg(m_folder.root()));
    m_station->start();
}

void DemoSupervisor::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    // Only the station is asked to end here; stationEnded() then stops the simulator, which stays
    // up while the station closes.
    if (m_station && m_station->state() != QProcess::NotRunning)
        m_station->terminate();
    else
        stopSimulator();
}

void DemoSupervisor::simulatorEnded()
{
    if (m_station && m_station->state() != QProcess::NotRunning) {
        // The station goes on without its controller, as with a cable pulled out.
        D_PLAIN_LOG(warning) << "station_demo: the controller simulator ended";
        return;
    }
    emit finished(m_station ? m_station->exitCode() : 1);
}

void DemoSupervisor::stationEnded(int exitCode, bool crashed)
{
    // A restart asked in the station (a setting applied, a language
    // chosen) starts it again beside the same simulator.
    if (!crashed && !m_quitting && exitCode == System::c_restartExitCode) {
        D_PLAIN_LOG(info) << "station_demo: the station restarts";
        // This runs inside a signal of the old process, so it must not be deleted at once, as
        // replacing the pointer in startStation() would do.
        m_station.release()->deleteLater();
        startStation();
        return;
    }
    m_quitting = true;
    if (crashed)
        exitCode = 1;
    // A restart asked while the demo itself ends: the demo ends as asked.
    else if (exitCode == System::c_restartExitCode)
        exitCode = 0;
    if (m_simulator && m_simulator->state() != QProcess::NotRunning) {
        // stopSimulator() waits, and the simulator's finished() is emitted during that wait. Still
        // connected, simulatorEnded() would find the station stopped and emit finished() a second
        // time.
        disconnect(m_simulator.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &DemoSupervisor::simulatorEnded);
        stopSimulator();
        readSimulator();
    }
    emit finished(exitCode);
}

void DemoSupervisor::stopSimulator()
{
    if (!m_simulator || m_simulator->state() == QProcess::NotRunning)
        return;
    // Blocks for up to twice c_simulatorStopMs.
    m_simulator->terminate();
    if (!m_simulator->waitForFinished(c_simulatorStopMs)) {
        m_simulator->kill();
        m_simulator->waitForFinished(c_simulatorStopMs);
    }
}

} // namespace StationDemo
