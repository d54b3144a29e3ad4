// Folder browsing, file paths, report templates and storage information of Directories.

#include <configuration/directories.h>

#include <utilities/storage/d_folder_probe.h>
#include <utilities/storage/d_mount_table.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/tools/d_utilities_versions.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/file_info.h>
#include <configuration/folder.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUrl>
#include <QVersionNumber>

#include <algorithm>
#include <memory>

namespace {

bool isBrowsableType(const QString &folderType)
{
    return folderType == Folder::C_folderTypeInternal || folderType == Folder::C_folderTypeRemovable;
}

// The local path of a local-file URL, else the text itself.
QString localPathOf(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    return url.isValid() && url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
}

// The path as the mount table names it: absolute and cleaned, with the
// links of its existing part resolved. A missing tail is kept as written,
// so that a folder not made yet below a link still lies where the link leads.
QString resolvedPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (QString existing = absolute;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + QLatin1Char('/') + QDir(existing).relativeFilePath(absolute));
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return absolute;
        existing = parent;
    }
}

} // namespace

bool Directories::isSelectedFolderEditable() const
{
    return !m_selectedFolder.isNull();
}

bool Directories::isSelectedFolderDeletable() const
{
    return m_selectedFolder && m_selectedFolder->canDelete();
}

QString Directories::getRelativePath(const QString &folderType, const QString &path) const
{
    QString relative = addLastPathSepIfNeeded(path);
    if (isBrowsableType(folderType) || folderType == Folder::C_folderTypeNetwork) {
        const QString root = addLastPathSepIfNeeded(rootPath(folderType));
        if (!root.isEmpty() && relative.startsWith(root))
            relative = relative.mid(root.size());
    }
    return delLastPathSepIfPresent(relative);
}

void Directories::setCurrentFolderType(const QString &folderType)
{
    if (folderType == m_currentFolderType)
        return;
    m_currentFolderType = folderType;
    emit currentPathChanged();
}

void Directories::setCurrentRelativePath(const QString &folderType, const QString &path)
{
    m_currentFolderType = folderType;
    if (!isBrowsableType(folderType)) {
        // Shares are not browsed here; an unknown type has no root to browse.
        ++m_browseRequest;
        m_currentDirectory.clear();
        m_currentDirectoryAnswers = true;
        m_currentDirectoryLooking = false;
        m_currentDirectoryValid = false;
        dropPick();
        emit currentPathChanged();
        return;
    }
    const QString root = QDir::cleanPath(rootPath(folderType));
    const QString wanted = QDir::cleanPath(root + QLatin1Char('/') + path);
    // The browser never leaves the root, neither by ".." (refused here) nor
    // through a link (refused by the look, which alone follows links).
    if (!isFileInDirectoryTree(root, wanted)) {
        D_LOG(warning) << "WARNING: path outside of the" << folderType << "storage, its root is shown:" << path;
        browse(root);
        return;
    }
    browse(wanted, root);
}

void Directories::changeDirectory(int index)
{
    const QSharedPointer<FileInfo> entry = m_subDirectories->m_items.value(index);
    if (entry) {
        browse(entry->fFPth());
    } else if (m_selectedDirectoryIndex != C_InvalidIndex) {
        dropPick();
        emit currentPathChanged();
    }
}

void Directories::selectDirectory(int index)
{
    const QSharedPointer<FileInfo> entry = m_subDirectories->m_items.value(index);
    m_selectedSubDirectory = entry ? entry->name() : QString();
    m_selectedDirectoryIndex = entry ? index : C_InvalidIndex;
    emit currentPathChanged();
}

void Directories::goToParentDirectory()
{
    if (m_currentDirectory.isEmpty())
        return;
    const QString root = QDir::cleanPath(rootPath(m_currentFolderType));
    const QString parent = QFileInfo(m_currentDirectory).path();
    browse(isFileInDirectoryTree(root, parent) ? parent : root);
}

