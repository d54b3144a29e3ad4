// Sequence files and configuration archives between the editor, folders and stations.

#include <station/profiles/profiles.h>

#include <configuration/d_be_configuration.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/received_sequence_file.h>
#include <sequencer/model/sequence_file_infos.h>
#include <sequencer/model/sequence_files_model.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUrl>

namespace {

// These keys name the fields of one entry in m_transferStatus, the map every transfer here reports
// through. A batch clears the map, then adds entries under fresh braced uuids. A transfer with a
// station stays "loading" until its answer reaches handleTransferCommand() under the same id,
// while copies to or from a folder end before the call returns. c_path is set only for folder
// copies, which read it back in a second pass.
const QString c_name = QStringLiteral("name");
const QString c_type = QStringLiteral("type");
const QString c_status = QStringLiteral("status");
const QString c_path = QStringLiteral("path");

//! \a names without the empty ones, sorted (case-sensitive).
QStringList cleanedAndSorted(QStringList names)
{
    // Only empty names go; duplicates stay, so a name given twice becomes two transfers. The order
    // is by character code: "B" comes before "a".
    names.removeAll(QString());
    std::sort(names.begin(), names.end());
    return names;
}

//! The local sequence \a baseName of \a directory; false when there is none.
bool findLocalSequence(const QString &directory, const QString &baseName, SequenceFileInfos &sequence)
{
    // The model is built anew for each lookup, so no listing is kept from one call to the next.
    SequenceFilesModel files;
    files.getSequencesList(directory);
    return files.getByBaseName(baseName, sequence);
}

} // namespace

// An entry counts as running when its status is anything but "ok" or "nok", so an unexpected text
// also keeps the batch in progress. Values that are not maps and entries without a status are
// passed over. An empty map gives false.
bool Profiles::transfertsInProgress() const
{
    for (const QVariant &entry : m_transferStatus) {
        if (entry.type() != QVariant::Map)
            continue;
        const QVariantMap map = entry.toMap();
        if (!map.contains(c_status))
            continue;
        const QString status = map.value(c_status).toString();
        if (status != statusOk() && status != statusNok())
            return true;
    }
    return false;
}

QString Profiles::sequencesDirectory() const
{
    // Without a configuration the path is empty; processReceivedFile() therefore tests
    // m_configuration itself before it stores anything.
    return m_configuration ? m_configuration->sequencesDirectoryPath() : QString();
}

QStringList Profiles::getLocalSequencesList() const
{
    SequenceFilesModel files;
    return files.getSequencesList(sequencesDirectory());
}

QVariantMap Profiles::sequenceNameParts(const QString &baseName) const
{
    return decomposeSequenceFileName(baseName);
}

void Profiles::getRemoteSequencesList()
{
    // The old list goes first, so after a refused request the editor holds an empty list and not
    // the names of another station.
    m_sequencesList.clear();
    if (!m_currentProfile) {
        D_LOG(critical) << "[Profiles] ERROR: Cannot get remote sequences list, no profile selected";
        return;
    }
    if (!m_currentProfile->isConnected()) {
        D_LOG(critical) << "[Profiles] ERROR: Cannot get remote sequences list, current profile not connected";
        return;
    }
    // The request goes out under the manager's id and gets no entry in m_transferStatus, so it
    // never counts as a transfer in progress.
    emitCommand(c_managerId, m_currentProfile->getIpAdress(), QStringLiteral("getSequencesList"), {});
}

void Profiles::importSelectedSequencesFromRemote(const QStringList &sequencesName)
{
    if (sequencesName.isEmpty() || !m_currentProfile)
        return;
    // The argument check comes first, so an empty selection leaves the results of the previous
    // batch in place.
    m_transferStatus.clear();
    for (const QString &name : cleanedAndSorted(sequencesName)) {
        const QUuid id = QUuid::createUuid();
        // The braced id is the only link between a command and its entry: updateTransferStatus()
        // rebuilds the same key from the id of the answer. Both must use the same uuid.
        m_transferStatus.insert(braced(id),
            QVariantMap { { c_name, name }, { c_type, QStringLiteral("import") }, { c_status, statusLoading() } });
        emitCommand(id, m_currentProfile->getIpAdress(), QStringLiteral("getSequencefile"),
            { { QStringLiteral("sequenceName"), name } });
    }
    emit sigTransfertUpdated();
}

