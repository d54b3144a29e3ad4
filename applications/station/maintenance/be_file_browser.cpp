#include <station/maintenance/be_file_browser.h>

#include <sync/d_sync_manager.h>
#include <configuration/i_sync_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QSettings>

const QString BeFileBrowser::SETTINGS_LAST_DIR_PREFIX = QStringLiteral("FileBrowser/LastDirectory/");
const QString BeFileBrowser::c_defaultUsage = QStringLiteral("default");

namespace {

QString settingsGroup()
{
    QString group = BeFileBrowser::SETTINGS_LAST_DIR_PREFIX;
    group.chop(1);
    return group;
}

QString directoryOf(const QFileInfo &entry)
{
    return QDir::cleanPath(entry.isDir() ? entry.absoluteFilePath() : entry.absolutePath());
}

} // namespace

BeFileBrowser::BeFileBrowser(QObject *parent)
    : QObject(parent)
    , m_aliasObjects(new OLM_Folder)
    , m_folderContent(new OLM_FileInfo)
    , m_selectedItems(new OLM_FileInfo)
{
    // QML must not take the models over: the browser keeps them for its life.
    for (QObject *model : { static_cast<QObject *>(m_aliasObjects), static_cast<QObject *>(m_folderContent),
             static_cast<QObject *>(m_selectedItems) }) {
        model->setParent(this);
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    }
    loadLastDirectories();
}

BeFileBrowser::~BeFileBrowser() = default;

void BeFileBrowser::registerClass()
{
    static const bool registered = [] {
        FileInfo::registerClass();
        qmlRegisterType<BeFileBrowser>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeFileBrowser");
        return true;
    }();
    Q_UNUSED(registered)
}

void BeFileBrowser::setFoldersConfig(Directories *foldersConfig)
{
    // A configuration that is gone reads as null, so it differs from any live one.
    if (m_foldersConfig.data() == foldersConfig)
        return;
    m_foldersConfig = foldersConfig;
    emit foldersConfigChanged();
}

void BeFileBrowser::setTargetUsage(const QString &targetUsage)
{
    if (m_targetUsage == targetUsage)
        return;
    m_targetUsage = targetUsage;
    emit targetUsageChanged();
}

QString BeFileBrowser::selectedFileName() const
{
    return m_selectedItem ? m_selectedItem->name() : QString();
}

QUrl BeFileBrowser::selectedFileUrl() const
{
    if (!m_selectedItem || m_selectedItem->fType() != FileInfo::CeFtFile)
        return QUrl();
    return QUrl::fromLocalFile(m_selectedItem->fFPth());
}

bool BeFileBrowser::isValidSelection() const
{
    if (!m_selectedItem)
        return false;
    const FileInfo::EnFType type = m_selectedItem->fType();
    return m_nameFilters.isEmpty() ? type == FileInfo::CeFtFolder : type == FileInfo::CeFtFile;
}

QString BeFileBrowser::usageKey() const
{
    return m_targetUsage.isEmpty() ? c_defaultUsage : m_targetUsage;
}

QString BeFileBrowser::aliasRootPath() const
{
    if (!m_currentAlias)
        return QString();
    return directoryOf(QFileInfo(m_currentAlias->mountedPath()));
}

bool BeFileBrowser::isBelowAliasRoot(const QString &path) const
{
    // Judged on resolved paths: neither ".." nor a link may lead out.
    const QString root = QFileInfo(aliasRootPath()).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty())
        return false;
    return target == root || target.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

bool BeFileBrowser::leadsOutOfAliasRoot(const QString &path) const
{
    // An entry gone since the listing stays selectable: the operations on it report that it is gone.
    return QFileInfo::exists(path) && !isBelowAliasRoot(path);
}

// Opening and closing

