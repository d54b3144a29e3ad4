// PLACEHOLDER
#include "d_gui_step.h"

// The map is not read: the answer is false for every reply and the step keeps its state.
bool DGuiStep::rcvResActionStarted(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResActionReady(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResActionChanged(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResActionLeaved(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResActionFinished(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResStepSkipAllActions(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

// Gives -1 for every id, so a caller must test the result before using it as an index.
int DGuiStep::getActionIndexById(const QString &actionId)
{
    Q_UNUSED(actionId)
    return -1;
}

void DGuiStep::setCurrentActionIndex(int index)
{
    Q_UNUSED(index)
}

// The action pointer is never dereferenced, so null is harmless here, and no signal is emitted.
void DGuiStep::updateActionStatus(DGuiAction *action, DAbstractGui::EnGuiStatus newStatus)
{
    Q_UNUSED(action)
    Q_UNUSED(newStatus)
}

// The count is 0 whatever the status of the actions.
int DGuiStep::getActionsDone() const
{
    return 0;
}

bool DGuiStep::failureOccurred() const
{
    return false;
}

void DGuiStep::sltActionStatusChanged(DAbstractGui::EnGuiStatus newStatus)
{
    Q_UNUSED(newStatus)
}

void DGuiStep::sltCountersChanged()
{
}
