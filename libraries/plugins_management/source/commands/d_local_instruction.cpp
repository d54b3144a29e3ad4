#include <plugins_management/commands/d_local_instruction.h>

#include <plugins_management/commands/d_abstract_command.h>
#include <utilities/kernel/d_id_builder.h>
#include <plugins_management/bus/d_instruction.h>
#include <plugins_management/workers/d_local_destination.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/bus/d_shared_child.h>
#include <utilities/d_utilities.h>

#include <QStringBuilder>

QSharedPointer<IInstruction> DLocalInstruction::create(quint64 parentOrderId, DLocalDestination *destination,
                                                       const QString &commandName, const QVariantMap &parameters,
                                                       int timeout, const QSharedPointer<DMessenger> &messenger,
                                                       QObject *parentCommand, QObject *parent)
{
    return makeSharedChild(new DLocalInstruction(parentOrderId, destination, commandName, parameters, timeout,
                                                 messenger, parentCommand, parent));
}

DLocalInstruction::DLocalInstruction(quint64 parentOrderId, DLocalDestination *destination,
                                     const QString &commandName, const QVariantMap &parameters, int timeout,
                                     const QSharedPointer<DMessenger> &messenger, QObject *parentCommand,
                                     QObject *parent)
    : DLocalInstruction(DIdBuilder::getInstance()->getId64(), parentOrderId, destination, commandName, parameters,
                        timeout, messenger, parentCommand, parent)
{
}

// Named with its id from the start: a rename would rename its timer too.
DLocalInstruction::DLocalInstruction(quint64 instructionId, quint64 parentOrderId, DLocalDestination *destination,
                                     const QString &commandName, const QVariantMap &parameters, int timeout,
                                     const QSharedPointer<DMessenger> &messenger, QObject *parentCommand,
                                     QObject *parent)
    : DObject(QStringLiteral("DLocInstr"), QString::number(instructionId) % QLatin1Char('(') % commandName % QLatin1Char(')'),
              parent)
    , m_instructionId(instructionId)
    , m_parentOrderId(parentOrderId)
    , m_destination(destination)
    , m_commandName(commandName)
    , m_parameters(parameters)
    , m_timeout(timeout)
    , m_messenger(messenger)
    , m_finishTimer(DInstruction::finishTimeoutFor(timeout))
    , m_replyTimer(timeout)
{
    if (!parentCommand) {
        D_LOG(critical) << "ERROR: Failure to get the pointer of the parent command" << m_commandName;
        return;
    }
    if (!connectToCommand(parentCommand))
        return;
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer";
        return;
    }
    // The destination already hands on the worker's reports one event-loop
    // turn later and in their order: taking them at once on its thread keeps
    // that order and saves each reply one more turn. What the instruction
    // reports to its command stays queued.
    const auto type = static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::UniqueConnection);
    if (!m_destination) {
        D_LOG(critical) << "ERROR: Failure to get the local destination pointer for the command" << m_commandName;
    } else {
        int errorCode = 0;
        if (!connect(m_destination, &DLocalDestination::sigReceiveAnOrderReply, this,
                     &DLocalInstruction::localOrderReplied, type))
            errorCode |= 0x1;
        if (!connect(m_destination, &DLocalDestination::sigOrderFinished, this,
                     &DLocalInstruction::localOrderFinished, type))
            errorCode |= 0x2;
        if (!connect(m_destination, &DLocalDestination::sigOrderFailed, this, &DLocalInstruction::localOrderFailed,
                     type))
            errorCode |= 0x4;
        if (errorCode)
            D_LOG(critical) << "ERROR: Failure to connect instruction object" << m_destination << "to" << this
                            << ", errorCode =" << Qt::hex << errorCode;
    }
}

int DLocalInstruction::finishTimeout() const
{
    return DInstruction::finishTimeoutFor(m_timeout);
}

