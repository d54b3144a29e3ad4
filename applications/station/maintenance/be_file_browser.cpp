/*
 * Lets a screen browse, select, create and delete below the root of a storage alias without
 * blocking on a slow share. Disk questions go through askShare(), whose work runs on a worker and
 * whose answer updates the models and signals. showFolder() gathers a Sight and takeSight() shows
 * it; selection, creation and deletion follow the same ask-then-answer pattern. Request counters
 * discard answers that a later call has overtaken, and m_opening discards those from before a
 * close. Paths are compared with the alias root after links are resolved, again just before they
 * are used.
 */
#include <station/maintenance/be_file_browser.h>

#include <sync/d_sync_manager.h>
#include <configuration/i_sync_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/storage/d_folder_probe.h>
#include <utilities/models/q_object_list_model.h>

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QSettings>

const QString BeFileBrowser::SETTINGS_LAST_DIR_PREFIX = QStringLiteral("FileBrowser/LastDirectory/");
const QString BeFileBrowser::c_defaultUsage = QStringLiteral("default");

namespace {

// The prefix without its closing slash, as QSettings wants a group: "FileBrowser/LastDirectory/"
// becomes "FileBrowser/LastDirectory".
QString settingsGroup()
{
    QString group = BeFileBrowser::SETTINGS_LAST_DIR_PREFIX;
    group.chop(1);
    return group;
}

// A folder gives itself and a file gives the folder holding it: "/data/a/" and "/data/a/x.txt"
// both give "/data/a".
QString directoryOf(const QFileInfo &entry)
{
    return QDir::cleanPath(entry.isDir() ? entry.absoluteFilePath() : entry.absolutePath());
}

//! Whether \a path, links resolved, is the folder \a canonicalRoot or lies below it.
bool isBelow(const QString &canonicalRoot, const QString &path)
{
    // Judged on resolved paths: neither ".." nor a link may lead out.
    const QString target = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so a missing root or target
    // never counts as below.
    if (canonicalRoot.isEmpty() || target.isEmpty())
        return false;
    // The slash keeps siblings out: with the root "/data/a", "/data/a/x" passes and "/data/ab"
    // does not. The root "/" already ends in one; adding another would match nothing.
    return target == canonicalRoot
        || target.startsWith(canonicalRoot == QLatin1String("/") ? canonicalRoot : canonicalRoot + QLatin1Char('/'));
}

// The file types, dates and links a screen reads, asked here rather than where it reads them.
void askAhead(const QFileInfo &entry)
{
    // The results are dropped on purpose: QFileInfo caches what it has asked, so a later read of
    // the same object need not go to the disk.
    entry.isDir();
    entry.isFile();
    entry.isSymLink();
    entry.lastModified();
}

} // namespace

//! What the worker found of a folder: all the screen needs, so that it asks the folder nothing.
struct BeFileBrowser::Sight
{
    QString root; //!< the alias root
    int chosen = -1; //!< the candidate taken; -1 for the root
    bool found = false; //!< whether a folder below the root was found
    QFileInfo folder; //!< it, named below the root
    QString relative; //!< its path relative to the root
    QFileInfoList entries;
    // Absolute paths of the entries that did not resolve to a place below the root. An entry that
    // vanished between the listing and the test lands here too, since its resolved path is empty.
    QSet<QString> leadingOut;
};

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
    // The static initialiser runs once per process, so repeated calls register the types a single
    // time.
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
    // The URL stays empty until checkSelection() has had its answer, so a view bound to it does
    // not open an entry that has not been looked at again.
    if (!m_selectedItem || !m_selectionChecked || m_selectedItem->fType() != FileInfo::CeFtFile)
        return QUrl();
    return QUrl::fromLocalFile(m_selectedItem->fFPth());
}

bool BeFileBrowser::isValidSelection() const
{
    if (!m_selectedItem || !m_selectionChecked)
        return false;
    const FileInfo::EnFType type = m_selectedItem->fType();
    // Name filters decide what is being picked: without them the browser chooses a folder, with
    // them a file.
    return m_nameFilters.isEmpty() ? type == FileInfo::CeFtFolder : type == FileInfo::CeFtFile;
}

