#pragma once

#include <sequencer/model/constants_model.h>
#include <utilities/kernel/d_error_info.h>
#include <utilities/json/json_comparison_engine.h>
#include <sequencer/model/sequence_file_infos.h>
#include <sequencer/sequencerlib_global.h>
#include <sequencer/model/share_resolver.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <string>

class AccessControlManager;
class Graph;
class NodeInfo;
class Zip;
struct WorkspaceProperties;

//! Which parts of the file name changed since the sequence was last opened or packed.
struct FileChanges
{
    bool idChanged = false;
    bool labelChanged = false;
    bool statusChanged = false;
};

/*!
 * What a save does to the version and to the older archives. The version
 * fields are applied by Sequence::applyVersionChanges(); the removals and
 * the questions are the editor's.
 */
struct SaveDecision
{
    //! Raise the version above the opened one and above every other archive of the identity.
    bool incrementMajor = false;
    //! Start again at version 1 for a new identity, or above the archives it already has.
    bool resetToOne = false;
    bool resetMinor = false;
    bool incrementMinor = false;
    //! After a good save, delete the archive of the previous status.
    bool removePreviousFile = false;
    //! After a good save, delete every version of the previous identity; the user's answer.
    bool removeStack = false;
    //! Ask the user whether the change is major or minor.
    bool askMajorOrMinor = false;
    //! Ask the user whether the versions of the previous identity go.
    bool askRemoveStack = false;
};

/*!
 * One sequence as a whole: its identity, general data and file names, its
 * constants, and the private working directory that holds its files while
 * it is open.
 *
 * Media, the report template, tool backups and scripts live in the working
 * directory, "<private>/openedSequences/<uuid>-<n>" (<private> being
 * privateStationFolder(), the station's own, which only this user may
 * enter), where n numbers the
 * Sequence objects of the process: the sequencer's running sequence and the
 * editor's copy of the same sequence never share files. Saving packs that
 * directory into the sequence file.
 *
 * The uuid names a directory, so only uuids that make one plain path
 * component (letters, digits and "-" between the braces) are accepted.
 * While there is none, every path of the working directory is empty.
 *
 * Ids and labels become parts of file names and of file patterns: setId()
 * and setLabel() refuse texts holding "*", "?", "[", "_", "." or "/".
 *
 * Lives on the main thread; no locks.
 */
class SEQUENCERLIB_EXPORT Sequence : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ConstantsModel *constants READ constants NOTIFY sigConstantsChanged)
    Q_PROPERTY(QSortFilterProxyModel *editableConstants READ getEditableConstants NOTIFY sigConstantsChanged)
    Q_PROPERTY(QString id READ id NOTIFY sigParametersChanged)
    Q_PROPERTY(QString label READ label NOTIFY sigParametersChanged)
    Q_PROPERTY(QString info READ info NOTIFY sigParametersChanged)
    Q_PROPERTY(QString version READ version NOTIFY sigVersionChanged)
    Q_PROPERTY(QString fullVersion READ getFullVersion NOTIFY sigVersionChanged)
    Q_PROPERTY(QString author READ author NOTIFY sigParametersChanged)
    Q_PROPERTY(int sequenceTime READ sequenceTime NOTIFY sigParametersChanged)
    Q_PROPERTY(QString status READ status NOTIFY sigParametersChanged)
    Q_PROPERTY(QString reportTemplate READ reportTemplate NOTIFY sigParametersChanged)
    Q_PROPERTY(QString templateDir READ unpackedTemplatesDirectoryPath NOTIFY sigParametersChanged)
    Q_PROPERTY(QString printerName READ printerName NOTIFY sigParametersChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY sigParametersChanged)
    Q_PROPERTY(QString mediaDir READ unpackedMediaDirectoryPath NOTIFY sigParametersChanged)
    Q_PROPERTY(bool versionAlreadyChanged READ versionAlreadyChanged NOTIFY sigVersionChanged)

