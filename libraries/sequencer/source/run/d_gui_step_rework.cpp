/*
 * Decides which steps take part in rework and amendment, and passes rework data on to the instance
 * that runs the step. Fixed lists of type names drive the predicates, and isActionsClickable picks
 * between two of them by the sequencer's mode. Messages leave through sendReworkData, which
 * filters by step type, instance id and mode before it sends the "rework" command. A mode change
 * reaches it through activeStepPluginRework, and then for the current step only.
 */
#include <sequencer/run/d_gui_step.h>

#include <sequencer/run/d_gui_sequence.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/controller/lib_sequencer.h>

namespace {

const QString c_reworkCommand = QStringLiteral("rework");
const QString c_reworkModeKey = QStringLiteral("reworkMode");

const QStringList &amendableStepTypes()
{
    static const QStringList types = {
        QStringLiteral("tightening"),
        QStringLiteral("externalTightening"),
        QStringLiteral("vision"),
    };
    return types;
}

// A label already printed is not skipped while reworking: the reworked
// product needs its new label.
const QStringList &skippableReworkStepTypes()
{
    static const QStringList types = {
        QStringLiteral("analogInput"),
        QStringLiteral("buttonInput"),
        QStringLiteral("digitalInput"),
        QStringLiteral("digitalOutput"),
        QStringLiteral("externalTightening"),
        QStringLiteral("message"),
        QStringLiteral("picking"),
        QStringLiteral("photoInput"),
        QStringLiteral("tightening"),
        QStringLiteral("userInput"),
        QStringLiteral("vision"),
        QStringLiteral("measurement"),
    };
    return types;
}

// Built from the skippable list, so a type added there becomes reworkable too; "labelPrint" is the
// one type that is reworkable without being skippable.
const QStringList &reworkableStepTypes()
{
    static const QStringList types = skippableReworkStepTypes() + QStringList{QStringLiteral("labelPrint")};
    return types;
}

} // namespace

bool DGuiStep::isAmendableStep() const
{
    return amendableStepTypes().contains(getType());
}

bool DGuiStep::isReworkableStep() const
{
    return reworkableStepTypes().contains(getType());
}

bool DGuiStep::isSkippableReworkStep() const
{
    return skippableReworkStepTypes().contains(getType());
}

bool DGuiStep::isActionsClickable() const
{
    // A step whose sequencer is gone reads the "Normal" mode: nothing is clickable.
    const QString mode = sequencerFunctionMode();
    // The two modes use different lists: a "picking" step is clickable in sequence rework but not
    // in step amend, while "vision" is clickable in both.
    if (mode == Sequencer::C_functionModeStepAmend)
        return isAmendableStep();
    if (mode == Sequencer::C_functionModeSequenceRework)
        return isReworkableStep();
    return false;
}

void DGuiStep::sendReworkData(const QVariantMap &data)
{
    if (!isAmendableStep() && !isReworkableStep())
        return;
    if (m_objectId.isNull())
        return;
    // Outside rework and amend only the switch out of rework mode may reach the plug-in.
    if (!isSpecialFunctionMode() && !data.contains(c_reworkModeKey))
        return;
    if (!m_messenger) {
        D_LOG(critical) << "DGuiStep::sendReworkData: m_messenger is null";
        return;
    }
    sendCommand(m_objectId, c_reworkCommand, data);
}

void DGuiStep::activeStepPluginRework(bool enable)
{
    const QSharedPointer<Sequencer> owner = sequencer();
    if (!owner || !owner->currentSequence())
        return;
    if (!owner->currentSequence()->isCurrentStep(getId()))
        return;
    sendReworkData({{c_reworkModeKey, enable}});
}

void DGuiStep::endStepOfSequenceRework()
{
    // The mode key travels with "finishStep" because sendReworkData drops data without it once
    // isSpecialFunctionMode() is false.
    sendReworkData({{c_reworkModeKey, false}, {QStringLiteral("finishStep"), true}});
}

void DGuiStep::clickToSwitchReworkToDo()
{
    if (isReworkableStep())
        setReworkToDo(!isReworkToDo());
}

void DGuiStep::sltFunctionModeChanged(const QString &functionMode)
{
    // The mode is read from the sequencer, which every step shares.
    Q_UNUSED(functionMode)
    activeStepPluginRework(isSpecialFunctionMode());
    // Emitted even when nothing was sent, since clickability follows the mode for a step that is
    // not the current one too.
    emit isActionsClickableChanged();
}
