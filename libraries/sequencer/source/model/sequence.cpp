/*
 * Keeps the state of one open sequence: identity, version, constants, JSON arrays and the paths of
 * the folder it is unpacked into. A project is cleared first, then given a uuid, and only then can
 * its working directory be named and made, since the folder name is built from the uuid and the
 * instance number. Setters of the identity recompute the file names before they emit a signal, so
 * that listeners read matching values. referenceCurrentSequence() fixes the state that later
 * changes are measured against.
 */
#include <sequencer/model/sequence.h>

#include <access_management/access_control_manager.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <utilities/json/json_tools.h>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

const char Sequence::c_sequenceFileName[] = "sequence.json";
const char Sequence::c_mediaDirName[] = "media";
const char Sequence::c_templatesDirName[] = "templates";
const char Sequence::c_toolBackupsDirName[] = "toolBackups";
const char Sequence::c_scriptsDirName[] = "scripts";

namespace {

// Numbers start at 1, and the atomic step keeps them distinct even when objects are built on
// several threads. Relaxed order is enough, because no other data is published through the
// counter.
int nextInstanceNumber()
{
    static QAtomicInt counter;
    return counter.fetchAndAddRelaxed(1) + 1;
}

// The predefined constants: names of values that the running sequence supplies.
const std::pair<const char *, const char *> c_predefinedConstants[] = {
    { "JOB_ID", "JOB_ID" },
    { "JOB_ID_INPUT", "JOB_ID_INPUT" },
    { "JOB_NAME", "JOB_NAME" },
    { "JOB_DESCRIPTION", "JOB_DESCRIPTION" },
    { "JOB_VERSION", "JOB_VERSION" },
    { "SERIAL_NUMBER", "SERIAL_NUMBER" },
    { "SEQUENCE_STATE", "sequenceState" },
    { "LAST_STEP_STATE", "lastStepState" },
    { "USER_NAME", "USER_NAME" },
    { "HALVO_NAME", "HALVO_NAME" },
};

// Assigning a fresh value resets fields added to the type later as well. The status is set
// afterwards, or the assignment would wipe it.
void resetFileInfos(SequenceFileInfos &infos)
{
    infos = SequenceFileInfos();
    infos.status = QStringLiteral("T");
}

} // namespace

// The instance number is drawn once and kept for the object's life, so two objects that open the
// same uuid unpack into different folders.
Sequence::Sequence()
    : m_comparisonEngine(std::make_unique<JsonTools::JsonComparisonEngine>())
    , m_accessControlManager(AccessControlManager::getInstance(QString()))
    , m_instanceNumber(nextInstanceNumber())
{
    // Saving changes the version, the author and the format marker itself;
    // a status change is not worth a new version; corrected coordinates,
    // tolerances and descriptions may be a minor one.
    m_comparisonEngine->setGranularityRules(
        { QStringLiteral("tab:version"), QStringLiteral("tab:minorVersion"), QStringLiteral("tab:author"),
            QStringLiteral("tab:formatVersion") },
        { QStringLiteral("tab:status") },
        { QStringLiteral("externalTightening:actions[].coord"),
            QStringLiteral("externalTightening:actions[].tolerances"), QStringLiteral("tightening:actions[].coord"),
            QStringLiteral("tightening:actions[].tolerances"), QStringLiteral("*:info") });

    // A fixed-string filter accepts a type text that merely contains c_editable in the same case.
    // The text of c_nonEditable must therefore not contain it, or the predefined constants would
    // be listed as editable.
    m_editableConstants.setSourceModel(&m_constants);
    m_editableConstants.setFilterRole(ConstantsModel::TypeRole);
    m_editableConstants.setFilterCaseSensitivity(Qt::CaseSensitive);
    m_editableConstants.setFilterFixedString(ConstantEntry::c_editable);
    m_editableConstants.setSortRole(ConstantsModel::NameRole);
    m_editableConstants.setSortCaseSensitivity(Qt::CaseInsensitive);

    // QML reads these through properties; its garbage collector must never take them.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // Both models are members, so their memory goes with this object and nothing else may delete
    // them.
    QQmlEngine::setObjectOwnership(&m_constants, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&m_editableConstants, QQmlEngine::CppOwnership);
}

// Defined where the comparison engine's type is complete, as unique_ptr needs to delete it.
Sequence::~Sequence() = default;

// The uuid becomes part of a folder name, so braces must enclose at least one letter, digit or
// hyphen: "{3f2a-01}" passes, while "{}", "{../x}" and empty text do not. The layout of a real
// uuid is not checked.
bool Sequence::isAcceptedUuid(const QString &uuid)
{
    static const QRegularExpression plainName(QStringLiteral("^\\{[A-Za-z0-9-]+\\}$"));
    return plainName.match(uuid).hasMatch();
}

// A refused value leaves the current uuid in place; setProject() treats the refusal as a failed
// open.
bool Sequence::setUuid(const QString &uuid)
{
    if (!isAcceptedUuid(uuid)) {
        D_LOG(warning) << "WARNING: Refused sequence uuid:" << uuid;
        return false;
    }
    m_uuid = uuid;
    return true;
}

