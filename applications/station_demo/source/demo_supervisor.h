#pragma once

#include "demo_station_folder.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>

namespace StationDemo {

class ChildProgram;

/*!
 * Runs the demo's two programs, found beside the demo's own: first the
 * controller simulator on the folder's port (its lines passed on to the
 * demo's standard error), then, once it listens, the station program on
 * the demo folder (its output passed on as it is).
 *
 * quit() asks the station to end (SIGTERM, which it answers with its clean
 * shutdown); whenever the station ends, by quit() or its own window, the
 * simulator is stopped and finished() gives the station's exit code. A
 * simulator that does not come up ends the demo before the station starts.
 */
class DemoSupervisor : public QObject
{
    Q_OBJECT

public:
    static constexpr int c_simulatorStartMs = 10000;
    static constexpr int c_simulatorStopMs = 5000;

    DemoSupervisor(const DemoStationFolder &folder, const QString &programDirectory, const QStringList &stationArguments,
        QObject *parent = nullptr);
    ~DemoSupervisor() override;

    //! Starts the simulator; the station follows once it listens. False, with \a error, when it cannot start at all.
    bool start(QString *error);
    void quit();

Q_SIGNALS:
    //! The demo is over: the station's exit code (1 when it crashed or never started).
    void finished(int exitCode);

private:
    void readSimulator();
    void startStation();
    void simulatorEnded();
    void stationEnded(int exitCode, bool crashed);
    void stopSimulator();

    DemoStationFolder m_folder;
    QString m_programDirectory;
    QStringList m_stationArguments;
    std::unique_ptr<ChildProgram> m_simulator;
    std::unique_ptr<ChildProgram> m_station;
    QByteArray m_simulatorLines;
    bool m_quitting = false;
};

} // namespace StationDemo