// Names the slot of the remembered folder; screens that set no usage share the one called
// "default".
QString BeFileBrowser::usageKey() const
{
    return m_targetUsage.isEmpty() ? c_defaultUsage : m_targetUsage;
}

// True when the last answer was a timeout, or when DFolderProbe still waits for the current folder
// or the alias root. Callers use it to turn an operation down at once instead of queueing more
// work on a dead share.
bool BeFileBrowser::currentFolderHangs() const
{
    return m_notAnswering || (m_currentFolder && DFolderProbe::isWaitedFor(m_currentFolder->fFPth()))
        || DFolderProbe::isWaitedFor(m_aliasRoot);
}

// Looks up what the last listing found and asks the disk nothing. While the share hangs it answers
// true for any path, so selecting is refused until the share answers again.
bool BeFileBrowser::knownToLeadOut(const QString &path) const
{
    // Nothing is asked of a share that hangs, and nothing of it is taken on trust.
    return m_leadingOut.contains(path) || currentFolderHangs();
}

void BeFileBrowser::updateFolderState()
{
    // A look in progress outranks an earlier timeout: a retry shows as looking although
    // m_notAnswering is still set, and falls back to not answering if it times out as well.
    const FolderState state = m_looksOut > 0 ? CeFolderLooking
        : m_notAnswering                    ? CeFolderNotAnswering
                                            : CeFolderShown;
    if (m_folderState == state)
        return;
    m_folderState = state;
    emit folderStateChanged();
}

// The one way from the browser to the disk. The work runs on the worker and must use captured
// copies, never members; done runs afterwards and may change the browser. Results pass between the
// two through a shared object that both lambdas hold.
void BeFileBrowser::askShare(const QString &path, std::function<DFolderProbe::Answer(const QString &path)> work,
    std::function<void(DFolderProbe::Answer)> done)
{
    // Remembered by value, so that the answer can tell whether the browser was closed in the
    // meantime.
    const quint64 opening = m_opening;
    ++m_looksOut;
    updateFolderState();
    DFolderProbe::runLater(path, this, std::move(work), [this, opening, done](DFolderProbe::Answer answer) {
        // An answer to an opening that was closed since reaches nobody.
        if (opening != m_opening)
            return;
        // Counted down only for the current opening: closing has reset the counter to 0, and a
        // late answer would otherwise take it to -1.
        --m_looksOut;
        m_notAnswering = answer == DFolderProbe::NotAnswering;
        if (m_notAnswering)
            D_LOG(warning) << "[BeFileBrowser] the folder" << m_aliasRoot << "does not answer";
        // Told before the answer is taken, which may look again.
        updateFolderState();
        if (done)
            done(answer);
        // done may have started another look, for example takeSight() selecting a file by name, so
        // the state is worked out a second time.
        updateFolderState();
    });
}

// Opening and closing