void BeFileBrowser::openingFileSystemBrowser(const QString &folderRole, const QString &currentFilePath,
    const QString &currentFilename, const QStringList &filenameFilters)
{
    QString recordedAlias;
    const QString recordedPath = getRecordedDirectory(recordedAlias);

    m_aliasObjects->clear();
    m_aliasesList.clear();
    emit aliasesListChanged();

    int startIndex = C_InvalidIndex;
    if (m_foldersConfig) {
        const QList<QSharedPointer<Folder>> folders = m_foldersConfig->getAliasesWithRole(folderRole);
        for (const QSharedPointer<Folder> &folder : folders)
            m_aliasObjects->append(folder);
        for (const QSharedPointer<Folder> &folder : folders) {
            if (m_externalFileOnlyMode && folder->type() != Folder::C_folderTypeNetwork)
                continue;
            const int position = m_aliasesList.size();
            m_aliasesList.append(QVariantMap {
                { Folder::C_modelKeyId, folder->id() }, { Folder::C_modelKeyName, folder->aliasName() } });
            if (!recordedAlias.isEmpty() && folder->aliasName() == recordedAlias)
                startIndex = position;
            else if (startIndex == C_InvalidIndex && m_foldersConfig->getRoleOfFolder(folder->id()) == folderRole)
                startIndex = position;
        }
        if (!m_aliasesList.isEmpty() && startIndex == C_InvalidIndex)
            startIndex = 0;
    }
    emit aliasesListChanged();

    if (startIndex != m_currentAliasIndex)
        makeAliasCurrent(startIndex);
    if (!m_currentAlias)
        return;

    const QString root = aliasRootPath();
    QString startDirectory;
    if (m_currentAlias->aliasName() == recordedAlias && !recordedPath.isEmpty()) {
        const QFileInfo recorded(root + QLatin1Char('/') + recordedPath);
        if (recorded.isDir() && isBelowAliasRoot(recorded.absoluteFilePath()))
            startDirectory = recorded.absoluteFilePath();
    }
    if (startDirectory.isEmpty()) {
        clearRecordedDirectory();
        const QFileInfo current(currentFilePath);
        // A start folder outside the alias root would let the user work outside the storage folders.
        if (!currentFilePath.isEmpty() && current.isDir() && !m_externalFileOnlyMode
            && isBelowAliasRoot(current.absoluteFilePath()))
            startDirectory = current.absoluteFilePath();
        else
            startDirectory = root;
    }
    m_nameFilters = filenameFilters;
    if (!setCurrentFolder(QFileInfo(startDirectory)))
        clearCurrentFolder();
    updateFolderContentModel();
    selectFileByName(currentFilename);
}

void BeFileBrowser::openingFileSystemBrowser(
    const QString &folderRole, const QString &currentFilePath, const QString &currentFilename)
{
    openingFileSystemBrowser(folderRole, currentFilePath, currentFilename, QStringList());
}

void BeFileBrowser::openingFileSystemBrowser(const QString &folderRole, const QString &currentFilePath)
{
    openingFileSystemBrowser(folderRole, currentFilePath, QString(), QStringList());
}

void BeFileBrowser::closeFileSystemBrowser()
{
    saveLastDirectories();
    m_currentFolder.clear();
    m_currentFolderRelativePath = QStringLiteral(".");
    emit currentFileSystemItemChanged();
    m_currentAlias.clear();
    m_currentAliasIndex = C_InvalidIndex;
    m_aliasObjects->clear();
    m_aliasesList.clear();
    m_selectedItem.clear();
    m_selectedIndex = C_InvalidIndex;
    m_folderContent->clear();
    m_lastDirectories.clear();
    m_nameFilters.clear();
    m_selectingFolder = false;
    m_externalFileOnlyMode = false;
}

// Aliases and folders

void BeFileBrowser::selectAlias(int index, bool updateFolderContent)
{
    if (index == m_currentAliasIndex)
        return;
    makeAliasCurrent(index);
    if (updateFolderContent)
        updateFolderContentModel();
}

