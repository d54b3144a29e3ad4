/*
 * Locks the tool's spindles and turns their answers into one "doneOk". Executing sends the
 * "setLock" instructions, and m_lockStates gathers what receiveLockStatus() is handed. The result
 * waits for the last spindle.
 */
#include <op_tool/d_cmd_init.h>

namespace OpTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
constexpr int c_lockBothDirections = 1;

} // namespace

DCmdInit::DCmdInit(const QVariantMap &parameters, const QString &description, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
    , m_description(description)
{
    setDescription(description);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInit::DCmdInit(const QString &description, QObject *parent)
    : DCmdInit(QVariantMap(), description, parent)
{
}

DCmdInit::~DCmdInit() = default;

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    // The description goes along because the tool supplies it at construction; the clone could not
    // get it from the parameters.
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, m_description, parent()));
}

bool DCmdInit::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // A tool that could not be asked to lock is not in its starting state.
    return Spindles::sendToEverySpindle(*this, QStringLiteral("setLock"),
        { { QStringLiteral("lock"), c_lockBothDirections } }, DReplyCallback(this, &DCmdInit::receiveLockStatus),
        m_lockStates);
}

bool DCmdInit::receiveLockStatus(quint64 instructionId, const QVariantMap &reply)
{
    const bool outcome = m_lockStates.answerLockStatus(instructionId, reply, QStringLiteral("locked"));
    // A reply without "lockStatus" leaves its spindle waiting, so it ends here with false and no
    // "doneOk". With three spindles in states 3, 2 and 3 the lowest is 2, CeOther, and "doneOk" is
    // false.
    if (m_lockStates.state() == DSpindleAnswers::CeWaiting)
        return outcome;
    return commandUpdateResult(c_doneOk, m_lockStates.state() == DSpindleAnswers::CeAwaited);
}

} // namespace OpTool
