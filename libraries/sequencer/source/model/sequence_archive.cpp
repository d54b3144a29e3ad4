/*
 * Opens a sequence from its zip archive and saves it back. Opening reads the JSON definition
 * straight from the archive, takes the uuid from its general object, and only then unpacks into
 * the working directory and parses. Saving writes the definition into that directory first, then
 * packs it with the referenced files into a hidden neighbour of the target, which finally replaces
 * the older archive. The list of referenced files links the two halves of a save: generating the
 * definition fills it and packing uses it up. Further functions delete archives by path or by id
 * and label.
 */
#include <sequencer/model/sequence.h>
#include <utilities/json/json_tools.h>

#include <access_management/access_control_manager.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include "sequence_names.h"
#include <sequencer/sequencer_errors.h>
#include <utilities/io/zip_archive.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace {

// The archive utility takes paths and entry names as UTF-8.
std::string utf8Name(const QString &name)
{
    return name.toStdString();
}

//! Where an archive is built before it replaces \a archivePath: hidden, and no "*.seq" name that a listing would take.
QString buildingPathOf(const QString &archivePath)
{
    // "/data/A.seq" is built as "/data/.A.seq.saving". Staying in the same folder keeps both names
    // on one file system, so that a rename can replace the archive.
    const QFileInfo archive(archivePath);
    return archive.dir().filePath(QLatin1Char('.') + archive.fileName() + QStringLiteral(".saving"));
}

} // namespace

// On failure the error carries a code and the base name. The graph and the nodes are handed only
// to parseSequenceFile(), so failures before that step leave them as they were. The infos must not
// be this object's own m_fileInfos, which is cleared before they are read.
bool Sequence::setProject(const QString &sequencesDirectory, const SequenceFileInfos &infos, Graph &graph,
    QMap<std::string, NodeInfo *> &nodes, DErrorInfo &error)
{
    clearSequenceData();
    m_sequencesDirectory = sequencesDirectory;
    m_fileInfos.assignOpened(infos);
    // Keeps the identity as opened. Later edits change m_fileInfos only, so the delete functions
    // still find the archive under its old name.
    m_previousFileInfos.assignOpened(m_fileInfos);
    const QStringList parameters { infos.baseName };
    const auto failure = [&](const QString &code) { error = DErrorInfo(code, parameters, __FILE__, __LINE__); };

    Zip zip;
    if (!zip.Open(infos.filePath.toStdString(), true)) {
        failure(SequencerErrors::SEQ_001);
        zip.Close();
        return false;
    }

    bool result = false;
    std::string content;
    // The definition is read from the archive before anything is unpacked, because the name of the
    // target folder depends on the uuid inside it.
    if (!zip.GetFile(c_sequenceFileName, content)) {
        failure(SequencerErrors::SEQ_002);
    } else {
        QJsonParseError parseError;
        const QJsonDocument document = JsonTools::parseDocument(QByteArray::fromStdString(content), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            failure(SequencerErrors::SEQ_003);
        } else {
            // A document whose root is an object gives an empty array here; the search below then
            // finds nothing and the open fails with SEQ_005.
            m_currentArray = document.array();
            referenceCurrentSequence();

            QString uuid;
            bool found = false;
            for (const QJsonValue &element : qAsConst(m_currentArray)) {
                // An element that is no object becomes an empty one and is passed over by the key
                // test.
                const QJsonObject object = element.toObject();
                if (!object.contains(SequenceNames::c_keyType) || !object.contains(SequenceNames::c_keyLabel)
                    || !object.contains(SequenceNames::c_keyUuid))
                    continue;
                const int format
                    = SequenceNames::formatVersionNumber(object.value(SequenceNames::c_keyFormatVersion).toString());
                const bool general = object.value(SequenceNames::c_keyType).toString() == SequenceNames::c_generalObjectType;
                // A general object of a newer format ends the open at once instead of being read
                // in part; a format equal to c_formatVersion is accepted.
                if (general && format > SequenceNames::c_formatVersion) {
                    zip.Close();
                    clearSequenceData();
                    failure(SequencerErrors::SEQ_007);
                    return false;
                }
                // Other objects, and general ones with a format below 1, are skipped and the
                // search goes on. The first match wins.
                if (!general || format < 1)
                    continue;
                uuid = object.value(SequenceNames::c_keyUuid).toString();
                found = true;
                break;
            }

            // Without a general object there is nothing to open; a uuid
            // that is no plain name could lead the working directory anywhere.
            if (!found || !setUuid(uuid)) {
                failure(SequencerErrors::SEQ_005);
            } else {
                // Unpacking over what an earlier open left behind would mix
                // two sequences' media and scripts.
                const bool prepared = prepareWorkingDirectory();
                // If the folder could not be prepared, nothing is unpacked and the list stays
                // empty. SEQ_004 thus covers a failed preparation, a failed unpacking and an
                // archive that yields no files.
                const std::vector<std::string> extracted = prepared
                    ? Zip::Unzip(infos.filePath.toStdString(), unpackedSequenceDirectoryPath().toStdString(), {})
                    : std::vector<std::string> {};
                if (extracted.empty()) {
                    failure(SequencerErrors::SEQ_004);
                    zip.Close();
                    clearSequenceData();
                    return false;
                }
                result = parseSequenceFile(graph, nodes);
                if (!result)
                    failure(SequencerErrors::SEQ_005);
            }
        }
    }

    // Some failures reach this point too. clearSequenceData() has already changed the values by
    // then, so views have to read them again either way.
    Q_EMIT sigConstantsChanged();
    Q_EMIT sigParametersChanged();
    zip.Close();
    return result;
}

