#pragma once

#include <configuration/directories.h>
#include <configuration/folder.h>
#include <utilities/models/file_info.h>
#include <utilities/storage/d_folder_probe.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <functional>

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
 * The folders may lie on a network share whose server went away: every
 * look at them (the alias root, the start folder, a listing, where a
 * selected entry leads, a folder made, a file deleted) runs on a worker,
 * and its answer comes by signal. Meanwhile folderState is
 * CeFolderLooking; a share that does not answer within the folder probe's
 * wait makes it CeFolderNotAnswering, and folder creation and file
 * deletion there are refused at once rather than waited for. Choosing the
 * current alias again then looks at its share again.
 *
 * A selected entry is a valid selection (isValidSelection(),
 * selectedFileUrl()) once the worker found it still below the root; until
 * then only its name and row are known.
 *
 * One browser serves one popup; it lives on the GUI thread.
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
    //! Whether the current folder is shown, still looked at, or on a share that does not answer (FolderState).
    Q_PROPERTY(int folderState READ folderState NOTIFY folderStateChanged)

public:
    enum FolderState {
        CeFolderShown, //!< the listing is the folder's (or empty, without folder)
        CeFolderLooking, //!< the folder is being looked at
        CeFolderNotAnswering, //!< the folder's share did not answer
    };
    Q_ENUM(FolderState)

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
    int folderState() const { return m_folderState; }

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

    //! Makes the alias at \a index of aliasesModel current, at its root; the current one again after its share did not answer.
    Q_INVOKABLE void selectAlias(int index, bool updateFolderContent = true);
    //! One level up; nothing at the alias root.
    Q_INVOKABLE void goToFileSystemItemParent();
    //! Selects row \a index; nothing for a row out of range or an entry that now leads out of the root.
    Q_INVOKABLE void selectFileSystemItem(int index);
    /*!
     * Rows out of range and entries leading out of the root are skipped;
     * the others are taken in the order given, once the worker looked at
     * them (selectedItemsChanged()).
     */
    Q_INVOKABLE void setSelectedItems(const QList<int> &selectedindexes);
    //! Makes the selected folder current, without relisting.
    Q_INVOKABLE void setSelectedItemAsCurrent();
    //! Stores the current folder as the usage's remembered folder, in the settings at once.
    Q_INVOKABLE void rememberCurrentDirectory();

    /*!
     * Creates \a folderName in the current folder, after replacing each of
     * <>:"/\|?* by "_" and trimming; a name that stays "." or ".." is
     * refused. folderCreated() or folderCreationFailed() tells the outcome,
     * later when the folder is made on the worker: false is returned only
     * for a refusal told at once.
     */
    Q_INVOKABLE bool createFolder(const QString &folderName);
    /*!
     * Deletes the selected regular file; fileDeleted() or
     * fileDeletionFailed() tells the outcome, later when the file is looked
     * at on the worker: false is returned only for a refusal told at once.
     */
    Q_INVOKABLE bool deleteSelectedFile();
    /*!
     * The double click on row \a index: a file is selected and true is
     * returned, and fileChosen() follows once the worker found it still
     * below the root (no selection then if it leads out of it); a folder is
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
    void folderStateChanged();
    //! The file chosen by chooseFileSystemItem() is the valid selection.
    void fileChosen(const QString &filePath);

private slots:
    void selectFileByName(const QString &filename);

private:
    struct Sight;
    QString usageKey() const;
    //! The alias root as last looked at, or an empty text without current alias.
    QString aliasRootPath() const { return m_aliasRoot; }
    void makeAliasCurrent(int index);
    /*!
     * Looks on a worker for the first of \a candidates that is a folder
     * below the alias root (the root itself when \a orRoot), makes it
     * current, lists it unless \a list is false and selects \a selectName.
     * \a chosen is told which candidate it took (-1 for the root or none).
     */
    void showFolder(const QStringList &candidates, bool orRoot, bool list, const QString &selectName,
        std::function<void(int chosen)> chosen = {});
    void takeSight(const Sight &sight, bool list, bool orRoot, const QString &selectName);
    /*!
     * Runs \a work on a worker as a look at \a path (DFolderProbe::runLater())
     * and \a done with its answer, unless the opening was closed since;
     * folderState says looking meanwhile, and not answering after a look
     * that did not answer.
     */
    void askShare(const QString &path, std::function<DFolderProbe::Answer(const QString &path)> work,
        std::function<void(DFolderProbe::Answer)> done);
    void updateFolderState();
    //! Whether the current folder's share is known not to answer: nothing is asked of it then.
    bool currentFolderHangs() const;
    //! Whether the listed entry \a path is known, without asking the share, to lead out of the alias root.
    bool knownToLeadOut(const QString &path) const;
    void selectEntry(int index, bool choosing);
    void checkSelection(bool choosing);
    //! Records the deletion for the synchronisation, then removes \a path on the worker.
    void removeFile(const QString &path, const QString &root);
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
    QString m_aliasRoot;
    //! The listed entries that, links resolved, lead out of the alias root.
    QSet<QString> m_leadingOut;
    int m_folderState = CeFolderShown;
    //! Counts the looks asked for: only the last one's answer is taken.
    quint64 m_sightRequest = 0;
    //! Counts the selections: only the last one's look is taken.
    quint64 m_selectionRequest = 0;
    //! Counts the multi-selections, likewise.
    quint64 m_itemsRequest = 0;
    //! Counts the openings: a look of one closed since answers nobody.
    quint64 m_opening = 0;
    int m_looksOut = 0;
    //! The last look did not answer.
    bool m_notAnswering = false;
    //! The selected entry was found below the root since it was selected.
    bool m_selectionChecked = false;
};