// Cuts off the two braces that setUuid() insisted on and adds the instance number: "{3f2a-01}" in
// instance 2 gives "3f2a-01-2".
QString Sequence::workingDirectoryName() const
{
    if (m_uuid.isEmpty())
        return {};
    return m_uuid.mid(1, m_uuid.size() - 2) + QLatin1Char('-') + QString::number(m_instanceNumber);
}

QString Sequence::unpackedSequenceDirectoryPath() const
{
    // An empty name must stop here: appended to the path, it would yield the parent folder of all
    // opened sequences, which prepareWorkingDirectory() would then remove.
    const QString name = workingDirectoryName();
    if (name.isEmpty())
        return {};
    // Other users of the computer must neither read a run's files nor
    // replace them, and other stations of the account must not clean them up.
    const QString folder = privateStationFolder();
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/openedSequences/") + name;
}

QString Sequence::getUnpackedDirectoryPathByType(const QString &type) const
{
    const QString workingDirectory = unpackedSequenceDirectoryPath();
    if (workingDirectory.isEmpty())
        return {};
    // An unknown type falls back to media: "scripts" leads to the scripts folder, "images" to the
    // media folder.
    QString subDirectory = QLatin1String(c_mediaDirName);
    if (type == QLatin1String(c_templatesDirName) || type == QLatin1String(c_scriptsDirName)
        || type == QLatin1String(c_toolBackupsDirName))
        subDirectory = type;
    return addLastPathSepIfNeeded(workingDirectory) + subDirectory;
}

QString Sequence::unpackedMediaDirectoryPath() const
{
    return getUnpackedDirectoryPathByType(QLatin1String(c_mediaDirName));
}

QString Sequence::unpackedScriptsDirectoryPath() const
{
    return getUnpackedDirectoryPathByType(QLatin1String(c_scriptsDirName));
}

QString Sequence::unpackedToolBackupsDirectoryPath() const
{
    return getUnpackedDirectoryPathByType(QLatin1String(c_toolBackupsDirName));
}

// Unlike the media, scripts and tool backups folders, this one is not made by
// prepareWorkingDirectory(), so it need not exist.
QString Sequence::unpackedTemplatesDirectoryPath() const
{
    return getUnpackedDirectoryPathByType(QLatin1String(c_templatesDirName));
}

QString Sequence::sequenceFileNamePath() const
{
    const QString workingDirectory = unpackedSequenceDirectoryPath();
    if (workingDirectory.isEmpty())
        return {};
    return addLastPathSepIfNeeded(workingDirectory) + QLatin1String(c_sequenceFileName);
}

bool Sequence::isValid() const
{
    return !m_fileInfos.sequenceId.isEmpty() && !m_fileInfos.sequenceName.isEmpty();
}

// Looks at the directory and the uuid, not at id and label, so it can be true while isValid() is
// false.
bool Sequence::isOpened() const
{
    return !m_sequencesDirectory.isEmpty() && !m_uuid.isEmpty();
}

// Version 3 with minor version 0 gives "3", with minor version 2 it gives "3.2".
QString Sequence::getFullVersion() const
{
    QString text = QString::number(m_fileInfos.version);
    if (m_minorVersion > 0)
        text += QLatin1Char('.') + QString::number(m_minorVersion);
    return text;
}

// Expects the list that clearSequenceData() has just emptied; the loop does not look for constants
// added earlier.
void Sequence::addSequenceConstants()
{
    for (const auto &constant : c_predefinedConstants) {
        m_constants.appendConstant(ConstantEntry(QLatin1String(constant.first), QLatin1String(constant.second),
            ConstantEntry::c_nonEditable));
    }
}

// The order matters: clearing comes first because it resets what follows, and the uuid must be set
// before the working directory can be named. The uuid needs no setUuid(), as QUuid writes hex
// digits and hyphens within braces.
void Sequence::newProject(const QString &sequencesDirectory)
{
    clearSequenceData();
    m_sequencesDirectory = sequencesDirectory;
    m_uuid = QUuid::createUuid().toString();
    prepareWorkingDirectory();
    referenceCurrentSequence();
}

// The uuid and the sequences directory are not touched here; newProject() and setProject() assign
// them after this call.
void Sequence::clearSequenceData()
{
    resetFileInfos(m_fileInfos);
    resetFileInfos(m_previousFileInfos);
    m_info.clear();
    m_author.clear();
    m_reportTemplate.clear();
    m_printerName.clear();
    m_minorVersion = 0;
    m_versionAlreadyChanged = false;
    m_constants.clearItems();
    addSequenceConstants();
    m_parameters.clear();
    m_toolsTable.clear();
    m_stepTypes.clear();
    m_sequenceTime = 0;
    JsonTools::clearArray(m_currentArray);
    JsonTools::clearArray(m_referenceArray);
    m_referencedFiles.clear();
    m_externalLinks.clear();
    m_changedSinceLoad = false;
    m_lastComparison = JsonTools::CeCdNoDiff;
}