// Turns a station's answer into the final state of its entry. The status starts as "nok" and
// becomes "ok" on two paths only: a received file was stored, or the answer carries no file, as
// when an upload is merely acknowledged.
bool Profiles::handleTransferCommand(const QUuid &id, const QVariantMap &results)
{
    // A missing "connected" or "status" counts as true, so an answer must say explicitly that it
    // failed.
    const bool connected = results.value(QStringLiteral("connected"), true).toBool();
    const bool answered = results.value(QStringLiteral("status"), true).toBool();
    QString status = statusNok();
    QVariantMap extra;
    // An error code outranks everything else: even if the answer also holds a file, nothing is
    // stored, and the code is kept in the entry as "error_code".
    if (results.contains(QStringLiteral("errorCode"))) {
        extra.insert(QStringLiteral("error_code"), results.value(QStringLiteral("errorCode")));
    } else if (connected && answered) {
        if (results.contains(QStringLiteral("file"))) {
            const QString fileName = results.value(QStringLiteral("fileName")).toString();
            // The name is recorded before the file is stored, so a refused file still shows in its
            // entry which name the station sent.
            extra.insert(QStringLiteral("fileName"), fileName);
            if (processReceivedFile(results)) {
                // The signal carries the accepted name, the same one the file was stored under,
                // and not the raw text from the station.
                emit sigSequenceFileImported(ReceivedSequenceFile::acceptedName(fileName));
                status = statusOk();
            }
        } else {
            status = statusOk();
        }
    }
    updateTransferStatus(id, status, extra);
    return true;
}

void Profiles::updateTransferStatus(const QUuid &id, const QString &status, const QVariantMap &extra)
{
    const QString key = braced(id);
    // Starting a new batch clears the map, so an id from an earlier batch is no longer found; it
    // is logged and must not create a new entry.
    if (!m_transferStatus.contains(key)) {
        D_LOG(critical) << "[Profiles] ERROR: Unknown transfer ID:" << id;
        return;
    }
    QVariantMap entry = m_transferStatus.value(key).toMap();
    // Only an archive upload has the type "exportProfile"; sequences use "export" and leave the
    // changed flag alone. With several stations, the first "ok" already clears the flag.
    if (entry.value(c_type).toString() == QLatin1String("exportProfile") && status == statusOk())
        setConfigurationChanged(false);
    entry.insert(c_status, status);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        entry.insert(it.key(), it.value());
    // The entry was taken out as a copy, so the changes count only once it is written back.
    m_transferStatus.insert(key, entry);
    emit sigTransfertUpdated();
}

bool Profiles::processReceivedFile(const QVariantMap &results)
{
    const QByteArray bytes = results.value(QStringLiteral("file")).toByteArray();
    const QString name = results.value(QStringLiteral("fileName")).toString();
    // Empty content is refused like a missing name, so a zero-byte sequence ends as "nok".
    if (name.isEmpty() || bytes.isEmpty()) {
        D_LOG(critical) << "[Profiles] ERROR: Invalid file data received - fileName:" << name << "dataSize:"
                        << bytes.size();
        return false;
    }
    if (!m_configuration) {
        D_LOG(critical) << "[Profiles] ERROR: Configuration is null in processReceivedFile";
        return false;
    }
    // The name comes from the network: only a plain sequence file name may choose where bytes land.
    const QString bare = ReceivedSequenceFile::acceptedName(name);
    if (bare.isEmpty()) {
        D_LOG(critical) << "[Profiles] ERROR: Invalid file data received - fileName:" << name << "dataSize:"
                        << bytes.size();
        return false;
    }
    // store() reports failure through an empty result, which is turned into a bool here.
    const bool saved = !ReceivedSequenceFile::store(bytes, bare, sequencesDirectory()).isEmpty();
    if (!saved) {
        D_LOG(critical) << "[Profiles] Failed to save received file" << sequencesDirectory() + QLatin1Char('/') + bare
                        << "(" << bytes.size() << "bytes)";
    }
    return saved;
}