void BeFileBrowser::openingFileSystemBrowser(const QString &folderRole, const QString &currentFilePath,
    const QString &currentFilename, const QStringList &filenameFilters)
{
    // Filled by getRecordedDirectory() with the alias the folder was remembered under; it stays
    // empty when nothing is remembered.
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
            // Skipped aliases are missing from m_aliasesList but present in m_aliasObjects, so a
            // row of one is not a row of the other. makeAliasCurrent() therefore matches them by
            // id.
            if (m_externalFileOnlyMode && folder->type() != Folder::C_folderTypeNetwork)
                continue;
            const int position = m_aliasesList.size();
            m_aliasesList.append(QVariantMap {
                { Folder::C_modelKeyId, folder->id() }, { Folder::C_modelKeyName, folder->aliasName() } });
            // The remembered alias wins wherever it stands; failing that, the first alias whose
            // own role is the wanted one, and failing that the first row. With rows A (other
            // role), B (wanted role) and C (remembered), the index becomes 1 at B and 2 at C.
            if (!recordedAlias.isEmpty() && folder->aliasName() == recordedAlias)
                startIndex = position;
            else if (startIndex == C_InvalidIndex && m_foldersConfig->getRoleOfFolder(folder->id()) == folderRole)
                startIndex = position;
        }
        if (!m_aliasesList.isEmpty() && startIndex == C_InvalidIndex)
            startIndex = 0;
    }
    emit aliasesListChanged();

    m_nameFilters = filenameFilters;
    makeAliasCurrent(startIndex);
    // No alias could be made current, so there is no folder to look at and the listing is just
    // emptied.
    if (!m_currentAlias) {
        updateFolderContentModel();
        return;
    }

    // The remembered folder first, then the caller's, then the root. A start
    // folder outside the alias root would let the user work outside the storage folders.
    QStringList candidates;
    // The remembered path is relative to the alias it was stored with, so it is of use only when
    // that alias became the current one.
    const bool recordedHere = m_currentAlias->aliasName() == recordedAlias && !recordedPath.isEmpty();
    // Unusable candidates are entered as empty strings to keep the positions fixed: 0 is the
    // remembered folder and 1 the caller's, which the callback below relies on.
    candidates.append(recordedHere ? m_currentAlias->mountedPath() + QLatin1Char('/') + recordedPath : QString());
    candidates.append(!m_externalFileOnlyMode ? currentFilePath : QString());
    // Any result but 0 means that the remembered folder was not usable, and it is forgotten. The
    // callback is not run when the share does not answer, so a passing outage leaves the memory
    // intact.
    showFolder(candidates, true, true, currentFilename, [this](int chosen) {
        if (chosen != 0)
            clearRecordedDirectory();
    });
}

// Without name filters the listing holds folders alone and isValidSelection() accepts a folder.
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
    // A look still out answers nobody.
    ++m_sightRequest;
    // From here on askShare() drops each answer still on its way, which is why the count of looks
    // can go straight to 0.
    ++m_opening;
    m_looksOut = 0;
    m_notAnswering = false;
    updateFolderState();
    m_aliasRoot.clear();
    m_leadingOut.clear();
    m_currentFolder.clear();
    m_currentFolderRelativePath = QStringLiteral(".");
    emit currentFileSystemItemChanged();
    m_currentAlias.clear();
    m_currentAliasIndex = C_InvalidIndex;
    m_aliasObjects->clear();
    m_aliasesList.clear();
    clearSelection();
    // Also overtakes a check begun by setSelectedItems().
    ++m_itemsRequest;
    m_folderContent->clear();
    m_lastDirectories.clear();
    m_nameFilters.clear();
    m_selectingFolder = false;
    m_externalFileOnlyMode = false;
}

// Aliases and folders

void BeFileBrowser::selectAlias(int index, bool updateFolderContent)
{
    // The alias chosen again is looked at again when its share did not answer.
    if (index == m_currentAliasIndex && !(m_currentAlias && m_notAnswering))
        return;
    // The new alias starts at its root, as no candidates are passed. With updateFolderContent
    // false the root becomes the current folder while the listing stays as it was.
    makeAliasCurrent(index);
    if (m_currentAlias)
        showFolder({}, true, updateFolderContent, QString());
    else if (updateFolderContent)
        updateFolderContentModel();
}

// Takes a row of m_aliasesList and finds the folder object with the same id. A row out of range
// gives an empty id, which matches nothing and leaves no alias current. The current folder is
// cleared too, since it belonged to the previous alias; the caller then asks for a new one.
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
    clearCurrentFolder();
}