void BeFileBrowser::makeAliasCurrent(int index)
{
    m_currentAlias.clear();
    m_currentAliasIndex = C_InvalidIndex;
    const QString id = index >= 0 && index < m_aliasesList.size()
        ? m_aliasesList.at(index).toMap().value(Folder::C_modelKeyId).toString()
        : QString();
    for (const QSharedPointer<Folder> &folder : qAsConst(m_aliasObjects->m_items)) {
        if (folder && !id.isEmpty() && folder->id() == id) {
            m_currentAlias = folder;
            m_currentAliasIndex = index;
            break;
        }
    }
    emit selectedAliasChanged(id);
    if (!m_currentAlias || !setCurrentFolder(QFileInfo(aliasRootPath())))
        clearCurrentFolder();
}

bool BeFileBrowser::setCurrentFolder(const QFileInfo &entry)
{
    const QString directory = directoryOf(entry);
    if (!isBelowAliasRoot(directory)) {
        D_LOG(warning) << "[BeFileBrowser] refused a folder outside the alias root:" << directory;
        return false;
    }
    // A folder reached through a link is named by its place below the root,
    // so that its relative path and its parent never step out of the root.
    const QString root = aliasRootPath();
    const QString relative = QDir(QFileInfo(root).canonicalFilePath())
                                 .relativeFilePath(QFileInfo(directory).canonicalFilePath());
    const QString below = relative == QLatin1String(".") ? root : QDir::cleanPath(root + QLatin1Char('/') + relative);
    m_currentFolder = FileInfo::create(QFileInfo(below), root, m_currentAlias->aliasName());
    m_currentFolderRelativePath = getRelPathToRef(below, root);
    emit currentFileSystemItemChanged();
    return true;
}

void BeFileBrowser::clearCurrentFolder()
{
    m_currentFolder.clear();
    m_currentFolderRelativePath = QStringLiteral(".");
    emit currentFileSystemItemChanged();
}

void BeFileBrowser::updateFolderContentModel()
{
    m_folderContent->clear();
    emit folderContentModelChanged();
    if (!m_currentAlias || !m_currentFolder)
        return;

    QDir directory(m_currentFolder->fFPth());
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::NoSymLinks;
    if (m_nameFilters.isEmpty()) {
        filters |= QDir::Dirs;
    } else {
        // AllDirs keeps every folder whatever its name; the filters pick the files.
        filters |= QDir::AllDirs | QDir::Files;
        directory.setNameFilters(m_nameFilters);
    }
    const QFileInfoList entries = directory.entryInfoList(filters, QDir::DirsFirst | QDir::Name);
    const QString root = aliasRootPath();
    const QString aliasName = m_currentAlias->aliasName();
    for (const QFileInfo &entry : entries)
        m_folderContent->append(FileInfo::create(entry, root, aliasName));
    emit folderContentModelChanged();
}

void BeFileBrowser::goToFileSystemItemParent()
{
    if (!m_currentAlias || !m_currentFolder)
        return;
    // The root is found by resolving both paths, not by comparing their texts.
    const QString current = m_currentFolder->fFPth();
    if (QFileInfo(current).canonicalFilePath() == QFileInfo(aliasRootPath()).canonicalFilePath())
        return;
    if (setCurrentFolder(QFileInfo(QFileInfo(current).absolutePath())))
        updateFolderContentModel();
}

// Selection

QSharedPointer<FileInfo> BeFileBrowser::entryAt(int row) const
{
    const QList<QSharedPointer<FileInfo>> &entries = m_folderContent->m_items;
    return row >= 0 && row < entries.size() ? entries.at(row) : QSharedPointer<FileInfo>();
}

void BeFileBrowser::clearSelection()
{
    m_selectedItem.clear();
    m_selectedIndex = C_InvalidIndex;
}