public:
    static const char c_sequenceFileName[];
    static const char c_mediaDirName[];
    static const char c_templatesDirName[];
    static const char c_toolBackupsDirName[];
    static const char c_scriptsDirName[];

    Sequence();
    //! The working directory stays on disk.
    ~Sequence() override;

    //! Whether \a uuid ("{…}") names a working directory: one plain path component between the braces.
    static bool isAcceptedUuid(const QString &uuid);

    QString uuid() const { return m_uuid; }
    //! Takes \a uuid when isAcceptedUuid() holds; false, with nothing changed, otherwise.
    bool setUuid(const QString &uuid);

    QString unpackedSequenceDirectoryPath() const;
    QString unpackedMediaDirectoryPath() const;
    QString unpackedScriptsDirectoryPath() const;
    QString unpackedToolBackupsDirectoryPath() const;
    QString unpackedTemplatesDirectoryPath() const;
    QString sequenceFileNamePath() const;
    //! The directory of "templates", "scripts" or "toolBackups"; the media directory for any other type.
    QString getUnpackedDirectoryPathByType(const QString &type) const;

    //! An id and a label are set.
    bool isValid() const;
    //! A sequences directory and a uuid are set.
    bool isOpened() const;
    const SequenceFileInfos &fileInfos() const { return m_fileInfos; }
    const SequenceFileInfos &previousFileInfos() const { return m_previousFileInfos; }
    JsonTools::EnComparisonDifference lastComparison() const { return m_lastComparison; }
    bool hasChangedSinceLoad() const { return m_changedSinceLoad; }
    QString sequencesDirectory() const { return m_sequencesDirectory; }

    QString id() const { return m_fileInfos.sequenceId; }
    QString label() const { return m_fileInfos.sequenceName; }
    QString info() const { return m_info; }
    QString version() const { return QString::number(m_fileInfos.version); }
    //! The version, followed by "." and the minor version when that is above 0.
    QString getFullVersion() const;
    int minorVersion() const { return m_minorVersion; }
    bool versionAlreadyChanged() const { return m_versionAlreadyChanged; }
    QString author() const { return m_author; }
    int sequenceTime() const { return m_sequenceTime; }
    QString status() const { return m_fileInfos.status; }
    QString reportTemplate() const { return m_reportTemplate; }
    QString printerName() const { return m_printerName; }
    //! The "parameters" object of the general object.
    QVariantMap parameters() const { return m_parameters; }
    //! The "toolsTable" entries of the general object, in file order.
    QList<QVariantMap> toolsTable() const { return m_toolsTable; }
    //! The step types of the file's nodes, each once, in file order.
    QStringList stepTypes() const { return m_stepTypes; }
    //! The content of sequence.json as last read or generated.
    QJsonArray jsonArray() const { return m_currentArray; }

    ConstantsModel *constants() { return &m_constants; }
    //! The editable constants, filtered by type, sorted by name on request (case-insensitive).
    QSortFilterProxyModel *getEditableConstants() { return &m_editableConstants; }
    //! Appends the predefined constants, which name values that the running sequence supplies.
    void addSequenceConstants();

    //! Where external media find the local mount of a network share.
    void setShareResolver(const ShareResolver &resolver) { m_shareResolver = resolver; }
    const ShareResolver &shareResolver() const { return m_shareResolver; }

    //! Starts a new empty sequence of \a sequencesDirectory with a fresh uuid and working directory.
    void newProject(const QString &sequencesDirectory);
    //! Empties the sequence; the directory, the uuid and the working directory stay.
    void clearSequenceData();
    /*!
     * Replaces the working directory by an empty one with its media,
     * scripts and tool backups directories. False, with nothing touched,
     * while there is no uuid; false too when what was there cannot be
     * removed or a directory cannot be made.
     */
    bool prepareWorkingDirectory();
    //! The current JSON becomes the reference of later comparisons.
    void referenceCurrentSequence();

    //! Stores \a id in upper case; false, with nothing changed, for a text that cannot be part of a file name.
    Q_INVOKABLE bool setId(const QString &id);
    //! Stores \a label in lower case with blanks as "-"; refused like setId().
    Q_INVOKABLE bool setLabel(const QString &label);
    Q_INVOKABLE void setInfo(const QString &info);
    Q_INVOKABLE void setStatus(const QString &status);
    Q_INVOKABLE void setReportTemplate(const QString &reportTemplate);
    Q_INVOKABLE void setPrinterName(const QString &printerName);
    //! The time as a decimal number; 0 for an empty or non-numeric text.
    Q_INVOKABLE void setSequenceTime(const QString &sequenceTime);

    Q_INVOKABLE void editConstant(const QString &uid, const QString &name, const QString &value);
    Q_INVOKABLE void addConstant(const QString &name, const QString &value);
    Q_INVOKABLE void deleteConstant(const QString &uid);
    Q_INVOKABLE bool isThisVariableAvailable(const QString &variableName) const;

    // Media, scripts and tool backups of the working directory.

    /*!
     * Copies the picture or PDF at \a path into the media directory and
     * returns the name it is stored under (blanks become "_"), or an empty
     * text on failure. Pictures are scaled to fit 2000 × 2000 and carry the
     * checksum of their source as the text "CRC": the same picture added
     * twice is stored once.
     */
    Q_INVOKABLE QString addMediaFile(const QString &path);
    //! Copies \a path into the scripts directory; the stored name, or empty on failure.
    Q_INVOKABLE QString addScriptFile(const QString &path);
    //! Copies \a path into the tool backups directory; the stored name, or empty on failure.
    Q_INVOKABLE QString addBackupFile(const QString &path);
    //! Removes the media file \a fileName; a name that is not a plain file name removes nothing.
    Q_INVOKABLE void removeMediaFile(const QString &fileName);
    Q_INVOKABLE QStringList listMediaFiles() const;
    //! The size of the media picture \a fileName; (-1, -1) when it cannot be read.
    Q_INVOKABLE QSize getImageSize(const QString &fileName) const;
    //! Rewrites the picture at \a path with each of \a keys as a text key of the same value.
    bool addMetaData(const QString &path, const QStringList &keys);

    /*!
     * Appends to \a sources the file names that \a value names at any
     * depth ("source", "preprocess", "backupFileName"), and to
     * \a externalSources those of objects marked "externalMedia".
     */
    static void extractMediaSources(const QJsonValue &value, QStringList &sources, QStringList &externalSources);

    // External links: files of a network share fetched at each open.

    //! Adds the link, or adds the step "uuid" of \a link to the link of the same "name".
    void addExternalLink(const QVariantMap &link);
    //! Detaches \a stepId from the link \a name; a link left without step goes.
    void deleteExternalLink(const QString &name, const QString &stepId);
    /*!
     * Keeps in \a links those that \a mediaFiles still use, with their
     * "stepIds" reduced to \a stepIds, drops the others, and returns the
     * kept ones as a JSON array.
     */
    static QJsonArray filterExternalLinks(
        QList<QVariantMap> &links, const QStringList &mediaFiles, const QStringList &stepIds);
    QList<QVariantMap> getExertnalLinksMap() const { return m_externalLinks; }
    /*!
     * Copies every linked file from its share into the working directory.
     * Strict (\a tolerant false): the first failure ends the load with
     * false and \a error. Tolerant: every link is tried, the result is true,
     * \a error holds the last failure and media pictures that could not be
     * fetched are marked "nonAvailable". A link "name" must be a plain file
     * name. May block on the share resolver.
     */
    bool loadExternalMediaFiles(DErrorInfo &error, bool tolerant);

    //! Builds the label \a jsonLabel with \a dynamicFields, prints it unless \a preview, and signals its picture.
    Q_INVOKABLE void printLabel(const QString &jsonLabel, const QString &dynamicFields, bool preview);
    //! The URL text of the last label picture, or empty.
    Q_INVOKABLE QString getPrintLabelSrc() const;
    /*!
     * Makes printLabel() print into the PDF file \a path instead of on a
     * system printer; an empty path restores the system printers.
     */
    void setLabelOutputPdfFile(const QString &path) { m_labelOutputPdfFile = path; }
    QString labelOutputPdfFile() const { return m_labelOutputPdfFile; }

    // sequence.json

    /*!
     * The sequence as the array of sequence.json: the general object, then
     * one object per step of \a graph in vertex order. Appends to
     * \a referencedFiles every file the steps name. Drops external links
     * no longer in use and gives an actionless message step its "OK" action.
     */
    QJsonArray generateJsonFile(const Graph &graph, const QMap<std::string, NodeInfo *> &nodes,
        const WorkspaceProperties &workspace, QStringList &referencedFiles);
    /*!
     * Rebuilds \a graph and \a nodes from the current document and fills
     * the general fields; false when the document has no general object.
     * The nodes belong to \a nodes until the next read.
     */
    bool parseSequenceFile(Graph &graph, QMap<std::string, NodeInfo *> &nodes);

    // The archive.

    /*!
     * Opens the archive \a infos.filePath: unpacks it into the working
     * directory and reads it into \a graph and \a nodes. False with
     * \a error (SEQ-001 … SEQ-007, parameter the base name) on failure.
     * Entries that would land outside the working directory are skipped.
     */
    bool setProject(const QString &sequencesDirectory, const SequenceFileInfos &infos, Graph &graph,
        QMap<std::string, NodeInfo *> &nodes, DErrorInfo &error);
    /*!
     * Writes sequence.json and, with \a generateZip, the archive
     * fileInfos().filePath, taking the report template from
     * \a templatesPath. The archive replaces an older one of that name only
     * once it is complete: on any failure the result is false, the older
     * archive and previousFileInfos() stay, and sigSequenceSaved() is not
     * raised.
     */
    bool saveFile(const Graph &graph, const QMap<std::string, NodeInfo *> &nodes,
        const WorkspaceProperties &workspaceProperties, const QString &templatesPath, bool generateZip);
    //! Adds the referenced files of \a directoryPath under \a nameInArchive; false when one fails.
    bool addFilesFromDirToZip(Zip &zip, const QString &directoryPath, const QString &nameInArchive);
    //! Deletes the archive of previousFileInfos().
    void deletePreviousFile();
    /*!
     * Deletes every version of the identity of previousFileInfos() from
     * \a directory. After a packed save that identity is the one just
     * written, its new archive included: to remove an older identity after
     * a save, take it before the save and use the three-argument form.
     */
    void deleteSequenceStack(const QString &directory);
    //! Deletes every archive of \a directory whose id and name are exactly \a sequenceId and \a sequenceName.
    void deleteSequenceStack(const QString &directory, const QString &sequenceId, const QString &sequenceName);
    //! True when no file is at \a path, else whether removing it worked.
    static bool deleteFile(const QString &path);

    // Versioning.

    /*!
     * Compares the sequence with the reference; raises sigChangesOccurred()
     * when the level changes. Once the version was raised since the open,
     * every real change is major.
     */
    void checkChanges(const Graph &graph, const QMap<std::string, NodeInfo *> &nodes,
        const WorkspaceProperties &workspaceProperties);
    FileChanges detectFileChanges() const;
    SaveDecision computeSaveDecision(
        JsonTools::EnComparisonDifference difference, const FileChanges &changes, bool quitting) const;
    /*!
     * Applies the version fields of \a decision. A raised or reset version
     * is always above every archive of the same id and name in the
     * sequences directory, so a save never replaces another version.
     */
    void applyVersionChanges(const SaveDecision &decision);
    void resetVersionToOne();
    void incrementMajorVersion();
    void incrementMinorVersion();
    void resetMinorVersion();

