// PLACEHOLDER
#include "lib_sequencer.h"

// Gives back a default-constructed record without reading the arguments; neither refusal() nor
// acceptance() is involved.
SequenceLaunchValidation Sequencer::preValidateLaunch(const QString &, const QString &, const QString &,
    SequenceLaunchValidation::EnLaunchMode, bool)
{
    return SequenceLaunchValidation();
}

bool Sequencer::checkSequenceToolsAvailability()
{
    return false;
}

// Leaves the DErrorInfo as the caller passed it, so its content does not explain the false.
bool Sequencer::checkStepMainTool(const QJsonObject &, DErrorInfo &)
{
    return false;
}

bool Sequencer::checkStepToolsStatus() const
{
    return false;
}

// A new empty list on each call, which the caller may change freely.
QVariantList Sequencer::getDeviceStatusList() const
{
    return QVariantList();
}

QVariantList Sequencer::getDeviceSTBExpiredList()
{
    return QVariantList();
}

void Sequencer::sltRequestSequenceLaunch(const QString &, const QString &, const QString &, const QString &,
    const QString &, int, const QString &)
{
}

void Sequencer::sltRequestSequenceStop(const QString &)
{
}

void Sequencer::sltStepStarted(const QString &, const QStringList &)
{
}

void Sequencer::sltStepToolConnectionChanged(const QUuid &, bool)
{
}

void Sequencer::sltStepToolInitChanged(const QUuid &)
{
}
