/*
 * Rebuilds what a folder would hold if power were lost after a given number of recorded file
 * calls. A snapshot of the folder is taken first, then the log is loaded, and the replay moves to
 * a cut by applying operations in order. Files and folders are kept twice: as the running program
 * sees them, and as the last sync left them. Ordinary calls change the first view and syncs copy
 * it to the second, from which the state after a cut is written out. Comparing the first view with
 * the real folder after a full replay shows whether the log told the whole story.
 */
#include <test_support/write_log/write_log_replay.h>

#include <test_support/tree_paths.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>

#include <sys/stat.h>

namespace StationTest {

namespace {

// The recorder puts this same value at the head of its records; both sides have to change
// together.
constexpr quint32 c_magic = 0x57524c47;

// Copied straight from the log's bytes, so the order and sizes of the fields have to match the
// recorder's own struct. With the usual alignment it takes 40 bytes without padding, in the
// machine's byte order.
struct Header
{
    quint32 magic;
    quint32 type;
    quint64 inode;
    qint64 offset;
    quint32 path1Size;
    quint32 path2Size;
    quint64 dataSize;
};

// An entry of a folder: a file or a folder, by its node.
struct Entry
{
    bool folder = false;
    int node = 0;
    bool operator==(const Entry &other) const { return folder == other.folder && node == other.node; }
};

using Entries = QMap<QString, Entry>;

QString parentOf(const QString &path)
{
    return QFileInfo(path).path();
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The added slash keeps siblings apart: "/r/ab" is not below "/r/a". The folder itself counts as
// below.
bool isBelow(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// A short write counts as a failure; empty contents succeed, as 0 bytes written equal a size of 0.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

} // namespace

// Entries name files and folders by node number, not by pointer, so copying a State gives an
// independent one that can be replayed from again. A node keeps its number through renames and may
// have several names.
struct WriteLogReplay::State
{
    struct File
    {
        QByteArray live;
        QByteArray durable;
    };
    struct Folder
    {
        Entries live;
        Entries durable;
    };

    // Nodes are not erased when their last name goes: a durable listing may still lead to them,
    // and an open descriptor may still write to them.
    QHash<int, File> files;
    QHash<int, Folder> folders;
    //! The file node each inode number stands for now.
    QHash<quint64, int> fileOfInode;
    //! The folder node of each folder path as the program sees it now.
    QHash<QString, int> folderOfPath;
    // Files and folders draw from one counter, so a number is used for one node only; 0 is given
    // to none.
    int nextNode = 1;
    int rootFolder = 0;

    int newFile()
    {
        files.insert(nextNode, File());
        return nextNode++;
    }
    int newFolder()
    {
        folders.insert(nextNode, Folder());
        return nextNode++;
    }
    // Returns null for a path that is not a known folder. The pointer leads into the hash, so take
    // it after any call of newFolder(), not before.
    Folder *folderAt(const QString &path)
    {
        const auto found = folderOfPath.constFind(path);
        return found == folderOfPath.cend() ? nullptr : &folders[*found];
    }
};

WriteLogReplay::WriteLogReplay() = default;
WriteLogReplay::~WriteLogReplay() = default;

QString WriteLogReplay::recorderLibrary()
{
    return buildPath(QStringLiteral(STATION_WRITE_RECORDER_FILE));
}

// The skipped folders travel as one list joined by ':', so a folder with a colon in its path would
// be split into two.
QMap<QString, QString> WriteLogReplay::recorderEnvironment(
    const QString &root, const QStringList &skipped, const QString &log, const QString &moments)
{
    return { { QStringLiteral("LD_PRELOAD"), recorderLibrary() }, { QStringLiteral("STATION_WRITE_ROOT"), root },
        { QStringLiteral("STATION_WRITE_SKIP"), skipped.join(QLatin1Char(':')) },
        { QStringLiteral("STATION_WRITE_LOG"), log }, { QStringLiteral("STATION_MOMENTS_FILE"), moments } };
}

// Keeps the first error, since later ones are often its consequences. The false result lets
// callers report and leave in one statement.
bool WriteLogReplay::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

// Has to run before the program under test changes the folder, and before load(), which copies the
// snapshot made here. What is found counts as already on the disk, so both views start equal.
bool WriteLogReplay::takeInitialState(const QString &root, const QStringList &skipped)
{
    m_root = QFileInfo(root).canonicalFilePath();
    m_skipped.clear();
    // The walk gives paths below the canonical root, so skipped folders need the same form to
    // match. A folder that does not exist yet has no canonical path and is merely cleaned.
    for (const QString &folder : skipped)
        m_skipped << (QFileInfo(folder).exists() ? QFileInfo(folder).canonicalFilePath() : QDir::cleanPath(folder));
    m_initial = std::make_unique<State>();
    State &state = *m_initial;
    state.rootFolder = state.newFolder();
    state.folderOfPath.insert(m_root, state.rootFolder);

    // Folders before what they hold: a walk gives a folder before its entries.
    QDirIterator walk(m_root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    QStringList paths;
    while (walk.hasNext())
        paths << walk.next();
    // A path sorts before any longer path that begins with it, so "/r/a" is registered before
    // "/r/a/f" looks up its parent.
    std::sort(paths.begin(), paths.end());
    for (const QString &path : qAsConst(paths)) {
        if (std::any_of(m_skipped.cbegin(), m_skipped.cend(), [&](const QString &folder) { return isBelow(path, folder); }))
            continue;
        State::Folder *parent = state.folderAt(parentOf(path));
        if (!parent)
            continue; // below a folder left out
        const QFileInfo info(path);
        if (info.isSymLink())
            return fail(QStringLiteral("a link in the initial state: ") + path);
        if (info.isDir()) {
            const int folder = state.newFolder();
            state.folderOfPath.insert(path, folder);
            // newFolder() inserted into the hash that the parent pointer leads into, so the parent
            // is looked up again.
            parent = state.folderAt(parentOf(path));
            parent->live.insert(nameOf(path), Entry { true, folder });
            parent->durable = parent->live;
            continue;
        }
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            return fail(QStringLiteral("cannot look at ") + path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + path);
        const int node = state.newFile();
        state.files[node].live = state.files[node].durable = file.readAll();
        // Later writes and syncs name the file by inode number alone, so the number has to be tied
        // to its node here.
        state.fileOfInode.insert(status.st_ino, node);
        parent->live.insert(nameOf(path), Entry { false, node });
        parent->durable = parent->live;
    }
    m_state = std::make_unique<State>(state);
    m_position = 0;
    return true;
}

// Reads the log record by record: a header, then two paths and the data, whose sizes the header
// gives. A write of 5 bytes without paths takes 40 + 5 = 45 bytes. The replay then starts again
// from the snapshot, which has to exist.
bool WriteLogReplay::load(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the log ") + logPath);
    const QByteArray log = file.readAll();
    m_operations.clear();
    qint64 at = 0;
    while (at < log.size()) {
        Header header {};
        if (log.size() - at < qint64(sizeof header))
            return fail(QStringLiteral("the log is cut short"));
        std::memcpy(&header, log.constData() + at, sizeof header);
        const qint64 size = qint64(sizeof header) + header.path1Size + header.path2Size + qint64(header.dataSize);
        // The magic is checked at each record, so a wrong size in one record shows up when the
        // next does not begin where expected.
        if (header.magic != c_magic || log.size() - at < size)
            return fail(QStringLiteral("the log is damaged or cut short at byte %1").arg(at));
        const char *body = log.constData() + at + sizeof header;
        Operation operation;
        operation.kind = Operation::Kind(header.type);
        operation.inode = header.inode;
        operation.offset = header.offset;
        operation.path = QFile::decodeName(QByteArray(body, int(header.path1Size)));
        operation.secondPath = QFile::decodeName(QByteArray(body + header.path1Size, int(header.path2Size)));
        operation.data = QByteArray(body + header.path1Size + header.path2Size, int(header.dataSize));
        m_operations << operation;
        at += size;
    }
    m_state = std::make_unique<State>(*m_initial);
    m_position = 0;
    return true;
}

// Only syncs change what is durable, and moments change what the program has claimed by then, so
// cuts between them would repeat a state. For write, sync, rename, folder sync the cuts are 0, 2
// and 4; a cut counts the operations applied before it.
QList<int> WriteLogReplay::cutsThatMatter() const
{
    QList<int> cuts { 0 };
    for (int i = 0; i < m_operations.size(); ++i) {
        const Operation::Kind kind = m_operations.at(i).kind;
        if (kind == Operation::SyncFile || kind == Operation::SyncFolder || kind == Operation::SyncAll
            || kind == Operation::Moment)
            cuts << i + 1;
    }
    return cuts;
}

// The operation at index cut itself is not included, in step with advanceTo().
QStringList WriteLogReplay::momentsBefore(int cut) const
{
    QStringList moments;
    for (int i = 0; i < cut && i < m_operations.size(); ++i) {
        if (m_operations.at(i).kind == Operation::Moment)
            moments << QString::fromUtf8(m_operations.at(i).data).trimmed();
    }
    return moments;
}

QStringList WriteLogReplay::unsupported() const
{
    QStringList found;
    for (const Operation &operation : m_operations) {
        if (operation.kind == Operation::Unsupported)
            found << QString::fromUtf8(operation.data) + QStringLiteral(": ") + operation.path;
    }
    return found;
}

// The replay only runs forwards, so an earlier cut starts over from the snapshot. Visiting cuts in
// rising order applies each operation just once. A cut past the end stops at the last operation.
void WriteLogReplay::advanceTo(int cut)
{
    if (cut < m_position) {
        m_state = std::make_unique<State>(*m_initial);
        m_position = 0;
    }
    for (; m_position < cut && m_position < m_operations.size(); ++m_position)
        apply(m_operations.at(m_position));
}

void WriteLogReplay::apply(const Operation &operation)
{
    State &state = *m_state;
    const auto fileOf = [&](quint64 inode) -> State::File * {
        const auto found = state.fileOfInode.constFind(inode);
        if (found == state.fileOfInode.cend()) {
            fail(QStringLiteral("a call about a file the replay does not know (inode %1)").arg(inode));
            return nullptr;
        }
        return &state.files[*found];
    };
    switch (operation.kind) {
    case Operation::Create: {
        // A new node is made even if the inode number was used before. The number now leads to the
        // new file, while the old content stays with its own node, which a durable listing may
        // still name.
        const int node = state.newFile();
        state.fileOfInode.insert(operation.inode, node);
        if (State::Folder *parent = state.folderAt(parentOf(operation.path)))
            parent->live.insert(nameOf(operation.path), Entry { false, node });
        else
            fail(QStringLiteral("a file made in a folder the replay does not know: ") + operation.path);
        break;
    }
    // The file has content but no name yet; a later link operation gives it one.
    case Operation::TemporaryFile:
        state.fileOfInode.insert(operation.inode, state.newFile());
        break;
    case Operation::Write:
        if (State::File *file = fileOf(operation.inode)) {
            // With 3 bytes present, writing 2 bytes at offset 5 gives end 7: four zeros are added,
            // then bytes 5 and 6 are replaced. The gap reads as zeros, as in a real sparse file.
            const qint64 end = operation.offset + operation.data.size();
            if (file->live.size() < end)
                file->live.append(QByteArray(int(end - file->live.size()), '\0'));
            file->live.replace(int(operation.offset), operation.data.size(), operation.data);
        }
        break;
    case Operation::Truncate:
        if (State::File *file = fileOf(operation.inode)) {
            if (file->live.size() > operation.offset)
                file->live.truncate(int(operation.offset));
            else
                file->live.append(QByteArray(int(operation.offset - file->live.size()), '\0'));
        }
        break;
    // Makes the content durable but not the name: a new file synced without its folder is still
    // absent after a cut. The other way round, a name synced without its content gives an empty
    // file.
    case Operation::SyncFile:
        if (State::File *file = fileOf(operation.inode))
            file->durable = file->live;
        break;
    case Operation::SyncFolder:
        // Only this folder's own list of names becomes durable, not the contents or subfolders
        // behind it.
        if (State::Folder *folder = state.folderAt(operation.path))
            folder->durable = folder->live;
        break;
    case Operation::SyncAll:
        for (State::File &file : state.files)
            file.durable = file.live;
        for (State::Folder &folder : state.folders)
            folder.durable = folder.live;
        break;
    case Operation::Rename: {
        State::Folder *from = state.folderAt(parentOf(operation.path));
        State::Folder *to = state.folderAt(parentOf(operation.secondPath));
        if (!from || !to || !from->live.contains(nameOf(operation.path))) {
            fail(QStringLiteral("a rename the replay cannot follow: ") + operation.path);
            break;
        }
        constexpr qint64 exchange = 2; // RENAME_EXCHANGE
        const Entry moved = from->live.value(nameOf(operation.path));
        if (operation.offset & exchange) {
            const Entry other = to->live.value(nameOf(operation.secondPath));
            to->live.insert(nameOf(operation.secondPath), moved);
            from->live.insert(nameOf(operation.path), other);
            break;
        }
        // Removing before inserting matters when both names are the same: the other order would
        // lose the entry. Neither durable listing changes here, so syncing just the target folder
        // leaves the file under both names after a cut, and syncing just the source folder leaves
        // it under neither.
        from->live.remove(nameOf(operation.path));
        to->live.insert(nameOf(operation.secondPath), moved);
        if (moved.folder) {
            // The folder and everything below it are found under the new path now.
            QHash<QString, int> renamed;
            // The new paths are gathered apart, because inserting into the hash during the walk
            // would disturb the iterator. When "/r/a" becomes "/r/b", "/r/a/c" becomes "/r/b" +
            // "/c".
            for (auto it = state.folderOfPath.begin(); it != state.folderOfPath.end();) {
                if (isBelow(it.key(), operation.path)) {
                    renamed.insert(operation.secondPath + it.key().mid(operation.path.size()), it.value());
                    it = state.folderOfPath.erase(it);
                } else {
                    ++it;
                }
            }
            for (auto it = renamed.cbegin(); it != renamed.cend(); ++it)
                state.folderOfPath.insert(it.key(), it.value());
        }
        break;
    }
    case Operation::Unlink:
    case Operation::RemoveFolder:
        // Only the name leaves the live listing; it survives in the durable one until the parent
        // folder is synced.
        if (State::Folder *parent = state.folderAt(parentOf(operation.path)))
            parent->live.remove(nameOf(operation.path));
        if (operation.kind == Operation::RemoveFolder)
            state.folderOfPath.remove(operation.path);
        break;
    case Operation::MakeFolder: {
        const int node = state.newFolder();
        state.folderOfPath.insert(operation.path, node);
        if (State::Folder *parent = state.folderAt(parentOf(operation.path)))
            parent->live.insert(nameOf(operation.path), Entry { true, node });
        else
            fail(QStringLiteral("a folder made in a folder the replay does not know: ") + operation.path);
        break;
    }
    case Operation::Link: {
        const auto found = state.fileOfInode.constFind(operation.inode);
        State::Folder *parent = state.folderAt(parentOf(operation.secondPath));
        if (found == state.fileOfInode.cend() || !parent)
            fail(QStringLiteral("a link the replay cannot follow: ") + operation.secondPath);
        else
            parent->live.insert(nameOf(operation.secondPath), Entry { false, *found });
        break;
    }
    case Operation::Moment:
    case Operation::Unsupported:
        break;
    }
}

namespace {

// A template because State is a private type that a free function could not name. The pick functor
// chooses the live or durable side for folders and files alike, so the two views are not mixed in
// one tree. The first failure ends the walk and leaves what was written so far.
template<typename State, typename Pick>
bool writeTree(const State &state, int folder, const QString &path, Pick pick)
{
    const auto found = state.folders.constFind(folder);
    if (found == state.folders.cend())
        return false;
    const auto &entries = pick(*found);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString entryPath = path + QLatin1Char('/') + it.key();
        if (it->folder) {
            if (!QDir().mkpath(entryPath) || !writeTree(state, it->node, entryPath, pick))
                return false;
            continue;
        }
        const auto file = state.files.constFind(it->node);
        if (file == state.files.cend() || !writeFile(entryPath, pick(*file)))
            return false;
    }
    return true;
}

} // namespace

// Writes the state at the position advanceTo() last reached. Nothing already in the target folder
// is removed, so it should be empty.
bool WriteLogReplay::writeCutState(const QString &folder) const
{
    struct Durable
    {
        const Entries &operator()(const State::Folder &folder) const { return folder.durable; }
        const QByteArray &operator()(const State::File &file) const { return file.durable; }
    };
    return QDir().mkpath(folder) && writeTree(*m_state, m_state->rootFolder, folder, Durable());
}

bool WriteLogReplay::writeLiveState(const QString &folder) const
{
    struct Live
    {
        const Entries &operator()(const State::Folder &folder) const { return folder.live; }
        const QByteArray &operator()(const State::File &file) const { return file.live; }
    };
    return QDir().mkpath(folder) && writeTree(*m_state, m_state->rootFolder, folder, Live());
}

// Compares the live view, not the durable one, because the real folder was left by a program that
// ran without a power cut. It moves the replay to its end, so call advanceTo() again before
// writing out another cut.
QStringList WriteLogReplay::differencesFrom(const QString &root)
{
    advanceTo(m_operations.size());
    QStringList differences;
    // What the whole replay rebuilt, by path below the root.
    QMap<QString, QByteArray> rebuilt;
    QStringList rebuiltFolders;
    std::function<void(int, const QString &)> collect = [&](int folder, const QString &relative) {
        const Entries entries = m_state->folders.value(folder).live;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            const QString path = relative.isEmpty() ? it.key() : relative + QLatin1Char('/') + it.key();
            if (it->folder) {
                rebuiltFolders << path;
                collect(it->node, path);
            } else {
                rebuilt.insert(path, m_state->files.value(it->node).live);
            }
        }
    };
    collect(m_state->rootFolder, QString());

    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    QDirIterator walk(canonicalRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    QSet<QString> seen;
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (std::any_of(m_skipped.cbegin(), m_skipped.cend(), [&](const QString &folder) { return isBelow(path, folder); }))
            continue;
        // The extra 1 drops the slash after the root, giving paths of the same form as the rebuilt
        // ones: "/r/a/f" below "/r" becomes "a/f".
        const QString relative = path.mid(canonicalRoot.size() + 1);
        const QFileInfo info(path);
        // Sockets and pipes hold no data to lose, and are made by calls the replay does not follow.
        if (!info.isSymLink() && !info.isDir() && !info.isFile())
            continue;
        // isDir() follows links, so a link to a folder is excluded here and compared as a file
        // would be.
        if (info.isDir() && !info.isSymLink()) {
            if (!rebuiltFolders.contains(relative))
                differences << QStringLiteral("a folder the replay did not make: ") + relative;
            continue;
        }
        seen.insert(relative);
        const auto found = rebuilt.constFind(relative);
        if (found == rebuilt.cend()) {
            differences << QStringLiteral("a file the replay did not make: ") + relative;
            continue;
        }
        QFile file(path);
        const QByteArray real = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (real != *found) {
            differences << QStringLiteral("a file the replay rebuilt otherwise: %1 (%2 bytes, %3 rebuilt)")
                               .arg(relative)
                               .arg(real.size())
                               .arg(found->size());
        }
    }
    // The walk above sees only what exists, so files that the replay still holds but the folder
    // lacks need this second pass.
    for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it) {
        if (!seen.contains(it.key()))
            differences << QStringLiteral("a file the replay kept that is gone: ") + it.key();
    }
    return differences;
}

} // namespace StationTest
