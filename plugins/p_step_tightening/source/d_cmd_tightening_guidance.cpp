#include "d_cmd_tightening.h"

void DCmdStart::sendPoints()
{
    // PLACEHOLDER
}

void DCmdStart::appendPoint(QVariantList &, const QSharedPointer<Action> &) const
{
    // PLACEHOLDER
}

bool DCmdStart::onLoadPointsReply(qulonglong, const QVariantMap &)
{
    // PLACEHOLDER
    return false;
}

void DCmdStart::startGuidanceListeners()
{
    // PLACEHOLDER
}

bool DCmdStart::onTargetReply(qulonglong, const QVariantMap &)
{
    // PLACEHOLDER
    return false;
}

bool DCmdStart::onPointStateReply(qulonglong, const QVariantMap &)
{
    // PLACEHOLDER
    return false;
}

DCmdStart::PointProximity DCmdStart::pointProximity(const QVariantMap &) const
{
    // PLACEHOLDER
    return PointProximity();
}

void DCmdStart::reportUnavailablePoint(const QSharedPointer<Action> &, uint, bool, const QString &)
{
    // PLACEHOLDER
}

void DCmdStart::requestPointState()
{
    // PLACEHOLDER
}

void DCmdStart::onPointStateTimer()
{
    // PLACEHOLDER
}

void DCmdStart::selectBit(uint)
{
    // PLACEHOLDER
}

bool DCmdStart::onSetBitReply(qulonglong, const QVariantMap &)
{
    // PLACEHOLDER
    return false;
}

void DCmdStart::requestAlarmStatus()
{
    // PLACEHOLDER
}

bool DCmdStart::onBitSocketReply(qulonglong, const QVariantMap &)
{
    // PLACEHOLDER
    return false;
}

int DCmdStart::getIndexFromPointId(uint) const
{
    // PLACEHOLDER
    return 0;
}

int DCmdStart::getIndexFromDeletedPointId(uint) const
{
    // PLACEHOLDER
    return 0;
}