bool DLocalInstruction::connectToCommand(QObject *parentCommand)
{
    auto *command = qobject_cast<DAbstractCommand *>(parentCommand);
    int errorCode = 0;
    const auto type = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    if (!command || !connect(this, &DLocalInstruction::sigInstructionFailed, command,
                             &DAbstractCommand::sltInstructionFailed, type))
        errorCode |= 0x1;
    if (!command || !connect(this, &DLocalInstruction::sigInstructionFinished, command,
                             &DAbstractCommand::sltInstructionFinished, type))
        errorCode |= 0x2;
    if (!command || !connect(this, &DLocalInstruction::sigInstructionSent, command,
                             &DAbstractCommand::sltInstructionSent, type))
        errorCode |= 0x4;
    if (!command || !connect(this, &DLocalInstruction::sigReplyReceived, command,
                             &DAbstractCommand::sltReplyReceived, type))
        errorCode |= 0x8;
    if (errorCode) {
        D_LOG(critical) << "ERROR: Failure to connect instruction object" << parentCommand << "to" << this
                        << ", errorCode =" << Qt::hex << errorCode;
        return false;
    }
    return true;
}

void DLocalInstruction::executeTheInstruction()
{
    if (m_stopRequested || m_finished) {
        D_LOG(critical) << "ERROR: Failure to execute the instruction, it's stopping or stopped, instructionId ="
                        << m_instructionId << ", commandName =" << m_commandName << ", cmdPrms ="
                        << convVariantMapToString(m_parameters);
        emit sigInstructionFailed(m_instructionId);
        return;
    }
    m_orderId = m_destination ? m_destination->startOrder(m_commandName, m_parameters, m_timeout) : 0;
    // A worker that never reports would leave the command waiting in
    // silence; the reply time-out at least puts that on the bus.
    if (m_orderId != 0 && m_timeout > 0)
        m_replyTimer.start(this);
    emit sigInstructionSent(m_instructionId, m_orderId);
    // Without a destination nothing runs, and with no order id the command
    // cannot even stop it: left waiting, the command would never end.
    if (!m_destination)
        finish(false);
}

void DLocalInstruction::stopTheInstruction()
{
    if (m_finished)
        return;
    m_stopRequested = true;
    if (m_destination)
        m_destination->stopOrder(m_orderId);
    m_finishTimer.start(this);
}

QString DLocalInstruction::commandName() const
{
    return m_commandName;
}

qulonglong DLocalInstruction::getInstructionId() const
{
    return m_instructionId;
}

qulonglong DLocalInstruction::getOrderId() const
{
    return m_orderId;
}

bool DLocalInstruction::isRecurrent() const
{
    return m_parameters.value(QStringLiteral("recurrent")).toBool()
        || m_parameters.value(QStringLiteral("subscription")).toBool();
}

void DLocalInstruction::localOrderReplied(qulonglong orderId, QVariantMap replyData)
{
    if (orderId != m_orderId)
        return;
    if (m_replyTimer.isActive())
        m_replyTimer.start(this);
    emit sigReplyReceived(m_instructionId, replyData);
}

void DLocalInstruction::localOrderFinished(qulonglong orderId, bool doneOk)
{
    if (orderId != m_orderId)
        return;
    finish(doneOk);
}

void DLocalInstruction::localOrderFailed(qulonglong orderId, const QString &details)
{
    if (orderId == m_orderId && !m_finished)
        m_errorDetails = details;
}

void DLocalInstruction::timerEvent(QTimerEvent *event)
{
    if (m_finishTimer.takeTimeout(event))
        finishTimeoutOccurred();
    else if (m_replyTimer.takeTimeout(event))
        replyTimeoutOccurred();
    else
        DObject::timerEvent(event);
}

void DLocalInstruction::finishTimeoutOccurred()
{
    finish(true);
}

void DLocalInstruction::finish(bool doneOk)
{
    m_replyTimer.stop();
    if (m_finished)
        return;
    m_finished = true;
    m_finishTimer.stop();
    emit sigInstructionFinished(m_instructionId, doneOk);
}

void DLocalInstruction::replyTimeoutOccurred()
{
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger object";
    } else if (!m_finished) {
        m_messenger->sendAnError(m_instructionId, IMessenger::CeReplyTimeout,
                                 { { QStringLiteral("commandName"), m_commandName },
                                   { QStringLiteral("instructionParameters"), m_parameters } });
    }
    emit sigInstructionFailed(m_instructionId);
}