void BeFileBrowser::selectFileSystemItem(int index)
{
    clearSelection();
    if (const QSharedPointer<FileInfo> entry = entryAt(index)) {
        if (!leadsOutOfAliasRoot(entry->fFPth())) {
            m_selectedItem = entry;
            m_selectedIndex = index;
        } else {
            // Listed below the root, then replaced by a link that leads out of it.
            D_LOG(warning) << "[BeFileBrowser] refused an entry outside the alias root:" << entry->fFPth();
        }
    }
    emit selectedFileSystemItemChanged();
}

void BeFileBrowser::selectFileByName(const QString &filename)
{
    int row = C_InvalidIndex;
    if (!filename.isEmpty()) {
        for (int i = 0; i < m_folderContent->m_items.size(); ++i) {
            const QSharedPointer<FileInfo> &entry = m_folderContent->m_items.at(i);
            if (entry && entry->name() == filename) {
                row = i;
                break;
            }
        }
    }
    selectFileSystemItem(row);
}

bool BeFileBrowser::chooseFileSystemItem(int index)
{
    const QSharedPointer<FileInfo> entry = entryAt(index);
    if (!entry) {
        selectFileSystemItem(C_InvalidIndex);
        return false;
    }
    if (entry->fType() == FileInfo::CeFtFile) {
        selectFileSystemItem(index);
        return m_selectedItem == entry;
    }
    if (m_currentAlias && setCurrentFolder(QFileInfo(entry->fFPth())))
        updateFolderContentModel();
    selectFileSystemItem(C_InvalidIndex);
    return false;
}

void BeFileBrowser::setSelectedItemAsCurrent()
{
    if (m_selectedItem && m_currentAlias)
        setCurrentFolder(QFileInfo(m_selectedItem->fFPth()));
}

void BeFileBrowser::setSelectedItems(const QList<int> &selectedindexes)
{
    QList<QSharedPointer<FileInfo>> items;
    for (int index : selectedindexes) {
        const QSharedPointer<FileInfo> entry = entryAt(index);
        if (entry && !leadsOutOfAliasRoot(entry->fFPth()))
            items.append(entry);
    }
    m_selectedItems->setItems(items);
    emit selectedItemsChanged();
}

// Folder creation and file deletion

bool BeFileBrowser::createFolder(const QString &folderName)
{
    if (folderName.isEmpty() || !m_currentFolder || !isBelowAliasRoot(m_currentFolder->fFPth())) {
        //% "Invalid folder name"
        emit folderCreationFailed(qtTrId("BeFileBrowser_Invalid_folder_name"));
        return false;
    }
    QString name = folderName;
    for (const QChar forbidden : QStringLiteral("<>:\"/\\|?*"))
        name.replace(forbidden, QLatin1Char('_'));
    name = name.trimmed();
    if (name.isEmpty()) {
        //% "Invalid folder name after sanitization"
        emit folderCreationFailed(qtTrId("BeFileBrowser_Invalid_folder_name_after_sanitization"));
        return false;
    }
    // "." and ".." name no new folder: the current one or its parent.
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        emit folderCreationFailed(qtTrId("BeFileBrowser_Invalid_folder_name"));
        return false;
    }
    QDir current(m_currentFolder->fFPth());
    if (QFileInfo::exists(current.filePath(name)) || QFileInfo(current.filePath(name)).isSymLink()) {
        //% "Folder '%1' already exists"
        emit folderCreationFailed(qtTrId("BeFileBrowser_Folder__1_already_exists").arg(name));
        return false;
    }
    if (!current.mkdir(name)) {
        //% "Failed to create folder '%1'"
        emit folderCreationFailed(qtTrId("BeFileBrowser_Failed_to_create_folder__1").arg(name));
        return false;
    }
    updateFolderContentModel();
    emit folderCreated(QDir::cleanPath(current.absoluteFilePath(name)));
    return true;
}

