#pragma once

#include <configuration/directories.h>
#include <configuration/folder.h>
#include <utilities/models/file_info.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

/*!
 * The back-end of the file and folder browser popups (QML type
 * "BeFileBrowser" of the module "App" 1.0), through which the pages pick a
 * file or a folder of the station's storage folders.
 *
 * For a folder role the browser offers the folder aliases of the folders
 * configuration that serve it (in external-file-only mode the network
 * shares only), walks the directories below the chosen alias root, lists
 * the current directory, keeps a single selection and a multi-selection,
 * creates sub-folders and deletes files.
 *
 * The browser never leaves the alias root: every directory it makes
 * current, and every file it deletes, lies below the root once symbolic
 * links are resolved. A start folder, a remembered folder or a parent
 * outside it gives the root; entering a folder outside it is refused.
 *
 * Deleting a file of a synchronised folder first records the deletion for
 * the file synchronisation (a tombstone; the distant copy stays), then
 * removes the file.
 *
 * Per target usage the browser remembers the folder where the user last
 * confirmed a choice, as "{<alias name>}/<relative path>", in the settings
 * under "FileBrowser/LastDirectory/<usage>" ("default" for an empty usage).
 *
 * One browser serves one popup; everything runs on the GUI thread.
 */
class BeFileBrowser : public QObject
{
    Q_OBJECT

    Q_PROPERTY(Directories *foldersConfig READ foldersConfig WRITE setFoldersConfig NOTIFY foldersConfigChanged)
    Q_PROPERTY(QVariantList aliasesModel READ aliasesModel NOTIFY aliasesListChanged)
    //! Writing it emits nothing.
    Q_PROPERTY(bool selectingFolder READ selectingFolder WRITE setSelectingFolder NOTIFY currentFileSystemItemChanged)
    Q_PROPERTY(OLM_FileInfo *folderContentModel READ folderContentModel NOTIFY folderContentModelChanged)
    //! The current folder relative to the alias root; "." at the root and without current folder.
    Q_PROPERTY(QString currentFolderRelativePath READ currentFolderRelativePath NOTIFY currentFileSystemItemChanged)
    Q_PROPERTY(bool currentFolderHasParent READ currentFolderHasParent NOTIFY currentFileSystemItemChanged)
    Q_PROPERTY(FileInfo *selectedFileSystemItem READ selectedFileSystemItem NOTIFY selectedFileSystemItemChanged)
    //! The current folder.
    Q_PROPERTY(FileInfo *selectedFolderSystemItem READ selectedFolderSystemItem NOTIFY selectedFileSystemItemChanged)
    Q_PROPERTY(int selectedFileSystemItemIndex READ selectedFileSystemItemIndex NOTIFY selectedFileSystemItemChanged)
    Q_PROPERTY(QString selectedFileName READ selectedFileName NOTIFY selectedFileSystemItemChanged)
    //! A "file" URL of the selected regular file; empty otherwise.
    Q_PROPERTY(QUrl selectedFileUrl READ selectedFileUrl NOTIFY selectedFileSystemItemChanged)
    //! With name filters a selected regular file, without them a selected folder.
    Q_PROPERTY(bool isValidSelection READ isValidSelection NOTIFY selectedFileSystemItemChanged)
    //! Writing it emits nothing.
    Q_PROPERTY(bool externalFileOnlyMode READ externalFileOnlyMode WRITE setExternalFileOnlyMode NOTIFY
            selectedFileSystemItemChanged)
    Q_PROPERTY(OLM_FileInfo *selectedItems READ selectedItems NOTIFY selectedItemsChanged)
    Q_PROPERTY(QString targetUsage READ targetUsage WRITE setTargetUsage NOTIFY targetUsageChanged)
    Q_PROPERTY(int C_InvalidIndex MEMBER C_InvalidIndex CONSTANT)

public:
    //! The settings key prefix of the remembered folders; the usage key follows.
    static const QString SETTINGS_LAST_DIR_PREFIX;
    //! The usage key of an empty target usage.
    static const QString c_defaultUsage;
    static constexpr int C_InvalidIndex = -1;

    explicit BeFileBrowser(QObject *parent = nullptr);
    ~BeFileBrowser() override;

    //! Registers the file item types and "BeFileBrowser" in the QML module "App" 1.0, once per process.
    static void registerClass();

    Directories *foldersConfig() const { return m_foldersConfig.data(); }
    void setFoldersConfig(Directories *foldersConfig);
    QVariantList aliasesModel() const { return m_aliasesList; }
    bool selectingFolder() const { return m_selectingFolder; }
    void setSelectingFolder(bool selectingFolder) { m_selectingFolder = selectingFolder; }
    OLM_FileInfo *folderContentModel() const { return m_folderContent; }
    QString currentFolderRelativePath() const { return m_currentFolderRelativePath; }
    bool currentFolderHasParent() const { return m_currentFolderRelativePath != QLatin1String("."); }
    FileInfo *selectedFileSystemItem() const { return m_selectedItem.data(); }
    FileInfo *selectedFolderSystemItem() const { return m_currentFolder.data(); }
    int selectedFileSystemItemIndex() const { return m_selectedIndex; }
    QString selectedFileName() const;
    QUrl selectedFileUrl() const;
    bool isValidSelection() const;
    bool externalFileOnlyMode() const { return m_externalFileOnlyMode; }
    void setExternalFileOnlyMode(bool externalOnly) { m_externalFileOnlyMode = externalOnly; }
    OLM_FileInfo *selectedItems() const { return m_selectedItems; }
    QString targetUsage() const { return m_targetUsage; }
    void setTargetUsage(const QString &targetUsage);

