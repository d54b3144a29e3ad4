#include "d_cmd_tightening.h"

void DCmdStart::decideSequenceMode()
{
    // PLACEHOLDER
}

void DCmdStart::startRun()
{
    // PLACEHOLDER
}

int DCmdStart::getNextTodoActionIndex() const
{
    // PLACEHOLDER
    return 0;
}

bool DCmdStart::isAllActionsOk() const
{
    // PLACEHOLDER
    return false;
}

void DCmdStart::saveLastAction()
{
    // PLACEHOLDER
}

void DCmdStart::restoreLastStatus()
{
    // PLACEHOLDER
}

bool DCmdStart::selectActionByLastPoint()
{
    // PLACEHOLDER
    return false;
}

void DCmdStart::enterGetNextAction()
{
    // PLACEHOLDER
}

void DCmdStart::enterActionDone()
{
    // PLACEHOLDER
}

void DCmdStart::enterWaitingForAction()
{
    // PLACEHOLDER
}

void DCmdStart::completeStep()
{
    // PLACEHOLDER
}

void DCmdStart::requestStepSkip()
{
    // PLACEHOLDER
}

void DCmdStart::stopCurrentAction()
{
    // PLACEHOLDER
}

bool DCmdStart::onStopReply(qulonglong, const QVariantMap &)
{
    // PLACEHOLDER
    return false;
}

void DCmdStart::onSkipStep(const QUuid &, const QString &, const QVariantMap &)
{
    // PLACEHOLDER
}

void DCmdStart::onSkipAction(const QUuid &, const QString &, const QVariantMap &)
{
    // PLACEHOLDER
}

void DCmdStart::onRework(const QUuid &, const QString &, const QVariantMap &)
{
    // PLACEHOLDER
}
