#include <plugins_management/bus/d_instruction.h>

#include <plugins_management/bus/d_shared_child.h>
#include <plugins_management/commands/d_abstract_command.h>

#include <utilities/kernel/d_id_builder.h>
#include <utilities/logging/d_utilities_log.h>

namespace {

constexpr auto C_queuedUnique = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);

} // namespace

QSharedPointer<IInstruction> DInstruction::create(qulonglong parentOrderId, const QUuid &destinationId,
                                                  const QString &commandName, const QVariantMap &parameters,
                                                  int timeout, QSharedPointer<DMessenger> messenger,
                                                  QObject *parentCommand, QObject *parent)
{
    auto *instruction = new DInstruction(parentOrderId, destinationId, commandName, parameters, timeout,
                                         std::move(messenger), parentCommand, parent);
    return makeSharedChild(instruction);
}

DInstruction::DInstruction(qulonglong parentOrderId, const QUuid &destinationId, const QString &commandName,
                           const QVariantMap &parameters, int timeout, QSharedPointer<DMessenger> messenger,
                           QObject *parentCommand, QObject *parent)
    : DObject(QStringLiteral("DInstr"), parent)
    , m_instructionId(DIdBuilder::getInstance()->getId64())
    , m_parentOrderId(parentOrderId)
    , m_destinationId(destinationId)
    , m_commandName(commandName)
    , m_parameters(parameters)
    , m_timeout(timeout)
    , m_messenger(std::move(messenger))
    , m_finishTimer(QStringLiteral("DInstruction::m_finishTimer"), this)
    , m_replyTimer(QStringLiteral("DInstruction::m_replyTimer"), this)
{
    m_timersConfigured = setUp(parentCommand);
}

DInstruction::~DInstruction()
{
    // Replies that the order still sends are acknowledged by the messenger
    // and go no further.
    if (m_messenger)
        m_messenger->addInstructionToIgnore(DMessenger::ignoreKey(m_orderId, m_destinationId));
}

bool DInstruction::setUp(QObject *parentCommand)
{
    if (!parentCommand) {
        D_LOG(critical) << "ERROR: Failure to get the pointer of the parent command" << m_commandName;
        return false;
    }

    int errorCode = 0;
    // A command is joined by its slots' addresses: looking four slots up by
    // name, for every instruction of every order, costs more than sending it.
    if (auto *command = qobject_cast<DAbstractCommand *>(parentCommand)) {
        if (!connect(this, &DInstruction::sigInstructionFailed, command, &DAbstractCommand::sltInstructionFailed,
                     C_queuedUnique))
            errorCode |= 0x1;
        if (!connect(this, &DInstruction::sigInstructionFinished, command,
                     &DAbstractCommand::sltInstructionFinished, C_queuedUnique))
            errorCode |= 0x2;
        if (!connect(this, &DInstruction::sigInstructionSent, command, &DAbstractCommand::sltInstructionSent,
                     C_queuedUnique))
            errorCode |= 0x4;
        if (!connect(this, &DInstruction::sigReplyReceived, command, &DAbstractCommand::sltReplyReceived,
                     C_queuedUnique))
            errorCode |= 0x8;
    } else {
        if (!connect(this, SIGNAL(sigInstructionFailed(qulonglong)), parentCommand,
                     SLOT(sltInstructionFailed(qulonglong)), C_queuedUnique))
            errorCode |= 0x1;
        if (!connect(this, SIGNAL(sigInstructionFinished(qulonglong, bool)), parentCommand,
                     SLOT(sltInstructionFinished(qulonglong, bool)), C_queuedUnique))
            errorCode |= 0x2;
        if (!connect(this, SIGNAL(sigInstructionSent(qulonglong, qulonglong)), parentCommand,
                     SLOT(sltInstructionSent(qulonglong, qulonglong)), C_queuedUnique))
            errorCode |= 0x4;
        if (!connect(this, SIGNAL(sigReplyReceived(qulonglong, QVariantMap)), parentCommand,
                     SLOT(sltReplyReceived(qulonglong, QVariantMap)), C_queuedUnique))
            errorCode |= 0x8;
    }
    if (errorCode != 0) {
        D_LOG(critical) << "ERROR: Failure to connect instruction object" << parentCommand << "to" << this
                        << ", errorCode =" << Qt::hex << errorCode;
        return false;
    }

    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer";
        return false;
    }

    DMessenger *messenger = m_messenger.data();
    if (!connect(messenger, &DMessenger::sigReceiveAnError, this, &DInstruction::sltReceiveAnError,
                 C_queuedUnique))
        errorCode |= 0x1;
    if (!connect(messenger, &DMessenger::sigReceiveAnInstructionAcknowledge, this,
                 &DInstruction::sltReceiveAnInstructionAcknowledge, C_queuedUnique))
        errorCode |= 0x2;
    if (!connect(messenger, &DMessenger::sigReceiveAnOrderReply, this, &DInstruction::sltReceiveAnOrderReply,
                 C_queuedUnique))
        errorCode |= 0x4;
    if (!connect(messenger, &DMessenger::sigReceiveABusError, this, &DInstruction::sltReceiveABusError,
                 C_queuedUnique))
        errorCode |= 0x8;
    if (errorCode != 0) {
        D_LOG(critical) << "ERROR: Failure to connect plugins manager object" << messenger << "to" << this
                        << ", errorCode =" << Qt::hex << errorCode;
        return false;
    }

    m_finishTimer.setInterval(finishTimeoutFor(m_timeout));
    m_finishTimer.setSingleShot(true);
    connect(&m_finishTimer, &QTimer::timeout, this, &DInstruction::finishTimeoutOccurred);
    m_replyTimer.setInterval(m_timeout);
    m_replyTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &DInstruction::replyTimeoutOccurred);
    updateObjectNameSuffix(m_instructionId, m_commandName);
    return true;
}

