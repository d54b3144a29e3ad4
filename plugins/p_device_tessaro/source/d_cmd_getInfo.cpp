/*
 * Asks the driver for the device information with a single instruction and decodes the reply into
 * the command's result. Executing only starts the exchange and tells whether an instruction went
 * out; the result is set in the reply callback.
 */
#include "d_cmd_getInfo.h"
#include "d_tessaro_identity.h"

namespace TessaroDevice {

namespace {

// One string serves as the driver's instruction, the key in its reply and the name of the result,
// so changing it changes all three.
const QString c_deviceInformation = QStringLiteral("deviceInformation");
constexpr int c_infoTimeoutMs = 3000;

} // namespace

DCmdGetInfo::DCmdGetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Get the connected device information"));
    declareAResult(c_deviceInformation, QStringLiteral("vart"), QStringLiteral("Return device information"));
}

DCmdGetInfo::DCmdGetInfo(QObject *parent)
    : DCmdGetInfo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetInfo::clone(const QVariantMap &parameters)
{
    // The copy takes the parameters given here, not those of this command, and shares its parent.
    return QSharedPointer<DCmdGetInfo>(new DCmdGetInfo(parameters, parent()));
}

bool DCmdGetInfo::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Nothing sent (no driver): the order ends now instead of waiting out its timer.
    return addInstruction(QStringLiteral("driver"), c_deviceInformation, QVariantMap(), c_infoTimeoutMs,
               DReplyCallback(this, &DCmdGetInfo::rplDeviceInformation))
        != 0;
}

bool DCmdGetInfo::rplDeviceInformation(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantMap information;
    // Without the key the map stays empty, and the result is still updated with it.
    if (reply.contains(c_deviceInformation))
        information = decodeDeviceInformation(reply.value(c_deviceInformation).toMap());
    return commandUpdateResult(c_deviceInformation, information);
}

} // namespace TessaroDevice
