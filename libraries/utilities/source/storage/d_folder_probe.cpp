#include <utilities/storage/d_folder_probe.h>

#include <utilities/kernel/d_thread_reply.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { Folder, File, Exists, Make, List, Read, Work };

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
    qint64 maxBytes = 0; // the most a read takes
    QByteArray contents; // the file, for a read
    std::function<DFolderProbe::Answer(const QString &path)> work; // the caller's own, for a work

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
    case Kind::Read:
        return QFileInfo(path).isFile() ? DFolderProbe::Present : DFolderProbe::Missing;
    case Kind::Work:
        return DFolderProbe::Missing;
    }
    return DFolderProbe::Missing;
}

// Reads the whole file, at most maxBytes of it: a file that holds more is
// refused rather than taken in part. The buffer is the file's size, not the
// most a file may hold: a read sized by its bound would take that much
// memory for every small report, and keep it for as long as it is shown.
DFolderProbe::Answer readWhole(const QString &path, qint64 maxBytes, QByteArray *contents)
{
    const auto tooLarge = [&path, maxBytes] {
        D_STATIC_LOG(warning) << "WARNING: The file" << path << "holds more than" << maxBytes << "bytes: not read";
        return DFolderProbe::Missing;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DFolderProbe::Missing;
    if (file.size() > maxBytes)
        return tooLarge();
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        D_STATIC_LOG(warning) << "WARNING: The file" << path << "could not be read:" << file.errorString();
        return DFolderProbe::Missing;
    }
    // A file that grew since its size was read.
    if (bytes.size() > maxBytes)
        return tooLarge();
    *contents = std::move(bytes);
    return DFolderProbe::Present;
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
    DFolderProbe::Answer answer = look->kind == Kind::Work ? look->work(key) : answerOf(look->kind, key);
    QFileInfoList entries;
    QByteArray contents;
    if (look->kind == Kind::List && answer == DFolderProbe::Present)
        entries = QDir(key).entryInfoList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::DirsFirst | QDir::Name);
    if (look->kind == Kind::Read && answer == DFolderProbe::Present)
        answer = readWhole(key, look->maxBytes, &contents);
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->out.remove(key, look);
    }
    std::lock_guard<std::mutex> lock(look->mutex);
    look->answer = answer;
    look->entries = std::move(entries);
    look->contents = std::move(contents);
    look->done = true;
    look->returned.notify_all();
}

DFolderProbe::Answer lookFor(Kind kind, const QString &path, QFileInfoList *entries = nullptr,
    QByteArray *contents = nullptr, qint64 maxBytes = 0,
    std::function<DFolderProbe::Answer(const QString &path)> work = {})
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
            // Each work is a look of its own.
            if (entry.key() == key && kind != Kind::Work && entry.value()->kind == kind
                && entry.value()->maxBytes == maxBytes)
                look = entry.value();
        }
        if (!look) {
            look = std::make_shared<Look>();
            look->kind = kind;
            look->maxBytes = maxBytes;
            look->work = std::move(work);
            const int waitMs = kind == Kind::Read ? DFolderProbe::readWaitMs() : DFolderProbe::waitMs();
            look->deadline = now + std::chrono::milliseconds(waitMs);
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
                              << (kind == Kind::Read ? DFolderProbe::readWaitMs() : DFolderProbe::waitMs())
                              << "ms: taken as not answering until it does";
        return DFolderProbe::NotAnswering;
    }
    if (entries)
        *entries = look->entries;
    if (contents)
        *contents = look->contents;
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

namespace {

// Asks on a thread of its own and answers on the context's thread.
void answerLater(QObject *context, std::function<DFolderProbe::Answer()> ask,
    std::function<void(DFolderProbe::Answer)> done, const char *what, const QString &path)
{
    if (!context)
        return;
    const DThreadReply reply(context);
    const auto answer = [reply, done = std::move(done)](DFolderProbe::Answer found) {
        reply.send([done, found] {
            if (done)
                done(found);
        });
    };
    try {
        std::thread([answer, ask] { answer(ask()); }).detach();
    } catch (const std::system_error &error) {
        D_STATIC_LOG(critical) << "ERROR: No thread to" << what << path << "(" << error.what()
                               << "): done on the caller's thread";
        answer(ask());
    }
}

} // namespace

void DFolderProbe::askLater(QObject *context, std::function<Answer()> ask, std::function<void(Answer)> done)
{
    if (ask)
        answerLater(context, std::move(ask), std::move(done), "ask the folders of", QStringLiteral("a caller"));
}

void DFolderProbe::makeFolderLater(const QString &path, QObject *context, std::function<void(Answer)> done)
{
    answerLater(context, [path] { return makeFolder(path); }, std::move(done), "make the folder", path);
}

void DFolderProbe::runLater(const QString &path, QObject *context, std::function<Answer(const QString &path)> work,
    std::function<void(Answer)> done)
{
    if (!work)
        return;
    answerLater(
        context, [path, work] { return lookFor(Kind::Work, path, nullptr, nullptr, 0, work); }, std::move(done),
        "look at", path);
}

DFolderProbe::Answer DFolderProbe::run(const QString &path, std::function<Answer(const QString &path)> work)
{
    return work ? lookFor(Kind::Work, path, nullptr, nullptr, 0, std::move(work)) : Missing;
}

DFolderProbe::Answer DFolderProbe::listFolders(const QString &path, QFileInfoList *folders)
{
    QFileInfoList found;
    const Answer answer = lookFor(Kind::List, path, &found);
    if (folders)
        *folders = found;
    return answer;
}

DFolderProbe::Answer DFolderProbe::readFile(const QString &path, QByteArray *contents, qint64 maxBytes)
{
    QByteArray read;
    const Answer answer = lookFor(Kind::Read, path, nullptr, &read, qMax<qint64>(0, maxBytes));
    if (contents)
        *contents = answer == Present ? read : QByteArray();
    return answer;
}

namespace {

// Whether a look that did not answer in time is still out at a folder that \a holds, as seen from \a key.
bool anyOverdue(const QString &key, bool (*holds)(const QString &folder, const QString &key))
{
    const std::shared_ptr<Registry> shared = registry();
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(shared->mutex);
    for (auto entry = shared->out.cbegin(); entry != shared->out.cend(); ++entry) {
        if (holds(entry.key(), key) && entry.value()->overdue(now))
            return true;
    }
    return false;
}

} // namespace

bool DFolderProbe::isWaitedFor(const QString &path)
{
    return !path.isEmpty() && anyOverdue(keyOf(path), covers);
}

bool DFolderProbe::isWaitedForWithin(const QString &folder)
{
    return !folder.isEmpty()
        && anyOverdue(keyOf(folder), [](const QString &looked, const QString &key) { return covers(key, looked); });
}

int DFolderProbe::waitMs()
{
    return qMax(1, WaitTiming.ms());
}

int DFolderProbe::readWaitMs()
{
    return qMax(1, ReadWaitTiming.ms());
}

void DFolderProbe::setLookHook(LookHook hook)
{
    const std::shared_ptr<Registry> shared = registry();
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->hook = std::move(hook);
}
