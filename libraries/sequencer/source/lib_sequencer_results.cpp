// PLACEHOLDER
#include "lib_sequencer.h"

void Sequencer::initLibResults(const QString &, const QByteArray &, const QVariantMap &)
{
}

// Both overloads answer false and open nothing, so there is nothing to unload after a call.
bool Sequencer::loadResultsDatabase(const QString &, const QString &, bool)
{
    return false;
}

bool Sequencer::loadResultsDatabase(const pDResultsFileInfo &, bool)
{
    return false;
}

// False also when called twice in a row or before any load.
bool Sequencer::unloadResultsDatabase()
{
    return false;
}

void Sequencer::notifySequenceStarted(const QString &, bool)
{
}

void Sequencer::updateDatabaseActionsData(const QByteArray &)
{
}

// Neither flag is read, so all four combinations have the same effect.
void Sequencer::notifySequenceEnded(bool, bool)
{
}

void Sequencer::onSequenceFinished(bool)
{
}

void Sequencer::finishTheSequence()
{
}

void Sequencer::sltActionFinished(const QString &, const QVariantMap &)
{
}

void Sequencer::sltSequenceFinished(const QString &, const QVariantMap &)
{
}

void Sequencer::sltDatabaseRenamed(bool, const QString &, const QString &)
{
}

void Sequencer::sltPdfGenerated(bool, const QString &, const QString &)
{
}

// The sender, the command and the map are not read, so every sender is treated alike.
void Sequencer::cmdRcvSequenceInfo(const QUuid &, const QString &, const QVariantMap &)
{
}

void Sequencer::cmdRcvReportFinished(const QUuid &, const QString &, const QVariantMap &)
{
}

void Sequencer::cmdRcvDatabaseError(const QUuid &, const QString &, const QVariantMap &)
{
}