Q_SIGNALS:
    void sigConstantsChanged();
    void sigParametersChanged();
    void sigLabelPrinterGenerated(const QString &src);
    void sigChangesOccurred();
    void sigVersionChanged();
    void sigSequenceSaved();

private:
    static bool isFileNamePart(const QString &text);
    //! Whether the id, name and status make a file name that reads back into the same parts.
    bool hasSavableIdentity() const;
    //! The highest version of the current id and name among the archives of the sequences
    //! directory, leaving out the archive last opened or packed.
    int highestArchivedVersion() const;
    //! Sets the version (and, with \a loaded, the loaded version) and announces it.
    void setVersion(int version, bool loaded);
    //! Fills the general fields from the general object of sequence.json.
    void readGeneralObject(const QJsonObject &general);
    //! The archive being written, apart from the one it is to replace.
    bool packArchive(const QString &archivePath, const QString &templatesPath);
    bool setIdentityPart(QString SequenceFileInfos::*part, const QString &value);
    void recomputeFileNames();
    void setParameter(QString &field, const QString &value);
    QString workingDirectoryName() const;

    QString m_sequencesDirectory;
    std::unique_ptr<JsonTools::JsonComparisonEngine> m_comparisonEngine;
    JsonTools::EnComparisonDifference m_lastComparison = JsonTools::CeCdNoDiff;
    bool m_changedSinceLoad = false;
    QJsonArray m_referenceArray;
    QJsonArray m_currentArray;
    QStringList m_referencedFiles;
    SequenceFileInfos m_fileInfos;
    SequenceFileInfos m_previousFileInfos;
    AccessControlManager *m_accessControlManager = nullptr;
    QString m_uuid;
    QString m_info;
    int m_minorVersion = 0;
    bool m_versionAlreadyChanged = false;
    QString m_author;
    QString m_printerName;
    QString m_labelOutputPdfFile;
    int m_sequenceTime = 0;
    QString m_reportTemplate;
    QList<QVariantMap> m_toolsTable;
    QStringList m_stepTypes;
    QVariantMap m_parameters;
    ConstantsModel m_constants;
    QSortFilterProxyModel m_editableConstants;
    QList<QVariantMap> m_externalLinks;
    ShareResolver m_shareResolver;
    // Numbers the objects of the process, to keep their working directories apart.
    const int m_instanceNumber;
};