// Splits the base name again and expects the same three parts back. This also catches a base name
// that was not recomputed and parts that came in without passing setIdentityPart().
bool Sequence::hasSavableIdentity() const
{
    if (!isFileNamePart(m_fileInfos.sequenceId) || !isFileNamePart(m_fileInfos.sequenceName)
        || !isFileNamePart(m_fileInfos.status))
        return false;
    const QVariantMap parts = decomposeSequenceFileName(m_fileInfos.baseName);
    return parts.value(QStringLiteral("sequenceId")).toString() == m_fileInfos.sequenceId
        && parts.value(QStringLiteral("sequenceName")).toString() == m_fileInfos.sequenceName
        && parts.value(QStringLiteral("status")).toString() == m_fileInfos.status;
}

// Without generateZip only the definition in the working directory is written; with it the archive
// is packed as well. The definition has to come first, as packArchive() reads it from disk and
// relies on the file list collected while it was generated. A false result means that the archive
// was not replaced.
bool Sequence::saveFile(const Graph &graph, const QMap<std::string, NodeInfo *> &nodes,
    const WorkspaceProperties &workspaceProperties, const QString &templatesPath, bool generateZip)
{
    if (m_fileInfos.sequenceId.isEmpty() || m_fileInfos.sequenceName.isEmpty())
        return false;
    // An archive whose name does not read back would vanish from every list.
    if (!hasSavableIdentity()) {
        D_LOG(critical) << "ERROR: Saving sequence failure : the identity cannot be part of a file name:"
                        << m_fileInfos.baseName;
        return false;
    }

    if (generateZip) {
        // The author is updated before the definition is generated. Without a manager the save
        // goes on with the author it has.
        if (m_accessControlManager) {
            const QString user = m_accessControlManager->getUserName();
            if (user != m_author) {
                m_author = user;
                Q_EMIT sigParametersChanged();
            }
        } else {
            D_LOG(critical) << "Sequence::saveProject: m_accessControlManager is null";
        }
    }

    QSaveFile definition(sequenceFileNamePath());
    // Constructing QSaveFile on an empty path opens nothing yet; the test for emptiness comes
    // before open().
    if (sequenceFileNamePath().isEmpty() || !definition.open(QIODevice::WriteOnly)) {
        D_LOG(warning) << "Couldn't open save file.";
        return false;
    }
    // Names that packing did not find in any folder remain from an earlier save. Kept, they could
    // bring files into the archive that the sequence no longer uses.
    m_referencedFiles.clear();
    m_currentArray = generateJsonFile(graph, nodes, workspaceProperties, m_referencedFiles);
    const QByteArray text = QJsonDocument(m_currentArray).toJson();
    // A short write counts as failure. QSaveFile writes to a temporary file and drops it when
    // destroyed without a commit, so the earlier definition survives.
    if (definition.write(text) != text.size() || !commitSaveFile(definition)) {
        D_LOG(critical) << "ERROR: Saving sequence failure : writing sequence file failed";
        return false;
    }
    if (!generateZip) {
        referenceCurrentSequence();
        return true;
    }

    // Archives are written to the sequences directory even if the sequence was opened elsewhere.
    // The path must be composed again, or it would still lead to the old folder.
    if (m_fileInfos.dirPath != m_sequencesDirectory) {
        m_fileInfos.dirPath = m_sequencesDirectory;
        m_fileInfos.composeFilePath();
    }

    // The archive is built apart and replaces the older one only when whole:
    // a failed save must never cost the only copy of a sequence.
    const QString archivePath = m_fileInfos.filePath;
    const QString buildingPath = buildingPathOf(archivePath);
    // An interrupted save may have left this file behind.
    QFile::remove(buildingPath);
    const bool packed = packArchive(buildingPath, templatesPath);
    if (!packed || !renameOver(buildingPath, archivePath)) {
        // packArchive() logs its own failures, so only a failed replacement is reported here. The
        // partial file is removed in both cases.
        if (packed)
            D_LOG(critical) << "ERROR: Saving sequence failure : the package cannot replace" << archivePath;
        QFile::remove(buildingPath);
        return false;
    }

    // Only a packed archive holds the edits: after a failed save they still count as unsaved.
    referenceCurrentSequence();
    // From here on deletePreviousFile() and deleteSequenceStack(directory) refer to the archive
    // just written, no longer to the one opened.
    m_previousFileInfos.assignOpened(m_fileInfos);
    Q_EMIT sigSequenceSaved();
    return true;
}