void Directories::browse(const QString &absolutePath, const QString &confinedTo)
{
    m_currentDirectory = absolutePath;
    dropPick();
    listCurrentDirectory(confinedTo);
}

void Directories::dropPick()
{
    m_selectedSubDirectory.clear();
    m_selectedDirectoryIndex = C_InvalidIndex;
}

void Directories::updateSubDirectoriesModel()
{
    listCurrentDirectory(QString());
}

void Directories::listCurrentDirectory(const QString &confinedTo)
{
    const quint64 request = ++m_browseRequest;
    m_subDirectories->clear();
    m_currentDirectoryAnswers = true;
    m_currentDirectoryValid = false;
    m_currentDirectoryLooking = !m_currentDirectory.isEmpty();
    emit currentPathChanged();
    if (!m_currentDirectory.isEmpty())
        lookAtCurrentDirectory(request, confinedTo);
}

void Directories::lookAtCurrentDirectory(quint64 request, const QString &confinedTo)
{
    // What the look found, filled on its own thread and read once it answered.
    struct Listing
    {
        QString shown;
        QFileInfoList folders;
    };
    const auto listing = std::make_shared<Listing>();
    const QString asked = m_currentDirectory;
    // Listed off the window's thread, links resolved there too: a drive or
    // a mount that stopped answering leaves the browser saying so, and the
    // window free; the answer comes back to this thread.
    const auto look = [listing, confinedTo](const QString &folder) {
        listing->shown = folder;
        if (!confinedTo.isEmpty() && !isFileInDirectoryTree(resolvedPath(confinedTo), resolvedPath(folder)))
            listing->shown = QDir::cleanPath(confinedTo);
        if (!QFileInfo(listing->shown).isDir())
            return DFolderProbe::Missing;
        listing->folders = QDir(listing->shown)
                               .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                   QDir::DirsFirst | QDir::Name);
        return DFolderProbe::Present;
    };
    DFolderProbe::runLater(asked, this, look, [this, request, listing, asked](DFolderProbe::Answer answer) {
        // A later browse asked something else: this answer shows nothing.
        if (request != m_browseRequest)
            return;
        m_currentDirectoryLooking = false;
        m_currentDirectoryAnswers = answer != DFolderProbe::NotAnswering;
        m_currentDirectoryValid = answer == DFolderProbe::Present;
        if (answer != DFolderProbe::NotAnswering && listing->shown != QDir::cleanPath(asked)) {
            D_LOG(warning) << "WARNING: path outside of the" << m_currentFolderType
                           << "storage, its root is shown:" << asked;
            m_currentDirectory = listing->shown;
        }
        const QString root = rootPath(m_currentFolderType);
        for (const QFileInfo &entry : qAsConst(listing->folders))
            m_subDirectories->append(FileInfo::create(entry, root, m_currentFolderType));
        emit currentPathChanged();
    });
}

QString Directories::currentPath() const
{
    const QString relative = getRelativePath(m_currentFolderType, m_currentDirectory);
    if (m_selectedSubDirectory.isEmpty())
        return relative;
    return relative.isEmpty() ? m_selectedSubDirectory : relative + QLatin1Char('/') + m_selectedSubDirectory;
}

QString Directories::currentRelativePath() const
{
    const QString relative = getRelativePath(m_currentFolderType, m_currentDirectory);
    return relative.isEmpty() ? QStringLiteral(".") : relative;
}

bool Directories::currentPathHasParent() const
{
    return !getRelativePath(m_currentFolderType, m_currentDirectory).isEmpty();
}

bool Directories::isCurrentDirectoryValid() const
{
    return !m_currentDirectory.isEmpty() && !m_currentDirectoryLooking && m_currentDirectoryValid;
}

bool Directories::currentDirectoryLooking() const
{
    return m_currentDirectoryLooking;
}

bool Directories::currentDirectoryAnswers() const
{
    return m_currentDirectoryAnswers;
}

