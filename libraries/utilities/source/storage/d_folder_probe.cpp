#include <utilities/storage/d_folder_probe.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFileInfo>
#include <QMultiHash>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { Folder, File, Exists, Make, List };

// One look, shared by its thread and by every caller waiting for it.
struct Look
{
    Kind kind = Kind::Folder;
    Clock::time_point deadline;
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    DFolderProbe::Answer answer = DFolderProbe::NotAnswering;
    QFileInfoList entries; // the sub-folders, for a listing

    bool overdue(Clock::time_point now)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return !done && now >= deadline;
    }
};

// The looks still out, by folder. Held by every look's thread as well: a
// look that returns after the process began to end still finds it.
struct Registry
{
    std::mutex mutex;
    QMultiHash<QString, std::shared_ptr<Look>> out;
    DFolderProbe::LookHook hook;
};

std::shared_ptr<Registry> registry()
{
    static const std::shared_ptr<Registry> shared = std::make_shared<Registry>();
    return shared;
}

QString keyOf(const QString &path)
{
    // Neither call touches the file system.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool covers(const QString &folder, const QString &path)
{
    return path == folder
        || (path.startsWith(folder) && (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/')));
}

DFolderProbe::Answer answerOf(Kind kind, const QString &path)
{
    switch (kind) {
    case Kind::Folder:
        return QFileInfo(path).isDir() ? DFolderProbe::Present : DFolderProbe::Missing;
    case Kind::File:
        return QFileInfo(path).isFile() ? DFolderProbe::Present : DFolderProbe::Missing;
    case Kind::Exists:
        return QFileInfo::exists(path) ? DFolderProbe::Present : DFolderProbe::Missing;
    case Kind::Make:
        return QFileInfo(path).isDir() || QDir().mkpath(path) ? DFolderProbe::Present : DFolderProbe::Missing;
    case Kind::List:
        return QFileInfo(path).isDir() ? DFolderProbe::Present : DFolderProbe::Missing;
    }
    return DFolderProbe::Missing;
}

void runLook(const std::shared_ptr<Registry> &shared, const std::shared_ptr<Look> &look, const QString &key)
{
    DFolderProbe::LookHook hook;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        hook = shared->hook;
    }
    if (hook)
        hook(key);
    const DFolderProbe::Answer answer = answerOf(look->kind, key);
    QFileInfoList entries;
    if (look->kind == Kind::List && answer == DFolderProbe::Present)
        entries = QDir(key).entryInfoList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::DirsFirst | QDir::Name);
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->out.remove(key, look);
    }
    std::lock_guard<std::mutex> lock(look->mutex);
    look->answer = answer;
    look->entries = std::move(entries);
    look->done = true;
    look->returned.notify_all();
}

DFolderProbe::Answer lookFor(Kind kind, const QString &path, QFileInfoList *entries = nullptr)
{
    if (path.isEmpty())
        return DFolderProbe::Missing;
    const QString key = keyOf(path);
    const std::shared_ptr<Registry> shared = registry();
    const Clock::time_point now = Clock::now();
    std::shared_ptr<Look> look;
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        for (auto entry = shared->out.cbegin(); entry != shared->out.cend(); ++entry) {
            // A folder that did not answer in time holds everything below it.
            if (covers(entry.key(), key) && entry.value()->overdue(now))
                return DFolderProbe::NotAnswering;
            if (entry.key() == key && entry.value()->kind == kind)
                look = entry.value();
        }
        if (!look) {
            look = std::make_shared<Look>();
            look->kind = kind;
            look->deadline = now + std::chrono::milliseconds(DFolderProbe::waitMs());
            shared->out.insert(key, look);
            start = true;
        }
    }
    if (start) {
        try {
            std::thread([shared, look, key] { runLook(shared, look, key); }).detach();
        } catch (const std::system_error &error) {
            // No thread to be had: look here rather than report a folder that may well be there as gone.
            D_STATIC_LOG(critical) << "ERROR: No thread to look at the folder" << key << "(" << error.what()
                                   << "): looked at on the caller's thread";
            runLook(shared, look, key);
        }
    }
    std::unique_lock<std::mutex> lock(look->mutex);
    if (!look->returned.wait_until(lock, look->deadline, [&look] { return look->done; })) {
        lock.unlock();
        D_STATIC_LOG(warning) << "WARNING: The folder" << key << "does not answer within"
                              << DFolderProbe::waitMs() << "ms: taken as not answering until it does";
        return DFolderProbe::NotAnswering;
    }
    if (entries)
        *entries = look->entries;
    return look->answer;
}

} // namespace

DFolderProbe::Answer DFolderProbe::lookAt(const QString &path)
{
    return lookFor(Kind::Folder, path);
}

DFolderProbe::Answer DFolderProbe::exists(const QString &path)
{
    return lookFor(Kind::Exists, path);
}

DFolderProbe::Answer DFolderProbe::lookAtFile(const QString &path)
{
    return lookFor(Kind::File, path);
}

DFolderProbe::Answer DFolderProbe::makeFolder(const QString &path)
{
    return lookFor(Kind::Make, path);
}

DFolderProbe::Answer DFolderProbe::listFolders(const QString &path, QFileInfoList *folders)
{
    QFileInfoList found;
    const Answer answer = lookFor(Kind::List, path, &found);
    if (folders)
        *folders = found;
    return answer;
}

bool DFolderProbe::isWaitedFor(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString key = keyOf(path);
    const std::shared_ptr<Registry> shared = registry();
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(shared->mutex);
    for (auto entry = shared->out.cbegin(); entry != shared->out.cend(); ++entry) {
        if (covers(entry.key(), key) && entry.value()->overdue(now))
            return true;
    }
    return false;
}

int DFolderProbe::waitMs()
{
    return qMax(1, WaitTiming.ms());
}

void DFolderProbe::setLookHook(LookHook hook)
{
    const std::shared_ptr<Registry> shared = registry();
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->hook = std::move(hook);
}
