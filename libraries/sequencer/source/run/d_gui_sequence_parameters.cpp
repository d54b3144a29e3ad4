#include <sequencer/run/d_gui_sequence.h>

#include <sequencer/run/d_sequence_node.h>

#include <access_management/access_control_manager.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <utilities/logging/d_utilities_log.h>

#include <QReadLocker>
#include <QSet>

namespace {
const QString c_stepIdsKey = QStringLiteral("stepIds");
const QString c_stepNamesKey = QStringLiteral("stepNames");
} // namespace

QVariantMap DGuiSequence::sltUpdateSequenceParameters(QVariantMap parameters)
{
    // Only what the steps publish is kept; the built-in values are made afresh for each answer.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        m_sequenceData.insert(it.key(), it.value());

    QVariantMap answer = m_sequenceData;
    answer.insert(QStringLiteral("SEQUENCE_STATE"), !m_failureOccurred);
    answer.insert(QStringLiteral("LAST_STEP_STATE"), m_lastStepOk);
    answer.insert(QStringLiteral("JOB_ID"), getId());
    answer.insert(QStringLiteral("JOB_NAME"), getLabel());
    answer.insert(QStringLiteral("JOB_DESCRIPTION"), getProperty(QStringLiteral("info"), QString()));
    answer.insert(QStringLiteral("JOB_VERSION"), getPropertyValue(QStringLiteral("version")).toString());
    answer.insert(QStringLiteral("SERIAL_NUMBER"), getSerialNumber());
    answer.insert(QStringLiteral("JOB_ID_INPUT"), m_rawInput);

    if (m_configMainObject.isNull()) {
        D_LOG(critical) << "DGuiSequence::sltUpdateSequenceParameters: m_configMainObject is null";
        return answer;
    }

    {
        QReadLocker locker(&mainConfigurationLock());
        answer.insert(QStringLiteral("USER_NAME"),
            m_configMainObject->value(QStringLiteral("_hidden_"))
                .toObject()
                .value(QStringLiteral("userName"))
                .toVariant());
        answer.insert(QStringLiteral("HALVO_NAME"),
            m_configMainObject->value(QStringLiteral("general"))
                .toObject()
                .value(QStringLiteral("workplace_name"))
                .toVariant());
    }
    for (auto it = m_sequenceParameters.constBegin(); it != m_sequenceParameters.constEnd(); ++it)
        answer.insert(it.key(), it.value());
    return answer;
}

QStringList DGuiSequence::getStepsPath()
{
    m_stepsPath.clear();

    DGuiStep *current = getCurrentStep();
    if (current == &m_invalidStep) {
        D_LOG(critical) << "ERROR: could not get step path, currentStepId is not valid";
        return QStringList();
    }

    QStringList ids;
    QStringList names;
    QSet<QString> visited;
    const AccessControlManager *accessControl = AccessControlManager::getInstance(QString());
    QString stepId = current->getId();
    forever
    {
        if (visited.contains(stepId)) {
            D_LOG(critical) << "ERROR: Infinite loop detected with stepId = " << stepId;
            break;
        }
        visited.insert(stepId);
        if (!m_nodes.contains(stepId)) {
            D_LOG(critical) << "ERROR: stepId = " << stepId << " does not exist in nodes list";
            break;
        }
        const DSequenceNode *node = m_nodes.value(stepId);
        if (!node) {
            D_LOG(critical) << "ERROR: Failure to get pointer of node for stepId = " << stepId;
            break;
        }
        const QString nextId = node->getNextNodeId();
        if (nextId.isEmpty() || !m_stepIndexById.contains(nextId))
            break;
        const int index = m_stepIndexById.value(nextId);
        if (index < 0 || index >= m_steps.length()) {
            D_LOG(critical) << "ERROR: Invalid step index " << index << " for stepId = " << nextId;
            break;
        }
        const QSharedPointer<DGuiStep> &step = m_steps.m_items.at(index);
        if (step.isNull()) {
            D_LOG(critical) << "ERROR: Failure to get pointer of step at index " << index;
            break;
        }
        ids.append(step->getId());
        names.append(step->getLabel());
        if (accessControl && accessControl->longSkipNotAvailable(step->getType()))
            break;
        stepId = step->getId();
    }

    m_stepsPath.insert(c_stepIdsKey, ids);
    m_stepsPath.insert(c_stepNamesKey, names);
    return names;
}

void DGuiSequence::sltSkipToStep(QString stepName)
{
    if (stepName.isEmpty()) {
        D_LOG(critical) << "ERROR: stepName is empty";
        return;
    }
    if (!m_stepsPath.contains(c_stepIdsKey) || !m_stepsPath.contains(c_stepNamesKey)) {
        D_LOG(critical) << "ERROR: stepsPath map does not contain required keys";
        return;
    }
    const QStringList ids = m_stepsPath.value(c_stepIdsKey).toStringList();
    const QStringList names = m_stepsPath.value(c_stepNamesKey).toStringList();
    if (ids.size() != names.size()) {
        D_LOG(critical) << "ERROR: ids and names lists have different sizes (" << ids.size() << " vs " << names.size()
                        << ")";
        return;
    }
    const int position = names.indexOf(stepName);
    if (position < 0) {
        D_LOG(critical) << "ERROR: stepName '" << stepName << "' not found in names list";
        return;
    }
    const QString targetId = ids.at(position);
    if (targetId.isEmpty()) {
        D_LOG(critical) << "ERROR: stepName: " << stepName << " not found";
        return;
    }
    m_skipTargetStepId = targetId;
    emit sigSkipStep(m_currentStepId, QStringLiteral("Skipping to ") + stepName);
    m_stepsPath.clear();
}
