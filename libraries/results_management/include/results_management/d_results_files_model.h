#pragma once

#include <results_management/d_results_file_info.h>
#include <results_management/resultslib_global.h>

#include <QAbstractListModel>
#include <QAtomicInt>
#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

class QThread;

/*!
 * The results databases found in a results folder, one row per file, newest
 * first.
 *
 * A listing reads the folder on a thread of Qt's global thread pool and
 * hands the finished list to the model's own thread, where the rows are
 * replaced by one model reset and modelUpdated() follows; views and callers
 * therefore only ever see whole listings and are only notified on the
 * model's thread. Only one listing runs at a time: a request made while one
 * runs is dropped.
 *
 * The listing parameters are the keys of a DResultsFileInfo map, which every
 * row receives (so the folder keys reach every row), plus "nameFilter", one
 * wildcard name filter ("*.sqlite" when absent). "databasesDirectoryLoadPath"
 * names the folder to list.
 *
 * The searches and rowCount() may be called from any thread; the rows are
 * guarded by a lock that is never held while the folder is read.
 */
class RESULTSLIB_EXPORT DResultsFilesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        BaseNameRole = Qt::UserRole + 1, //!< "baseName": the run's base name
        FileNameRole, //!< "fileName": the database file name without extension
        SerialNumberRole, //!< "serialNumber"
        SequenceIdRole, //!< "sequenceId"
        StatusRole, //!< "status": "P", "O" or "K"
        TitleRole, //!< "title"
        LastModifiedDateRole, //!< "lastModifiedDate": a QDateTime, invalid once the file is gone
        DbFileNameRole, //!< "dbFileName": the database file name with extension
        SequenceNameRole, //!< "sequenceName": empty in files of the older naming
        VersionRole, //!< "version": the sequence version, an integer
    };

    explicit DResultsFilesModel(QObject *parent = nullptr);
    ~DResultsFilesModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    //! The value of \a role for the row's item; invalid outside the rows and for unknown roles.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    //! The value of \a role for \a item; a null item is logged and gives an invalid value.
    static QVariant data(const pDResultsFileInfo &item, Roles role);

    //! The item of \a row; a null pointer outside the rows.
    pDResultsFileInfo getAt(int row) const;

    void clearItems();
    //! Adds \a item as the last row; no modelUpdated().
    void append(const pDResultsFileInfo &item);

    /*!
     * Starts listing the folder of \a parameters on the global thread pool,
     * unless a listing already runs; the outcome arrives as modelUpdated().
     */
    void listFilesInDirectory(const QVariantMap &parameters);

    /*!
     * Lists the files of the folder of \a parameters that match any of
     * \a nameFilters ("*.sqlite" when empty) and gives whether the folder
     * could be read. A folder that is not set or not there is logged and
     * empties the model.
     *
     * The rows are replaced and modelUpdated() emitted before the return on
     * the model's thread; called from another thread, that happens on the
     * model's thread once its event loop runs.
     */
    bool listFilesInDirectory(const QVariantMap &parameters, const QStringList &nameFilters);

    /*!
     * Whether the interrupted run of \a serialNumber, \a sequenceId and
     * \a version may be continued: the first row listed for it (its newest
     * database) is still pending. The texts are compared case-sensitively.
     */
    bool checkContinueMode(const QString &serialNumber, const QString &sequenceId, int version) const;

    /*!
     * The status letter of the first row listed for the run, with
     * \a found telling whether there is one; an empty text when there is not.
     */
    QString getStatusBySnIdAndVersion(
        const QString &serialNumber, const QString &sequenceId, int version, bool &found) const;

    /*!
     * The database of the highest version of \a sequenceId and
     * \a serialNumber in the folder of \a parameters, any status, and of
     * either naming when \a sequenceName is empty; among files of one
     * version the newest. A null pointer when there is none. Lists the
     * folder on the calling thread, which may be any thread.
     */
    static pDResultsFileInfo getDatabaseFileFromModel(const QVariantMap &parameters, const QString &sequenceId,
        const QString &sequenceName, const QString &serialNumber);

signals:
    //! At the end of every listing, whether the folder could be read or not.
    void modelUpdated();

private:
    struct ListingTarget;

    static bool readFolder(const QVariantMap &parameters, const QStringList &nameFilters, QThread *rowsThread,
        QList<pDResultsFileInfo> &items);
    void replaceItemsInReset(const QList<pDResultsFileInfo> &items);
    void finishListing(const QList<pDResultsFileInfo> &items, bool endsStartedListing);
    pDResultsFileInfo findRun(
        const QString &serialNumber, const QString &sequenceId, int version, const char *nullItemMessage) const;

    QList<pDResultsFileInfo> m_items;
    mutable QMutex m_mutex;
    QAtomicInt m_listing;
    // Lets a listing that outlives the model drop its result instead of reaching a deleted model.
    QSharedPointer<ListingTarget> m_target;
};
