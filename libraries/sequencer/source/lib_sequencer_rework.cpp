// PLACEHOLDER
#include "lib_sequencer.h"

bool Sequencer::loadSequenceToRework(const QString &, const QString &, const QVariantMap &)
{
    return false;
}

// Reads no member and is const, so asking has no effect on a run.
bool Sequencer::checkContinueMode(const QString &, int) const
{
    return false;
}

// The result is a null QString, so isEmpty() is the test to make before using it as a path.
QString Sequencer::getValidMediaFile(const QString &, const QString &) const
{
    return QString();
}

bool Sequencer::getTemplateIfMissing(const QString &, const QString &) const
{
    return false;
}

bool Sequencer::addSequenceComment(const QVariantMap &)
{
    return false;
}

void Sequencer::setComment(const QString &, const QString &)
{
}

void Sequencer::clearComment()
{
}

// False for any comment, an empty one included.
bool Sequencer::commentSequenceAndStartRework(const QString &)
{
    return false;
}

void Sequencer::abortRework()
{
}

bool Sequencer::commentSequenceAndFinishRework(const QString &)
{
    return false;
}

void Sequencer::setNokComment(const QString &)
{
}

void Sequencer::setStepAmend(bool)
{
}

void Sequencer::commentAndStartStepAmend(const QString &)
{
}

// The index is not used to reach an action, so a negative one does no harm.
void Sequencer::selectStepActionToRework(int)
{
}

void Sequencer::sltStepFinished(const QString &, const QVariantMap &)
{
}

void Sequencer::sltUserNameChanged(const QString &)
{
}
