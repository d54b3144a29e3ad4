#include <plugins_management/plugin/d_abstract_plugin_backend.h>

#include <plugins_management/bus/d_bus_relay.h>
#include "d_plugin_tables.h"
#include <plugins_management/plugin/d_plugins_manager.h>

#include <utilities/logging/d_utilities_log.h>

DAbstractPluginBackend::DAbstractPluginBackend(const QString &className, QObject *parent)
    : DObject(className, parent)
    , m_messengerId(QUuid::createUuid())
{
    init();
}

DAbstractPluginBackend::~DAbstractPluginBackend() = default;

void DAbstractPluginBackend::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void DAbstractPluginBackend::setObjectId(const QString &objectId)
{
    if (m_objectId == objectId)
        return;
    m_objectId = objectId;
    emit objectIdChanged();
    if (!m_initialized)
        init();
}

void DAbstractPluginBackend::setReference(const QString &reference)
{
    if (m_reference == reference)
        return;
    m_reference = reference;
    emit referenceChanged();
}

void DAbstractPluginBackend::setIsConnected(bool isConnected)
{
    if (m_isConnected == isConnected)
        return;
    m_isConnected = isConnected;
    emit isConnectedChanged();
}

bool DAbstractPluginBackend::init()
{
    m_initialized = false;
    if (m_objectId.isEmpty())
        return false;

    if (!m_messenger) {
        m_messenger = DMessenger::createAndInitMessenger(objectName(), m_messengerId, this);
        if (!m_messenger) {
            D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
            return false;
        }
    }
    QObject *manager = getPluginsManagerToConnect();
    if (!manager) {
        // A panel shown without plug-ins still works, with nothing to send to.
        emit abstractBackendInitialized();
        m_initialized = true;
        return true;
    }
    // A later initialisation after a failed one keeps the connections made:
    // being unique, they could not be made twice.
    if (m_messengerManager != manager) {
        if (!m_messenger->connectToManager())
            return false;
        m_messengerManager = manager;
    }
    if (m_connectedManager != manager) {
        if (!connectToManagerSignals(manager))
            return false;
        m_connectedManager = manager;
    }

    // One runner for the life of the back-end: a second one on the same
    // messenger would take the answers meant for the treatments of the first.
    if (!m_instructionRunner)
        m_instructionRunner = new DInstructionRunner(m_messenger, this);
    const QSharedPointer<IPluginsManager> queries = getPluginsManager();
    element = queries ? queries->getElement(QUuid(m_objectId)) : pDElement();
    if (!element)
        return false;
    setIsConnected(element->isConnected());
    m_initialized = true;
    emit abstractBackendInitialized();
    return true;
}

bool DAbstractPluginBackend::connectToManagerSignals(QObject *manager)
{
    auto *pluginsManager = qobject_cast<DPluginsManager *>(manager);
    // A tap in front of the manager (a bus relay) carries its messages,
    // not its signals: those come from the manager itself.
    if (!pluginsManager)
        pluginsManager = dynamic_cast<DPluginsManager *>(getPluginsManager().data());
    const bool connected = pluginsManager
        && connect(pluginsManager, &DPluginsManager::sigPluginConnectionChanged, this,
                   &DAbstractPluginBackend::sltElementConnectionChanged,
                   QueuedUniqueConnection);
    if (!connected) {
        D_LOG(critical) << "ERROR: Failure to make connections between" << manager << "and the workspace" << this
                        << "; errorCode =" << QString::number(16, 16);
        return false;
    }
    return true;
}

quint64 DAbstractPluginBackend::sendAnInstruction(const QString &name, const QVariantMap &parameters,
                                                  const DReplyCallback &replyCallback, int timeoutMs,
                                                  const DErrorCallback &errorCallback)
{
    return sendAnInstructionToDestination(QString(), name, parameters, replyCallback, timeoutMs, errorCallback);
}

