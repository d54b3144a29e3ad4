/*
 * Turns level changes on up to three listened inputs into OK or NOK results. executeTheCommand
 * sets up the inputs and their timers, the reply callbacks turn readings into states and start or
 * stop those timers, and the timeout slots decide the status and hand it to sendEventData.
 * Starting a torque-up confirmation stops a failure confirmation and the other way round, so the
 * later change wins. A timer pointer stays null while its input is not linked. A timer must exist
 * before its listening is sent, because the callback of that input uses it unchecked.
 */
#include "d_cmd_eventListen.h"

#include "d_io_screwdriver_lock.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_edges.h>
#include "p_tool_velmar_io_screwdriver.h"

#include <QTimer>

namespace IoScrewdriverTool {

namespace {

const QString c_eventData = QStringLiteral("eventData");
const QString c_listenEvents = QStringLiteral("listenEvents");
const QString c_channel = QStringLiteral("channel");
// How long a change of "torqueUp" or "failed" to active must hold before it counts.
constexpr int c_confirmationMs = 300;
// Used when a preset has no "maxMotorRun". A missing "minMotorRun" becomes 0 instead.
constexpr uint c_defaultMaxMotorRunMs = 5000;
constexpr uint c_lockedAll = 1;
constexpr quint16 c_ok = 1;
constexpr quint16 c_nok = 2;

} // namespace

DCmdEventListen::DCmdEventListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(c_eventData, QStringLiteral("varM"), QStringLiteral("Event data from Quendo"));
}

DCmdEventListen::DCmdEventListen(QObject *parent)
    : DCmdEventListen(QVariantMap(), parent)
{
}

// The timers are children of the command and go with it.
DCmdEventListen::~DCmdEventListen() = default;

// The copy gets the same parent, which executeTheCommand needs for its cast to the tool. Counters,
// input states and timers are not carried over.
QSharedPointer<ICommand> DCmdEventListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdEventListen>(new DCmdEventListen(parameters, parent()));
}

// The timer comes back stopped and unconnected; a reply callback starts it. The minimum timer
// never gets a slot, since all that matters is whether it still runs.
QTimer *DCmdEventListen::singleShotTimer(int intervalMs)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // The motor windows and confirmations are judged to the millisecond.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    return timer;
}

bool DCmdEventListen::isRunning(const QTimer *timer)
{
    return timer && timer->isActive();
}

void DCmdEventListen::stopTimer(QTimer *timer)
{
    if (timer && timer->isActive())
        timer->stop();
}

bool DCmdEventListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // With a parent of another type m_tool stays null: the listening goes on, but the tool's
    // values keep their defaults and no preset limits arrive.
    m_tool = qobject_cast<PToolVelmarIoScrewdriver *>(parent());
    readToolProperties();

    const QString torqueUpChannel = getLinkedChannel(QStringLiteral("torqueUp"));
    if (torqueUpChannel.isEmpty()) {
        D_LOG(critical) << qUtf8Printable(QStringLiteral("CRITICAL: TorqueUp channel of tool %1 is not linked to it's device")
                                              .arg(getParameterValue(QStringLiteral("name")).toString()));
        commandUpdateResult(c_eventData, QVariantMap());
        return true;
    }
    // The active level and the timer are set before the listening is sent, since cbTorqueUpReply
    // uses both.
    m_torqueUpActiveHigh = isActiveHigh(*this, QStringLiteral("torqueUp"));
    m_torqueUpTimer = singleShotTimer(c_confirmationMs);
    connect(m_torqueUpTimer, &QTimer::timeout, this, &DCmdEventListen::onTorqueUpConfirmed);
    // A listening that could not be sent would wait for its stop with nothing to report.
    if (addInstruction(c_deviceRole, c_listenEvents, { { c_channel, torqueUpChannel } }, c_deviceTimeoutMs,
            DReplyCallback(this, &DCmdEventListen::cbTorqueUpReply))
        == 0)
        return false;

    if (m_tool)
        connect(m_tool, &DAbstractPlugin::sigPropertyUpdated, this, &DCmdEventListen::onToolPropertyUpdated);

    m_motorRunChannel = getLinkedChannel(QStringLiteral("motorRun"));
    // The motor input is optional. Without it both motor timers stay null, which
    // onTorqueUpConfirmed takes to mean that there is no time window to judge.
    if (!m_motorRunChannel.isEmpty()) {
        m_minMotorRunTimer = singleShotTimer(0);
        m_maxMotorRunTimer = singleShotTimer(0);
        connect(m_maxMotorRunTimer, &QTimer::timeout, this, &DCmdEventListen::onMaxMotorRunElapsed);
        m_motorRunActiveHigh = isActiveHigh(*this, QStringLiteral("motorRun"));
        if (addInstruction(c_deviceRole, c_listenEvents, { { c_channel, m_motorRunChannel } }, c_deviceTimeoutMs,
                DReplyCallback(this, &DCmdEventListen::cbMotorRunReply))
            == 0)
            return false;
    }

    m_failedChannel = getLinkedChannel(QStringLiteral("failed"));
    if (!m_failedChannel.isEmpty()) {
        m_failedTimer = singleShotTimer(c_confirmationMs);
        connect(m_failedTimer, &QTimer::timeout, this, &DCmdEventListen::onFailedConfirmed);
        m_failedActiveHigh = isActiveHigh(*this, QStringLiteral("failed"));
        if (addInstruction(c_deviceRole, c_listenEvents, { { c_channel, m_failedChannel } }, c_deviceTimeoutMs,
                DReplyCallback(this, &DCmdEventListen::cbFailedReply))
            == 0)
            return false;
    }
    return true;
}