    /*!
     * Opens the browser on the aliases of \a folderRole and starts in the
     * usage's remembered folder, else in \a currentFilePath (an existing
     * folder below the alias root, not in external-file-only mode), else at
     * the alias root; then selects \a currentFilename. An empty
     * \a filenameFilters lists folders only (folder selection).
     */
    Q_INVOKABLE void openingFileSystemBrowser(const QString &folderRole, const QString &currentFilePath,
        const QString &currentFilename, const QStringList &filenameFilters);
    Q_INVOKABLE void openingFileSystemBrowser(
        const QString &folderRole, const QString &currentFilePath, const QString &currentFilename);
    Q_INVOKABLE void openingFileSystemBrowser(const QString &folderRole, const QString &currentFilePath);
    //! Writes the remembered folders and forgets everything of this opening.
    Q_INVOKABLE void closeFileSystemBrowser();

    //! Makes the alias at \a index of aliasesModel current, at its root.
    Q_INVOKABLE void selectAlias(int index, bool updateFolderContent = true);
    //! One level up; nothing at the alias root.
    Q_INVOKABLE void goToFileSystemItemParent();
    //! Selects row \a index; nothing for a row out of range or an entry that now leads out of the root.
    Q_INVOKABLE void selectFileSystemItem(int index);
    //! Rows out of range and entries leading out of the root are skipped; the others are taken in the order given.
    Q_INVOKABLE void setSelectedItems(const QList<int> &selectedindexes);
    //! Makes the selected folder current, without relisting.
    Q_INVOKABLE void setSelectedItemAsCurrent();
    //! Stores the current folder as the usage's remembered folder, in the settings at once.
    Q_INVOKABLE void rememberCurrentDirectory();

    /*!
     * Creates \a folderName in the current folder, after replacing each of
     * <>:"/\|?* by "_" and trimming; a name that stays "." or ".." is
     * refused. folderCreated() or folderCreationFailed() tells the outcome.
     */
    Q_INVOKABLE bool createFolder(const QString &folderName);
    /*!
     * Deletes the selected regular file; fileDeleted() or
     * fileDeletionFailed() tells the outcome.
     */
    Q_INVOKABLE bool deleteSelectedFile();
    /*!
     * The double click on row \a index: a file is selected and true is
     * returned (false when it now leads out of the root); a folder is
     * entered (false).
     */
    Q_INVOKABLE bool chooseFileSystemItem(int index);

signals:
    void foldersConfigChanged();
    void aliasesListChanged();
    void selectedAliasChanged(QString aliasId);
    void folderContentModelChanged();
    void currentFileSystemItemChanged();
    void selectedFileSystemItemChanged();
    void folderCreated(QString folderPath);
    void folderCreationFailed(QString error);
    void fileDeleted(QString filePath);
    void fileDeletionFailed(QString filePath, QString error);
    void selectedItemsChanged();
    void targetUsageChanged();

private slots:
    void selectFileByName(const QString &filename);

private:
    QString usageKey() const;
    //! The alias mounted path, or an empty text without current alias.
    QString aliasRootPath() const;
    //! Whether \a path, links resolved, is the alias root or lies below it.
    bool isBelowAliasRoot(const QString &path) const;
    //! Whether \a path exists and, links resolved, lies outside the alias root.
    bool leadsOutOfAliasRoot(const QString &path) const;
    void makeAliasCurrent(int index);
    //! Makes \a entry (a folder, else its parent) current when below the root; false otherwise.
    bool setCurrentFolder(const QFileInfo &entry);
    void clearCurrentFolder();
    void updateFolderContentModel();
    void clearSelection();
    //! The listed entry of \a row, null for a row out of range.
    QSharedPointer<FileInfo> entryAt(int row) const;

    QString getRecordedDirectory(QString &aliasName);
    void clearRecordedDirectory();
    void loadLastDirectories();
    void saveLastDirectories();

    QPointer<Directories> m_foldersConfig;
    OLM_Folder *m_aliasObjects;
    QVariantList m_aliasesList;
    QSharedPointer<Folder> m_currentAlias;
    int m_currentAliasIndex = C_InvalidIndex;
    QSharedPointer<FileInfo> m_currentFolder;
    QString m_currentFolderRelativePath = QStringLiteral(".");
    OLM_FileInfo *m_folderContent;
    QSharedPointer<FileInfo> m_selectedItem;
    int m_selectedIndex = C_InvalidIndex;
    bool m_selectingFolder = false;
    bool m_externalFileOnlyMode = false;
    QStringList m_nameFilters;
    QMap<QString, QString> m_lastDirectories;
    OLM_FileInfo *m_selectedItems;
    QString m_targetUsage;
};
