#include "d_cmd_tightening.h"

void DCmdStart::setToolLock(bool)
{
    // PLACEHOLDER
}

bool DCmdStart::onToolUnlockedReply(qulonglong, const QVariantMap &)
{
    // PLACEHOLDER
    return false;
}

bool DCmdStart::onToolLockedReply(qulonglong, const QVariantMap &)
{
    // PLACEHOLDER
    return false;
}

void DCmdStart::refreshLockDisplay()
{
    // PLACEHOLDER
}

void DCmdStart::enterRunAction()
{
    // PLACEHOLDER
}

void DCmdStart::startListeners()
{
    // PLACEHOLDER
}

bool DCmdStart::onToolEvent(qulonglong, const QVariantMap &)
{
    // PLACEHOLDER
    return false;
}

void DCmdStart::reportActionResult(const QVariantMap &)
{
    // PLACEHOLDER
}

bool DCmdStart::lockMode() const
{
    // PLACEHOLDER
    return false;
}

int DCmdStart::lockingValue() const
{
    // PLACEHOLDER
    return 0;
}