QStringList Directories::getFilesForPath(const QString &path, const QStringList &filters) const
{
    // An empty path would list the process's current folder.
    if (path.isEmpty())
        return {};
    // Listed through the probe: a folder on a share that stopped answering
    // gives no files after the probe's bound, rather than hold the window for good.
    const auto names = std::make_shared<QStringList>();
    const DFolderProbe::Answer answer = DFolderProbe::run(path, [filters, names](const QString &folder) {
        *names = QDir(folder).entryList(filters, QDir::Files | QDir::NoSymLinks, QDir::Name);
        return DFolderProbe::Present;
    });
    if (answer == DFolderProbe::NotAnswering) {
        D_LOG(warning) << "WARNING: the folder" << path << "does not answer: no files listed";
        return {};
    }
    return *names;
}

QString Directories::getPathOfFile(const QString &filePath) const
{
    return QFileInfo(filePath).path();
}

QString Directories::getNameOfFile(const QString &filePath) const
{
    return QFileInfo(filePath).fileName();
}

QUrl Directories::getUrlOfFile(const QString &filePath) const
{
    if (filePath.isEmpty())
        return QUrl();
    // A plain path is taken whole: "#" or "?" in a file name is no URL part.
    const QUrl parsed(filePath);
    if (parsed.scheme().size() < 2)
        return QUrl::fromLocalFile(filePath);
    QUrl url(parsed);
    url.setScheme(QStringLiteral("file"));
    return url;
}

QString Directories::uriToPath(const QString &uri) const
{
    return localPathOf(uri);
}

bool Directories::isFileMatchingMode(const QString &filePath, bool isExternalMode) const
{
    const QString localPath = localPathOf(filePath);
    bool onNetwork = false;
    if (localPath.startsWith(QLatin1String("\\\\"))) {
        D_LOG(debug) << "UNC path detected.";
        onNetwork = true;
    } else if (const std::optional<DMountTable> table = DMountTable::read()) {
        const std::optional<DMountEntry> mount = table->mountHolding(resolvedPath(localPath));
        onNetwork = mount && mount->isNetworkMount();
    }
    return onNetwork == isExternalMode;
}

QString Directories::getFolderPathFromAlias(const QString &alias, const QString &defaultPath) const
{
    if (alias.isEmpty())
        return defaultPath;
    for (const QSharedPointer<Folder> &folder : m_folders->m_items) {
        if (folder && folder->aliasName() == alias)
            return folder->path();
    }
    return defaultPath;
}

QString Directories::getFolderPathFromAlias(const QString &alias) const
{
    return getFolderPathFromAlias(alias, QString());
}

QSharedPointer<Folder> Directories::folderHoldingPath(const QString &path, QString *rest) const
{
    const QString cleanPath = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(cleanPath))
        return {};
    for (const QSharedPointer<Folder> &folder : m_folders->m_items) {
        const QString mountedPath = folder ? QDir::cleanPath(folder->mountedPath()) : QString();
        // Cut at path components: RESULTS_OLD/x is not inside RESULTS.
        if (!mountedPath.isEmpty() && isFileInDirectoryTree(mountedPath, cleanPath)) {
            *rest = cleanPath.mid(mountedPath.size());
            return folder;
        }
    }
    return {};
}

QString Directories::getPathRelativeToItsAlias(const QString &path) const
{
    QString rest;
    const QSharedPointer<Folder> folder = folderHoldingPath(path, &rest);
    return delLastPathSepIfPresent(folder ? folder->aliasName() + rest : path);
}

QString Directories::getAddressFromPath(const QString &path) const
{
    QString rest;
    const QSharedPointer<Folder> folder = folderHoldingPath(path, &rest);
    return folder ? folder->address() + QLatin1Char('/') + folder->path() : path;
}

