#pragma once

#include <results_management/resultslib_global.h>

#include <QDateTime>
#include <QDebug>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DResultsFileInfo;

//! How a run's results files travel between components and threads.
using pDResultsFileInfo = QSharedPointer<DResultsFileInfo>;

/*!
 * \file
 * The names, folders and status of the files that one product run leaves.
 *
 * A run writes up to three files that share one base name
 * "<serialNumber>_<sequenceId>_<version>[_<sequenceName>]":
 *
 * | File             | Name                        | Example                          |
 * |------------------|-----------------------------|----------------------------------|
 * | results database | base "_" status ".sqlite"   | A1234_SEQ7_3_frontdoor_O.sqlite  |
 * | CSV results file | base "_" status ".csv"      | A1234_SEQ7_3_frontdoor_O.csv     |
 * | PDF report       | base ".pdf"                 | A1234_SEQ7_3_frontdoor.pdf       |
 *
 * The status letter is "P" while the run is pending, "O" once it ended OK
 * and "K" once it ended not OK. Names of the older format have no sequence
 * name (A1234_SEQ7_3_O.sqlite). No part holds "_" or "."; a name whose parts
 * do would not parse back.
 *
 * Serial numbers reach the station from scanners, operators and plant
 * systems, so a map whose name parts hold "/", "\\" or NUL, or are "." or
 * "..", is refused: no part can lead a results path out of its folder.
 */

/*!
 * The results files of one product run: their identity, status letter and
 * the folders they are read from and written to.
 *
 * The object's only state is a map of properties; keys it does not know stay
 * in the map and are ignored. Objects are created without parent, shared
 * through pDResultsFileInfo and used by one thread at a time.
 */
class RESULTSLIB_EXPORT DResultsFileInfo : public QObject
{
    Q_OBJECT

public:
    //! The folder in which getFilePath() places a file.
    enum enPathType {
        CeReportsLoad = 0, //!< "pdfReportsDirectoryLoadPath"
        CeReportsSave = 1, //!< "pdfReportsDirectorySavePath"
        CeResultsLoad = 2, //!< "databasesDirectoryLoadPath"
        CeResultsSave = 3, //!< "databasesDirectorySavePath"
    };
    Q_ENUM(enPathType)

    /*!
     * A new object from \a data, with the parts of its "fileName" (when
     * given) replacing those of the map; a null pointer when
     * checkDataValidity() refuses the map.
     */
    static pDResultsFileInfo create(const QVariantMap &data);

    /*!
     * Takes \a data as it is, without validating it, then completes it: a
     * database folder given only for loading or only for saving serves both;
     * so does a report folder, and without any report folder the database
     * folders serve the reports. A missing or empty "status" becomes "P".
     */
    explicit DResultsFileInfo(const QVariantMap &data);

    /*!
     * Whether \a data may describe a run. A map with "sequenceId",
     * "serialNumber" and "sequenceVersion" needs a version of at least 1; a
     * map lacking one of them needs a "fileName". In both cases no name part
     * may lead out of a folder (see the file notes). Refusals are logged.
     */
    static bool checkDataValidity(const QVariantMap &data);

    /*!
     * The parts of \a fileName under "serialNumber", "sequenceId",
     * "sequenceVersion" (the digits as written), "sequenceName", "status" and
     * "extension" (all after the first "."), each empty when absent, and the
     * name itself under "fileName". A name that does not match is logged and,
     * like an empty name, gives an empty map.
     *
     * A last part of one letter is the sequence name unless it is one of
     * "P", "O" and "K": A1234_SEQ7_3_P.sqlite has status "P" and no name,
     * A1234_SEQ7_3_X.sqlite the name "X" and no status.
     */
    static QVariantMap extractData(const QString &fileName);

    /*!
     * The parts of the PDF report named \a baseName (its file name without
     * ".pdf"), as the station names reports: the run's base name, then
     * "_<n>" for the n-th report of a run that already had one. The parts
     * are those of extractData(), "status" only when the name ends in one of
     * the status letters, plus "copy" (the number as written, empty for the
     * run's first report). A name of another form gives an empty map and no
     * log line: a reports folder may hold any PDF file.
     *
     * A last part of digits is the copy number: SN1_J1_1_door_2 is the second
     * report of SN1_J1_1_door, SN1_J1_12 the first of version 12.
     */
    static QVariantMap extractReportData(const QString &baseName);

    QString getSerialNumber() const;
    QString getSequenceId() const;
    QString getSequenceName() const;
    //! "sequenceVersion" as an integer; absent or not a number reads as 0.
    int getVersion() const;
    //! The version in decimal, as it is written in file names.
    QString getStringVersion() const;
    QString getStatus() const;
    QString getTitle() const;
    //! The file name the object was parsed from.
    QString getFilename() const;
    //! The extension parsed from the file name.
    QString getExtension() const;
    QString getResultsLoadPath() const;
    QString getResultsSavePath() const;
    QString getReportsLoadPath() const;
    QString getReportsSavePath() const;

