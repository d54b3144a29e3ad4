/*
 * Turns the device's running replies into one result per new tightening. executeTheCommand sends a
 * single listen instruction, and the replies to it arrive in receiveEventData, which filters,
 * remembers, logs and stamps an event before handing it on. The filter rests on m_relayedOne and
 * m_lastEvent, which belong to one command object, so a clone starts with no event to compare
 * against.
 */
#include "d_cmd_eventListen.h"

#include "d_quendo_tool_device.h"
#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/logging/d_utilities_log.h>

namespace VelmarQuendoTool {

namespace {

const QString c_values = QStringLiteral("values");
const QString c_eventData = QStringLiteral("eventData");

} // namespace

DCmdEventListen::DCmdEventListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
    , m_errorTexts { { 300, QStringLiteral("Run time limit (Forward)") }, { 301, QStringLiteral("Run time limit (Reverse)") },
        { 302, QStringLiteral("Model setting error") }, { 303, QStringLiteral("Model cancel") },
        { 304, QStringLiteral("Motor stall by loosening failure") }, { 309, QStringLiteral("Bit socket tray") },
        { 310, QStringLiteral("Time over in screw counting") }, { 311, QStringLiteral("Screw missing") },
        { 330, QStringLiteral("Min Angle error") }, { 331, QStringLiteral("Target angle setting error") },
        { 332, QStringLiteral("Angle over") }, { 333, QStringLiteral("No torque complete") },
        { 334, QStringLiteral("Engaging torque detection fail") }, { 335, QStringLiteral("Converted torque error") },
        { 336, QStringLiteral("Over torque error") }, { 337, QStringLiteral("Torque up at free speed") },
        { 338, QStringLiteral("Thread tap max torque error") }, { 339, QStringLiteral("Thread tap min max range error") },
        { 342, QStringLiteral("Holding time max angle") } }
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(c_eventData, QStringLiteral("varM"), QStringLiteral("Event data from Quendo"));
}

DCmdEventListen::DCmdEventListen(QObject *parent)
    : DCmdEventListen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdEventListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdEventListen>(new DCmdEventListen(parameters, parent()));
}

bool DCmdEventListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const quint64 id = QuendoTool::sendToDevice(
        *this, QStringLiteral("listenEventsData"), {}, DReplyCallback(this, &DCmdEventListen::receiveEventData));
    // An id of 0 counts as a failed start; the events themselves come later, through the callback.
    return id != 0;
}

bool DCmdEventListen::receiveEventData(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantMap event;
    const QuendoTool::MapEntry entry = QuendoTool::takeMap(reply, c_values, event, true);
    // NotAMap is passed over as handled, without a result; any other miss refuses the reply.
    if (entry != QuendoTool::MapEntry::Found)
        return entry == QuendoTool::MapEntry::NotAMap;
    // The device marks the controller's state before any tightening with a
    // negative counter; a repeat of the event before is the bus's
    // keep-alive. Neither is a new tightening.
    const QVariant count = event.value(QStringLiteral("eventCountNo"));
    // An event without a counter is let through; with one, -1 is dropped and 0 passes.
    // m_relayedOne is needed because m_lastEvent starts empty: without it, a first event with no
    // fields would count as a repeat.
    if ((count.isValid() && count.toInt() < 0) || (m_relayedOne && event == m_lastEvent))
        return true;
    m_relayedOne = true;
    // Must be kept before stampToolIdentity changes the event: the next reply is compared as the
    // device sent it, so a stamped copy would not match a repeat. Dropped readings leave it alone,
    // so the sequence A, counter -1, A relays A once.
    m_lastEvent = event;

    logControllerError(event);
    stampToolIdentity(*this, event);
    return commandUpdateResult(c_eventData, event);
}

void DCmdEventListen::logControllerError(const QVariantMap &event)
{
    if (!event.contains(QStringLiteral("error")))
        return;
    // Code 304 logs "Motor stall by loosening failure"; a code outside the table, or a value that
    // is no number and so reads as 0, logs nothing.
    const int code = event.value(QStringLiteral("error")).toInt();
    const auto text = m_errorTexts.constFind(code);
    if (text == m_errorTexts.constEnd())
        return;
    const QString name = getParameterValue(QStringLiteral("name"), QString()).toString();
    D_PLAIN_LOG(info).noquote() << QStringLiteral("Quendo screwdriver %1 error code %2: %3").arg(name).arg(code).arg(*text);
}

} // namespace VelmarQuendoTool
