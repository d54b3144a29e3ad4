#pragma once

#include <utilities/utilslib_global.h>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class Zip;

/*!
 * Runs long file operations on the station's storage folders: flushing the
 * file system, deleting files, copying folder trees with verification, and
 * saving the configuration into a backup archive and restoring it.
 *
 * Each operation is a treatment. Its owner moves the object to a worker
 * thread and starts treatments through queued connections to the slots,
 * each with a reference text of its choice. A treatment reports its start
 * (operationStarted()), its progress as operations done out of operations
 * announced (operationProgress()) and, exactly once, its end
 * (operationDone()) with a success flag and the message lines it gathered;
 * the last line is the closing line "==> done / announced, " followed by
 * the text of "DStorageManagement_DONE", "DStorageManagement_CANCELED" or
 * "DStorageManagement_FAILED" (the counts are left out when nothing was
 * announced).
 *
 * The owner stops the running treatment and every later one by setting the
 * shared cancel flag, and clears it before queueing a new batch. The flag
 * is read at the start of a treatment, after each listing and after each
 * file, so a request may take effect one file late. The owner's thread
 * writes the flag while the worker thread reads it, so the owner writes it
 * through setCancelRequested(), never through the pointer itself.
 *
 * \code
 * auto cancel = QSharedPointer<bool>::create(false);
 * auto *storage = new DStorageManagement(cancel);
 * storage->moveToThread(&m_storageThread);
 * connect(this, &Page::sigCopy, storage, &DStorageManagement::copyFolder, Qt::QueuedConnection);
 * connect(storage, &DStorageManagement::operationDone, this, &Page::onOperationDone);
 * ...
 * DStorageManagement::setCancelRequested(cancel, true); // from the page's thread
 * \endcode
 *
 * Files are copied whole through memory: each copy is written through a
 * save file that replaces the destination only once complete, then read
 * back and compared with the source.
 */
class UTILSLIB_EXPORT DStorageManagement : public QObject
{
    Q_OBJECT

public:
    //! How long the "sync" command may take to flush the file system.
    static constexpr int SyncTimeoutMs = 300000;

    //! \a cancelRequested is shared with the owner and only read here; null never cancels.
    explicit DStorageManagement(QSharedPointer<bool> cancelRequested);

    /*!
     * Sets or clears the shared cancel flag \a cancelRequested from any
     * thread, as an atomic store that the treatment's reads pair with;
     * nothing for a null flag.
     */
    static void setCancelRequested(const QSharedPointer<bool> &cancelRequested, bool requested);

    //! Whether no cancellation is requested.
    bool running() const;

    // The four steps of a treatment.
    //! Begins a treatment; false (and nothing emitted) when cancelled. \a countsOneOperation announces one step at once.
    bool startTreatment(const QString &reference, bool countsOneOperation);
    //! Announces \a addedOperations more operations; false when cancelled.
    bool runTreatment(qint64 addedOperations);
    //! Reports a finished step, counted when \a oneDone; false when cancelled.
    bool runTreatment(bool oneDone);
    //! Appends the closing line and emits operationDone().
    void endTreatment(bool doneOk);

    /*!
     * Copies the files of \a sourcePath that match \a sourceFilenames (all
     * when empty) into \a destinationPath, and then its sub-folders, each
     * file with verification. Files modified before a valid \a filterDate
     * are left; an existing destination file matching \a keptFilenames is
     * never replaced. The sub-folders of a level are visited only when
     * every file of that level succeeded.
     */
    bool doCopy(const QString &sourcePath, const QString &destinationPath, const QStringList &sourceFilenames,
        const QDate &filterDate, const QStringList &keptFilenames);

    /*!
     * Copies one file and checks the result: a destination that already
     * holds the same bytes is left untouched, an empty source is not copied.
     * The destination is replaced only once the new copy is complete, so a
     * failed write (a full disk) leaves the former file as it was.
     */
    bool copyFileSecurly(const QString &sourceFilePath, const QString &destinationFilePath);

public slots:
    //! Flushes the file system with the "sync" command.
    void synchronizeFileSystem(QString reference);
    //! Deletes the plain files of \a sourcePath that match the wildcards \a sourceFilenames (all when empty).
    void deleteFilesFromFolder(QString reference, QString sourcePath, QStringList sourceFilenames);
    //! Deletes the plain files of \a sourcePath modified before \a filterDate (all when it is invalid).
    void deleteFolderContent(QString reference, QString sourcePath, QDate filterDate);
    //! Copies the tree \a sourcePath into \a destinationPath, leaving files modified before a valid \a filterDate.
    void copyFolder(QString reference, QString sourcePath, QString destinationPath, QDate filterDate);

    /*!
     * Saves the files of \a sourcePath that match \a sourceFilenames, and
     * the trees of the sub-folders \a extraFolders, into the archive
     * \a destinationPath + "/" + \a destinationFilename, which replaces an
     * older one. A non-empty \a descriptor is written first, under
     * \a descriptorName. No archive is written when a file cannot be copied
     * or none matches.
     */
    void backupToZip(QString reference, QString sourcePath, QStringList sourceFilenames, QString destinationPath,
        QString destinationFilename, QStringList extraFolders = QStringList(), QByteArray descriptor = QByteArray(),
        QString descriptorName = QString());

    /*!
     * Brings the archive \a sourcePath + "/" + \a sourceFilename back into
     * \a destinationPath, except its top-level \a excludedFilenames. Only
     * entries that stay inside the destination are unpacked, existing
     * database files ("*.db") are never replaced, and a restored
     * configuration update file is merged into the configuration file and
     * deleted.
     */
    void restoreFromZip(QString reference, QString sourcePath, QString sourceFilename, QString destinationPath,
        QStringList excludedFilenames = QStringList());

signals:
    void operationStarted(QString reference);
    void operationProgress(QString reference, int nbDone, int nbOperations);
    void operationDone(QString reference, bool doneOk, QString returnMessage);

private slots:
    void clearReturnMessage(QString initialMessage = QString());
    void addReturnMessage(QString returnMessage);

private:
    //! Adds the translated message \a id, with \a value in the place of its "%1".
    void addMessage(const char *id, const QString &value = QString());
    bool backupFiles(const QString &sourcePath, const QStringList &sourceFilenames, const QString &temporaryPath,
        const QString &destinationPath, const QString &destinationFilename, const QStringList &extraFolders,
        const QByteArray &descriptor, const QString &descriptorName);
    //! Entry names of an archive being written, with the files they hold.
    using ArchiveEntries = QList<QPair<QString, QString>>;
    bool addExtraFolder(Zip &archive, const QString &sourcePath, const QString &folderName, ArchiveEntries *added);
    void removeTemporaryFolder(const QString &path);
    static bool isLeftByDate(const QDate &filterDate, const QDate &modified);

    QSharedPointer<bool> cancelRequested;
    QString reference;
    QString returnMessage;
    int nbDone = 0;
    int nbOperations = 0;
};