// Goes on after a failed part, so that the log names each part that could not be added, and
// returns false if there was one. The caller has to remove the incomplete file.
bool Sequence::packArchive(const QString &archivePath, const QString &templatesPath)
{
    Zip zip;
    if (!zip.CreateInMemory(archivePath.toStdString())) {
        D_LOG(critical) << "ERROR: Saving sequence failure : the package cannot be created:" << archivePath;
        return false;
    }

    bool packed = true;
    if (!zip.AddFile(utf8Name(sequenceFileNamePath()), c_sequenceFileName)) {
        D_LOG(critical) << "ERROR: Saving sequence failure : adding sequence file in the package";
        packed = false;
    }
    // The call stands to the left of "&& packed"; the other way round an earlier failure would
    // skip the folder and its log entries.
    packed = addFilesFromDirToZip(zip, unpackedMediaDirectoryPath(), QLatin1String(c_mediaDirName)) && packed;
    packed = addFilesFromDirToZip(zip, unpackedScriptsDirectoryPath(), QLatin1String(c_scriptsDirName)) && packed;
    // The template is taken from the caller's templatesPath, not from the unpacked folder, and
    // does not pass through the list of referenced files.
    if (!m_reportTemplate.isEmpty()) {
        zip.AddDirectory(c_templatesDirName);
        // The template's name comes from the sequence file: only a file of the templates folder is packed.
        const bool added = SequenceNames::isPlainFileName(m_reportTemplate)
            && zip.AddFile(utf8Name(addLastPathSepIfNeeded(templatesPath) + m_reportTemplate),
                utf8Name(QLatin1String(c_templatesDirName) + QLatin1Char('/') + m_reportTemplate));
        if (!added) {
            D_LOG(critical) << "ERROR: Saving sequence failure : adding report template file" << m_reportTemplate
                            << "in the package";
            packed = false;
        }
    }
    packed = addFilesFromDirToZip(zip, unpackedToolBackupsDirectoryPath(), QLatin1String(c_toolBackupsDirName))
        && packed;
    zip.Close();

    // Close() reports nothing: the archive is complete only when it reads back.
    Zip check;
    const bool complete = packed && check.Open(archivePath.toStdString(), true) && check.contains(c_sequenceFileName);
    if (packed && !complete)
        D_LOG(critical) << "ERROR: Saving sequence failure : the package could not be completed:" << archivePath;
    return complete;
}

