// PLACEHOLDER
#include "d_gui_sequence.h"

// Answers false for every map, empty or not, and leaves the sequence unchanged.
bool DGuiSequence::restoreSequenceInfo(const QVariantMap &sequenceState)
{
    Q_UNUSED(sequenceState)
    return false;
}

bool DGuiSequence::restoreReworkInfo(const QVariantMap &sequenceState)
{
    Q_UNUSED(sequenceState)
    return false;
}

bool DGuiSequence::startRework()
{
    return false;
}

// Never dereferences the step, so a null pointer does no harm here.
void DGuiSequence::restoreStepActions(DGuiStep *step, const QVariantMap &savedStep, bool withLastResults)
{
    Q_UNUSED(step)
    Q_UNUSED(savedStep)
    Q_UNUSED(withLastResults)
}
