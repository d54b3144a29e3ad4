#pragma once

#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>

class DProxyFilesModel;

/*!
 * The update logs of the station (QML type "BeUpdateLogs" of the module
 * "App" 1.0): the ".log" files (any letter case) that system upgrades and
 * application updates leave in PreConfiguration::getUpdateLogsDirectoryPath(),
 * newest name first, filtered by a text, and the one chosen for viewing.
 *
 * A log is known by its base name (the file name without its last
 * suffix), which is both what the list shows and its reference.
 *
 * User-interface thread only; listing is synchronous.
 */
class BeUpdateLogs : public QObject
{
    Q_OBJECT
    //! The filtered list of the logs; roles "baseName" (display), "reference" and "filePath".
    Q_PROPERTY(QSortFilterProxyModel *filesModel READ filesModel NOTIFY filesChanged)
    //! The number of logs listed, whatever the filter shows.
    Q_PROPERTY(int count READ count NOTIFY filesChanged)
    //! Whether no log is listed.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY filesChanged)
    //! The base name of the chosen log, empty when none.
    Q_PROPERTY(QString currentName READ currentName NOTIFY currentChanged)
    //! The path of the chosen log, empty when none.
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentChanged)

public:
    //! Every complete base name is accepted, whole, as the reference.
    static const QString c_filenameRegExp;
    //! Only files whose last suffix is "log", in any letter case.
    static const QString c_extensionRegExp;
    //! The capture group of c_filenameRegExp that gives the reference.
    static const QString c_referenceGroup;

    explicit BeUpdateLogs(QObject *parent = nullptr);
    ~BeUpdateLogs() override;

    //! Registers the type "BeUpdateLogs" in the QML module "App" 1.0, once per process.
    static void registerClass();

    QSortFilterProxyModel *filesModel() const;
    int count() const;
    bool isEmpty() const { return count() <= 0; }
    QString currentName() const { return m_currentName; }
    QString currentPath() const { return m_currentPath; }

    //! Lists the update logs folder again, by name in descending order.
    Q_INVOKABLE void refresh();
    //! Shows only the logs whose base name holds \a pattern, in any letter case; empty shows all.
    Q_INVOKABLE void setFilter(const QString &pattern);
    /*!
     * Chooses the listed log \a baseName, whatever the filter shows. An
     * empty name, or one that is not listed (logged), leaves no log chosen.
     */
    Q_INVOKABLE void selectFile(const QString &baseName);
    //! Leaves no log chosen.
    Q_INVOKABLE void clearSelection();

Q_SIGNALS:
    //! The list, its filter or its count changed.
    void filesChanged();
    //! \c currentName and \c currentPath changed.
    void currentChanged();

private:
    QPointer<DProxyFilesModel> m_files;
    QString m_currentName;
    QString m_currentPath;
};
