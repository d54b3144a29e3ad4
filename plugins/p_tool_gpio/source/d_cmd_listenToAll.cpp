/*
 * Relays the device's combined input value for as long as the command runs. Starting sends one
 * "listenToAll" instruction without parameters, and its handler copies each reply's "value" into
 * the result of the same name. Stopping uses the stored instruction id to end the device side
 * first, then finishes the command.
 */
#include "d_cmd_listenToAll.h"

#include "d_gpio_device.h"
#include <utilities/logging/d_utilities_log.h>

namespace ToolGpio {

namespace {

const QString c_value = QStringLiteral("value");

} // namespace

DCmdListenToAll::DCmdListenToAll(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenToAll"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen events from the gpio channel"));
    declareAResult(c_value, QStringLiteral("vart"), QStringLiteral("All gpio value in decimal"));
}

DCmdListenToAll::DCmdListenToAll(QObject *parent)
    : DCmdListenToAll(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListenToAll::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenToAll>(new DCmdListenToAll(parameters, parent()));
}

bool DCmdListenToAll::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_deviceInstructionId = addInstruction(c_deviceRole, QStringLiteral("listenToAll"), QVariantMap(),
        c_deviceTimeoutMs, DReplyCallback(this, &DCmdListenToAll::receiveValues));
    return true;
}

bool DCmdListenToAll::receiveValues(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto value = reply.constFind(c_value);
    if (value == reply.constEnd()) {
        D_LOG(critical) << "ERROR: reply does not contain values";
        return false;
    }
    // The value is passed on as received, with no conversion: if only inputs 0 and 2 are high, the
    // number is 1 + 4 = 5, and the caller takes the bits apart.
    commandUpdateResult(c_value, *value);
    return true;
}

bool DCmdListenToAll::finishTheCommand(bool &finishedNow)
{
    Q_UNUSED(finishedNow)
    if (m_deviceInstructionId != 0)
        stopTheInstruction(m_deviceInstructionId);
    bool finished = false;
    return commandFinish(finished);
}

} // namespace ToolGpio