bool BeFileBrowser::deleteSelectedFile()
{
    if (!m_selectedItem) {
        //% "No file selected"
        emit fileDeletionFailed(QString(), qtTrId("BeFileBrowser_No_file_selected"));
        return false;
    }
    const QString path = m_selectedItem->fFPth();
    const QFileInfo file(path);
    if (file.exists() && (file.isDir() || !file.isFile())) {
        //% "Only files can be deleted, not folders"
        emit fileDeletionFailed(path, qtTrId("BeFileBrowser_Only_files_can_be_deleted"));
        return false;
    }
    if (!file.exists()) {
        //% "File no longer exists"
        emit fileDeletionFailed(path, qtTrId("BeFileBrowser_File_no_longer_exists"));
        return false;
    }
    // The file or its folder may have been replaced by a link since it was listed.
    if (!isBelowAliasRoot(path)) {
        D_LOG(critical) << "[BeFileBrowser] deleteSelectedFile: refused a file outside the alias root:" << path;
        //% "File is outside the storage folder"
        emit fileDeletionFailed(path, qtTrId("BeFileBrowser_File_outside_storage_folder"));
        return false;
    }

    // The synchronisation learns of the deletion first, so that it never
    // brings the distant copy back, whatever the removal's outcome.
    if (m_foldersConfig && m_foldersConfig->syncManager()) {
        if (DSyncManager *sync = m_foldersConfig->syncManager()->syncManager()) {
            const QString alias = sync->getLocalDirSynchronizedAlias(file.absolutePath());
            if (!alias.isEmpty())
                sync->tombstoneLocalFile(alias, file.fileName());
        }
    }

    if (!QFile::remove(path)) {
        D_LOG(critical) << "[BeFileBrowser] deleteSelectedFile: failed to remove:" << path;
        //% "Failed to remove file"
        emit fileDeletionFailed(path, qtTrId("BeFileBrowser_Failed_to_remove_file"));
        return false;
    }
    D_LOG(debug) << "[BeFileBrowser] Deleted file:" << path;
    clearSelection();
    updateFolderContentModel();
    emit selectedFileSystemItemChanged();
    emit fileDeleted(path);
    return true;
}

// Remembered folders

void BeFileBrowser::rememberCurrentDirectory()
{
    if (!m_currentFolder || !QFileInfo(m_currentFolder->fFPth()).isDir())
        return;
    const QString reference = m_currentFolder->recordingDirPath();
    m_lastDirectories.insert(usageKey(), reference);
    QSettings().setValue(SETTINGS_LAST_DIR_PREFIX + usageKey(), reference);
}

QString BeFileBrowser::getRecordedDirectory(QString &aliasName)
{
    QString value = m_lastDirectories.value(usageKey());
    if (value.isEmpty()) {
        value = QSettings().value(SETTINGS_LAST_DIR_PREFIX + usageKey()).toString();
        if (!value.isEmpty())
            m_lastDirectories.insert(usageKey(), value);
    }
    if (value.isEmpty())
        return QString();
    return FileInfo::recordedDirPath(value, aliasName);
}

void BeFileBrowser::clearRecordedDirectory()
{
    m_lastDirectories.remove(usageKey());
    QSettings().remove(SETTINGS_LAST_DIR_PREFIX + usageKey());
}

void BeFileBrowser::loadLastDirectories()
{
    QSettings settings;
    settings.beginGroup(settingsGroup());
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        const QString value = settings.value(key).toString();
        if (!value.isEmpty())
            m_lastDirectories.insert(key, value);
    }
}

void BeFileBrowser::saveLastDirectories()
{
    QSettings settings;
    settings.remove(settingsGroup());
    for (auto it = m_lastDirectories.cbegin(); it != m_lastDirectories.cend(); ++it) {
        if (!it.value().isEmpty())
            settings.setValue(SETTINGS_LAST_DIR_PREFIX + it.key(), it.value());
    }
}
