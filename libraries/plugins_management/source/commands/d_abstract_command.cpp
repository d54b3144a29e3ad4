/*
 * Forwards the work of a command to one DCommandData object, which keeps its parameters, results
 * and instructions, so that a subclass only adds its own steps. The calls are guarded by hasData()
 * and fall back to false, 0 or an empty value, or to -1 for the step order. A command declares its
 * parameters and results when built, is cloned and linked with an order, then executed; the sent,
 * reply and finished slots hand instruction events to the data. Subclasses override execution and
 * finishing, and call commandExecute() and commandFinish() from there.
 */
#include <plugins_management/commands/d_abstract_command.h>

#include "d_command_data.h"
#include <plugins_management/commands/d_order.h>
#include <utilities/d_utilities.h>

DAbstractCommand::DAbstractCommand(const QString &commandName, const QString &stopCommandName,
                                   const QVariantMap &parameters, QObject *parent)
    : DObject(QStringLiteral("DAbsCmd"), parent)
    , m_data(new DCommandData(commandName, stopCommandName, parameters, this))
{
    // Declaring goes through hasData(), so m_data has to be set first, as the initializer list
    // does. A subclass finds this parameter in place when its own constructor body starts;
    // DCmdConnect derives the timeout of its instructions, in milliseconds, from it.
    declareAParameter(QStringLiteral("replyTimeout"), QStringLiteral("uint"), QStringLiteral("Reply timeout"),
                      QVariant(int(9000)));
}

// Passes an empty stop name, which makes isRecurrent() false.
DAbstractCommand::DAbstractCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(commandName, QString(), parameters, parent)
{
}

// The command data is a child and goes with the command.
DAbstractCommand::~DAbstractCommand() = default;

// Logs a critical message on each call that finds the pointer null. Callers put it first in their
// && or ?: expression, so nothing after it dereferences m_data.
bool DAbstractCommand::hasData() const
{
    if (m_data)
        return true;
    D_LOG(critical) << "ERROR: undefined command data pointer";
    return false;
}

bool DAbstractCommand::setDescription(const QString &text)
{
    return hasData() && m_data->setDescription(text);
}

bool DAbstractCommand::declareAParameter(const QString &name, const QString &type, const QString &description,
                                         const QVariant &defaultValue)
{
    return hasData() && m_data->declareParameter(DCommandData::CeParameter, name, type, description, defaultValue);
}

bool DAbstractCommand::declareAResult(const QString &name, const QString &type, const QString &description,
                                      const QVariant &defaultValue)
{
    if (!hasData())
        return false;
    // The default is not part of the declaration: an invalid QVariant goes there, and the real
    // default is stored below as a current value.
    const bool declared = m_data->declareParameter(DCommandData::CeResult, name, type, description, QVariant());
    // An invalid default leaves the result without a stored value, as for "connected" in
    // DCmdConnect. Order id 0 is passed here, where commandUpdateResults() passes the id of the
    // linked order.
    if (defaultValue.isValid())
        m_data->updateResults(0, QVariantMap { { name, defaultValue } });
    // Tells about the declaration only, not about storing the default.
    return declared;
}

bool DAbstractCommand::declareAReturn(const QString &name, const QString &type, const QString &description)
{
    return hasData() && m_data->declareParameter(DCommandData::CeReturn, name, type, description, QVariant());
}

QSharedPointer<ICommand> DAbstractCommand::cloneAndInitTheCommand(const QVariantMap &parameters)
{
    if (!hasData())
        return {};
    const QSharedPointer<ICommand> command = clone(parameters);
    // A clone is a child of its plug-in but belongs to the order that runs
    // it: a plug-in destroyed first lets go of it instead of deleting it
    // under that order. destroyed() comes before the children are deleted.
    auto *object = dynamic_cast<QObject *>(command.data());
    // The clone is the context object of the connection, which therefore disappears with it: if
    // the order drops the clone first, the lambda can no longer run on a deleted object. The
    // connection must stay direct, since a queued call would come after the plug-in has deleted
    // its children. A clone without a parent has nobody else to delete it and needs no hook.
    if (object && object->parent())
        connect(object->parent(), &QObject::destroyed, object, [object] { object->setParent(nullptr); },
                Qt::DirectConnection);
    return command;
}

void DAbstractCommand::linkWithItsOrder(QObject *order)
{
    if (hasData())
        m_data->linkWithItsOrder(order);
}

QString DAbstractCommand::commandName() const
{
    return hasData() ? m_data->commandName() : QString();
}

QString DAbstractCommand::stopCommandName() const
{
    return hasData() ? m_data->stopCommandName() : QString();
}

bool DAbstractCommand::endsWithInstruction(quint64 instructionId) const
{
    Q_UNUSED(instructionId)
    return true;
}