// Looks for the first candidate that is a folder below the alias root and makes it current. With
// orRoot the root serves when none fits; without it a refusal leaves the screen as it is. With
// list the entries are read as well, and selectName is then selected among them. chosen receives
// the index of the candidate taken, or -1 for none.
void BeFileBrowser::showFolder(const QStringList &candidates, bool orRoot, bool list, const QString &selectName,
    std::function<void(int chosen)> chosen)
{
    if (!m_currentAlias)
        return;
    const quint64 request = ++m_sightRequest;
    // Copied now, because the worker must not read members that the user's next click may change.
    const QString mounted = m_currentAlias->mountedPath();
    const QStringList filters = m_nameFilters;
    auto sight = std::make_shared<Sight>();
    // Everything below runs on the worker and touches only the sight.
    const auto look = [sight, mounted, candidates, orRoot, list, filters](const QString &) {
        sight->root = directoryOf(QFileInfo(mounted));
        const QString canonicalRoot = QFileInfo(sight->root).canonicalFilePath();
        QString directory;
        // Stops at the first fit, so the order of the candidates is their priority.
        for (int i = 0; i < candidates.size() && directory.isEmpty(); ++i) {
            const QFileInfo candidate(candidates.at(i));
            if (!candidates.at(i).isEmpty() && candidate.isDir() && isBelow(canonicalRoot, candidate.absoluteFilePath())) {
                directory = directoryOf(candidate);
                sight->chosen = i;
            }
        }
        if (directory.isEmpty() && orRoot && isBelow(canonicalRoot, sight->root))
            directory = sight->root;
        if (directory.isEmpty()) {
            if (!candidates.isEmpty() && !orRoot)
                D_STATIC_LOG(warning) << "[BeFileBrowser] refused a folder outside the alias root:" << candidates;
            // Present says only that the work ran to its end; a refusal travels in sight->found,
            // which stays false.
            return DFolderProbe::Present;
        }
        // A folder reached through a link is named by its place below the root,
        // so that its relative path and its parent never step out of the root.
        const QString relative = QDir(canonicalRoot).relativeFilePath(QFileInfo(directory).canonicalFilePath());
        const QString below
            = relative == QLatin1String(".") ? sight->root : QDir::cleanPath(sight->root + QLatin1Char('/') + relative);
        sight->found = true;
        sight->folder = QFileInfo(below);
        askAhead(sight->folder);
        sight->relative = getRelPathToRef(below, sight->root);
        // setSelectedItemAsCurrent() needs the folder alone and is spared the reading of its
        // entries.
        if (!list)
            return DFolderProbe::Present;
        QDir folder(below);
        // Links are left out of the listing altogether; the test of each entry below covers what
        // has changed since it was read.
        QDir::Filters kinds = QDir::NoDotAndDotDot | QDir::NoSymLinks;
        if (filters.isEmpty()) {
            kinds |= QDir::Dirs;
        } else {
            // AllDirs keeps every folder whatever its name; the filters pick the files.
            kinds |= QDir::AllDirs | QDir::Files;
            folder.setNameFilters(filters);
        }
        sight->entries = folder.entryInfoList(kinds, QDir::DirsFirst | QDir::Name);
        for (const QFileInfo &entry : qAsConst(sight->entries)) {
            askAhead(entry);
            if (!isBelow(canonicalRoot, entry.absoluteFilePath()))
                sight->leadingOut.insert(entry.absoluteFilePath());
        }
        return DFolderProbe::Present;
    };
    askShare(mounted, look, [this, request, sight, list, orRoot, selectName, chosen](DFolderProbe::Answer answer) {
        // A newer showFolder() has been asked meanwhile, and its answer is the one to show.
        if (request != m_sightRequest)
            return;
        if (answer == DFolderProbe::NotAnswering) {
            // The listing and selection are emptied but the current folder and alias are kept, so
            // that the same place can be asked for again.
            m_folderContent->clear();
            emit folderContentModelChanged();
            clearSelection();
            emit selectedFileSystemItemChanged();
            return;
        }
        takeSight(*sight, list, orRoot, selectName);
        if (chosen)
            chosen(sight->chosen);
    });
}

// Puts the worker's findings on the screen, on the browser's side of askShare(). The current
// folder is set before the entries, and the selection comes last because selecting by name
// searches the new listing.
void BeFileBrowser::takeSight(const Sight &sight, bool list, bool orRoot, const QString &selectName)
{
    m_aliasRoot = sight.root;
    if (sight.found) {
        m_currentFolder = FileInfo::create(sight.folder, m_aliasRoot, m_currentAlias->aliasName());
        m_currentFolderRelativePath = sight.relative;
        emit currentFileSystemItemChanged();
    } else if (orRoot) {
        // Not even the root could be used, so no folder is current; the listing below then comes
        // out empty.
        clearCurrentFolder();
    } else {
        // Refused: the folder shown stays.
        return;
    }
    if (!list)
        return;
    m_folderContent->clear();
    // Replaced together with the entries, so that knownToLeadOut() judges the rows now shown.
    m_leadingOut = sight.leadingOut;
    const QString aliasName = m_currentAlias->aliasName();
    for (const QFileInfo &entry : sight.entries)
        m_folderContent->append(FileInfo::create(entry, m_aliasRoot, aliasName));
    emit folderContentModelChanged();
    if (!selectName.isEmpty()) {
        // This path clears the old selection and signals by itself, even when the name is not
        // found; the other branch has to do both.
        selectFileByName(selectName);
    } else if (m_selectedItem) {
        clearSelection();
        emit selectedFileSystemItemChanged();
    }
}