void DCmdEventListen::readToolProperties()
{
    if (!m_tool)
        return;
    m_presetNo = quint16(m_tool->getProperty(QStringLiteral("presetNo")).toUInt() & 0xFFFFu);
    m_forwardLoosening = m_tool->getProperty(QStringLiteral("locking")).toUInt() != c_lockedAll;
    m_targetAngle = m_tool->getProperty(QStringLiteral("targetAngle")).toString();
    m_torque = m_tool->getProperty(QStringLiteral("torque")).toString();
}

bool DCmdEventListen::readInput(const QVariantMap &reply, bool activeHigh, bool &active)
{
    const GpioTool::Reading reading = GpioTool::readingOf(reply, GpioTool::ReadingForm::ListInteger);
    if (!reading.ok) {
        D_LOG(critical) << qUtf8Printable(reading.fault);
        return false;
    }
    // With activeHigh true a reading of 1 is active; with activeHigh false a reading of 0 is.
    active = (reading.value != 0) == activeHigh;
    return true;
}

bool DCmdEventListen::cbTorqueUpReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    bool active = false;
    // A refused reading returns before any state changes, so the first usable one still counts as
    // the first, and a running confirmation goes on.
    if (!readInput(reply, m_torqueUpActiveHigh, active))
        return false;
    // The first reading only tells the state: a torque already up when the listening starts is no result.
    if (!m_torqueUpFirst && active != m_torqueUpActive) {
        // Up at 0 ms and down at 200 ms stops the timer before its 300 ms and gives no result. A
        // failure confirmation stopped here is not resumed; it takes a new change of "failed" to
        // active.
        if (active) {
            stopTimer(m_failedTimer);
            if (!m_torqueUpTimer->isActive())
                m_torqueUpTimer->start();
        } else {
            stopTimer(m_torqueUpTimer);
        }
    }
    ++m_eventCount;
    m_torqueUpActive = active;
    m_torqueUpFirst = false;
    return true;
}

bool DCmdEventListen::cbMotorRunReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    bool active = false;
    if (!readInput(reply, m_motorRunActiveHigh, active))
        return false;
    if (!active) {
        m_motorRunning = false;
        stopTimer(m_minMotorRunTimer);
        stopTimer(m_maxMotorRunTimer);
    } else if (!m_motorRunning) {
        // Both limits count from the first active reading of a run. Without m_motorRunning a
        // repeated active reading would restart a timer that has already run out in the same run.
        m_motorRunning = true;
        if (!m_minMotorRunTimer->isActive())
            m_minMotorRunTimer->start();
        if (!m_maxMotorRunTimer->isActive())
            m_maxMotorRunTimer->start();
    }
    return true;
}

