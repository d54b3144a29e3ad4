#include "automatic_trigger.h"

#include <controller_simulation/quendo_controller.h>

#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace ControllerSimulator {

namespace {

using ControllerSimulation::QuendoController;

constexpr int c_defaultAngle = 180;

// A value spread evenly within ±\a spread around \a centre.
double around(double centre, double spread)
{
    return centre + (QRandomGenerator::global()->generateDouble() * 2 - 1) * spread;
}

/*!
 * \a torque as the controller measures it, in whole hundredths of a
 * newton-metre: the float it reports holds at least those hundredths, so
 * that the station, which keeps the hundredths it reads and drops the rest,
 * records the very value the console shows.
 */
double inHundredths(double torque)
{
    const qint32 hundredths = qint32(std::lround(torque * 100));
    float reported = float(hundredths / 100.0);
    while (qint32(reported * 100.0f) < hundredths)
        reported = std::nextafter(reported, std::numeric_limits<float>::max());
    return double(reported);
}

} // namespace

AutomaticTrigger::AutomaticTrigger(QuendoController &controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
{
    m_timer.setInterval(c_pollMs);
    connect(&m_timer, &QTimer::timeout, this, &AutomaticTrigger::look);
}

void AutomaticTrigger::start()
{
    m_timer.start();
}

void AutomaticTrigger::stop()
{
    m_timer.stop();
}

void AutomaticTrigger::look()
{
    m_controller.peer().clearRequests();
    m_controller.clearWrites();

    const int program = m_controller.selectedProgram();
    if (program != m_program) {
        m_program = program;
        emit programSelected(program);
    }
    const bool free = m_controller.fasteningAllowed();
    if (free != m_free) {
        m_free = free;
        m_readsWhenFreed = m_controller.eventBlockReads();
        m_readySince.invalidate();
        emit lockChanged(free);
    }
    // Free, and the station has read the tightening block since: it listens.
    if (!free || m_controller.eventBlockReads() == m_readsWhenFreed)
        return;
    if (!m_readySince.isValid())
        m_readySince.start();
    if (m_readySince.elapsed() < m_triggerDelayMs)
        return;
    m_readySince.invalidate();
    tighten();
    // The next tightening waits for the station to read this one.
    m_readsWhenFreed = m_controller.eventBlockReads();
}

void AutomaticTrigger::tighten()
{
    const QuendoController::Preset preset = m_controller.preset(m_controller.selectedProgram());
    const double targetTorque = preset.torque;
    const int targetAngle = preset.angle > 0 ? preset.angle : c_defaultAngle;

    QuendoController::Tightening result;
    result.ok = m_nokFile.isEmpty() || !QFileInfo::exists(m_nokFile);
    if (result.ok) {
        result.torque = inHundredths(around(targetTorque, 0.02 * targetTorque));
        result.angle = int(around(targetAngle, 10));
    } else {
        result.torque = inHundredths(around(0.6 * targetTorque, 0.02 * targetTorque));
        result.angle = targetAngle / 2;
    }
    const int counter = m_controller.tighten(result);
    if (counter >= 0)
        emit tightened(counter, result.ok, result.torque, result.angle);
}

} // namespace ControllerSimulator
