/*
 * Turns a requested lock code into a register write and, once that is acknowledged, into a
 * readable lock state. executeTheCommand validates the code, adjusts it if loosening must stay
 * possible, and keeps it in m_wantedLock. rplSetLock uses that member as an index into
 * c_lockStates, so the range check in the first method protects the table access in the second.
 */
#include "d_cmd_setLock.h"

#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/user_text.h>

namespace QuendoDevice {

namespace {

const QString c_values = QStringLiteral("values");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_lockStatus = QStringLiteral("lockStatus");
const QString c_fasteningLocked = QStringLiteral("fasteningLocked");
const QString c_looseningLocked = QStringLiteral("looseningLocked");

// One row per lock code. The position of a row in c_lockStates is its code, so the rows must keep
// their order.
struct LockState
{
    const char *status;
    bool fasteningLocked;
    bool looseningLocked;
};

// The status names the direction that stays allowed.
const LockState c_lockStates[] = {
    { "unlocked", false, false },
    { "locked", true, true },
    { "fastening", false, true },
    { "loosening", true, false },
};
// Last valid index of c_lockStates. Raising it without adding a row would let rplSetLock read past
// the table.
constexpr qint32 c_highestLockCode = 3;

//! The code with loosening left possible.
qint32 keepLooseningFree(qint32 code)
{
    // Code 1 blocks both directions, so fastening alone stays locked (3). Code 2 blocks loosening
    // alone, so nothing is left to lock (0). Codes 0 and 3 already allow loosening and pass
    // through.
    switch (code) {
    case 1:
        return 3;
    case 2:
        return 0;
    default:
        return code;
    }
}

} // namespace

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setLock"), parameters, parent)
{
    setDescription(QStringLiteral("Set the lock state of the screwdriver Driver Lock"));
    declareAParameter(QStringLiteral("lock"), QStringLiteral("ui16"),
        QStringLiteral("Lock state (0: Unlock 1: Lock all directions 2: Lock Loosening 3: Lock "
                       "Fastening)"),
        QString());
    declareAResult(
        c_lockStatus, QStringLiteral("strg"), QStringLiteral("Chaine de caracters indiquant l'etat du lock"));
    declareAResult(c_fasteningLocked, QStringLiteral("bool"), QStringLiteral("Etat du lock en mode serrage"));
    declareAResult(c_looseningLocked, QStringLiteral("bool"), QStringLiteral("Etat du lock en mode desserrage"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("lock done"));
}

DCmdSetLock::DCmdSetLock(QObject *parent)
    : DCmdSetLock(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLock::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLock>(new DCmdSetLock(parameters, parent()));
}

bool DCmdSetLock::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Checked whole, before any narrowing: 65536 must not become an unlock.
    bool numeric = false;
    const QVariant requested = getParameterValue(QStringLiteral("lock"), QVariant());
    qint64 code = requested.toString().trimmed().toLongLong(&numeric);
    // numeric must be tested because toLongLong gives 0 for unreadable text, and 0 is the unlock
    // code. " 2 " passes after trimming, while "2.0" and an empty text are refused.
    if (!numeric || code < 0 || code > c_highestLockCode) {
        D_LOG(critical) << "ERROR: DCmdSetLock: lock code" << requested.toString() << "is not one of 0 to 3";
        //% "the lock code \"%1\" is not one of 0 to 3"
        setFailureDetails(UserText::filled(QT_TRID_NOOP("DCmdSetLock_Lock_code_out_of_range"), { requested.toString() }));
        return false;
    }
    // Done after the range check, so the caller's own code is judged. The result stays within 0 to
    // 3 and remains a valid table index.
    if (getParameterValue(QStringLiteral("unlockLoosening"), false).toBool())
        code = keepLooseningFree(qint32(code));

    // While a code is held, another run writes nothing, so m_wantedLock still names the code whose
    // reply rplSetLock will report.
    if (m_wantedLock != -1) {
        D_LOG(critical) << "WARNING: The lock status is not available for change; old wanted = " << m_wantedLock
                        << ", new =" << code;
        return true;
    }
    // Stored before sending, because the reply handler has no other record of which code was
    // written.
    m_wantedLock = qint32(code);
    if (writeQuendoChannel(*this, "DCmdSetLock", QStringLiteral("lockChange"), m_wantedLock,
            DReplyCallback(this, &DCmdSetLock::rplSetLock))
        == 0)
        return false;
    return true;
}

bool DCmdSetLock::rplSetLock(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_values)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // An empty list is no acknowledgement either.
    if (reply.value(c_values).toList().value(0).toInt() == 0) {
        D_LOG(critical) << "ERROR: Device is not locked as wanted";
        return false;
    }
    // The reply only acknowledges the write, so the state comes from the code sent: 2 gives
    // "fastening", with fasteningLocked false and looseningLocked true.
    const LockState &state = c_lockStates[m_wantedLock];
    commandUpdateResults(
        { { c_lockStatus, QString::fromLatin1(state.status) }, { c_fasteningLocked, state.fasteningLocked },
            { c_looseningLocked, state.looseningLocked }, { c_doneOk, true } });
    return true;
}

} // namespace QuendoDevice