void Profiles::importSelectedSequencesFromFiles(const QStringList &sequencesPaths)
{
    if (sequencesPaths.isEmpty() || !m_currentProfile)
        return;
    m_transferStatus.clear();
    // The first pass lists every file as "loading" before any copy starts, so the first signal
    // already shows the whole batch.
    for (const QString &url : cleanedAndSorted(sequencesPaths)) {
        const QString path = localPathOf(url);
        // The shown name stops at the first dot: "a.b.seq" is listed as "a". The full path is kept
        // separately for the copy.
        m_transferStatus.insert(braced(QUuid::createUuid()),
            QVariantMap { { c_name, QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0) }, { c_path, path },
                { c_type, QStringLiteral("import") }, { c_status, statusLoading() } });
    }
    emit sigTransfertUpdated();
    const QString target = sequencesDirectory();
    // keys() returns a separate list, so writing entries back inside the loop does not disturb the
    // iteration. Since the keys are random uuids, the copies do not follow the sorted order.
    for (const QString &key : m_transferStatus.keys()) {
        QVariantMap entry = m_transferStatus.value(key).toMap();
        const bool copied = ProfileModel::copyReplaceFile(entry.value(c_path).toString(), target);
        entry.insert(c_status, copied ? statusOk() : statusNok());
        m_transferStatus.insert(key, entry);
        emit sigTransfertUpdated();
    }
}

void Profiles::exportSelectedSequencesToFolder(
    const QStringList &sequencesName, const QString &folderPath, bool exportProfile)
{
    m_transferStatus.clear();
    if (folderPath.isEmpty() || !m_currentProfile)
        return;
    const QString folder = localPathOf(folderPath);
    if (exportProfile) {
        const bool exported = m_currentProfile->exportCurrentProfileToBackupFile(folder);
        // This entry has no path and already holds its final status, so the copy loop further down
        // skips it.
        m_transferStatus.insert(braced(QUuid::createUuid()),
            //% "Export the configuration to"
            QVariantMap { { c_name, QString(qtTrId("Profiles_Export_config_to") + QStringLiteral(": ") + folder) },
                { c_type, QStringLiteral("export") }, { c_status, exported ? statusOk() : statusNok() } });
        if (exported)
            setConfigurationChanged(false);
        emit sigTransfertUpdated();
    }
    // A call may export the configuration alone; the folder check and the "SEQUENCES" subfolder
    // concern sequences only.
    if (sequencesName.isEmpty())
        return;
    const QStringList names = cleanedAndSorted(sequencesName);
    if (!QFileInfo(folder).isDir()) {
        D_LOG(critical) << "[Profiles] ERROR: Selected folder does not exist or is not a directory:" << folder;
        return;
    }
    const QString target = folder + QDir::separator() + QStringLiteral("SEQUENCES");
    if (!QDir().mkpath(target))
        D_LOG(critical) << "[Profiles] ERROR: Failed to create SEQUENCES directory at:" << target;
    for (const QString &name : names) {
        SequenceFileInfos sequence;
        const bool found = findLocalSequence(sequencesDirectory(), name, sequence);
        if (!found)
            D_LOG(critical) << "[Profiles] ERROR: Sequence file not found " << name;
        // A sequence that was not found is listed as "nok" at once, so it stays visible without
        // stopping the others.
        m_transferStatus.insert(braced(QUuid::createUuid()),
            QVariantMap { { c_name, name }, { c_path, found ? sequence.filePath : QString() },
                { c_type, QStringLiteral("export") }, { c_status, found ? statusLoading() : statusNok() } });
    }
    emit sigTransfertUpdated();
    for (const QString &key : m_transferStatus.keys()) {
        QVariantMap entry = m_transferStatus.value(key).toMap();
        const QString path = entry.value(c_path).toString();
        // Passes over the sequences that were not found and the configuration entry made above.
        if (entry.value(c_status).toString() == statusNok() || path.isEmpty())
            continue;
        entry.insert(c_status, ProfileModel::copyReplaceFile(path, target) ? statusOk() : statusNok());
        m_transferStatus.insert(key, entry);
        emit sigTransfertUpdated();
    }
}

