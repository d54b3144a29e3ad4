/*
 * Resets the controller in two chained writes, the memory mode and then the axes register.
 * executeTheCommand() starts the first, rplMemoryMode() sends the second once the first is
 * confirmed, and rplAxes() publishes the final answer. The axis mask and arm-type code pass
 * between the steps in members.
 */
#include "d_cmd_reset_points.h"

#include "d_arm_configuration.h"
#include "d_controller_channels.h"

namespace PositioningTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");

} // namespace

DCmdResetPoints::DCmdResetPoints(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("resetPoints"), parameters, parent)
{
    setDescription(QStringLiteral("Delete all points and set axis configuration"));
    declareAParameter(QStringLiteral("volatileMode"), QStringLiteral("ui16"),
        QStringLiteral("save mode: volatile: true, save in SPIFFS memory: false"), true);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job Done"));
}

DCmdResetPoints::DCmdResetPoints(QObject *parent)
    : DCmdResetPoints(QVariantMap(), parent)
{
}

DCmdResetPoints::~DCmdResetPoints() = default;

QSharedPointer<ICommand> DCmdResetPoints::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdResetPoints>(new DCmdResetPoints(parameters, parent()));
}

bool DCmdResetPoints::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Both values are read before the first write and kept, because the second write happens in a
    // later callback; it uses the configuration as it stood at the start.
    m_axisMask = ArmConfiguration::axisMask(*this);
    m_armTypeCode = quint8(ArmConfiguration::armTypeCode(*this));
    // The register takes a number, so the flag becomes 1 or 0; left out, the default true gives 1.
    const int memoryMode = getParameterValue(QStringLiteral("volatileMode")).toBool() ? 1 : 0;
    // Without a controller nothing would ever answer: the caller is told at once.
    return ControllerChannels::write(*this, QStringLiteral("volatileMemoryFlag"), memoryMode,
               DReplyCallback(this, &DCmdResetPoints::rplMemoryMode))
        != 0;
}

bool DCmdResetPoints::rplMemoryMode(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    // A refusal goes to the default handling, which reports its "doneOk" false.
    if (!reply.value(c_doneOk).toBool())
        return false;
    ControllerChannels::write(*this, QStringLiteral("axesRegister"),
        ArmConfiguration::axesRegisterValues(m_axisMask, m_armTypeCode), DReplyCallback(this, &DCmdResetPoints::rplAxes));
    return true;
}

// Publishes success and refusal alike, unlike rplMemoryMode(), which leaves a refusal to the
// default handling. An answer without "doneOk" counts as false.
bool DCmdResetPoints::rplAxes(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return commandUpdateResult(c_doneOk, reply.value(c_doneOk, false).toBool());
}

} // namespace PositioningTool