quint64 DAbstractPluginBackend::sendAnInstructionToDestination(const QString &destination, const QString &name,
                                                               const QVariantMap &parameters,
                                                               const DReplyCallback &replyCallback, int timeoutMs,
                                                               const DErrorCallback &errorCallback)
{
    if (!m_instructionRunner)
        return 0;
    const QString target = destination.isEmpty() ? m_objectId : destination;
    return m_instructionRunner->sendAnInstruction(target, name, parameters, replyCallback, timeoutMs, errorCallback);
}

bool DAbstractPluginBackend::stopTheInstruction(quint64 instructionId)
{
    return m_instructionRunner && m_instructionRunner->stopTheInstruction(instructionId) != 0;
}

bool DAbstractPluginBackend::isReccurrentInstruction(quint64 instructionId) const
{
    return m_instructionRunner && m_instructionRunner->isReccurrentInstruction(instructionId);
}

bool DAbstractPluginBackend::queueTreatment(int index, const QString &command, const QVariantMap &parameters)
{
    if (m_treatments.contains(index))
        return false;
    m_treatments.insert(index, Treatment { command, parameters, 0 });
    sendNextTreatment();
    return true;
}

bool DAbstractPluginBackend::isTreatmentPending(int index) const
{
    return m_treatments.contains(index);
}

bool DAbstractPluginBackend::hasPendingTreatments() const
{
    return !m_treatments.isEmpty();
}

void DAbstractPluginBackend::sendNextTreatment()
{
    if (!m_instructionRunner)
        return;
    for (auto it = m_treatments.begin(); it != m_treatments.end(); ++it) {
        if (it->instructionId != 0)
            continue;
        const quint64 instructionId = m_instructionRunner->sendAnInstruction(
            m_objectId, it->command, it->parameters, DReplyCallback(this, &DAbstractPluginBackend::cbTreatmentReply),
            -1, DErrorCallback(this, &DAbstractPluginBackend::cbTreatmentError));
        if (instructionId != 0) {
            it->instructionId = instructionId;
            m_treatmentIndexes.insert(instructionId, it.key());
            return;
        }
    }
}

bool DAbstractPluginBackend::cbTreatmentReply(quint64 instructionId, const QVariantMap &reply)
{
    const auto found = m_treatmentIndexes.constFind(instructionId);
    if (found == m_treatmentIndexes.constEnd())
        return false;
    const int index = found.value();
    const QString command = m_treatments.value(index).command;
    const bool result = applyTreatmentReply(index, command, reply);
    if (m_instructionRunner)
        m_instructionRunner->stopTheInstruction(instructionId);
    releaseTreatment(instructionId, index, command, result);
    return result;
}

bool DAbstractPluginBackend::cbTreatmentError(quint64 instructionId, IMessenger::EnErrorCode errorCode,
                                              const QVariantMap &errorData)
{
    Q_UNUSED(errorData)
    const auto found = m_treatmentIndexes.constFind(instructionId);
    if (found == m_treatmentIndexes.constEnd())
        return false;
    const int index = found.value();
    const QString command = m_treatments.value(index).command;
    D_LOG(warning) << "WARNING: treatment" << index << command << "ended with error" << int(errorCode);
    releaseTreatment(instructionId, index, command, false);
    return true;
}

void DAbstractPluginBackend::releaseTreatment(quint64 instructionId, int index, const QString &command, bool result)
{
    m_treatmentIndexes.remove(instructionId);
    m_treatments.remove(index);
    treatmentReleased(index, command, result);
    sendNextTreatment();
}

bool DAbstractPluginBackend::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    Q_UNUSED(index)
    Q_UNUSED(command)
    return reply.value(QStringLiteral("doneOk"), false).toBool();
}

void DAbstractPluginBackend::treatmentReleased(int index, const QString &command, bool result)
{
    Q_UNUSED(index)
    Q_UNUSED(command)
    Q_UNUSED(result)
}

void DAbstractPluginBackend::sltElementConnectionChanged(const QUuid &objectId, bool isConnected)
{
    if (objectId != QUuid(m_objectId))
        return;
    setIsConnected(isConnected);
}