    bool isPending() const;
    bool isDone() const;
    bool isFail() const;
    /*!
     * Whether the object names a run: a serial number and a sequence id, a
     * version of at least 1, and no name part that leads out of a folder.
     */
    bool isValid() const;

    //! "<serialNumber>_<sequenceId>_<version>", then "_<sequenceName>" when there is one.
    QString composeBaseName() const;
    //! The same as composeBaseName().
    QString getBaseName() const;

    /*!
     * The name of the run's file of \a extension: the base name with "_" and
     * the status for "sqlite" and "csv", the bare base name for "pdf", then
     * "." and the extension unless \a withoutExtension. Other extensions
     * (compared case-sensitively) give an empty string.
     */
    QString getFileName(const QString &extension, bool withoutExtension) const;
    QString getDatabaseFileName(bool withoutExtension) const;
    QString getProdResultsFileName(bool withoutExtension) const;
    QString getProdReportFileName(bool withoutExtension) const;
    //! The database file name with its extension.
    QString getResultsFileName() const;
    //! The database file name without its extension.
    QString getResultsBaseName() const;

    /*!
     * The absolute path of \a fileName in the folder of \a pathType. Without
     * such a folder the name is resolved against the current directory.
     */
    QString getFilePath(enPathType pathType, const QString &fileName) const;
    QString getDatabaseFilePathToLoad(bool withoutExtension) const;
    QString getDatabaseFilePathToSave(bool withoutExtension) const;
    QString getProdResultsFilePathToSave(bool withoutExtension) const;
    QString getProdReportFilePathToLoad(bool withoutExtension) const;
    QString getProdReportFilePathToSave(bool withoutExtension) const;

    //! When the database file in the results save folder last changed; invalid when it does not exist.
    QDateTime getLastModifiedDate() const;

    /*!
     * The existing CSV results files of this run under the other status
     * letters, in the order "P", "O", "K", in the results save folder: the
     * files a finished run leaves behind from its earlier states.
     */
    QStringList getObsoleteResultsLocalPaths() const;

    //! Each sets its status letter; true and sigDResultsFileInfoChanged() when the status changed.
    bool setStatusPending();
    bool setStatusDone();
    bool setStatusFail();

    /*!
     * Stores \a title lower-cased with every blank turned into "_"; true and
     * sigDResultsFileInfoChanged() when the stored title changed.
     */
    bool setTitle(const QString &title);

    void setResultsSavePath(const QString &path);
    void setReportsSavePath(const QString &path);

    /*!
     * Gives a run of the older naming the sequence name \a sequenceName and
     * moves its database (from the results load folder) and its CSV file
     * (from the results save folder) to their new names in the results save
     * folder. Does nothing and gives false when the run already has a name
     * or \a sequenceName is empty or not a safe name part. Otherwise the
     * name is taken whatever happens to the files, and the result tells
     * whether the database existed and every existing file was moved.
     */
    bool renameToNewFormat(const QString &sequenceName);

    /*!
     * The wildcard "<serialNumber>_<sequenceId>_<version>_<sequenceName>_<status>.<extension>",
     * every empty text and a version of 0 or less standing as "*".
     */
    static QString composeWildcardsFilterName(const QString &extension, const QString &status,
        const QString &sequenceId, const QString &sequenceName, const QString &serialNumber, int version);
    /*!
     * The wildcards of composeWildcardsFilterName(), preceded, when
     * \a sequenceName is empty, by the pattern of the older naming
     * "<serialNumber>_<sequenceId>_<version>_<status>.<extension>".
     */
    static QStringList composeWildcardsFilterNames(const QString &extension, const QString &status,
        const QString &sequenceId, const QString &sequenceName, const QString &serialNumber, int version);
    /*!
     * A regular expression for database names without extension: the serial
     * number contains \a serialNumberPart, the id, version and name are the
     * given ones, and the status is one of \a statusLetters; an empty text or
     * a version of 0 or less accepts any value. The arguments are inserted as
     * they are, not escaped.
     */
    static QString composeRegexFilterName(const QString &statusLetters, const QString &sequenceId,
        const QString &sequenceName, const QString &serialNumberPart, int version);

signals:
    //! After a change of the status or of the title.
    void sigDResultsFileInfoChanged();

private:
    QString text(const QString &key) const;
    bool setStatus(const QString &status);
    QString fileNameWithStatus(const QString &extension, const QString &status, bool withoutExtension) const;

    QVariantMap m_properties;
};

Q_DECLARE_METATYPE(pDResultsFileInfo)

//! "DResultsFileinfo(0x…, objectName=…, filename=…, …)", or "DResultsFileinfo(null)".
RESULTSLIB_EXPORT QDebug operator<<(QDebug debug, const DResultsFileInfo *info);
RESULTSLIB_EXPORT QDebug operator<<(QDebug debug, const pDResultsFileInfo &info);
