/*
 * Chooses a screen-lock channel and value from the controller's identity, writes the value and
 * reports the acknowledgement. The identity is read through the parent object, so the command runs
 * only under a PDeviceQuendo. executeTheCommand builds the channel name, resolves it to a register
 * and sends the write, and rplSetLockScreen publishes doneOk from the reply.
 */
#include "d_cmd_setLockScreen.h"

#include "d_quendo_identity.h"
#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>
#include "p_device_quendo.h"

namespace QuendoDevice {

namespace {

const QString c_values = QStringLiteral("values");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_baseName = QStringLiteral("lockScreen");
constexpr int c_korbScreenValue = 2;

//! Whether a first-generation firmware number is a 1.x version.
bool isFirmwareV1(quint16 version)
{
    // Both ends count: 1000 and 1999 are 1.x, 2000 is not.
    return version >= 1000 && version <= 1999;
}

} // namespace

DCmdSetLockScreen::DCmdSetLockScreen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setLockScreen"), parameters, parent)
{
    setDescription(QStringLiteral("Set the lock screen"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("lock done"));
}

DCmdSetLockScreen::DCmdSetLockScreen(QObject *parent)
    : DCmdSetLockScreen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLockScreen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLockScreen>(new DCmdSetLockScreen(parameters, parent()));
}

bool DCmdSetLockScreen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    auto *plugin = qobject_cast<PDeviceQuendo *>(parent());
    if (!plugin)
        return false;

    const DQuendoIdentity identity = DQuendoIdentity::of(*plugin);
    const bool korb = identity.isKorb();
    // The plain name is also the fallback: an unknown identity or generation 0 is logged and the
    // write still goes to this channel.
    QString channelId = c_baseName;
    if (!identity.known) {
        D_LOG(critical) << "ERROR: software Version number is not found. using version 1";
    } else if (identity.generation == 0) {
        D_LOG(critical) << "ERROR: version number is not found. using version gen 1 V2";
    } else if (identity.generation == 1) {
        // Generation 1 with firmware 1203 gives "lockScreenGen1V1"; with firmware 2000 the plain
        // name stays, unless the model is a korb one.
        if (korb || isFirmwareV1(identity.firmware))
            channelId += QStringLiteral("Gen1V1");
    } else {
        // Later generations carry their number, so generation 2 gives "lockScreenV2".
        channelId += QLatin1Char('V') + QString::number(identity.generation);
    }

    // Resolving comes first because target supplies the register that sendToDriver writes to; if
    // it fails, nothing is sent.
    DQuendoRegister target;
    if (!DQuendoRegister::resolve(*this, channelId, DQuendoRegister::Access::Write, target))
        return false;
    if (target.sendToDriver(*this, QStringLiteral("write"),
            { { QStringLiteral("data"), korb ? c_korbScreenValue : 0 } },
            DReplyCallback(this, &DCmdSetLockScreen::rplSetLockScreen))
        == 0)
        return false;
    return true;
}

bool DCmdSetLockScreen::rplSetLockScreen(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QVariantList values = reply.value(c_values).toList();
    if (!reply.contains(c_values) || values.size() != 1) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return true;
    }
    // An acknowledgement of 0 still publishes a result, with doneOk false.
    commandUpdateResults({ { c_doneOk, values.first().toBool() } });
    return true;
}

} // namespace QuendoDevice