void Profiles::exportSelectedSequencesToRemote(const QStringList &sequencesName, bool exportProfile, bool selectCurrentProfile)
{
    m_transferStatus.clear();
    // Keyed by address, so two checked profiles with the same address form one target, shown under
    // the name inserted last.
    QMap<QString, QString> targets;
    if (selectCurrentProfile) {
        clearProfilesModel();
        if (m_currentProfile) {
            // The archive loop below walks m_profilesList and not targets, so the current profile
            // must be both checked and in that list to be reached.
            m_currentProfile->setIsChecked(true);
            m_profilesList->append(m_currentProfile);
            targets.insert(m_currentProfile->getIpAdress(), m_currentProfile->getName());
        } else {
            D_LOG(critical) << "ERROR: no profile selected";
        }
    } else {
        for (const auto &profile : qAsConst(m_profilesList->m_items)) {
            if (profile && profile->isChecked())
                targets.insert(profile->getIpAdress(), profile->getName());
        }
    }
    if (targets.isEmpty()) {
        D_LOG(critical) << "ERROR: target list for export is empty";
        return;
    }

    if (exportProfile && m_currentProfile) {
        const QByteArray archive = m_currentProfile->getBackupFile();
        // An empty archive adds no entry and sends nothing, but the sequences are still exported.
        if (!archive.isEmpty()) {
            for (const auto &profile : qAsConst(m_profilesList->m_items)) {
                if (!profile || !profile->isChecked())
                    continue;
                const QUuid id = QUuid::createUuid();
                // The command may go out before its entry exists because the link is queued: the
                // answer cannot arrive until this method has returned.
                emitCommand(id, profile->getIpAdress(), QStringLiteral("uploadElements"),
                    { { QStringLiteral("file"), archive },
                        { QStringLiteral("fileName"), PreConfiguration::backupConfigFileName() } });
                m_transferStatus.insert(braced(id),
                    QVariantMap { { c_name, QString(qtTrId("Profiles_Export_config_to") + QStringLiteral(": ") + profile->getName()) },
                        { c_type, QStringLiteral("exportProfile") }, { c_status, statusLoading() } });
                emit sigTransfertUpdated();
            }
        }
    }

    if (sequencesName.isEmpty())
        return;
    const QStringList names = cleanedAndSorted(sequencesName);
    // Each target gets each name under its own id: 2 targets and 3 names make 6 entries that
    // succeed or fail separately.
    for (auto target = targets.cbegin(); target != targets.cend(); ++target) {
        for (const QString &name : names) {
            const QUuid id = QUuid::createUuid();
            SequenceFileInfos sequence;
            // Empty parameters mean that the file was not found or could not be opened. The entry
            // then starts as "nok" and no command is sent, as no answer would ever end it.
            QVariantMap parameters;
            if (findLocalSequence(sequencesDirectory(), name, sequence)) {
                QFile file(sequence.filePath);
                if (file.open(QIODevice::ReadOnly)) {
                    parameters = { { QStringLiteral("sequenceName"), name }, { QStringLiteral("file"), file.readAll() },
                        { QStringLiteral("fileName"), QString(sequence.baseName + QStringLiteral(".seq")) } };
                } else {
                    D_LOG(critical) << "[Profiles] ERROR: Failed to open file:" << sequence.filePath;
                }
            } else {
                D_LOG(critical) << "[Profiles] ERROR: sequence file not found " << name;
            }
            m_transferStatus.insert(braced(id),
                QVariantMap { { c_name, QString(target.value() + QStringLiteral(" - ") + name) }, { c_type, QStringLiteral("export") },
                    { c_status, parameters.isEmpty() ? statusNok() : statusLoading() } });
            if (!parameters.isEmpty())
                emitCommand(id, target.key(), QStringLiteral("uploadSequence"), parameters);
            emit sigTransfertUpdated();
        }
    }
}
