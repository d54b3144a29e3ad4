/*
 * Locks the spindles through one "setLock" instruction each and turns their answers into a single
 * result. The shared state is m_lockStates: executeTheCommand() hands it to the sending helper,
 * and receiveLockStatus() feeds every reply into it and reads back the combined state. A result is
 * written as soon as that state is no longer waiting.
 */
#include "d_cmd_stopTightening.h"

namespace MultispindleTool {

using namespace OpTool;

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
    // The copy starts with its own empty m_lockStates, so answers gathered here do not leak into
    // it.
    return QSharedPointer<DCmdStopTightening>(new DCmdStopTightening(parameters, parent()));
}

bool DCmdStopTightening::executeTheCommand()
{
    // The base class step comes first; if it fails, no spindle gets an instruction.
    if (!commandExecute())
        return false;
    return Spindles::sendToEverySpindle(*this, QStringLiteral("setLock"),
        { { QStringLiteral("lock"), c_lockBothDirections } },
        DReplyCallback(this, &DCmdStopTightening::receiveLockStatus), m_lockStates);
}

bool DCmdStopTightening::receiveLockStatus(quint64 instructionId, const QVariantMap &reply)
{
    // The match is on "locked": with the answers "locked" and "Locked" the state becomes CeOther,
    // which gives "unlocked".
    const bool outcome = m_lockStates.answerLockStatus(instructionId, reply, QStringLiteral("locked"));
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

} // namespace MultispindleTool
