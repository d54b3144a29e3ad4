#pragma once

#include <sequencer/model/sequence_file_infos.h>
#include <sequencer/sequencerlib_global.h>

#include <QAbstractListModel>
#include <QAtomicInt>
#include <QDateTime>
#include <QFuture>
#include <QMutex>
#include <QStringList>
#include <QVector>

/*!
 * The sequences of one directory, one row per sequence: the newest version
 * of each sequence id and name, listed only when its status is accepted.
 * Rows are ordered by file path.
 *
 * listFilesInDirectory() reads the directory on the global thread pool and
 * swaps the rows in on the model's own thread, so views never see rows
 * being replaced; modelUpdated() follows every swap, and also answers a
 * request for a directory that has not changed since its last reading. A
 * request made while a reading runs is kept (the last one wins) and served
 * when that reading ends.
 *
 * getSequencesList() reads on the calling thread, for short-lived models of
 * other threads. Lookups may be called from any thread.
 */
class SEQUENCERLIB_EXPORT SequenceFilesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        BaseNameRole = Qt::UserRole + 1,
        FilePathRole,
        ReferenceRole,
        TitleRole,
        IdRole,
        VersionRole,
        SortingValueRole,
        //! "status": the edit status letter of the file's name ("V", "T", "C", "D")
        StatusRole,
    };

    explicit SequenceFilesModel(QObject *parent = nullptr);
    //! Waits for a reading under way, whose rows are then dropped.
    ~SequenceFilesModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    static QVariant data(const SequenceFileInfos &record, int role);
    QHash<int, QByteArray> roleNames() const override;

    /*!
     * The statuses shown; an empty list shows every status. A changed list
     * makes the next listFilesInDirectory() read again.
     */
    void setStatusAccepted(const QStringList &statuses);
    QStringList acceptedStatuses() const { return m_acceptedStatuses; }

    //! Reads \a directory in the background unless its rows are current; modelUpdated() follows.
    void listFilesInDirectory(const QString &directory);
    //! Reads \a directory on the calling thread and returns the base names of the new rows.
    QStringList getSequencesList(const QString &directory);

    //! The row whose base name is \a baseName, or -1.
    int getIndexByBaseName(const QString &baseName) const;
    //! Copies the row whose base name is \a baseName into \a record; false when there is none.
    bool getByBaseName(const QString &baseName, SequenceFileInfos &record) const;
    //! The first row with that id and version in \a row (-1 when none); whether there is one.
    bool getIndexBySerialNumber(const QString &sequenceId, int version, int &row) const;
    //! The base name of the listed version of the sequence that \a fileName names, or empty.
    QString getLastValidBaseName(const QString &fileName) const;

    /*!
     * Deletes, for every sequence of \a directory (all statuses together),
     * the lowest versions beyond the \a keep highest ones (at least one is
     * kept): every file of such a version, whatever its status. The file
     * \a keepFilePath (the one a save has just written, which may be a
     * lower version saved in place) is never deleted. Files that cannot be
     * deleted stay, and so do the files that links in \a directory lead to
     * elsewhere.
     */
    static void removeOldestSequenceVersions(const QString &directory, int keep, const QString &keepFilePath = QString());

Q_SIGNALS:
    void modelUpdated();

private Q_SLOTS:
    //! Reads \a directory and swaps the rows in, on the calling thread.
    void runUpdateModel(const QString &directory);

private:
    void swapRows(const QVector<SequenceFileInfos> &rows, const QDateTime &readingStart);
    void finishBackgroundReading(const QVector<SequenceFileInfos> &rows, const QDateTime &readingStart);

    QVector<SequenceFileInfos> m_files;
    QStringList m_acceptedStatuses;
    mutable QMutex m_mutex;
    QAtomicInt m_updateRunning;
    QString m_directory;
    QDateTime m_lastUpdate;
    // The latest request that came while a background reading ran.
    QString m_pendingDirectory;
    QFuture<void> m_reading;
};
