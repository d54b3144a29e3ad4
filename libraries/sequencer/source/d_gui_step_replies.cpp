// PLACEHOLDER
#include "d_gui_step.h"

// Neither the instruction id nor the reply is read; the result is false for every pair and no
// member changes.
bool DGuiStep::rcvStepResults(qulonglong instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    return false;
}

bool DGuiStep::rcvResStepStarted(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResStepReturn(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResStepInBackground(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResStepEvent(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResStepFinished(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvResRunning(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::updateSequenceParameters(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

bool DGuiStep::rcvPlaySound(const QVariantMap &returns)
{
    Q_UNUSED(returns)
    return false;
}

// Builds a new empty map on each call, so value() on it gives an invalid QVariant for any key.
QVariantMap DGuiStep::getLastStepReturn() const
{
    return {};
}

// Emits no signal and stores nothing, so a second call makes no difference.
void DGuiStep::sendEndStep(const QString &stepId, const QVariantMap &data)
{
    Q_UNUSED(stepId)
    Q_UNUSED(data)
}
