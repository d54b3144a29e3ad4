/*
 * Passes the wrench's lines on as result updates and sends the driver nothing but the request to
 * listen. Replies reach cbListenReply(), where m_deliveries drops repeated numbers before m_lines
 * cuts the bytes into lines. Both keep state between deliveries, so bytes must be appended once
 * and in the order they come.
 */
#include "d_cmd_listen_maintenance.h"

#include <utilities/logging/d_utilities_log.h>

namespace StahlwilleDevice {

namespace {

const QString c_frame = QStringLiteral("frame");
const QString c_number = QStringLiteral("number");
constexpr int c_driverTimeoutMs = 2000;

} // namespace

DCmdListenMaintenance::DCmdListenMaintenance(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenMaintenance"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Watch the lines of the Stahlwille device without writing to it"));
    declareAResult(c_frame, QStringLiteral("byAr"), QStringLiteral("A line of the wrench, without its end"));
    declareAResult(c_number, QStringLiteral("int"), QStringLiteral("Driver number of the delivery that ended it"),
        QVariant(0));
}

DCmdListenMaintenance::DCmdListenMaintenance(QObject *parent)
    : DCmdListenMaintenance(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListenMaintenance::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenMaintenance>(new DCmdListenMaintenance(parameters, parent()));
}

bool DCmdListenMaintenance::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // An instruction id of 0 means that nothing was sent, and the order then fails to start.
    return addInstruction(QStringLiteral("driver"), QStringLiteral("listenEventsData"),
               { { QStringLiteral("validator"), QStringLiteral("maintenance") },
                   { QStringLiteral("subscription"), true } },
               c_driverTimeoutMs, DReplyCallback(this, &DCmdListenMaintenance::cbListenReply))
        != 0;
}

bool DCmdListenMaintenance::finishTheCommand(bool &ok)
{
    // Set before the base ends the order, so that a reply arriving during or after the finish
    // publishes nothing.
    m_finished = true;
    return commandFinish(ok);
}

// The tests depend on their order: take() is asked last, because a missing number would be read as
// 0 and taken for a delivery.
bool DCmdListenMaintenance::cbListenReply(quint64 instructionId, const QVariantMap &reply)
{
    // The driver's first answer carries no number, and a keep-alive repeats
    // the last delivery: neither brings new bytes.
    if (m_finished || !reply.contains(c_number) || !m_deliveries.take(reply.value(c_number).toUInt()))
        return true;
    const QByteArray bytes = reply.value(c_frame).toByteArray();
    // A missing "frame" and an empty one look the same here.
    if (bytes.isEmpty()) {
        D_LOG(critical) << "ERROR: replyData contains no frame for instructionId =" << instructionId;
        return true;
    }
    // One delivery may end several lines, which then share its number, or none, which publishes
    // nothing.
    for (const QByteArray &line : m_lines.append(bytes))
        commandUpdateResults({ { c_frame, line }, { c_number, m_deliveries.lastNumber() } });
    return true;
}

} // namespace StahlwilleDevice