void BeFileBrowser::clearCurrentFolder()
{
    m_currentFolder.clear();
    m_currentFolderRelativePath = QStringLiteral(".");
    emit currentFileSystemItemChanged();
}

// Reads the current folder again through showFolder(), without falling back to the root. With no
// alias or folder current it empties the listing at once.
void BeFileBrowser::updateFolderContentModel()
{
    if (m_currentAlias && m_currentFolder) {
        showFolder({ m_currentFolder->fFPth() }, false, true, QString());
        return;
    }
    m_folderContent->clear();
    m_leadingOut.clear();
    emit folderContentModelChanged();
}

void BeFileBrowser::goToFileSystemItemParent()
{
    // The relative path is that of the folder, links resolved, below the root.
    if (!m_currentAlias || !m_currentFolder || !currentFolderHasParent())
        return;
    // absolutePath() drops the last part: from "/data/store/a/b" it asks for "/data/store/a".
    // showFolder() still tests the result against the root.
    showFolder({ QFileInfo(m_currentFolder->fFPth()).absolutePath() }, false, true, QString());
}

// Selection

QSharedPointer<FileInfo> BeFileBrowser::entryAt(int row) const
{
    // A row outside the listing gives a null pointer, which the callers treat as nothing selected.
    const QList<QSharedPointer<FileInfo>> &entries = m_folderContent->m_items;
    return row >= 0 && row < entries.size() ? entries.at(row) : QSharedPointer<FileInfo>();
}

// Emits nothing itself; selectEntry() and takeSight() signal after it, once the new state is
// complete.
void BeFileBrowser::clearSelection()
{
    m_selectedItem.clear();
    m_selectedIndex = C_InvalidIndex;
    m_selectionChecked = false;
    // A look at the entry still out answers nobody.
    ++m_selectionRequest;
}

void BeFileBrowser::selectFileSystemItem(int index)
{
    selectEntry(index, false);
}

// Selects in two steps: the entry is taken at once if the last listing raised no objection, then
// checkSelection() confirms or withdraws it. choosing is handed along so that a confirmed entry is
// also announced with fileChosen().
void BeFileBrowser::selectEntry(int index, bool choosing)
{
    clearSelection();
    if (const QSharedPointer<FileInfo> entry = entryAt(index)) {
        if (!knownToLeadOut(entry->fFPth())) {
            m_selectedItem = entry;
            m_selectedIndex = index;
            checkSelection(choosing);
        } else {
            D_LOG(warning) << "[BeFileBrowser] refused an entry outside the alias root:" << entry->fFPth();
        }
    }
    // Signals the provisional state, in which isValidSelection() is false until the check is done;
    // checkSelection() signals again with its result.
    emit selectedFileSystemItemChanged();
}

void BeFileBrowser::checkSelection(bool choosing)
{
    // Listed below the root, then maybe replaced by a link that leads out of
    // it: the entry is looked at again on the worker, and is a valid
    // selection only then. An entry gone since the listing stays selected:
    // the operations on it report that it is gone.
    const quint64 request = m_selectionRequest;
    const QString path = m_selectedItem->fFPth();
    const QString root = m_aliasRoot;
    const auto out = std::make_shared<bool>(false);
    askShare(
        path,
        [path, root, out](const QString &) {
            *out = QFileInfo::exists(path) && !isBelow(QFileInfo(root).canonicalFilePath(), path);
            return DFolderProbe::Present;
        },
        [this, request, path, out, choosing](DFolderProbe::Answer answer) {
            if (request != m_selectionRequest)
                return;
            // A share that does not answer costs the selection as well, since nothing could be
            // confirmed.
            if (answer == DFolderProbe::NotAnswering || *out) {
                if (*out)
                    D_LOG(warning) << "[BeFileBrowser] refused an entry outside the alias root:" << path;
                clearSelection();
            } else {
                m_selectionChecked = true;
            }
            // Sent before fileChosen(), so that whoever reacts to the choice already finds the
            // file's URL set.
            emit selectedFileSystemItemChanged();
            if (m_selectionChecked && choosing)
                emit fileChosen(path);
        });
}