int DInstruction::finishTimeoutFor(int replyTimeout)
{
    return static_cast<int>(replyTimeout * 1.6);
}

void DInstruction::executeTheInstruction()
{
    if (m_stopRequested || m_finished) {
        D_LOG(critical) << "ERROR: Instruction have to stopped, it cannot be executed";
        return;
    }
    m_messageId = sendTheInstruction(m_commandName, m_parameters, m_timeout);
}

void DInstruction::stopTheInstruction()
{
    if (m_finished)
        return;
    m_stopRequested = true;
    if (m_messageId == 0) {
        finish();
        return;
    }
    // One stop per order: a destination whose last Reply comes in after the
    // stop went out would otherwise get a second one for an order it has
    // already dropped, and the first stop's acknowledgement would go unseen.
    if (m_stopMessageId != 0)
        return;
    if (m_orderId != 0 && !m_stopCommandName.isEmpty())
        m_stopMessageId = sendTheInstruction(m_stopCommandName, stopParameters(), 0);
    // Not acknowledged yet, or not recurrent: a later acknowledgement calls
    // this again, and the finish timer ends the instruction if nothing does.
    if (m_timersConfigured)
        m_finishTimer.start();
}

qulonglong DInstruction::sendTheInstruction(const QString &commandName, const QVariantMap &parameters, int timeout)
{
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger object";
        return 0;
    }
    if (m_finished)
        return 0;
    const qulonglong msgId = postTheInstruction(commandName, parameters, timeout);
    // An instruction whose set-up failed has no interval to wait for.
    if (m_timersConfigured)
        m_replyTimer.start();
    return msgId;
}

qulonglong DInstruction::postTheInstruction(const QString &commandName, const QVariantMap &parameters, int timeout)
{
    QVariantMap sentParameters = parameters;
    sentParameters.insert(QStringLiteral("parentInstructionId"), m_instructionId);
    return m_messenger->sendAnInstruction(m_parentOrderId, m_destinationId, commandName, sentParameters, timeout);
}

QVariantMap DInstruction::stopParameters() const
{
    return { { QStringLiteral("orderId"), m_orderId } };
}

