/*
 * Turns the tightening events the tool sends by itself into "eventData" updates.
 * executeTheCommand() starts the listening, receiveEventData() notes the number of each driver
 * delivery before the base class handles it, and onEventReady() converts the records of a
 * completed message. No method here finishes the command, so it goes on from one event to the
 * next.
 */
#include "d_cmd_listen.h"

#include "hytorc_hcp_comm.h"
#include "hytorc_hcp_text.h"
#include "hytorc_program.h"
#include "p_device_hytorc.h"

namespace HytorcDevice {

namespace {

QString fieldText(const QStringList &fields, int position)
{
    // The position must lie inside the list, as at() does no bounds handling of its own;
    // eventData() reads up to position 14.
    return fields.at(position).trimmed();
}

} // namespace

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DHcpCommand(QStringLiteral("listenEventsData"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen to spontaneous tightening events from HYTORC tool"));
    declareAResult(QStringLiteral("eventData"), QStringLiteral("varM"), QStringLiteral("Parsed tightening data from tool"));
    // Connected once per instance, not per run, so running the command adds no second connection
    // that would report an event twice.
    connect(link(), &HytorcHcpComm::sigEventReady, this, &DCmdListen::onEventReady);
}

DCmdListen::DCmdListen(QObject *parent)
    : DCmdListen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

bool DCmdListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_device = device();
    return listenToTool({ { QStringLiteral("subscription"), true }, { QStringLiteral("validator"), QStringLiteral("listen") } });
}

bool DCmdListen::receiveEventData(qulonglong instructionId, QVariantMap replyData)
{
    // Must come before the base class call, so that a message completed by this delivery already
    // carries its number. A reply without "number" counts as 0.
    m_deliveryNumber = replyData.value(QStringLiteral("number"), 0).toInt();
    return DHcpCommand::receiveEventData(instructionId, replyData);
}

void DCmdListen::onEventReady(QStringList payloadLines)
{
    // A message with three records gives three updates in their order; one without records gives
    // none.
    for (const QStringList &fields : HytorcHcpText::eventRecords(payloadLines))
        commandUpdateResult(QStringLiteral("eventData"), eventData(fields));
}

QVariantMap DCmdListen::eventData(const QStringList &fields) const
{
    // Positions 6, 7, 9 and 12 are not passed on. A "duration" that is no whole number becomes 0,
    // while the angle unit is fixed and not read from the record.
    QVariantMap data {
        { QStringLiteral("date"), fieldText(fields, 0) },
        { QStringLiteral("time"), fieldText(fields, 1) },
        { QStringLiteral("duration"), fieldText(fields, 2).toInt() },
        { QStringLiteral("jobId"), fieldText(fields, 3) },
        { QStringLiteral("profileName"), fieldText(fields, 4) },
        { QStringLiteral("mode"), fieldText(fields, 5) },
        { QStringLiteral("snugTorqueAngle"), fieldText(fields, 8) },
        { QStringLiteral("torqueUnit"), fieldText(fields, 10) },
        { QStringLiteral("direction"), fieldText(fields, 11) },
        { QStringLiteral("status"), fieldText(fields, 13) },
        { QStringLiteral("convertedTorque"), HytorcHcpText::hundredths(fields.at(14)) },
        { QStringLiteral("angleUnit"), QStringLiteral("DEG") },
        { QStringLiteral("eventCountNo"), m_deliveryNumber },
    };
    // Read for each event, so a program selected while listening shows up in the next record.
    // Without a device the key is left out.
    if (m_device)
        data.insert(QStringLiteral("progId"), m_device->getProperty(HytorcProgram::currentProperty(), 0).toInt());
    return data;
}

} // namespace HytorcDevice