// The base never takes the end of an instruction as a result of the command. DCmdConnect overrides
// this to publish a failed attempt as "connected" = false.
bool DAbstractCommand::takeEndAsOutcome(quint64 instructionId)
{
    Q_UNUSED(instructionId)
    return false;
}

quint64 DAbstractCommand::getOrderId() const
{
    return hasData() ? m_data->orderId() : 0;
}

// Reads the id given as the "orderId" parameter, whereas getOrderId() asks the command data. An
// absent parameter or one that is not a number gives 0.
quint64 DAbstractCommand::getParameterOrderId() const
{
    return hasData() ? getParameterValue(QStringLiteral("orderId"), QVariant(int(0))).toULongLong() : 0;
}

// A stop command name is what marks a command as recurrent: "connect", stopped by "disconnect", is
// one.
bool DAbstractCommand::isRecurrent() const
{
    return hasData() && !m_data->stopCommandName().isEmpty();
}

bool DAbstractCommand::isValid() const
{
    return hasData() && m_data->isValid();
}

QJsonObject DAbstractCommand::description() const
{
    if (!hasData())
        return {};
    QJsonObject description = fullDescription();
    if (description.isEmpty()) {
        D_LOG(critical) << "ERROR: No description found for function :" << m_data->commandName();
        return {};
    }
    // Works on the copy returned by fullDescription(), which keeps "behavior" for its own callers.
    description.remove(QStringLiteral("behavior"));
    return description;
}

QJsonObject DAbstractCommand::fullDescription() const
{
    return hasData() ? m_data->fullDescription() : QJsonObject();
}

QVariantMap DAbstractCommand::commandArguments() const
{
    return hasData() ? m_data->commandArguments() : QVariantMap();
}

// Does no more than the base start. An override such as the one in DCmdConnect calls
// commandExecute() first and adds its instructions only if that succeeds.
bool DAbstractCommand::executeTheCommand()
{
    return hasData() && commandExecute();
}

bool DAbstractCommand::setReply(quint64 instructionId, const QVariantMap &reply)
{
    // addInstruction() returns 0 when it has no instruction to name, so 0 is refused here. Beyond
    // this check the id is not used: the reply is stored for the command as a whole.
    if (!hasData() || instructionId == 0)
        return false;
    return commandSetReply(reply);
}

// The flag is passed by reference down to the command data, so a caller must hand in a variable
// and may find it changed.
bool DAbstractCommand::finishTheCommand(bool &done)
{
    return hasData() && commandFinish(done);
}

QVariant DAbstractCommand::getParameterValue(const QString &name, const QVariant &defaultValue) const
{
    // Without command data the answer is an invalid QVariant, not defaultValue; a caller's
    // toUInt() then gives 0.
    return hasData() ? m_data->getParameterValue(name, defaultValue) : QVariant();
}

QVariant DAbstractCommand::getParameterById(const QString &id, QMetaType::Type type, const QVariant &defaultValue)
{
    return hasData() ? m_data->getParameterById(id, type, defaultValue) : QVariant();
}

QVariant DAbstractCommand::getParametersSection(const QString &section)
{
    return hasData() ? m_data->getParametersSection(section) : QVariant();
}

bool DAbstractCommand::setPluginParameterValue(const QString &name, const QVariant &value)
{
    return hasData() && m_data->setPluginParameterValue(name, value);
}

QStringList DAbstractCommand::getPluginLowersRoles() const
{
    return hasData() ? m_data->getPluginLowersRoles() : QStringList();
}

QStringList DAbstractCommand::getResultVariableName()
{
    return hasData() ? m_data->resultNames() : QStringList();
}

QStringList DAbstractCommand::getChannelsList()
{
    return hasData() ? m_data->channelIds() : QStringList();
}

QVariant DAbstractCommand::getInfoFromChannel(const QString &channel, const QString &field, QMetaType::Type type,
                                              const QVariant &defaultValue)
{
    return hasData() ? m_data->getInfoFromChannel(channel, field, type, defaultValue) : QVariant();
}

QString DAbstractCommand::getLinkedChannel(const QString &value)
{
    return hasData() ? m_data->getLinkedChannel(value) : QString();
}

// Falls back to -1, unlike the id getters, which fall back to 0.
int DAbstractCommand::getStepExecOrder() const
{
    return hasData() ? m_data->getStepExecOrder() : -1;
}

bool DAbstractCommand::hasEndedUndone() const
{
    return hasData() && m_data->hasEndedUndone();
}

QVariantMap DAbstractCommand::resultValues() const
{
    return hasData() ? m_data->resultValues() : QVariantMap();
}

bool DAbstractCommand::commandExecute()
{
    return hasData() && m_data->commandExecute();
}

