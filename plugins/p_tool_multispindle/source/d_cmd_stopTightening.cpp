#include "d_cmd_stopTightening.h"

#include "d_utilities_log.h"

namespace {

const QString c_lockStatus = QStringLiteral("lockStatus");
constexpr int c_lockBothDirections = 1;

} // namespace

DCmdStopTightening::DCmdStopTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("stopTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAResult(c_lockStatus, QStringLiteral("strg"), QStringLiteral("Locking status from Quendo"));
}

DCmdStopTightening::DCmdStopTightening(QObject *parent)
    : DCmdStopTightening(QVariantMap(), parent)
{
}

DCmdStopTightening::~DCmdStopTightening() = default;

QSharedPointer<ICommand> DCmdStopTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStopTightening>(new DCmdStopTightening(parameters, parent()));
}

bool DCmdStopTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    return Multispindle::sendToEverySpindle(*this, QStringLiteral("setLock"),
        { { QStringLiteral("lock"), c_lockBothDirections } },
        DReplyCallback(this, &DCmdStopTightening::receiveLockStatus), m_lockStates);
}

bool DCmdStopTightening::receiveLockStatus(quint64 instructionId, const QVariantMap &reply)
{
    bool outcome = true;
    if (!m_lockStates.isExpected(instructionId)) {
        D_LOG(critical) << "ERROR: recieved unknown instruction id";
    } else if (!reply.contains(c_lockStatus)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        outcome = false;
    } else {
        m_lockStates.answer(instructionId, reply.value(c_lockStatus).toString() == QLatin1String("locked"));
    }
    switch (m_lockStates.state()) {
    case DSpindleAnswers::CeWaiting:
        return outcome;
    case DSpindleAnswers::CeOther:
        return commandUpdateResult(c_lockStatus, QStringLiteral("unlocked"));
    case DSpindleAnswers::CeAwaited:
        break;
    }
    return commandUpdateResult(c_lockStatus, QStringLiteral("locked"));
}
