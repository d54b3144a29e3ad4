#pragma once

#include <utilities/models/d_file_info.h>
#include <utilities/utilslib_global.h>

#include <QAbstractListModel>
#include <QDir>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSharedPointer>
#include <QString>

/*!
 * The list model of the files of one folder whose names fit two patterns.
 *
 * Each row is a DFileInfo (see DFileInfo::createIfValid() for the patterns
 * and the reference group). Every role reads one value of the row's
 * description by the role's name and gives it as text:
 *
 * | Role                  | Name                                            |
 * |-----------------------|-------------------------------------------------|
 * | 0 (Qt::DisplayRole)   | "baseName"                                      |
 * | 256 (Qt::UserRole)    | "reference"                                     |
 * | 257                   | "filePath"                                      |
 * | 258                   | "directory"                                     |
 * | 259                   | "extension"                                     |
 * | 260                   | "lastModifiedDate" (ISO 8601 with milliseconds) |
 * | 261 + k               | the name of capture group k of the file-name    |
 * |                       | pattern; group 0, the whole match, has none     |
 *
 * The role table is built once per process, on the first roleNames() call
 * of any DFilesModel, and every model answers with that table: its group
 * roles follow the file-name pattern of the model that asked first.
 *
 * The model also maps each file's reference to its canonical path, so that
 * a caller holding a reference (say, a report picked in a list) finds the
 * file.
 *
 * A model belongs to its thread, which must run an event loop:
 * modelChanged() after set() is delivered by it. set() and
 * getFilePathByReference() may also be called from one other thread, such
 * as a worker that lists a slow folder; see set().
 */
class UTILSLIB_EXPORT DFilesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    //! The first role of the capture groups of the file-name pattern.
    static constexpr int c_firstGroupRole = Qt::UserRole + 5;

    /*!
     * An empty model for the files whose complete base name matches
     * \a fileNameRegExp, whose last suffix matches \a extensionRegExp and
     * whose reference is the text captured by the group \a referenceGroup.
     */
    DFilesModel(const QString &fileNameRegExp, const QString &extensionRegExp, const QString &referenceGroup,
        QObject *parent = nullptr);
    //! Empties the model as clearItems(true) does, so views and relays hear of it.
    ~DFilesModel() override;

    /*!
     * Replaces the rows by the fitting files of \a dir, in the order that
     * \a sort gives, and returns the number of rows.
     *
     * Only plain files are looked at: no folders, hidden or system files,
     * and any name filters of \a dir are ignored. A folder that is missing
     * or unreadable lists nothing. modelUpdating() is emitted at once;
     * modelChanged() is posted and comes from the event loop after set()
     * has returned. When two files give the same reference both are rows
     * and the reference leads to the one listed later.
     *
     * Called from a thread other than the model's, the folder is read and
     * the references are replaced on the calling thread, so that
     * getFilePathByReference() there knows the new files once set()
     * returns; the rows are handed to the model's thread and replaced
     * there, so that its views never see a half-built list. modelChanged()
     * then comes from the model's thread once the rows are in.
     */
    int set(const QDir &dir, QDir::SortFlags sort);

    /*!
     * Writes the canonical path of the file whose reference is \a reference
     * (exact, case-sensitive) into \a filePath and returns true; returns
     * false and leaves \a filePath alone when the last listing has no such
     * reference.
     */
    bool getFilePathByReference(const QString &reference, QString &filePath) const;

    /*!
     * Removes every row. With \a notify, modelUpdating() comes first and
     * modelChanged() last, both emitted directly.
     */
    void clearItems(bool notify);

    //! The number of files listed; 0 under a row, since files have no children.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /*!
     * The value of the row's description named by \a role, as text; a key
     * the description lacks gives an empty text. A role that the table does
     * not hold, or a row outside the model, gives an invalid value.
     */
    QVariant data(const QModelIndex &index, int role) const override;
    //! The process-wide role table described above.
    QHash<int, QByteArray> roleNames() const override;

signals:
    //! The rows are about to be replaced.
    void modelUpdating();
    //! The rows have been replaced.
    void modelChanged();

private:
    using Items = QList<QSharedPointer<DFileInfo>>;
    void replaceItems(Items items);

    // Touched on the model's thread only.
    Items m_items;
    const QString m_fileNameRegExp;
    const QString m_extensionRegExp;
    const QString m_referenceGroup;
    // Written by whichever thread lists, read by whichever thread resolves.
    mutable QMutex m_referenceLock;
    QMap<QString, QString> m_referenceMap;
};