// Takes the first entry of exactly this name. When there is none, or the name is empty, the
// invalid row passed on clears the selection.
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

// Opens a folder or chooses a file. For a file, true means that the entry was not refused at once;
// the choice is final when fileChosen() comes. A folder gives false because it is entered, not
// chosen.
bool BeFileBrowser::chooseFileSystemItem(int index)
{
    const QSharedPointer<FileInfo> entry = entryAt(index);
    if (!entry) {
        selectFileSystemItem(C_InvalidIndex);
        return false;
    }
    if (entry->fType() == FileInfo::CeFtFile) {
        selectEntry(index, true);
        // selectEntry() leaves no selected item when it refuses the entry, so the comparison tells
        // the two outcomes apart.
        return m_selectedItem == entry;
    }
    if (m_currentAlias)
        showFolder({ entry->fFPth() }, false, true, QString());
    // The selection goes immediately, while the new listing appears when the worker has answered.
    selectFileSystemItem(C_InvalidIndex);
    return false;
}

// Makes the selected folder current without listing it, so the rows on the screen stay. If a file
// is selected, showFolder() finds no folder in the candidate and the current folder remains.
void BeFileBrowser::setSelectedItemAsCurrent()
{
    if (m_selectedItem && m_currentAlias)
        showFolder({ m_selectedItem->fFPth() }, false, false, QString());
}

// Keeps the entries behind the given rows, dropping rows out of range and entries known to lead
// out. The remainder is tested in one trip to the worker, and m_selectedItems changes when that
// answer arrives.
void BeFileBrowser::setSelectedItems(const QList<int> &selectedindexes)
{
    QList<QSharedPointer<FileInfo>> items;
    for (int index : selectedindexes) {
        const QSharedPointer<FileInfo> entry = entryAt(index);
        if (entry && !knownToLeadOut(entry->fFPth()))
            items.append(entry);
    }
    // Raised before the empty case returns, so that clearing the items also cancels a check still
    // under way.
    const quint64 request = ++m_itemsRequest;
    if (items.isEmpty()) {
        m_selectedItems->setItems(items);
        emit selectedItemsChanged();
        return;
    }
    // Taken once the worker found that none leads out of the root since the listing.
    QStringList paths;
    for (const QSharedPointer<FileInfo> &item : qAsConst(items))
        paths << item->fFPth();
    const QString root = m_aliasRoot;
    const auto out = std::make_shared<QSet<QString>>();
    askShare(
        root,
        [paths, root, out](const QString &) {
            const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
            for (const QString &path : paths) {
                // An item gone since the listing is not held to lead out and stays among those
                // taken.
                if (QFileInfo::exists(path) && !isBelow(canonicalRoot, path))
                    out->insert(path);
            }
            return DFolderProbe::Present;
        },
        [this, request, items, out](DFolderProbe::Answer answer) {
            if (request != m_itemsRequest)
                return;
            QList<QSharedPointer<FileInfo>> taken;
            if (answer != DFolderProbe::NotAnswering) {
                for (const QSharedPointer<FileInfo> &item : items) {
                    if (!out->contains(item->fFPth()))
                        taken.append(item);
                    else
                        D_LOG(warning) << "[BeFileBrowser] refused an entry outside the alias root:" << item->fFPth();
                }
            }
            // If the share did not answer, the list is empty here and replaces the former one.
            m_selectedItems->setItems(taken);
            emit selectedItemsChanged();
        });
}

// Folder creation and file deletion

