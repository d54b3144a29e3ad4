/*
 * Runs one guided pick as a small state machine over device instructions. executeTheCommand checks
 * the chosen position, sets the lights and opens the detector watches. From then on receiveState
 * turns readings of the chosen detector into starts and stops of one single-shot timer, and
 * validatePick counts a pick when that timer runs out. finishTheCommand sends a last switch-off,
 * whose answer ends the run through receiveSwitchOff. The methods share m_pickListenId, which
 * names the watch that counts and is 0 when none does, and m_waitForRelease, which keeps one long
 * detection from counting twice.
 */
#include "d_cmd_picking.h"

#include "d_ptl_channels.h"
#include <gpio_tool/gpio_tool_channels.h>
#include <utilities/kernel/d_timer.h>
#include <utilities/logging/d_utilities_log.h>

#include <QVariantList>

namespace PickToLightTool {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_id = QStringLiteral("id");
const QString c_onDuration = QStringLiteral("onDuration");
const QString c_quantity = QStringLiteral("quantity");
const QString c_pickedElements = QStringLiteral("pickedElements");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");
const QString c_device = QStringLiteral("device");
constexpr int c_deviceTimeoutMs = 4000;

} // namespace

DCmdPicking::DCmdPicking(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startPicking"), QStringLiteral("stopPicking"), parameters, parent)
{
    setDescription(QStringLiteral("Set the value of a GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Pick to light channel"), QString());
    declareAParameter(c_onDuration, QStringLiteral("int"),
        QStringLiteral("On time to validate picking action (in millisecondes) (0 means instant)"), 0);
    declareAParameter(c_quantity, QStringLiteral("int"), QStringLiteral("Quantity of elements to pick"), 1);
    declareAResult(c_pickedElements, QStringLiteral("int"), QStringLiteral("Quantity picked"), 0);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job Done"), false);
}

DCmdPicking::DCmdPicking(QObject *parent)
    : DCmdPicking(QVariantMap(), parent)
{
}

DCmdPicking::~DCmdPicking() = default;

// The copy takes only the given parameters and the parent: its counters and flags start afresh, so
// m_pickedCount is 0 and m_waitForRelease true whatever this object has counted.
QSharedPointer<ICommand> DCmdPicking::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdPicking>(new DCmdPicking(parameters, parent()));
}

