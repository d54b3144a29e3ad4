#include "d_cmd_listenMotorState.h"

#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>
#include "p_device_quendo.h"

namespace QuendoDevice {

namespace {

const QString c_values = QStringLiteral("values");
const QString c_isRunning = QStringLiteral("isRunning");
constexpr int c_pollIntervalMs = 100;

} // namespace

DCmdListenMotorRun::DCmdListenMotorRun(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenMotorRunState"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAResult(c_isRunning, QStringLiteral("bool"),
        QStringLiteral("Recieving events of the connected device and send a notification when the value "
                       "changed"));
}

DCmdListenMotorRun::DCmdListenMotorRun(QObject *parent)
    : DCmdListenMotorRun(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListenMotorRun::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenMotorRun>(new DCmdListenMotorRun(parameters, parent()));
}

bool DCmdListenMotorRun::executeTheCommand()
{
    if (!commandExecute())
        return false;
    auto *plugin = qobject_cast<PDeviceQuendo *>(parent());
    if (!plugin)
        return false;
    const QString channelId = QStringLiteral("motorRun") + plugin->generationSuffix();
    DQuendoRegister target;
    if (!DQuendoRegister::resolve(*this, channelId, DQuendoRegister::Access::Read, target))
        return false;
    const QVariantMap entries { { QStringLiteral("dataSize"), 1 },
        { QStringLiteral("recurrentInterval"), c_pollIntervalMs } };
    if (target.sendToDriver(
            *this, QStringLiteral("listen"), entries, DReplyCallback(this, &DCmdListenMotorRun::rplListen))
        == 0)
        return false;
    return true;
}

bool DCmdListenMotorRun::rplListen(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_values)) {
        D_LOG(critical) << "ERROR: Reply does not contain values key";
        return false;
    }
    const QVariantList values = reply.value(c_values).toList();
    if (values.size() != 1)
        return false;
    return commandUpdateResult(c_isRunning, values.first().toBool());
}

} // namespace QuendoDevice