quint64 DAbstractCommand::addInstruction(const QString &destination, const QString &name,
                                         const QVariantMap &parameters, int timeoutMs,
                                         const DReplyCallback &replyCallback)
{
    return hasData() ? m_data->addInstruction(destination, name, parameters, timeoutMs, replyCallback) : 0;
}

// QUuid::toString() writes the id with its braces, and that form is the destination the command
// data receives.
quint64 DAbstractCommand::addInstruction(const QUuid &destinationId, const QString &name,
                                         const QVariantMap &parameters, int timeoutMs,
                                         const DReplyCallback &replyCallback)
{
    return addInstruction(destinationId.toString(), name, parameters, timeoutMs, replyCallback);
}

bool DAbstractCommand::stopTheInstruction(quint64 instructionId)
{
    return hasData() && m_data->stopTheInstruction(instructionId);
}

QSharedPointer<IInstruction> DAbstractCommand::getInstruction(quint64 instructionId) const
{
    return hasData() ? m_data->instruction(instructionId) : QSharedPointer<IInstruction>();
}

bool DAbstractCommand::commandUpdateResult(const QString &name, const QVariant &value)
{
    return commandUpdateResults(QVariantMap { { name, value } });
}

// Publishes under the id of the linked order, while commandSetReply() stores its values under id
// 0. Choose between the two by whether the values belong to the order or only to the reply.
bool DAbstractCommand::commandUpdateResults(const QVariantMap &results)
{
    return hasData() && m_data->updateResults(m_data->orderId(), results);
}

bool DAbstractCommand::commandSetReply(const QVariantMap &reply)
{
    return hasData() && m_data->updateResults(0, reply);
}

bool DAbstractCommand::commandFinish(bool &done)
{
    return hasData() && m_data->commandFinish(done);
}

void DAbstractCommand::setFailureDetails(const QString &details)
{
    if (hasData())
        m_data->noteFailureDetails(details);
}

QString DAbstractCommand::failureDetails() const
{
    return hasData() ? m_data->failureDetails() : QString();
}

bool DAbstractCommand::commandFinishUndone(bool &done)
{
    if (!hasData())
        return false;
    // The mark is set before finishing, so code that runs during the finish already sees
    // hasEndedUndone() as true.
    m_data->markEndedUndone();
    // Goes through the overridable method, not commandFinish(), so that a subclass still does its
    // own closing steps, such as DCmdConnect withdrawing its "connected" result.
    return finishTheCommand(done);
}

bool DAbstractCommand::declareSpecialCommand(const QString &code, const DSpecialCommandHandler &handler)
{
    return hasData() && m_data->declareSpecialCommand(code, handler);
}

void DAbstractCommand::declareAKeepAliveCallback(const DKeepAliveCallback &callback)
{
    if (hasData())
        m_data->declareAKeepAliveCallback(callback);
}

// This method and the next two differ only in the destination they diffuse to.
bool DAbstractCommand::commandToDisplay(const QString &code, const QVariantMap &data)
{
    return hasData() && m_data->diffuse(DOrder::displayDestination, code, data);
}

bool DAbstractCommand::commandToReport(const QString &code, const QVariantMap &data)
{
    return hasData() && m_data->diffuse(DOrder::reportDestination, code, data);
}

bool DAbstractCommand::commandToSequencer(const QString &code, const QVariantMap &data)
{
    return hasData() && m_data->diffuse(DOrder::sequencerDestination, code, data);
}

quint64 DAbstractCommand::sendAnError(quint64 messageId, IMessenger::EnErrorCode errorCode,
                                      const QVariantMap &errorData) const
{
    return hasData() ? m_data->sendAnError(messageId, errorCode, errorData) : 0;
}

void DAbstractCommand::logToGui(const QList<QVariant> &items)
{
    if (hasData())
        m_data->logToGui(items);
}

void DAbstractCommand::sltInstructionFailed(qulonglong instructionId)
{
    // A failure report (a reply time-out) ends nothing: the instruction
    // still reports its end, which is what finishes the command.
    Q_UNUSED(instructionId)
}

void DAbstractCommand::sltInstructionSent(qulonglong instructionId, qulonglong orderId)
{
    if (hasData())
        m_data->instructionSent(instructionId, orderId);
}

// The map is taken by value, so the slot owns its copy however the signal is delivered.
void DAbstractCommand::sltReplyReceived(qulonglong instructionId, QVariantMap replyData)
{
    if (hasData())
        m_data->replyReceived(instructionId, replyData);
}

void DAbstractCommand::sltInstructionFinished(qulonglong instructionId, bool doneOk)
{
    if (hasData())
        m_data->instructionFinished(instructionId, doneOk);
}

void DAbstractCommand::sltRunSpecialCommand(QUuid src, QString code, QVariantMap data)
{
    if (hasData())
        m_data->runSpecialCommand(src, code, data);
}