void DInstruction::sltReceiveAnError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                                     const QVariantMap &errorData)
{
    // The messenger's own report that the Instruction was never
    // acknowledged means that no element took it: no order runs, nothing
    // will ever answer, and left waiting the command would never end.
    if (src.isNull()) {
        if (messageId == 0 || messageId != m_messageId || errorCode != IMessenger::CeNotAcknowledged
            || m_acknowledged || m_finished)
            return;
        m_errorDetails = QStringLiteral("No element took the instruction \"%1\"").arg(m_commandName);
        endUndone();
        return;
    }
    // Addressed to this endpoint, it is the destination's word about its
    // own order, whatever its code.
    takeDestinationError(messageId, src, errorCode, errorData);
}

void DInstruction::sltReceiveABusError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                                       const QVariantMap &errorData)
{
    // A reply time-out on the bus is always a sender's report about its own instruction.
    if (errorCode != IMessenger::CeReplyTimeout)
        takeDestinationError(messageId, src, errorCode, errorData);
}

void DInstruction::takeDestinationError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                                        const QVariantMap &errorData)
{
    // Only the destination answers for the instruction. One that an Error
    // ended already waits only for the stop of its order.
    if (m_finished || !m_doneOk || src != m_destinationId || !isAboutThisInstruction(messageId, errorData))
        return;
    D_LOG(critical) << "ERROR: Instruction" << m_commandName << "(instructionId =" << m_instructionId
                    << ") answered with the error" << int(errorCode) << "by" << m_destinationId.toString();
    // The destination's own words, when it gave any, are what its caller's
    // callers get to see.
    m_errorDetails = errorData.value(QStringLiteral("errDetails")).toString();
    if (m_errorDetails.isEmpty())
        m_errorDetails = QStringLiteral("\"%1\" ended with the error %2").arg(m_commandName).arg(int(errorCode));
    endUndone();
}

bool DInstruction::isAboutThisInstruction(qulonglong messageId, const QVariantMap &errorData) const
{
    // An Error names the Instruction message it answers, or, once the order
    // runs, the order: as its message id (an element files a running order
    // under its id) or, without a message id, in its data. Anything else may
    // be about another instruction to the same element and is left alone.
    if (messageId == 0)
        return m_orderId != 0 && errorData.value(QStringLiteral("orderId")).toULongLong() == m_orderId;
    return messageId == m_messageId || (m_orderId != 0 && messageId == m_orderId);
}

void DInstruction::sltReceiveAnInstructionAcknowledge(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                                      const QString &stopCommandName)
{
    Q_UNUSED(src)
    if (messageId != 0 && messageId == m_messageId) {
        const bool firstAcknowledge = !m_acknowledged;
        m_acknowledged = true;
        m_stopCommandName = stopCommandName;
        if (m_orderId != 0)
            return;
        if (orderId == 0) {
            // The destination refused the instruction: no order runs, so no
            // reply will come. Left waiting, the command would never end.
            if (firstAcknowledge && !m_finished) {
                m_errorDetails = QStringLiteral("The instruction \"%1\" was refused").arg(m_commandName);
                endUndone();
            }
            return;
        }
        m_orderId = orderId;
        if (m_finished) {
            // Ended before its order was known: a recurrent order would run
            // on at its element for good.
            if (isRecurrent() && m_stopMessageId == 0 && m_messenger)
                m_stopMessageId = postTheInstruction(m_stopCommandName, stopParameters(), 0);
        } else if (m_stopRequested) {
            stopTheInstruction();
        } else {
            emit sigInstructionSent(m_instructionId, orderId);
        }
    } else if (messageId != 0 && messageId == m_stopMessageId) {
        finish();
    }
}

