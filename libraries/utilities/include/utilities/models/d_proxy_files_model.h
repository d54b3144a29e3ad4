#pragma once

#include <utilities/models/d_files_model.h>
#include <utilities/models/d_sort_filter_proxy_model.h>
#include <utilities/utilslib_global.h>

#include <QDir>
#include <QObject>
#include <QString>

/*!
 * A file list ready for QML: a DFilesModel of one folder with a filtered
 * view over it.
 *
 * The owner lists a folder with listFiles(), narrows the list with a
 * wildcard on the files' base names (case-insensitive), hands
 * getFilteredFilesModel() to QML and turns the reference of a picked file
 * into its path with getFilePathByReference().
 *
 * The view is never sorted here: its rows keep the order that listFiles()
 * gave. modelUpdating() comes inside listFiles(); modelChanged() comes
 * later, from the event loop. The object belongs to its thread, which must
 * run an event loop.
 *
 * listFiles() and getFilePathByReference() may run on one other thread, a
 * worker that keeps slow folders away from the user interface: the new
 * list then reaches the view on the object's thread whole (see
 * DFilesModel::set()), and modelUpdating() and modelChanged() are emitted
 * on the object's thread, in the order of its event queue: modelUpdating()
 * first, then the new rows, then modelChanged().
 */
class UTILSLIB_EXPORT DProxyFilesModel : public QObject
{
    Q_OBJECT

public:
    //! A file list whose patterns and reference group are those of DFilesModel.
    DProxyFilesModel(const QString &fileNameRegExp, const QString &extensionRegExp, const QString &referenceGroup,
        QObject *parent = nullptr);

    /*!
     * Lists the fitting files of the folder \a path in the order \a sort
     * gives and returns how many there are; a missing folder lists none.
     */
    int listFiles(const QString &path, QDir::SortFlags sort);
    //! Shows only the files whose base names match the wildcard \a pattern, in any letter case.
    void setFilterWildcard(const QString &pattern);
    /*!
     * The canonical path of the listed file whose reference is
     * \a reference, or an empty text, with a critical log line, when the
     * last listing has none.
     */
    QString getFilePathByReference(const QString &reference);
    //! The filtered view, the model that QML views show.
    DSortFilterProxyModel *getFilteredFilesModel() { return &m_filteredModel; }
    //! The number of files listed, whatever the filter shows.
    int size() const { return m_filesModel.rowCount(); }

signals:
    //! The list is about to be replaced.
    void modelUpdating();
    //! The list has been replaced.
    void modelChanged();
    //! The filtered view is re-ordering its rows.
    void sortingStarted();
    //! The filtered view has re-ordered its rows.
    void sortingFinished();

private:
    // Members, not heap children: the view goes before the list it shows.
    DFilesModel m_filesModel;
    DSortFilterProxyModel m_filteredModel;
};
