/*
 * Asks the device to lock the tool and turns its answer into "doneOk". executeTheCommand() only
 * sends the request; the outcome is decided in receiveLockStatus(), the callback given with it.
 */
#include "d_cmd_init.h"

#include "d_op_tool_device.h"
#include "d_utilities_log.h"

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_lockStatus = QStringLiteral("lockStatus");
constexpr int c_lockBothDirections = 1;

} // namespace

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Init stanley"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInit::DCmdInit(QObject *parent)
    : DCmdInit(QVariantMap(), parent)
{
}

DCmdInit::~DCmdInit() = default;

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, parent()));
}

bool DCmdInit::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QVariantMap request {
        { QStringLiteral("lock"), c_lockBothDirections },
        { QStringLiteral("spindle_Id"), getParameterValue(QStringLiteral("spindle_Id"), QVariant(int(1))) },
    };
    // A tool that could not be asked to lock is not in its starting state.
    return OpToolDevice::send(*this, QStringLiteral("setLock"), request,
        DReplyCallback(this, &DCmdInit::receiveLockStatus))
        != 0;
}

bool DCmdInit::receiveLockStatus(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto status = reply.constFind(c_lockStatus);
    // Without "lockStatus" there is nothing to judge, so "doneOk" is not written here at all,
    // neither true nor false.
    if (status == reply.constEnd()) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // The match is exact and case-sensitive: "locked" gives true, while "Locked" or an empty text
    // gives false, which is still a result and not an error.
    return commandUpdateResult(c_doneOk, status->toString() == QLatin1String("locked"));
}