// Packs those files of the folder that are still on the list of referenced files; the others stay
// in the working directory but out of the archive. A missing or empty folder is no failure, since
// a sequence may do without media or scripts.
bool Sequence::addFilesFromDirToZip(Zip &zip, const QString &directoryPath, const QString &nameInArchive)
{
    const QStringList files = QDir(directoryPath).entryList({ QStringLiteral("*.*") }, QDir::Files, QDir::Unsorted);
    if (files.isEmpty())
        return true;
    zip.AddDirectory(utf8Name(nameInArchive));
    bool result = true;
    for (const QString &file : files) {
        if (!m_referencedFiles.contains(file))
            continue;
        if (!zip.AddFile(utf8Name(addLastPathSepIfNeeded(directoryPath) + file),
                utf8Name(nameInArchive + QLatin1Char('/') + file))) {
            D_LOG(critical) << "ERROR: Saving sequence failure : adding" << nameInArchive << "file" << file
                            << "in the package";
            result = false;
        }
        // Removes every entry of the name, as a file may be listed more than once. The name then
        // counts as handled for the folders packed afterwards, so their order matters. The loop
        // runs over the folder listing, so changing this list does not disturb it.
        m_referencedFiles.removeAll(file);
    }
    return result;
}

// The path is that of the last open or successful save. No path, or a file already gone, is not an
// error.
void Sequence::deletePreviousFile()
{
    const QString path = m_previousFileInfos.filePath;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (QFile::remove(path))
        D_LOG(debug) << "Previous file deleted:" << path;
    else
        D_LOG(critical) << "ERROR: Failed to delete previous file:" << path;
}

// Uses the identity as opened or last saved, so a new label that is not saved yet does not hide
// the old archives.
void Sequence::deleteSequenceStack(const QString &directory)
{
    deleteSequenceStack(directory, m_previousFileInfos.sequenceId, m_previousFileInfos.sequenceName);
}

// Removes every version and status of one sequence: for id "AB1" and label "front-axle" both
// "AB1_1_front-axle_T.seq" and "AB1_2_front-axle_T.seq" go, while "AB1_2_rear-axle_T.seq" stays.
void Sequence::deleteSequenceStack(const QString &directory, const QString &sequenceId, const QString &sequenceName)
{
    // A part missing from a split name reads as empty text, so an empty id and label could match
    // files that belong to no sequence.
    if (sequenceId.isEmpty() || sequenceName.isEmpty())
        return;
    // Names are split and compared part by part: an identity is never a wildcard.
    const QDir folder(directory);
    // The list is complete before the first removal, so deleting does not disturb the loop. QDir
    // filters ignore case by default, which is why the extension is compared without case below;
    // id and label must match exactly.
    const QStringList names = folder.entryList(
        { QStringLiteral("*.") + SequenceNames::c_sequenceExtension }, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QVariantMap parts = decomposeSequenceFileName(name);
        if (parts.value(QStringLiteral("sequenceId")).toString() != sequenceId
            || parts.value(QStringLiteral("sequenceName")).toString() != sequenceName
            || parts.value(QStringLiteral("extension")).toString().compare(
                   SequenceNames::c_sequenceExtension, Qt::CaseInsensitive)
                != 0)
            continue;
        // A file that cannot be removed is logged and the loop goes on with the rest.
        if (QFile::remove(entryPath(directory, name)))
            D_LOG(debug) << "Deleted from stack:" << name;
        else
            D_LOG(critical) << "ERROR: Failed to delete:" << name;
    }
}

// A file that is already absent counts as deleted, so the call can be repeated; false means it
// exists and could not be removed.
bool Sequence::deleteFile(const QString &path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}
