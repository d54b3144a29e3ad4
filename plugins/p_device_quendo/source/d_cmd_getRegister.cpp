#include "d_cmd_getRegister.h"

#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>
#include "p_device_quendo.h"

namespace QuendoDevice {

namespace {

const QString c_values = QStringLiteral("values");

} // namespace

DCmdGetRegister::DCmdGetRegister(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getRegister"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on GPIO pins"));
    declareAParameter(QStringLiteral("channel"), QStringLiteral("strg"), QStringLiteral("Channel name"), QString());
    declareAResult(c_values, QStringLiteral("vart"), QStringLiteral("Return register data values"));
}

DCmdGetRegister::DCmdGetRegister(QObject *parent)
    : DCmdGetRegister(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetRegister::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetRegister>(new DCmdGetRegister(parameters, parent()));
}

bool DCmdGetRegister::executeTheCommand()
{
    if (!commandExecute())
        return false;
    auto *plugin = qobject_cast<PDeviceQuendo *>(parent());
    if (!plugin)
        return false;
    const QString channelId
        = getParameterValue(QStringLiteral("channel"), QVariant()).toString() + plugin->generationSuffix();
    DQuendoRegister target;
    if (!DQuendoRegister::resolve(*this, channelId, DQuendoRegister::Access::Read, target))
        return false;
    // No "dataSize": the driver reads its single register.
    if (target.sendToDriver(*this, QStringLiteral("read"), {}, DReplyCallback(this, &DCmdGetRegister::rplRead)) == 0)
        return false;
    return true;
}

bool DCmdGetRegister::rplRead(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_values)) {
        D_LOG(critical) << "ERROR: Reply does not contain values key";
        return false;
    }
    return commandUpdateResult(c_values, reply.value(c_values));
}

} // namespace QuendoDevice
