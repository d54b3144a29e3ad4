/*
 * Locks every spindle and boils the answers down to one "doneOk". executeTheCommand() sends the
 * requests with receiveLockStatus() as their callback, and m_lockStates, shared by both, tracks
 * which answers are still due.
 */
#include "d_cmd_init.h"

#include "d_utilities_log.h"

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_lockStatus = QStringLiteral("lockStatus");
constexpr int c_lockBothDirections = 1;

} // namespace

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Init open protocol multispindle tool"));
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
    // A tool that could not be asked to lock is not in its starting state.
    return Multispindle::sendToEverySpindle(*this, QStringLiteral("setLock"),
        { { QStringLiteral("lock"), c_lockBothDirections } }, DReplyCallback(this, &DCmdInit::receiveLockStatus),
        m_lockStates);
}

bool DCmdInit::receiveLockStatus(quint64 instructionId, const QVariantMap &reply)
{
    bool outcome = true;
    if (!m_lockStates.isExpected(instructionId)) {
        D_LOG(critical) << "ERROR: recieved unknown instruction id";
    } else if (!reply.contains(c_lockStatus)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        outcome = false;
    } else {
        // The comparison is exact, so "Locked" counts as not locked. The answer is filed either
        // way, which lets the wait end with "doneOk" false.
        m_lockStates.answer(instructionId, reply.value(c_lockStatus).toString() == QLatin1String("locked"));
    }
    // With three spindles, the first two valid answers return here and the third lets the report
    // through.
    if (lowestLockState() == DSpindleAnswers::CeWaiting)
        return outcome;
    return commandUpdateResult(c_doneOk, lowestLockState() == DSpindleAnswers::CeAwaited);
}