bool BeFileBrowser::createFolder(const QString &folderName)
{
    // Tested before the name, so that a hanging share is reported as such whatever was typed.
    if (m_currentFolder && currentFolderHangs()) {
        //% "The folder does not answer: its share may be gone"
        emit folderCreationFailed(qtTrId("BeFileBrowser_Folder_not_answering"));
        return false;
    }
    if (folderName.isEmpty() || !m_currentFolder) {
        //% "Invalid folder name"
        emit folderCreationFailed(qtTrId("BeFileBrowser_Invalid_folder_name"));
        return false;
    }
    QString name = folderName;
    // With the separators replaced, the name cannot reach into another folder: "a/b" becomes
    // "a_b".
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
    enum Outcome { Made, Outside, Exists, Failed };
    const QString folder = m_currentFolder->fFPth();
    const QString root = m_aliasRoot;
    // Holds Failed until the worker has decided otherwise.
    const auto outcome = std::make_shared<Outcome>(Failed);
    askShare(
        folder,
        [folder, root, name, outcome](const QString &) {
            const QDir current(folder);
            // exists() follows links and is false for one whose target is missing, so isSymLink()
            // is asked too; the name is taken in both cases.
            if (!isBelow(QFileInfo(root).canonicalFilePath(), folder))
                *outcome = Outside;
            else if (QFileInfo::exists(current.filePath(name)) || QFileInfo(current.filePath(name)).isSymLink())
                *outcome = Exists;
            else
                *outcome = current.mkdir(name) ? Made : Failed;
            return DFolderProbe::Present;
        },
        [this, folder, name, outcome](DFolderProbe::Answer answer) {
            if (answer == DFolderProbe::NotAnswering) {
                emit folderCreationFailed(qtTrId("BeFileBrowser_Folder_not_answering"));
                return;
            }
            switch (*outcome) {
            case Outside:
                emit folderCreationFailed(qtTrId("BeFileBrowser_Invalid_folder_name"));
                return;
            case Exists:
                //% "Folder '%1' already exists"
                emit folderCreationFailed(qtTrId("BeFileBrowser_Folder__1_already_exists").arg(name));
                return;
            case Failed:
                //% "Failed to create folder '%1'"
                emit folderCreationFailed(qtTrId("BeFileBrowser_Failed_to_create_folder__1").arg(name));
                return;
            case Made:
                break;
            }
            // Asks for a fresh listing, which arrives later; a listener of folderCreated() may not
            // find the new row yet.
            updateFolderContentModel();
            emit folderCreated(QDir::cleanPath(folder + QLatin1Char('/') + name));
        });
    // True means that the creation was handed to the worker. The outcome comes with
    // folderCreated() or folderCreationFailed().
    return true;
}

// Works in two trips: the first examines the file, the second, in removeFile(), deletes it. True
// means that the first was started; the outcome comes with fileDeleted() or fileDeletionFailed().
bool BeFileBrowser::deleteSelectedFile()
{
    if (!m_selectedItem) {
        //% "No file selected"
        emit fileDeletionFailed(QString(), qtTrId("BeFileBrowser_No_file_selected"));
        return false;
    }
    // Captured by value, so the file deleted is the one selected now, even if the selection moves
    // while the worker is busy.
    const QString path = m_selectedItem->fFPth();
    if (currentFolderHangs()) {
        emit fileDeletionFailed(path, qtTrId("BeFileBrowser_Folder_not_answering"));
        return false;
    }
    enum Verdict { Removable, NotAFile, Gone, Outside };
    const QString root = m_aliasRoot;
    const auto verdict = std::make_shared<Verdict>(Gone);
    askShare(
        path,
        [path, root, verdict](const QString &) {
            const QFileInfo file(path);
            // Besides folders this turns down whatever exists without being a regular file, such
            // as a device or a pipe.
            if (file.exists() && (file.isDir() || !file.isFile()))
                *verdict = NotAFile;
            else if (!file.exists())
                *verdict = Gone;
            // The file or its folder may have been replaced by a link since it was listed.
            else if (!isBelow(QFileInfo(root).canonicalFilePath(), path))
                *verdict = Outside;
            else
                *verdict = Removable;
            return DFolderProbe::Present;
        },
        [this, path, root, verdict](DFolderProbe::Answer answer) {
            if (answer == DFolderProbe::NotAnswering) {
                emit fileDeletionFailed(path, qtTrId("BeFileBrowser_Folder_not_answering"));
                return;
            }
            switch (*verdict) {
            case NotAFile:
                //% "Only files can be deleted, not folders"
                emit fileDeletionFailed(path, qtTrId("BeFileBrowser_Only_files_can_be_deleted"));
                return;
            case Gone:
                //% "File no longer exists"
                emit fileDeletionFailed(path, qtTrId("BeFileBrowser_File_no_longer_exists"));
                return;
            case Outside:
                D_LOG(critical) << "[BeFileBrowser] deleteSelectedFile: refused a file outside the alias root:" << path;
                //% "File is outside the storage folder"
                emit fileDeletionFailed(path, qtTrId("BeFileBrowser_File_outside_storage_folder"));
                return;
            case Removable:
                break;
            }
            removeFile(path, root);
        });
    return true;
}

