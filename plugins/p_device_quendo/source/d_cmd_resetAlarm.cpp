#include "d_cmd_resetAlarm.h"

#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>

namespace QuendoDevice {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");

} // namespace

DCmdResetAlarm::DCmdResetAlarm(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("resetAlarm"), parameters, parent)
{
    setDescription(QStringLiteral("Set the lock state of the screwdriver Driver Lock"));
    // Without it a reset the controller never took would answer as one it did.
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("alarm reset done"));
}

DCmdResetAlarm::DCmdResetAlarm(QObject *parent)
    : DCmdResetAlarm(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdResetAlarm::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdResetAlarm>(new DCmdResetAlarm(parameters, parent()));
}

bool DCmdResetAlarm::executeTheCommand()
{
    if (!commandExecute())
        return false;
    DQuendoRegister target;
    if (!DQuendoRegister::resolve(*this, QStringLiteral("alarmReset"), DQuendoRegister::Access::Write, target))
        return false;
    if (target.sendToDriver(*this, QStringLiteral("write"), { { QStringLiteral("data"), 1 } },
            DReplyCallback(this, &DCmdResetAlarm::receiveAlarmReset))
        == 0)
        return false;
    return true;
}

bool DCmdResetAlarm::receiveAlarmReset(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    bool written = false;
    const auto values = reply.constFind(c_values);
    if (values == reply.cend()) {
        D_LOG(critical) << "ERROR: Reply data is not in the correct format";
    } else if (values->userType() != QMetaType::QVariantList) {
        D_LOG(critical) << "ERROR: Values list in reply data is not in the correct format";
    } else if (values->toList().isEmpty()) {
        D_LOG(critical) << "ERROR: Reply Values list is empty";
    } else if (values->toList().first().toInt() == 0) {
        // The driver's 0 is a write the controller did not echo back.
        D_LOG(critical) << "ERROR: the controller did not take the alarm reset";
    } else {
        written = true;
    }
    commandSetReply({ { c_doneOk, written } });
    return true;
}

} // namespace QuendoDevice