// Returns true only when the old content is gone and every folder was made. Leftovers count as
// failure even if the folders exist, because setProject() must not unpack over them.
bool Sequence::prepareWorkingDirectory()
{
    const QString workingDirectory = unpackedSequenceDirectoryPath();
    // QDir takes an empty path as the current directory, which would then be removed with all its
    // content.
    if (workingDirectory.isEmpty())
        return false;
    QDir directory(workingDirectory);
    // The temporary location is shared with other users: a link planted
    // under our name goes, never what it leads to.
    const bool removed = QFileInfo(workingDirectory).isSymLink() ? QFile::remove(workingDirectory)
                                                                 : !directory.exists() || directory.removeRecursively();
    if (!removed)
        D_LOG(critical) << "WARNING: delete temporary folder failed";
    // The call stands before "&& made" in the loop, so that one failed folder does not keep the
    // others from being made.
    bool made = directory.mkpath(QStringLiteral("."));
    for (const char *subDirectory : { c_mediaDirName, c_scriptsDirName, c_toolBackupsDirName })
        made = directory.mkpath(QLatin1String(subDirectory)) && made;
    return removed && made;
}

void Sequence::referenceCurrentSequence()
{
    m_referenceArray = m_currentArray;
    m_comparisonEngine->cacheReferenceArray(m_referenceArray);
}

// An underscore separates the parts of a file name, so "ab-12" passes and "ab_12" does not. Empty
// text passes too; saveFile() tests id and label for that.
bool Sequence::isFileNamePart(const QString &text)
{
    // Ids and labels go into "<id>_<version>_<label>_<status>.seq" and into
    // wildcards over such names.
    static const QRegularExpression forbidden(QStringLiteral("[*?\\[_./]"));
    return !forbidden.match(text).hasMatch();
}

// Has to follow a change of id, label or status: with an outdated base name hasSavableIdentity()
// would refuse the save.
void Sequence::recomputeFileNames()
{
    m_fileInfos.composeBaseName();
    m_fileInfos.composeFilePath();
}

// The member pointer lets id and label share one path. The check precedes the assignment, so a
// refused value changes nothing and emits nothing.
bool Sequence::setIdentityPart(QString SequenceFileInfos::*part, const QString &value)
{
    if (!isFileNamePart(value)) {
        D_LOG(warning) << "WARNING: Refused sequence identity, it cannot be part of a file name:" << value;
        return false;
    }
    m_fileInfos.*part = value;
    recomputeFileNames();
    Q_EMIT sigParametersChanged();
    Q_EMIT sigVersionChanged();
    return true;
}

bool Sequence::setId(const QString &id)
{
    if (id == m_fileInfos.sequenceId)
        return true;
    return setIdentityPart(&SequenceFileInfos::sequenceId, id.toUpper());
}

// The text is converted before it is checked: "Front Axle" is stored as "front-axle", while
// "front_axle" is refused.
bool Sequence::setLabel(const QString &label)
{
    if (label == m_fileInfos.sequenceName)
        return true;
    return setIdentityPart(&SequenceFileInfos::sequenceName, label.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
}

// The text is not checked here; hasSavableIdentity() does that when the sequence is saved.
void Sequence::setStatus(const QString &status)
{
    if (status == m_fileInfos.status)
        return;
    m_fileInfos.status = status;
    recomputeFileNames();
    Q_EMIT sigParametersChanged();
}

// The field is a reference to a member of this object. An equal value emits nothing, so a view
// that writes back what it was just given starts no further round of signals.
void Sequence::setParameter(QString &field, const QString &value)
{
    if (value == field)
        return;
    field = value;
    Q_EMIT sigParametersChanged();
}

void Sequence::setInfo(const QString &info)
{
    setParameter(m_info, info);
}

void Sequence::setReportTemplate(const QString &reportTemplate)
{
    setParameter(m_reportTemplate, reportTemplate);
}

void Sequence::setPrinterName(const QString &printerName)
{
    setParameter(m_printerName, printerName);
}

void Sequence::setSequenceTime(const QString &sequenceTime)
{
    // Text that is no whole number turns into 0: "90" gives 90, "1.5" and "" give 0.
    const int time = sequenceTime.toInt();
    if (time == m_sequenceTime)
        return;
    m_sequenceTime = time;
    Q_EMIT sigParametersChanged();
}

void Sequence::editConstant(const QString &uid, const QString &name, const QString &value)
{
    m_constants.editConstant(uid, name, value);
    Q_EMIT sigConstantsChanged();
}

// The type set here is what lets the constant pass the filter of m_editableConstants.
void Sequence::addConstant(const QString &name, const QString &value)
{
    m_constants.appendConstant(ConstantEntry(name, value, ConstantEntry::c_editable));
    Q_EMIT sigConstantsChanged();
}

void Sequence::deleteConstant(const QString &uid)
{
    m_constants.deleteConstant(uid);
    Q_EMIT sigConstantsChanged();
}

bool Sequence::isThisVariableAvailable(const QString &variableName) const
{
    return m_constants.isThisNameAvailable(variableName);
}
