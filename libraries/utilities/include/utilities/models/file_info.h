#pragma once

#include <utilities/models/q_object_list_model.h>
#include <utilities/utilslib_global.h>

#include <QDateTime>
#include <QFileInfo>
#include <QObject>
#include <QSharedPointer>
#include <QString>

/*!
 * The path \a path relative to the reference directory \a referenceDir, as
 * QDir::relativeFilePath() of that directory gives it.
 */
UTILSLIB_EXPORT QString getRelPathToRef(const QString &path, const QString &referenceDir);

/*!
 * A file or folder seen from a reference directory, for QML.
 *
 * The reference directory is given by its path and a short reference name,
 * such as a configured storage folder's root and the folder's name. A place
 * inside it is written as a reference path, "{<reference name>}/<relative
 * path>" (for instance "{Media}/reports/a.pdf"), which stays valid when the
 * directory moves (another mount point), since only the name and the
 * relative part are stored.
 *
 * Every property is read from the file system when it is read; nothing is
 * cached. Lists of items are shown through OLM_FileInfo and filtered or
 * sorted through OLPM_FileInfo, whose named roles are those of
 * getRoleDefinitions(): "name" (the header column "Name"), then every
 * other property.
 */
class UTILSLIB_EXPORT FileInfo : public QObject
{
    Q_OBJECT
    //! The file name without its last suffix ("a.tar" for "a.tar.gz").
    Q_PROPERTY(QString fName READ fName CONSTANT)
    //! The file name with all its suffixes.
    Q_PROPERTY(QString name READ name CONSTANT)
    //! Everything after the first dot of the file name ("tar.gz" for "a.tar.gz").
    Q_PROPERTY(QString fExt READ fExt CONSTANT)
    //! The folder holding the file, relative to the reference directory.
    Q_PROPERTY(QString fPath READ fPath CONSTANT)
    Q_PROPERTY(EnFType fType READ fType CONSTANT)
    //! The time of the last modification.
    Q_PROPERTY(QDateTime fLMdD READ fLMdD CONSTANT)
    //! The absolute path of the folder holding the file.
    Q_PROPERTY(QString fAPth READ fAPth CONSTANT)
    //! The absolute path of the file.
    Q_PROPERTY(QString fFPth READ fFPth CONSTANT)
    //! The reference directory path.
    Q_PROPERTY(QString rfPth READ rfPth CONSTANT)
    //! The path of the file relative to the reference directory.
    Q_PROPERTY(QString rlFFP READ rlFFP CONSTANT)
    //! "icon-folder-empty" for a folder, "icon-doc" for a file, else empty.
    Q_PROPERTY(QString icon READ icon CONSTANT)

public:
    enum EnFType {
        CeFtUnknown = 0, //!< nothing (or nothing known) at the path
        CeFtFolder = 1,
        CeFtFile = 2,
    };
    Q_ENUM(EnFType)

    //! An item for \a file seen from the directory \a referenceDirPath named \a referenceName.
    explicit FileInfo(const QFileInfo &file = QFileInfo(), const QString &referenceDirPath = QString(),
        const QString &referenceName = QString(), QObject *parent = nullptr);

    //! A new item without parent, held by a shared pointer as the list models keep their items.
    static QSharedPointer<FileInfo> create(
        const QFileInfo &file, const QString &referenceDirPath, const QString &referenceName);

    QString fName() const;
    QString name() const;
    QString fExt() const;
    QString fPath() const;
    EnFType fType() const;
    QDateTime fLMdD() const;
    QString fAPth() const;
    QString fFPth() const;
    QString rfPth() const;
    QString rlFFP() const;
    QString icon() const;

    //! Whether the item names a path, whether or not something exists there.
    bool isValid() const;

    /*!
     * Whether the item differs from \a other: another file or another
     * reference directory path. A null \a other is logged and gives false.
     */
    bool needUpdate(const FileInfo *other);
    /*!
     * When the item differs from \a other, points it at \a other's file and,
     * only when it has none, takes \a other's reference directory path; the
     * reference name never changes. Returns whether the item differed. A
     * null \a other is logged and gives false.
     */
    bool updateItem(const FileInfo *other);

    //! The reference path of the file. For a file outside the reference directory it holds "../" as it stands.
    QString recordingDirPath() const;
    /*!
     * Splits the reference path \a referencePath: writes its reference name
     * into \a referenceName and returns the relative part. A text that is
     * no reference path gives an empty text and leaves \a referenceName as
     * it was.
     */
    static QString recordedDirPath(const QString &referencePath, QString &referenceName);

    //! Registers FileInfo, OLM_FileInfo and OLPM_FileInfo in the QML module "App" 1.0, on the first call only.
    static void registerClass();

    //! The named roles of the list models, built once per process on first use.
    static const QList<__qobjectsqmllist::RoleDefinition> &getRoleDefinitions();
    //! The last role number handed out: Qt::UserRole at load, 267 once the roles are built.
    static int m_lastRoleIndex;
    //! The last header column handed out: -1 at load, 0 once the roles are built.
    static int m_lastColumnIndex;

private:
    QFileInfo m_file;
    QString m_referenceDirPath;
    QString m_referenceName;
};

//! The object-list model of file items.
class UTILSLIB_EXPORT OLM_FileInfo : public __qobjectsqmllist::QObjectListModelBase<FileInfo>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

//! The filtering and sorting proxy over an OLM_FileInfo.
class UTILSLIB_EXPORT OLPM_FileInfo : public __qobjectsqmllist::QObjectListModelProxy<FileInfo>
{
    Q_OBJECT
    D_OBJECT_LIST_PROXY_MODEL
};