bool DCmdEventListen::cbFailedReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    bool active = false;
    if (!readInput(reply, m_failedActiveHigh, active))
        return false;
    // A failure input that is already active at the first reading gives no NOK until it has fallen
    // and risen again.
    if (!m_failedFirst && active && !m_failedActive) {
        stopTimer(m_torqueUpTimer);
        // Once started, the confirmation runs out even when the input falls again.
        m_failedTimer->start();
    }
    ++m_eventCount;
    m_failedActive = active;
    m_failedFirst = false;
    return true;
}

void DCmdEventListen::onTorqueUpConfirmed()
{
    readToolProperties();
    if (!m_torqueUpActive)
        return;
    if (!m_minMotorRunTimer || !m_maxMotorRunTimer) {
        sendEventData(c_ok);
        return;
    }
    // The minimum is judged at the confirmation, not at the torque-up.
    const bool beforeMinimum = isRunning(m_minMotorRunTimer);
    // With limits of 500 and 3000 ms, a torque-up at 250 ms is confirmed at 550 ms: the minimum
    // has run out, the maximum still runs, so the result is OK. Confirmed at 450 ms it would be
    // NOK. A motor already read as stopped also gives NOK, because its maximum timer no longer
    // runs.
    const bool beforeMaximum = isRunning(m_maxMotorRunTimer);
    // Both stop before the result goes out, so the maximum cannot add a NOK for a run that is
    // already judged.
    stopTimer(m_minMotorRunTimer);
    stopTimer(m_maxMotorRunTimer);
    sendEventData(!beforeMinimum && beforeMaximum ? c_ok : c_nok);
}

void DCmdEventListen::onMaxMotorRunElapsed()
{
    // With the torque up, a pending confirmation finds the maximum run out and sends the NOK
    // itself; sending one here too would give two results for one run.
    if (!m_torqueUpActive)
        sendEventData(c_nok);
}

void DCmdEventListen::onFailedConfirmed()
{
    sendEventData(c_nok);
}

void DCmdEventListen::onToolPropertyUpdated(const QString &name)
{
    // The copies are refreshed whichever property changed, so that later events carry current
    // values; the motor limits below depend on "presetNo" alone.
    readToolProperties();
    if (m_motorRunChannel.isEmpty() || name != QLatin1String("presetNo"))
        return;
    // Presets are keyed by the program number as text: program 7 is looked up as "7". A number
    // without a preset leaves the earlier limits in force.
    const QVariantMap presets = getParametersSection(QStringLiteral("presets")).toMap();
    const QVariantMap preset = presets.value(QString::number(m_presetNo)).toMap();
    if (preset.isEmpty() || !m_minMotorRunTimer || !m_maxMotorRunTimer)
        return;
    // A running timer starts again from now with its new interval.
    m_minMotorRunTimer->setInterval(int(preset.value(QStringLiteral("minMotorRun"), 0u).toUInt()));
    m_maxMotorRunTimer->setInterval(int(preset.value(QStringLiteral("maxMotorRun"), c_defaultMaxMotorRunMs).toUInt()));
}

void DCmdEventListen::sendEventData(quint16 status)
{
    // Each result gets a number of its own: two results with no reading
    // between them would otherwise share one, and the step skips a number
    // it has handled already, so a NOK would be lost.
    ++m_eventCount;
    // If the last reading left the count at 4, this result carries 5, and a second one right after
    // it carries 6.
    QVariantMap event { { QStringLiteral("status"), int(status) },
        { QStringLiteral("eventCountNo"), QVariant::fromValue<qulonglong>(m_eventCount) },
        { QStringLiteral("forwardLoosening"), m_forwardLoosening }, { QStringLiteral("presetNo"), int(m_presetNo) },
        { QStringLiteral("convertedTorque"), m_torque }, { QStringLiteral("snugTorqueAngle"), m_targetAngle },
        { QStringLiteral("serialNumber"), getParameterValue(QStringLiteral("serialNumber"), QString("")).toString() },
        { QStringLiteral("validityDate"), getParameterValue(QStringLiteral("validityDate"), QString("")).toString() },
        { QStringLiteral("toolName"), getParametersSection(QStringLiteral("name")).toString() } };
    commandUpdateResult(c_eventData, event);
}

} // namespace IoScrewdriverTool