QVariantMap Directories::getWindowsNetworkPath(const QString &path) const
{
    if (path.isEmpty()) {
        D_LOG(critical) << "ERROR: path is empty";
        return {};
    }
    const QString localPath = localPathOf(path);
    if (QDir::isRelativePath(localPath))
        return {};
    const QFileInfo file(localPath);
    const QString folderPath = resolvedPath(file.absolutePath());
    const std::optional<DMountTable> table = DMountTable::read();
    if (!table)
        return {};
    const std::optional<DMountEntry> mount = table->mountHolding(folderPath);
    if (!mount || !mount->isSmbShare())
        return {};

    QString address = mount->source;
    while (address.startsWith(QLatin1Char('/')))
        address.remove(0, 1);
    const QString inShare = addLastPathSepIfNeeded(QDir(mount->mountPoint).relativeFilePath(folderPath));
    return {
        {QStringLiteral("adress"), address},
        {QStringLiteral("path"), inShare == QLatin1String("./") ? QString() : inShare},
        {QStringLiteral("name"), file.fileName()},
    };
}

QString Directories::getMountedPathFromAdress(const QString &address, bool &connected) const
{
    if (address.isEmpty())
        return {};
    for (const QSharedPointer<Folder> &folder : m_folders->m_items) {
        if (folder && folder->type() == Folder::C_folderTypeNetwork && folder->networkAdress() == address) {
            connected = m_networkStorages.value(folder->aliasName(), false);
            return connected ? folder->mountedPath() : folder->aliasName();
        }
    }
    return {};
}

QString Directories::networkAddressToLocalDrive(const QString &address, bool &found) const
{
    const QStringList parts = address.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return {};
    const std::optional<DMountTable> table = DMountTable::read();
    if (!table)
        return {};
    const std::optional<DMountEntry> share =
        table->smbShareWithSource(QStringLiteral("//%1/%2").arg(parts.at(0), parts.at(1)));
    found = share.has_value();
    return share ? addLastPathSepIfNeeded(share->mountPoint) : QString();
}

QStringList Directories::templatesList()
{
    static const QRegularExpression versionPattern(QStringLiteral("V(\\d+)\\.(\\d+)\\.(\\d+)"));
    QVector<QPair<QVersionNumber, QString>> versioned;
    QStringList plain;
    const QStringList names =
        getFilesForPath(getTemplatesDirectoryPath(), QStringList{QStringLiteral("*.lrxml")});
    for (const QString &name : names) {
        const QRegularExpressionMatch match = versionPattern.match(name);
        if (match.hasMatch()) {
            versioned.append({QVersionNumber(match.captured(1).toInt(), match.captured(2).toInt(),
                                  match.captured(3).toInt()),
                name});
        } else {
            plain.append(name);
        }
    }
    std::stable_sort(versioned.begin(), versioned.end(),
        [](const auto &left, const auto &right) { return left.first > right.first; });
    QStringList list;
    for (const auto &entry : qAsConst(versioned))
        list.append(entry.second);
    return list + plain;
}

void Directories::updateTemplatesList()
{
    emit sigDirectoriesChanged();
}

bool Directories::getStorageSize(qint64 &total, qint64 &available)
{
    const QString root = QFileInfo(getInternalStorageDirectoryPath()).canonicalFilePath();
    const QStorageInfo storage(root);
    if (root.isEmpty() || !storage.isValid()) {
        D_STATIC_LOG(critical) << "ERROR: Failure to get root storage info";
        return false;
    }
    total = storage.bytesTotal();
    available = storage.bytesAvailable();
    if (total < 1) {
        D_STATIC_LOG(critical) << "ERROR: Invalid root storage size:" << total;
        return false;
    }
    return true;
}

int Directories::connectedNetworkStorageNbr() const
{
    return int(std::count(m_networkStorages.cbegin(), m_networkStorages.cend(), true));
}

int Directories::connectedRemovableStorageNbr() const
{
    return int(std::count(m_removableStorages.cbegin(), m_removableStorages.cend(), true));
}