bool DCmdPicking::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString position = getParameterValue(c_channel).toString();
    m_quantity = getParameterValue(c_quantity).toInt();
    const int onDuration = getParameterValue(c_onDuration).toInt();
    // Without a time to wait for, no pick could ever be counted.
    if (onDuration < 0) {
        D_LOG(critical) << "ERROR: onDuration must be 0 or more, got" << onDuration;
        return false;
    }

    const QVariant section = getParametersSection(QStringLiteral("channels"));
    if (!DPtlChannels::isTable(section))
        D_LOG(critical) << "channel parameter does not have the correct format";
    const QList<QVariantMap> entries = GpioTool::channelEntries(section);

    // The chosen position is checked before anything is sent: a run that
    // cannot light it or see its picks would keep the step waiting for good.
    QString enableId;
    QString stateId;
    for (const QVariantMap &entry : entries) {
        const QString id = entry.value(c_id).toString();
        QString entryPosition;
        QString suffix;
        if (!DPtlChannels::splitId(id, &entryPosition, &suffix) || entryPosition != position)
            continue;
        if (suffix == c_enableSuffix && enableId.isEmpty()) {
            enableId = id;
            m_activeLevelHigh = DPtlChannels::activeLevelHigh(entry);
        } else if (suffix == c_stateSuffix && stateId.isEmpty()) {
            stateId = id;
        }
    }
    if (enableId.isEmpty() || stateId.isEmpty()) {
        D_LOG(critical) << "ERROR: Position" << position << "has no light or no detector among the tool channels";
        return false;
    }
    const GpioTool::ToolChannel chosenLight = GpioTool::linkedChannel(*this, enableId);
    const GpioTool::ToolChannel chosenDetector = GpioTool::linkedChannel(*this, stateId);
    for (const GpioTool::ToolChannel &channel : { chosenLight, chosenDetector }) {
        if (!channel.isUsable()) {
            D_LOG(critical) << qUtf8Printable(GpioTool::faultText(channel));
            return false;
        }
    }
    // Stored only once both channels have proved usable: finishTheCommand takes an empty
    // m_enableChannel as the sign of a run that lit nothing, and then sends no switch-off.
    m_enableChannel = chosenLight.deviceChannel;
    m_stateChannel = chosenDetector.deviceChannel;

    const bool nothingToPick = m_quantity <= 0;
    for (const QVariantMap &entry : entries) {
        const QString id = entry.value(c_id).toString();
        QString entryPosition;
        QString suffix;
        if (!DPtlChannels::splitId(id, &entryPosition, &suffix)) {
            D_LOG(critical) << "channel id of ptl tool does not have the correct format";
            continue;
        }
        if (suffix != c_enableSuffix && suffix != c_stateSuffix)
            continue;
        const bool chosen = entryPosition == position;
        const bool light = suffix == c_enableSuffix;
        if (!light && nothingToPick)
            continue;
        const GpioTool::ToolChannel channel = GpioTool::linkedChannel(*this, id);
        if (!channel.isUsable()) {
            D_LOG(critical) << qUtf8Printable(GpioTool::faultText(channel));
            continue;
        }
        const QString &deviceChannel = channel.deviceChannel;
        if (light) {
            // The chosen light uses the polarity kept by the first loop, the same one that
            // validatePick and finishTheCommand switch it off with. If it is active high it is lit
            // with 1, while an active-low neighbour is switched off with 1 as well.
            const bool activeLevelHigh = chosen ? m_activeLevelHigh : DPtlChannels::activeLevelHigh(entry);
            if (writeLight(deviceChannel, DPtlChannels::lightLevel(activeLevelHigh, chosen && !nothingToPick)) == 0)
                return false;
            continue;
        }
        const quint64 listenId = listen(deviceChannel);
        if (listenId == 0)
            return false;
        // Just the first watch on the chosen detector counts picks; every watch id goes into
        // m_listenIds so that stopListens can end them together.
        if (chosen && m_pickListenId == 0)
            m_pickListenId = listenId;
        m_listenIds.append(listenId);
    }

    if (nothingToPick) {
        m_done = true;
        commandUpdateResults({ { c_pickedElements, 0 }, { c_doneOk, true } });
        return true;
    }
    // Until the timer exists, receiveState accepts readings without acting on them. With an
    // interval of 0 the timer still fires from the event loop, so even an instant pick is counted
    // outside receiveState.
    m_validationTimer = new DTimer(this);
    m_validationTimer->setSingleShot(true);
    m_validationTimer->setInterval(onDuration);
    connect(m_validationTimer, &QTimer::timeout, this, &DCmdPicking::validatePick);
    return true;
}

quint64 DCmdPicking::writeLight(const QString &deviceChannel, int level)
{
    return addInstruction(c_device, QStringLiteral("setValues"), { { c_channel, deviceChannel }, { c_values, level } },
        c_deviceTimeoutMs, DReplyCallback(this, &DCmdPicking::ignoreReply));
}

quint64 DCmdPicking::listen(const QString &deviceChannel)
{
    return addInstruction(c_device, QStringLiteral("listenEvents"), { { c_channel, deviceChannel } },
        c_deviceTimeoutMs, DReplyCallback(this, &DCmdPicking::receiveState));
}