// Runs after deleteSelectedFile() found the file removable. It first leaves a tombstone with the
// synchronisation, if the folder has an alias there, then deletes on the worker and finally brings
// the selection and listing up to date.
void BeFileBrowser::removeFile(const QString &path, const QString &root)
{
    // The synchronisation learns of the deletion first, so that it never
    // brings the distant copy back, whatever the removal's outcome.
    if (m_foldersConfig && m_foldersConfig->syncManager()) {
        if (DSyncManager *sync = m_foldersConfig->syncManager()->syncManager()) {
            const QFileInfo file(path);
            const QString alias = sync->getLocalDirSynchronizedAlias(file.absolutePath());
            if (!alias.isEmpty())
                sync->tombstoneLocalFile(alias, file.fileName());
        }
    }
    const auto removed = std::make_shared<bool>(false);
    askShare(
        path,
        [path, root, removed](const QString &) {
            // Its folder may have been replaced by a link since it was looked at.
            *removed = isBelow(QFileInfo(root).canonicalFilePath(), path) && QFile::remove(path);
            return DFolderProbe::Present;
        },
        [this, path, removed](DFolderProbe::Answer answer) {
            if (answer == DFolderProbe::NotAnswering || !*removed) {
                D_LOG(critical) << "[BeFileBrowser] deleteSelectedFile: failed to remove:" << path;
                //% "Failed to remove file"
                emit fileDeletionFailed(path, qtTrId("BeFileBrowser_Failed_to_remove_file"));
                return;
            }
            D_LOG(debug) << "[BeFileBrowser] Deleted file:" << path;
            // Another entry may have been selected while the worker was busy, and that one is not
            // cleared here.
            if (m_selectedItem && m_selectedItem->fFPth() == path)
                clearSelection();
            updateFolderContentModel();
            emit selectedFileSystemItemChanged();
            emit fileDeleted(path);
        });
}

// Remembered folders

void BeFileBrowser::rememberCurrentDirectory()
{
    // The folder was a folder when last looked at; a share that hangs is not asked again.
    if (!m_currentFolder || currentFolderHangs())
        return;
    // The form that FileInfo::recordedDirPath() later splits into an alias and a path.
    const QString reference = m_currentFolder->recordingDirPath();
    m_lastDirectories.insert(usageKey(), reference);
    // Written to the settings at once as well, so the folder is remembered without waiting for the
    // browser to close.
    QSettings().setValue(SETTINGS_LAST_DIR_PREFIX + usageKey(), reference);
}

QString BeFileBrowser::getRecordedDirectory(QString &aliasName)
{
    // Closing empties the map, so the first request of a later opening falls through to the
    // settings and refills the slot.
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
    // Both copies have to go: with the map entry alone removed, getRecordedDirectory() would fetch
    // the value back from the settings.
    m_lastDirectories.remove(usageKey());
    QSettings().remove(SETTINGS_LAST_DIR_PREFIX + usageKey());
}

void BeFileBrowser::loadLastDirectories()
{
    QSettings settings;
    // Inside the group the keys lose the prefix, so they match usageKey():
    // "FileBrowser/LastDirectory/default" is read as "default".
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
        // The map holds bare usages, so the prefix is put back in front of each key that is
        // written.
        if (!it.value().isEmpty())
            settings.setValue(SETTINGS_LAST_DIR_PREFIX + it.key(), it.value());
    }
}
