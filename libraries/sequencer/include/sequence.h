#pragma once

#include "constants_model.h"
#include "json_comparison_engine.h"
#include "sequence_file_infos.h"
#include "sequencerlib_global.h"
#include "share_resolver.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class AccessControlManager;

/*!
 * One sequence as a whole: its identity, general data and file names, its
 * constants, and the private working directory that holds its files while
 * it is open.
 *
 * Media, the report template, tool backups and scripts live in the working
 * directory, "<temp>/openedSequences/<uuid>-<n>", where n numbers the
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
     * while there is no uuid; false too when a directory cannot be made.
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

Q_SIGNALS:
    void sigConstantsChanged();
    void sigParametersChanged();
    void sigLabelPrinterGenerated(const QString &src);
    void sigChangesOccurred();
    void sigVersionChanged();
    void sigSequenceSaved();

private:
    static bool isFileNamePart(const QString &text);
    bool setIdentityPart(QString SequenceFileInfos::*part, const QString &value);
    void recomputeFileNames();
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
