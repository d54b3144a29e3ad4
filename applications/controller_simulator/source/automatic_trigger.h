#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace ControllerSimulation {
class QuendoController;
}

namespace ControllerSimulator {

/*!
 * The operator's hand on a simulated Quendo screwdriver: once the station
 * has freed the screwdriver for fastening and read the tightening block
 * since (so that a new tightening is past the baseline of its listening),
 * it waits triggerDelayMs() and runs one tightening on the selected
 * program, as pulling the trigger would.
 *
 * The result is the preset's: its target torque within ±2 % and its target
 * angle (180° when the preset has none) within ±10°, judged OK. While the
 * file nokFile() exists every tightening is NOK instead: about 60 % of the
 * target torque and half the angle, as a screw that stopped short.
 *
 * It watches the controller every c_pollMs. The controller's record of
 * requests and writes is of no use here: it is forgotten at each look, so
 * that a simulator running for days keeps a bounded memory.
 */
class AutomaticTrigger : public QObject
{
    Q_OBJECT

public:
    static constexpr int c_pollMs = 50;
    static constexpr int c_defaultTriggerDelayMs = 1500;

    explicit AutomaticTrigger(ControllerSimulation::QuendoController &controller, QObject *parent = nullptr);

    void setTriggerDelayMs(int delayMs) { m_triggerDelayMs = delayMs; }
    int triggerDelayMs() const { return m_triggerDelayMs; }
    //! While this file exists, tightenings are NOK; none when empty.
    void setNokFile(const QString &path) { m_nokFile = path; }
    QString nokFile() const { return m_nokFile; }

    void start();
    void stop();

Q_SIGNALS:
    //! The station selected \a program.
    void programSelected(int program);
    //! The station freed the screwdriver (\a free) or locked it again.
    void lockChanged(bool free);
    //! A tightening ran: its counter, verdict, torque in N·m and angle in degrees.
    void tightened(int counter, bool ok, double torque, int angle);

private:
    void look();
    void tighten();

    ControllerSimulation::QuendoController &m_controller;
    QTimer m_timer;
    QElapsedTimer m_readySince;
    QString m_nokFile;
    int m_triggerDelayMs = c_defaultTriggerDelayMs;
    //! The reads of the tightening block when the screwdriver was seen free.
    int m_readsWhenFreed = 0;
    int m_program = -1;
    bool m_free = false;
};

} // namespace ControllerSimulator
