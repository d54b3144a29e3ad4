/*
 * Reads the direction in two chained steps, each started by the reply to the one before.
 * executeTheCommand asks for the device's info, receiveInfo answers that by requesting the
 * "direction" channel, and receiveDirection turns the first value into the result. No state is
 * kept between the steps; the order lies in the callbacks alone.
 */
#include "d_cmd_getDirection.h"

#include "d_quendo_tool_device.h"
#include <utilities/logging/d_utilities_log.h>

#include <QVariantList>

namespace VelmarQuendoTool {

DCmdGetDirection::DCmdGetDirection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getDirection"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(QStringLiteral("direction"), QStringLiteral("bool"), QStringLiteral("Direction"));
}

DCmdGetDirection::DCmdGetDirection(QObject *parent)
    : DCmdGetDirection(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetDirection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetDirection>(new DCmdGetDirection(parameters, parent()));
}

bool DCmdGetDirection::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const quint64 id = QuendoTool::sendToDevice(
        *this, QStringLiteral("getInfo"), {}, DReplyCallback(this, &DCmdGetDirection::receiveInfo));
    return id != 0;
}

// The reply's content is not used here: its arrival is the signal that the channel may now be
// read. Sending both instructions at once from executeTheCommand would lose that order.
bool DCmdGetDirection::receiveInfo(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    QuendoTool::sendToDevice(*this, QStringLiteral("getRegister"),
        { { QStringLiteral("channel"), QStringLiteral("direction") } },
        DReplyCallback(this, &DCmdGetDirection::receiveDirection));
    return true;
}

bool DCmdGetDirection::receiveDirection(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QVariant values = reply.value(QStringLiteral("values"));
    // An empty or non-list answer has no first value to read a direction from.
    if (values.userType() != QMetaType::QVariantList || values.toList().isEmpty()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // Any non-zero number counts as true, so [1] and [5, 0] both report 1, while [0] reports 0.
    // Values after the first are ignored.
    return commandUpdateResult(QStringLiteral("direction"), values.toList().first().toBool() ? 1 : 0);
}

} // namespace VelmarQuendoTool