void DInstruction::sltReceiveAnOrderReply(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                          const QVariantMap &replyData)
{
    if (orderId == 0 || orderId != m_orderId || src != m_destinationId)
        return;

    const bool recurrent = !m_stopCommandName.isEmpty();
    if (!recurrent) {
        m_replyTimer.stop();
    } else if (replyData.contains(QStringLiteral("orderFinished"))) {
        if (replyData.value(QStringLiteral("orderFinished")).toULongLong() == orderId) {
            m_replyTimer.stop();
            // An order that ended on its own with "doneOk" false (refused,
            // or failed at its destination) ended undone: its sender's
            // command is told so, as for an Error.
            if (!m_stopRequested && replyData.contains(QStringLiteral("doneOk"))
                && !replyData.value(QStringLiteral("doneOk")).toBool()) {
                m_doneOk = false;
                m_errorDetails = replyData.value(QStringLiteral("errDetails")).toString();
            }
            stopTheInstruction();
        }
    } else if (m_timersConfigured) {
        m_replyTimer.start();
    }

    if (m_messenger)
        m_messenger->sendAReplyAcknowledge(messageId, m_destinationId, m_orderId);
    else
        D_LOG(critical) << "ERROR: Failure to get the messenger object";

    // A reply after the end (a one-shot order answering after its
    // time-out, or repeating itself) has nobody left to go to.
    if (!recurrent) {
        if (!m_finished) {
            emit sigReplyReceived(m_instructionId, replyData);
            finish();
        }
    } else if (!m_stopRequested && !m_finished) {
        emit sigReplyReceived(m_instructionId, replyData);
    }
}

void DInstruction::finish()
{
    m_replyTimer.stop();
    if (m_finished)
        return;
    m_finished = true;
    m_finishTimer.stop();
    emit sigInstructionFinished(m_instructionId, m_doneOk);
}

void DInstruction::endUndone()
{
    m_doneOk = false;
    emit sigInstructionFailed(m_instructionId);
    if (isRecurrent() && m_orderId != 0 && !m_stopRequested) {
        stopTheInstruction();
        return;
    }
    finish();
}

void DInstruction::finishTimeoutOccurred()
{
    finish();
}

void DInstruction::replyTimeoutOccurred()
{
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger object";
    } else if (!m_finished) {
        m_messenger->sendAnError(m_messageId, IMessenger::CeReplyTimeout,
                                 { { QStringLiteral("destinationId"), m_destinationId },
                                   { QStringLiteral("commandName"), m_commandName },
                                   { QStringLiteral("instructionParameters"), m_parameters },
                                   { QStringLiteral("orderId"), m_orderId } });
    }
    // Only a recurrent order renews the time-out by replying: a one-shot
    // one that has not answered in time is given up, or its command would
    // wait for ever. A stopped one ends with its stop, and a time-out of 0
    // sets no limit to give up at.
    if (m_finished || m_stopRequested || isRecurrent() || m_timeout <= 0) {
        emit sigInstructionFailed(m_instructionId);
        return;
    }
    m_errorDetails = QStringLiteral("No reply to \"%1\" within %2 ms").arg(m_commandName).arg(m_timeout);
    endUndone();
}

DInstructionInfo::DInstructionInfo(const QUuid &destinationId, const QString &commandName,
                                   const DReplyCallback &replyCallback, int timeout,
                                   const DErrorCallback &errorCallback, qulonglong messageId, QObject *parent)
    : QObject(parent)
    , m_destinationId(destinationId)
    , m_replyCallback(replyCallback)
    , m_errorCallback(errorCallback)
    , m_timeout(timeout)
    , m_messageId(messageId)
    , m_instructionId(messageId != 0 ? DIdBuilder::getInstance()->getId64() : 0)
    , m_commandName(commandName)
    , m_stopTimer(new DTimer(QStringLiteral("DInstructionInfo::m_stopTimer"), this))
{
    m_stopTimer->setSingleShot(true);
    connect(m_stopTimer, &QTimer::timeout, this, &DInstructionInfo::deleteInstruction);
}

bool DInstructionInfo::setAcknowledge(qulonglong orderId, const QString &stopCommandName)
{
    m_orderId = orderId;
    m_stopCommandName = stopCommandName;
    return isRecurrent();
}

void DInstructionInfo::sltStop(bool now)
{
    m_stopped = true;
    if (m_stopTimer.isNull())
        return;
    // The record's own timer arms the deletion, so that a second stop re-arms
    // it instead of deleting, and announcing, the record twice.
    m_stopTimer->start(now ? 10 : m_timeout);
}

void DInstructionInfo::deleteInstruction()
{
    m_stopTimer.clear();
    emit instructionDeleted(m_instructionId, m_orderId);
    deleteLater();
}

void DInstructionInfo::destroy()
{
    deleteLater();
}
