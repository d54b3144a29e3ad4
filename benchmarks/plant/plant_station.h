#pragma once

#include <automatic_trigger.h>
#include <process_station.h>
#include <controller_simulation/quendo_controller.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace PlantBenchmark {

/*!
 * One station of the plant: the station program as a process
 * (StationTest::ProcessStation, offscreen) with its Quendo screwdriver on a
 * controller of its own in this process, on which an operator's hand
 * (ControllerSimulator::AutomaticTrigger) tightens each screw the station
 * frees, after the trigger delay.
 *
 * Its sequence is one tightening step of screws() screws. The station
 * takes commands from the plant system "PLANT-MES" on the broker and
 * publishes its production below topicRoot().
 */
class PlantStation : public QObject
{
    Q_OBJECT

public:
    static constexpr char c_sender[] = "PLANT-MES";

    PlantStation(const QString &executable, const QString &name, QObject *parent = nullptr);
    ~PlantStation() override;

    QString name() const { return m_name; }
    QString topicRoot() const;
    int screws() const { return m_screws; }

    /*!
     * Starts the controller and writes the station's files: the broker on
     * 127.0.0.1:\a brokerPort, a sequence of \a screws screws, the operator
     * pulling the trigger \a triggerDelayMs after the screwdriver is freed.
     * False when something could not be made.
     */
    bool prepare(quint16 brokerPort, int screws, int triggerDelayMs);
    //! Starts the program; false when its window did not come up.
    bool start();
    //! SIGTERM and waits for the end; false when it did not end well.
    bool stop();
    qint64 processId() const { return m_program.processId(); }
    bool isRunning() const { return m_program.isRunning(); }
    //! The program's output so far, for messages.
    QString output() { return m_program.output().text(); }

    //! The command that asks the station for product \a serial ("start_sequence"), as the plant sends it.
    QByteArray startCommand(const QString &serial, const QString &correlationId) const;

    //! The results databases the station closed done ("…_O.sqlite").
    int closedRuns() const;
    //! The messages waiting in the station's offline queue; -1 when it cannot be read.
    int queuedMessages() const;

Q_SIGNALS:
    //! The controller ran tightening \a counter at \a ns (monotonic nanoseconds).
    void tightened(int counter, qint64 ns);

private:
    QString m_name;
    ControllerSimulation::QuendoController m_controller;
    ControllerSimulator::AutomaticTrigger m_trigger;
    StationTest::ProcessStation m_program;
    QStringList m_job;
    int m_screws = 0;
};

} // namespace PlantBenchmark
