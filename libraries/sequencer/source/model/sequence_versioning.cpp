/*
 * Works out how far a sequence has changed and moves its version to match. The regenerated JSON is
 * compared with a reference to get a difference level; that level, the identity changes and the
 * quitting flag give a SaveDecision, which applyVersionChanges carries out. New major numbers are
 * chosen above the matching archives in the sequences directory. m_versionAlreadyChanged ties the
 * steps together: version changes set it, and later decisions read it.
 */
#include <sequencer/model/sequence.h>

#include "sequence_names.h"
#include <utilities/io/d_utilities_files.h>

#include <QDir>
#include <QFileInfo>

void Sequence::checkChanges(
    const Graph &graph, const QMap<std::string, NodeInfo *> &nodes, const WorkspaceProperties &workspaceProperties)
{
    m_currentArray = generateJsonFile(graph, nodes, workspaceProperties, m_referencedFiles);
    JsonTools::EnComparisonDifference level = m_comparisonEngine->compareWithReference(m_currentArray);
    if (level > JsonTools::CeCdIgnored) {
        m_changedSinceLoad = true;
        // The version already went up since the open: this session's changes belong to that new version.
        if (m_fileInfos.loadedVersion < m_fileInfos.version)
            level = JsonTools::CeCdMajor;
    }
    // The signal marks a change of level, so further edits at the same level stay silent.
    if (level != m_lastComparison) {
        m_lastComparison = level;
        Q_EMIT sigChangesOccurred();
    }
}

FileChanges Sequence::detectFileChanges() const
{
    FileChanges changes;
    // With no earlier version above 0 there is nothing to compare with, and the flags keep their
    // initial values.
    if (m_previousFileInfos.version > 0) {
        changes.idChanged = m_fileInfos.sequenceId != m_previousFileInfos.sequenceId;
        changes.labelChanged = m_fileInfos.sequenceName != m_previousFileInfos.sequenceName;
        changes.statusChanged = m_fileInfos.status != m_previousFileInfos.status;
    }
    return changes;
}

SaveDecision Sequence::computeSaveDecision(
    JsonTools::EnComparisonDifference difference, const FileChanges &changes, bool quitting) const
{
    SaveDecision decision;
    // A new id or name outranks the difference level, because the sequence then needs a numbering
    // of its own.
    if (changes.idChanged || changes.labelChanged) {
        decision.resetToOne = true;
        decision.resetMinor = true;
        decision.askRemoveStack = true;
    } else if (difference == JsonTools::CeCdMajor) {
        // Once the version has changed, further major changes stay within it instead of taking
        // another number.
        decision.incrementMajor = !m_versionAlreadyChanged;
        decision.resetMinor = !m_versionAlreadyChanged;
        decision.removePreviousFile = changes.statusChanged;
    } else if (difference == JsonTools::CeCdMinor) {
        if (m_versionAlreadyChanged && !quitting) {
            decision.incrementMinor = true;
            decision.removePreviousFile = changes.statusChanged;
        } else {
            decision.askMajorOrMinor = true;
        }
    } else if (difference == JsonTools::CeCdMicro) {
        decision.removePreviousFile = changes.statusChanged;
    }
    return decision;
}

void Sequence::applyVersionChanges(const SaveDecision &decision)
{
    // One branch at most runs, so a reset wins over a major step and a major step over a minor
    // one.
    if (decision.resetToOne)
        resetVersionToOne();
    else if (decision.incrementMajor)
        incrementMajorVersion();
    else if (decision.incrementMinor)
        incrementMinorVersion();
    if (decision.resetMinor)
        resetMinorVersion();
}

int Sequence::highestArchivedVersion() const
{
    int highest = 0;
    if (m_sequencesDirectory.isEmpty())
        return highest;
    const QStringList names = QDir(m_sequencesDirectory)
                                  .entryList({ QStringLiteral("*.") + SequenceNames::c_sequenceExtension },
                                      QDir::Files, QDir::Name);
    // The archive last opened or packed is this sequence's own to replace:
    // counting it would raise the version a second time in one opening.
    const QString own = m_previousFileInfos.filePath;
    for (const QString &name : names) {
        // A name that setFilePath() refuses is skipped. With matching archives 3, 5 and 7, where 7
        // is the own file, the result is 5.
        SequenceFileInfos archive;
        if (archive.setFilePath(entryPath(m_sequencesDirectory, name))
            && archive.sequenceId == m_fileInfos.sequenceId && archive.sequenceName == m_fileInfos.sequenceName
            && (own.isEmpty() || QFileInfo(archive.filePath) != QFileInfo(own)))
            highest = qMax(highest, archive.version);
    }
    return highest;
}

void Sequence::setVersion(int version, bool loaded)
{
    m_fileInfos.version = version;
    // Otherwise loadedVersion stays behind version, which is how checkChanges() knows that the
    // number went up.
    if (loaded)
        m_fileInfos.loadedVersion = version;
    m_versionAlreadyChanged = true;
    m_minorVersion = 0;
    recomputeFileNames();
    Q_EMIT sigVersionChanged();
}

// A new version lands above every archive of its identity: writing version
// 1, or the opened version + 1, could replace an archive that exists, and
// the trim that follows a save could then take the one just written.
void Sequence::resetVersionToOne()
{
    // Highest archive 4 gives 5; no matching archive gives 0 + 1 = 1.
    setVersion(qMax(1, highestArchivedVersion() + 1), true);
}

void Sequence::incrementMajorVersion()
{
    // Counting from loadedVersion keeps a repeated call from climbing: loaded 3 and highest
    // archive 5 give 6 each time.
    setVersion(qMax(m_fileInfos.loadedVersion + 1, highestArchivedVersion() + 1), false);
}

void Sequence::incrementMinorVersion()
{
    ++m_minorVersion;
    m_versionAlreadyChanged = true;
    Q_EMIT sigVersionChanged();
}

void Sequence::resetMinorVersion()
{
    m_minorVersion = 0;
    Q_EMIT sigVersionChanged();
}