// Checks the form of a reading from whichever detector sent it, then acts on the chosen one only.
// With a quantity of 2, the levels 0, 1, 0, 1 give two picks if each 1 lasts long enough: a 0
// clears m_waitForRelease, the next 1 starts the timer, and a further 1 after the count is ignored
// until another 0.
bool DCmdPicking::receiveState(quint64 instructionId, const QVariantMap &reply)
{
    const auto found = reply.constFind(c_values);
    if (found == reply.constEnd()) {
        D_LOG(critical) << "ERROR: reply does not contain values";
        return false;
    }
    QVariant values = *found;
    // The station's GPIO driver wraps its reading once more: {"values": {"values": [level]}}.
    if (values.userType() == QMetaType::QVariantMap) {
        // One layer at most is taken off: {"values": [1]} is used as it is, the wrapped form gives
        // the same [1], and a map with further keys stays a map and fails the list check below.
        const QVariantMap wrapped = values.toMap();
        if (wrapped.size() == 1 && wrapped.contains(c_values))
            values = wrapped.value(c_values);
    }
    if (values.userType() != QMetaType::QVariantList) {
        D_LOG(critical) << "ERROR: reply does not have the correct format";
        return false;
    }
    const QVariantList list = values.toList();
    if (list.size() != 1) {
        D_LOG(critical) << "ERROR: reply does not have the correct size";
        return false;
    }
    // Once stopListens has set m_pickListenId to 0, a late reading matches nothing and cannot
    // start another count.
    if (instructionId != m_pickListenId || !m_validationTimer)
        return true;
    // A release also cancels a hold that is still being timed: with onDuration 500, an active
    // level that drops after 300 ms counts nothing, and the next one has to last the full 500. A
    // repeated active reading does not restart the timer.
    if (!list.constFirst().toBool()) {
        m_waitForRelease = false;
        if (m_validationTimer->isActive())
            m_validationTimer->stop();
    } else if (!m_validationTimer->isActive() && !m_waitForRelease) {
        m_validationTimer->start();
    }
    return true;
}

bool DCmdPicking::ignoreReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    return true;
}

bool DCmdPicking::setReply(quint64 instructionId, const QVariantMap &reply)
{
    // A refused report changes nothing: the results are the run's own count.
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    return false;
}

// Runs when the hold time is over. For a quantity of 3 the caller receives 1 and false, 2 and
// false, then 3 and true. Short of the quantity, m_waitForRelease is set again; without it, a
// repeated reading of the still active detector would start the timer and count the same pick
// twice.
void DCmdPicking::validatePick()
{
    ++m_pickedCount;
    if (m_pickedCount < m_quantity) {
        m_done = false;
        m_waitForRelease = true;
    } else {
        m_done = true;
        writeLight(m_enableChannel, DPtlChannels::lightLevel(m_activeLevelHigh, false));
        stopListens();
        stopValidation();
    }
    commandUpdateResults({ { c_pickedElements, m_pickedCount }, { c_doneOk, m_done } });
}

// Cutting the connection as well as stopping the timer means that validatePick is not called again
// in this run. There is nothing to do when the start ended before the timer was made.
void DCmdPicking::stopValidation()
{
    if (!m_validationTimer)
        return;
    m_validationTimer->stop();
    disconnect(m_validationTimer, &QTimer::timeout, nullptr, nullptr);
}

void DCmdPicking::stopListens()
{
    // The zero also marks the watches as already stopped, so that the call from finishTheCommand
    // after a completed pick sends no second stop.
    if (m_pickListenId == 0)
        return;
    for (quint64 id : qAsConst(m_listenIds))
        stopTheInstruction(id);
    m_pickListenId = 0;
}

bool DCmdPicking::finishTheCommand(bool &done)
{
    // A run refused at its start has lit nothing; and once the switch-off
    // is under way, whatever ends next (its answer, its time-out) ends the
    // run, so that a silent device cannot keep it going.
    if (m_finishing || m_enableChannel.isEmpty())
        return commandFinish(done);
    m_finishing = true;
    stopValidation();
    stopListens();
    const quint64 id = addInstruction(c_device, QStringLiteral("setValues"),
        { { c_channel, m_enableChannel }, { c_values, DPtlChannels::lightLevel(m_activeLevelHigh, false) } },
        c_deviceTimeoutMs, DReplyCallback(this, &DCmdPicking::receiveSwitchOff));
    // Nothing was sent, so no answer would come to end the run and it is ended here. Otherwise
    // commandFinish is left to receiveSwitchOff.
    if (id == 0)
        return commandFinish(done);
    return true;
}

// The content of the answer is not judged: a refused switch-off ends the run just as a successful
// one does, and the results already given stand.
bool DCmdPicking::receiveSwitchOff(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    bool done = false;
    return commandFinish(done);
}

} // namespace PickToLightTool
