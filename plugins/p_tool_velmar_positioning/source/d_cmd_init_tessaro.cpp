/*
 * Configures the controller for its arm through a chain of four requests, where the reply to one
 * triggers the next. executeTheCommand asks for the device information, rplGetInfo clears the
 * volatile memory flag, rplVolatileFlag writes the axes, rplAxes writes the apply code and
 * rplCommandRegister reports the outcome. The helpers refused and write set doneOk to false when a
 * step is turned down or cannot be sent, and the chain stops there because no further request goes
 * out.
 */
#include "d_cmd_init_tessaro.h"

#include "d_arm_configuration.h"
#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

namespace {

const QString c_device = QStringLiteral("device");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_deviceInformation = QStringLiteral("deviceInformation");
constexpr int c_replyTimeoutMs = 4000;
// What the controller takes in its command register to apply the configuration.
constexpr int c_applyConfiguration = 16;

} // namespace

DCmdInitTessaro::DCmdInitTessaro(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Init arm tool"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInitTessaro::DCmdInitTessaro(QObject *parent)
    : DCmdInitTessaro(QVariantMap(), parent)
{
}

DCmdInitTessaro::~DCmdInitTessaro() = default;

QSharedPointer<ICommand> DCmdInitTessaro::clone(const QVariantMap &parameters)
{
    // Only the parameters and the parent pass to the clone; m_informed starts as false again, so
    // the clone can run the whole chain.
    return QSharedPointer<DCmdInitTessaro>(new DCmdInitTessaro(parameters, parent()));
}

bool DCmdInitTessaro::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Without a controller nothing would ever answer: the caller is told at once.
    return addInstruction(c_device, QStringLiteral("getInfo"), QVariantMap(), c_replyTimeoutMs,
               DReplyCallback(this, &DCmdInitTessaro::rplGetInfo))
        != 0;
}

bool DCmdInitTessaro::rplGetInfo(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (m_informed)
        return true;
    if (!reply.contains(c_deviceInformation)) {
        // Nothing is written to a controller that did not say what it is.
        D_LOG(critical) << "ERROR: The controller's answer to getInfo holds no deviceInformation";
        // The result is set here because no later step will run to set it.
        commandUpdateResult(c_doneOk, false);
        return true;
    }
    // Set before the next write, so that a repeated getInfo reply returns early above and cannot
    // start a second chain.
    m_informed = true;
    // The address is kept only to name the controller in the log when it refuses a step.
    m_address = reply.value(c_deviceInformation).toMap().value(QStringLiteral("ipAdress")).toString();
    // The return value can be ignored: write logs a failure and sets doneOk to false itself.
    write(QStringLiteral("volatileMemoryFlag"), 0, DReplyCallback(this, &DCmdInitTessaro::rplVolatileFlag));
    return true;
}

bool DCmdInitTessaro::rplVolatileFlag(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (refused(reply))
        return true;
    // The mask and type code are read from the arm configuration at this step, not when the
    // command starts.
    const QVariantList axes
        = ArmConfiguration::axesRegisterValues(ArmConfiguration::axisMask(*this), ArmConfiguration::armTypeCode(*this));
    write(QStringLiteral("axesRegister"), axes, DReplyCallback(this, &DCmdInitTessaro::rplAxes));
    return true;
}

bool DCmdInitTessaro::rplAxes(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (refused(reply))
        return true;
    write(QStringLiteral("cmdRegister"), QVariantList { c_applyConfiguration },
        DReplyCallback(this, &DCmdInitTessaro::rplCommandRegister));
    return true;
}

// Last step of the chain. A reply without doneOk counts as false here, whereas refused lets such a
// reply pass in the steps before.
bool DCmdInitTessaro::rplCommandRegister(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return commandUpdateResult(c_doneOk, reply.value(c_doneOk, false).toBool());
}

bool DCmdInitTessaro::refused(const QVariantMap &reply)
{
    // Looking the key up keeps a missing doneOk apart from a false one: an empty reply lets the
    // chain go on, while doneOk false ends it.
    const auto doneOk = reply.constFind(c_doneOk);
    if (doneOk == reply.constEnd() || doneOk->toBool())
        return false;
    D_LOG(critical) << "ERROR: The controller refused the arm configuration of" << m_address
                    << ", replyData =" << convVariantMapToString(reply);
    commandUpdateResult(c_doneOk, false);
    return true;
}

// Sends one setValues instruction to the device and passes the reply to the given callback. An
// instruction id of 0 means it did not go out, so no callback would follow and the result is set
// at once.
bool DCmdInitTessaro::write(const QString &channel, const QVariant &values, const DReplyCallback &callback)
{
    if (addInstruction(c_device, QStringLiteral("setValues"),
            { { QStringLiteral("channel"), channel }, { QStringLiteral("values"), values } }, c_replyTimeoutMs, callback)
        != 0)
        return true;
    D_LOG(critical) << "ERROR: Failure to send the arm configuration to the controller on channel" << channel;
    commandUpdateResult(c_doneOk, false);
    return false;
}

} // namespace PositioningTool
