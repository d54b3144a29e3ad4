/*
 * Answers each request to load, start, continue or rework a sequence with false. The two methods
 * that report through a found flag set it to false as well. The slots return at once, and no state
 * is shared between calls.
 */
#include "lib_sequencer.h"

bool Sequencer::loadSequence(const QString &, const QString &, int, const QVariantMap &, bool, bool, bool &found)
{
    // Written before returning, so that a caller who declared the flag without a value can still
    // read it.
    found = false;
    return false;
}
void Sequencer::resetParams() {}
void Sequencer::sltFileReadyForLoading(const QString &, bool) {}
bool Sequencer::initSequence() { return false; }
// The DErrorInfo is not filled, so false comes without a reason.
bool Sequencer::loadSequenceNodes(DErrorInfo &) { return false; }
bool Sequencer::startNewSequence(const QString &, const QVariantMap &, DErrorInfo &) { return false; }
bool Sequencer::continueSequence(const pDResultsFileInfo &, const QVariantMap &, DErrorInfo &) { return false; }
bool Sequencer::continueSequence(const QString &, const QVariantMap &, DErrorInfo &) { return false; }
bool Sequencer::startSequenceRework(const QString &, const QVariantMap &, DErrorInfo &) { return false; }
bool Sequencer::continueFrom(const pDResultsFileInfo &, const QString &, const QVariantMap &, DErrorInfo &) { return false; }
bool Sequencer::requestSequenceInfo(const QVariantMap &) { return false; }
void Sequencer::setRunDirectoryParameters() {}
// Gives the same default-constructed value for any arguments.
pDResultsFileInfo Sequencer::pendingRecordFor(const SequenceFileInfos &, const QString &, const QString &) const { return {}; }
// The flag and the empty path agree: either one tells the caller that there is no file.
QString Sequencer::findResultsFileOnDisk(const SequenceFileInfos &, const QString &, bool &found) const { found = false; return QString(); }
void Sequencer::removePendingResultsFile(const pDResultsFileInfo &, const SequenceFileInfos &, const QString &) {}
bool Sequencer::runNewSequence(const QString &, const QVariantMap &, DErrorInfo &) { return false; }
void Sequencer::sltSequenceLoaded(bool) {}
void Sequencer::sltSequenceReady(bool) {}
void Sequencer::sltSequenceStarted(const QString &, const QString &) {}
void Sequencer::sltActionStarted(const QString &) {}
void Sequencer::sltStartSequence(const QString &) {}
