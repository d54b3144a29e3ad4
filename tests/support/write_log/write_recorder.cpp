// Records what a program does to the files of one folder, for the power
// cut replays of WriteLogReplay (write_log_replay.h). Loaded into the
// program under test with LD_PRELOAD, it stands in front of the C
// library's file calls: each call is made as the program made it, and, when
// it touched a file or folder below the recorded root, it is written to the
// log as one record once it returned, in the order the calls returned.
//
//   STATION_WRITE_ROOT     the folder whose files are recorded (an absolute path)
//   STATION_WRITE_SKIP     folders below it left out, separated by ':'
//   STATION_WRITE_LOG      the log file, outside the root
//   STATION_MOMENTS_FILE   a file outside the root whose writes are moments
//                          the program reached (StationStopPoint), recorded
//                          in their place among the file calls
//
// Only the calls made through the dynamic linker are seen: the C library's
// own inner calls (stdio's writes, remove()'s unlink) are not, which is why
// the replay compares what it rebuilt with the folder the program left.
// What cannot be replayed (a shared writable mapping, a link made
// elsewhere moved in) is recorded as such, and the replay says so.

// The calls are defined here under their own names: neither the large-file
// nor the fortified forms of the C library's headers may rename them.
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#define RECORDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The records; write_log_replay.cpp reads the same numbers.
enum Record : uint32_t {
    Create = 1, // a new file under path1, inode
    TemporaryFile, // a file of no name yet (O_TMPFILE), inode
    Write, // data at offset of inode
    Truncate, // inode cut or grown to offset
    SyncFile, // inode's content on the disk
    SyncFolder, // path1's entries on the disk
    SyncAll, // everything on the disk (sync(), syncfs())
    Rename, // path1 to path2; offset holds the flags of renameat2()
    Unlink, // path1
    MakeFolder, // path1
    RemoveFolder, // path1
    Link, // inode under path2 too
    Moment, // data: the moment's name
    Unsupported, // path1, data: what
};

constexpr uint32_t c_magic = 0x57524c47; // "WRLG"

struct Header
{
    uint32_t magic;
    uint32_t type;
    uint64_t inode;
    int64_t offset;
    uint32_t path1Size;
    uint32_t path2Size;
    uint64_t dataSize;
};

constexpr int c_maximumDescriptors = 65536;

struct Descriptor
{
    bool tracked;
    bool folder;
    bool synchronous;
    bool moments;
    uint64_t inode;
    char *path; // folders only: what a sync of it makes durable
};

// The real calls, found once.
template<typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Recursive: a check of a descriptor takes it, under it or not.
pthread_mutex_t g_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
pid_t g_process = 0;
int g_log = -1;
char g_root[PATH_MAX];
size_t g_rootSize = 0;
char g_skipped[16][PATH_MAX];
int g_skippedCount = 0;
char g_moments[PATH_MAX];
Descriptor g_descriptors[c_maximumDescriptors];

using OpenFunction = int (*)(const char *, int, ...);
using OpenAtFunction = int (*)(int, const char *, int, ...);
using CloseFunction = int (*)(int);
using WriteFunction = ssize_t (*)(int, const void *, size_t);
using PwriteFunction = ssize_t (*)(int, const void *, size_t, off_t);
using Pwrite64Function = ssize_t (*)(int, const void *, size_t, off64_t);
using WritevFunction = ssize_t (*)(int, const struct iovec *, int);
using PwritevFunction = ssize_t (*)(int, const struct iovec *, int, off_t);
using Pwritev64Function = ssize_t (*)(int, const struct iovec *, int, off64_t);
using FtruncateFunction = int (*)(int, off_t);
using Ftruncate64Function = int (*)(int, off64_t);
using TruncateFunction = int (*)(const char *, off_t);
using Truncate64Function = int (*)(const char *, off64_t);
using SyncFunction = int (*)(int);
using RenameFunction = int (*)(const char *, const char *);
using RenameAtFunction = int (*)(int, const char *, int, const char *);
using RenameAt2Function = int (*)(int, const char *, int, const char *, unsigned int);
using UnlinkFunction = int (*)(const char *);
using UnlinkAtFunction = int (*)(int, const char *, int);
using MkdirFunction = int (*)(const char *, mode_t);
using MkdirAtFunction = int (*)(int, const char *, mode_t);
using LinkFunction = int (*)(const char *, const char *);
using LinkAtFunction = int (*)(int, const char *, int, const char *, int);
using DupFunction = int (*)(int);
using Dup2Function = int (*)(int, int);
using Dup3Function = int (*)(int, int, int);
using FcntlFunction = int (*)(int, int, ...);
using FallocateFunction = int (*)(int, int, off_t, off_t);
using SendfileFunction = ssize_t (*)(int, int, off_t *, size_t);
using CopyFileRangeFunction = ssize_t (*)(int, loff_t *, int, loff_t *, size_t, unsigned int);
using MmapFunction = void *(*)(void *, size_t, int, int, int, off_t);
using VoidSyncFunction = void (*)();
using LseekFunction = off_t (*)(int, off_t, int);
using PreadFunction = ssize_t (*)(int, void *, size_t, off_t);

// Every record in one call, so that records of other processes appending
// to the same log never cut into it.
void writeRecord(uint32_t type, uint64_t inode, int64_t offset, const char *path1, const char *path2,
    const void *data, uint64_t dataSize)
{
    if (g_log < 0)
        return;
    Header header { c_magic, type, inode, offset, uint32_t(path1 ? strlen(path1) : 0),
        uint32_t(path2 ? strlen(path2) : 0), dataSize };
    struct iovec parts[4] = {
        { &header, sizeof header },
        { const_cast<char *>(path1 ? path1 : ""), header.path1Size },
        { const_cast<char *>(path2 ? path2 : ""), header.path2Size },
        { const_cast<void *>(data ? data : ""), size_t(dataSize) },
    };
    static const WritevFunction writevReal = real<WritevFunction>("writev");
    size_t total = sizeof header + header.path1Size + header.path2Size + dataSize;
    ssize_t written = writevReal(g_log, parts, 4);
    if (written < 0 || size_t(written) != total)
        g_log = -1; // a log cut short could not be read on: the replay says it ended early
}

bool insideRoot(const char *path)
{
    if (g_rootSize == 0 || strncmp(path, g_root, g_rootSize) != 0 || (path[g_rootSize] != '/' && path[g_rootSize] != 0))
        return false;
    for (int i = 0; i < g_skippedCount; ++i) {
        const size_t size = strlen(g_skipped[i]);
        if (strncmp(path, g_skipped[i], size) == 0 && (path[size] == '/' || path[size] == 0))
            return false;
    }
    return true;
}

// The absolute path \a path names from \a folder, its folder resolved
// through links (the entry itself is not: it may be a link, or gone).
bool resolve(int folder, const char *path, char *resolved)
{
    if (!path || !*path)
        return false;
    char joined[PATH_MAX * 2];
    if (path[0] == '/') {
        snprintf(joined, sizeof joined, "%s", path);
    } else {
        char base[PATH_MAX];
        if (folder == AT_FDCWD) {
            if (!getcwd(base, sizeof base))
                return false;
        } else {
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
            const ssize_t size = readlink(link, base, sizeof base - 1);
            if (size <= 0)
                return false;
            base[size] = 0;
        }
        snprintf(joined, sizeof joined, "%s/%s", base, path);
    }
    size_t size = strlen(joined);
    while (size > 1 && joined[size - 1] == '/')
        joined[--size] = 0;
    char *slash = strrchr(joined, '/');
    const char *name = slash + 1;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
        if (!realpath(joined, resolved))
            return false;
        return true;
    }
    char parent[PATH_MAX];
    if (slash == joined) {
        snprintf(parent, sizeof parent, "/");
    } else {
        *slash = 0;
        if (!realpath(joined, parent))
            snprintf(parent, sizeof parent, "%s", joined);
        *slash = '/';
    }
    const size_t parentSize = strcmp(parent, "/") == 0 ? 0 : strlen(parent);
    const size_t nameSize = strlen(name);
    if (parentSize + 1 + nameSize >= PATH_MAX)
        return false;
    memcpy(resolved, parent, parentSize);
    resolved[parentSize] = '/';
    memcpy(resolved + parentSize + 1, name, nameSize + 1);
    return true;
}

Descriptor *descriptor(int fd)
{
    return fd >= 0 && fd < c_maximumDescriptors ? &g_descriptors[fd] : nullptr;
}

bool recording()
{
    // A child made by a bare clone() shares nothing but memory of the lock:
    // it records nothing until it runs a program of its own.
    return g_log >= 0 && getpid() == g_process;
}

void forget(int fd)
{
    Descriptor *entry = descriptor(fd);
    if (!entry)
        return;
    free(entry->path);
    *entry = Descriptor {};
}

bool isTracked(int fd)
{
    Descriptor *entry = descriptor(fd);
    if (!recording() || !entry || !(entry->tracked || entry->moments))
        return false;
    // A descriptor closed where this library does not see it (the C
    // library's fclose()) may have been taken again for another file.
    struct stat status {};
    if (entry->tracked && (fstat(fd, &status) != 0 || status.st_ino != entry->inode)) {
        pthread_mutex_lock(&g_lock);
        if (fstat(fd, &status) != 0 || status.st_ino != entry->inode)
            forget(fd);
        pthread_mutex_unlock(&g_lock);
        return entry->tracked;
    }
    return true;
}


// Takes what open() made of \a path into the table, and records a file it made.
void opened(int fd, const char *resolved, int flags, bool existed)
{
    Descriptor *entry = descriptor(fd);
    if (!entry)
        return;
    forget(fd);
    if (g_moments[0] && strcmp(resolved, g_moments) == 0) {
        entry->moments = true;
        return;
    }
    if (!insideRoot(resolved))
        return;
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return;
    entry->tracked = true;
    entry->folder = S_ISDIR(status.st_mode);
    entry->synchronous = (flags & (O_SYNC | O_DSYNC)) != 0;
    entry->inode = status.st_ino;
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        entry->folder = false;
        writeRecord(TemporaryFile, status.st_ino, 0, resolved, nullptr, nullptr, 0);
        return;
    }
    if (entry->folder) {
        entry->path = strdup(resolved);
        return;
    }
    if ((flags & O_CREAT) && !existed)
        writeRecord(Create, status.st_ino, 0, resolved, nullptr, nullptr, 0);
    else if ((flags & O_TRUNC) && S_ISREG(status.st_mode) && (flags & O_ACCMODE) != O_RDONLY)
        writeRecord(Truncate, status.st_ino, 0, nullptr, nullptr, nullptr, 0);
}

int openWith(int folder, const char *path, int flags, mode_t mode, bool at)
{
    static const OpenFunction openReal = real<OpenFunction>("open64");
    static const OpenAtFunction openAtReal = real<OpenAtFunction>("openat64");
    char resolved[PATH_MAX];
    const bool watched = recording() && resolve(folder, path, resolved)
        && (insideRoot(resolved) || (g_moments[0] && strcmp(resolved, g_moments) == 0));
    if (!watched) {
        const int fd = at ? openAtReal(folder, path, flags, mode) : openReal(path, flags, mode);
        if (fd >= 0 && recording() && descriptor(fd) && (descriptor(fd)->tracked || descriptor(fd)->moments)) {
            pthread_mutex_lock(&g_lock);
            forget(fd);
            pthread_mutex_unlock(&g_lock);
        }
        return fd;
    }
    pthread_mutex_lock(&g_lock);
    struct stat before {};
    const bool existed = (flags & O_TMPFILE) == O_TMPFILE || lstat(resolved, &before) == 0;
    const int fd = at ? openAtReal(folder, path, flags, mode) : openReal(path, flags, mode);
    const int error = errno;
    if (fd >= 0)
        opened(fd, resolved, flags, existed);
    pthread_mutex_unlock(&g_lock);
    errno = error;
    return fd;
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

off_t positionAfter(int fd)
{
    static const LseekFunction lseekReal = real<LseekFunction>("lseek64");
    return lseekReal(fd, 0, SEEK_CUR);
}

// Records \a size bytes of \a data written at \a offset of \a fd's file.
void recordWrite(int fd, const void *data, size_t size, int64_t offset)
{
    Descriptor *entry = descriptor(fd);
    if (entry->moments) {
        writeRecord(Moment, 0, 0, nullptr, nullptr, data, size);
        return;
    }
    if (entry->folder)
        return;
    writeRecord(Write, entry->inode, offset, nullptr, nullptr, data, size);
    if (entry->synchronous)
        writeRecord(SyncFile, entry->inode, 0, nullptr, nullptr, nullptr, 0);
}

// Records what another call wrote at \a offset of \a fd, read back from the file.
void recordReadBack(int fd, int64_t offset, size_t size)
{
    static const PreadFunction preadReal = real<PreadFunction>("pread64");
    char *copy = static_cast<char *>(malloc(size ? size : 1));
    if (!copy)
        return;
    const ssize_t read = preadReal(fd, copy, size, offset);
    if (read == ssize_t(size))
        recordWrite(fd, copy, size, offset);
    else
        writeRecord(Unsupported, 0, 0, nullptr, nullptr, "a copy that cannot be read back", 31);
    free(copy);
}

void recordGathered(int fd, const struct iovec *vector, int count, ssize_t written, int64_t offset)
{
    char *joined = static_cast<char *>(malloc(size_t(written) ? size_t(written) : 1));
    if (!joined)
        return;
    size_t at = 0;
    for (int i = 0; i < count && at < size_t(written); ++i) {
        const size_t part = vector[i].iov_len < size_t(written) - at ? vector[i].iov_len : size_t(written) - at;
        memcpy(joined + at, vector[i].iov_base, part);
        at += part;
    }
    recordWrite(fd, joined, size_t(written), offset);
    free(joined);
}

// Runs a call about a path under the lock when the path lies below the root.
template<typename Call, typename After>
int pathCall(int folder, const char *path, Call call, After after)
{
    char resolved[PATH_MAX];
    if (!recording() || !resolve(folder, path, resolved) || !insideRoot(resolved))
        return call();
    pthread_mutex_lock(&g_lock);
    const int result = call();
    const int error = errno;
    if (result == 0)
        after(resolved);
    pthread_mutex_unlock(&g_lock);
    errno = error;
    return result;
}

int renameWith(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    static const RenameAt2Function renameAt2Real = real<RenameAt2Function>("renameat2");
    static const RenameAtFunction renameAtReal = real<RenameAtFunction>("renameat");
    const auto call = [&] {
        return flags ? renameAt2Real(fromFolder, from, toFolder, to, flags)
                     : renameAtReal(fromFolder, from, toFolder, to);
    };
    char source[PATH_MAX];
    char target[PATH_MAX];
    if (!recording() || !resolve(fromFolder, from, source) || !resolve(toFolder, to, target)
        || (!insideRoot(source) && !insideRoot(target)))
        return call();
    pthread_mutex_lock(&g_lock);
    struct stat status {};
    const bool known = lstat(source, &status) == 0;
    // A socket or a pipe holds no data that a power cut could lose: its name is left to whoever made it.
    if (known && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        pthread_mutex_unlock(&g_lock);
        return call();
    }
    const int result = call();
    const int error = errno;
    if (result == 0) {
        if (insideRoot(source) && insideRoot(target))
            writeRecord(Rename, status.st_ino, int64_t(flags), source, target, nullptr, 0);
        else if (insideRoot(source))
            writeRecord(Unlink, 0, 0, source, nullptr, nullptr, 0);
        else
            writeRecord(Unsupported, known ? status.st_ino : 0, 0, target, nullptr, "moved in from outside", 21);
    }
    pthread_mutex_unlock(&g_lock);
    errno = error;
    return result;
}

// Runs \a call, and when \a fd is a descriptor of the root's, under the
// lock, with \a record told of its result once it returned.
template<typename Call, typename Record>
auto descriptorCall(int fd, Call call, Record record) -> decltype(call())
{
    if (!isTracked(fd))
        return call();
    pthread_mutex_lock(&g_lock);
    const auto result = call();
    const int error = errno;
    if (isTracked(fd))
        record(result);
    pthread_mutex_unlock(&g_lock);
    errno = error;
    return result;
}

void recordSync(int fd)
{
    const Descriptor *entry = descriptor(fd);
    if (!entry->tracked)
        return;
    if (entry->folder)
        writeRecord(SyncFolder, 0, 0, entry->path, nullptr, nullptr, 0);
    else
        writeRecord(SyncFile, entry->inode, 0, nullptr, nullptr, nullptr, 0);
}

void recordTruncate(int fd, int64_t size)
{
    if (descriptor(fd)->tracked && !descriptor(fd)->folder)
        writeRecord(Truncate, descriptor(fd)->inode, size, nullptr, nullptr, nullptr, 0);
}

// Records a write of \a written bytes of \a data, where \a offset says (-1: the descriptor's position after it).
void recordWritten(int fd, const void *data, ssize_t written, int64_t offset)
{
    if (written <= 0)
        return;
    if (offset < 0)
        offset = descriptor(fd)->moments ? 0 : positionAfter(fd) - written;
    recordWrite(fd, data, size_t(written), offset);
}

void recordGatheredAt(int fd, const struct iovec *vector, int count, ssize_t written, int64_t offset)
{
    if (written <= 0)
        return;
    if (offset < 0)
        offset = descriptor(fd)->moments ? 0 : positionAfter(fd) - written;
    recordGathered(fd, vector, count, written, offset);
}

int duplicated(int from, int to)
{
    if (to < 0 || !descriptor(to))
        return to;
    forget(to);
    const Descriptor *source = descriptor(from);
    if (source && (source->tracked || source->moments)) {
        Descriptor *copy = descriptor(to);
        *copy = *source;
        copy->path = source->path ? strdup(source->path) : nullptr;
    }
    return to;
}

__attribute__((constructor)) void startRecording()
{
    g_process = getpid();
    const char *root = getenv("STATION_WRITE_ROOT");
    const char *log = getenv("STATION_WRITE_LOG");
    if (!root || !log || !realpath(root, g_root))
        return;
    g_rootSize = strlen(g_root);
    if (const char *skipped = getenv("STATION_WRITE_SKIP")) {
        char list[PATH_MAX * 4];
        snprintf(list, sizeof list, "%s", skipped);
        char *state = nullptr;
        for (char *part = strtok_r(list, ":", &state); part && g_skippedCount < 16;
             part = strtok_r(nullptr, ":", &state)) {
            if (!realpath(part, g_skipped[g_skippedCount]))
                snprintf(g_skipped[g_skippedCount], PATH_MAX, "%s", part);
            ++g_skippedCount;
        }
    }
    if (const char *moments = getenv("STATION_MOMENTS_FILE")) {
        if (!resolve(AT_FDCWD, moments, g_moments))
            g_moments[0] = 0;
    }
    static const OpenFunction openReal = real<OpenFunction>("open64");
    g_log = openReal(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // The log's own descriptor is never a tracked one.
    if (g_log >= 0 && descriptor(g_log))
        forget(g_log);
}

} // namespace

// The open() family takes its mode only with O_CREAT or O_TMPFILE.
#define RECORDER_OPEN(name, ...)                                                                                    \
    RECORDER_EXPORT int name(const char *path, int flags, ...)                                                     \
    {                                                                                                              \
        va_list arguments;                                                                                         \
        va_start(arguments, flags);                                                                                \
        const mode_t mode = modeOf(flags, arguments);                                                              \
        va_end(arguments);                                                                                         \
        return openWith(AT_FDCWD, path, flags, mode, false);                                                       \
    }
#define RECORDER_OPEN_AT(name)                                                                                      \
    RECORDER_EXPORT int name(int folder, const char *path, int flags, ...)                                         \
    {                                                                                                              \
        va_list arguments;                                                                                         \
        va_start(arguments, flags);                                                                                \
        const mode_t mode = modeOf(flags, arguments);                                                              \
        va_end(arguments);                                                                                         \
        return openWith(folder, path, flags, mode, true);                                                          \
    }
RECORDER_OPEN(open)
RECORDER_OPEN(open64)
RECORDER_OPEN_AT(openat)
RECORDER_OPEN_AT(openat64)

// The fortified forms, which the compiler calls where it knows no mode is given.
RECORDER_EXPORT int __open_2(const char *path, int flags) { return openWith(AT_FDCWD, path, flags, 0, false); }
RECORDER_EXPORT int __open64_2(const char *path, int flags) { return openWith(AT_FDCWD, path, flags, 0, false); }
RECORDER_EXPORT int __openat_2(int folder, const char *path, int flags) { return openWith(folder, path, flags, 0, true); }
RECORDER_EXPORT int __openat64_2(int folder, const char *path, int flags)
{
    return openWith(folder, path, flags, 0, true);
}
RECORDER_EXPORT int creat(const char *path, mode_t mode)
{
    return openWith(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode, false);
}
RECORDER_EXPORT int creat64(const char *path, mode_t mode)
{
    return openWith(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode, false);
}

RECORDER_EXPORT int close(int fd)
{
    static const CloseFunction closeReal = real<CloseFunction>("close");
    if (!isTracked(fd))
        return closeReal(fd);
    pthread_mutex_lock(&g_lock);
    forget(fd);
    const int result = closeReal(fd);
    const int error = errno;
    pthread_mutex_unlock(&g_lock);
    errno = error;
    return result;
}

RECORDER_EXPORT ssize_t write(int fd, const void *data, size_t size)
{
    static const WriteFunction writeReal = real<WriteFunction>("write");
    return descriptorCall(fd, [&] { return writeReal(fd, data, size); },
        [&](ssize_t written) { recordWritten(fd, data, written, -1); });
}

RECORDER_EXPORT ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    static const PwriteFunction pwriteReal = real<PwriteFunction>("pwrite");
    return descriptorCall(fd, [&] { return pwriteReal(fd, data, size, offset); },
        [&](ssize_t written) { recordWritten(fd, data, written, offset); });
}

RECORDER_EXPORT ssize_t pwrite64(int fd, const void *data, size_t size, off64_t offset)
{
    static const Pwrite64Function pwriteReal = real<Pwrite64Function>("pwrite64");
    return descriptorCall(fd, [&] { return pwriteReal(fd, data, size, offset); },
        [&](ssize_t written) { recordWritten(fd, data, written, offset); });
}

RECORDER_EXPORT ssize_t writev(int fd, const struct iovec *vector, int count)
{
    static const WritevFunction writevReal = real<WritevFunction>("writev");
    return descriptorCall(fd, [&] { return writevReal(fd, vector, count); },
        [&](ssize_t written) { recordGatheredAt(fd, vector, count, written, -1); });
}

RECORDER_EXPORT ssize_t pwritev(int fd, const struct iovec *vector, int count, off_t offset)
{
    static const PwritevFunction pwritevReal = real<PwritevFunction>("pwritev");
    return descriptorCall(fd, [&] { return pwritevReal(fd, vector, count, offset); },
        [&](ssize_t written) { recordGatheredAt(fd, vector, count, written, offset); });
}

RECORDER_EXPORT ssize_t pwritev64(int fd, const struct iovec *vector, int count, off64_t offset)
{
    static const Pwritev64Function pwritevReal = real<Pwritev64Function>("pwritev64");
    return descriptorCall(fd, [&] { return pwritevReal(fd, vector, count, offset); },
        [&](ssize_t written) { recordGatheredAt(fd, vector, count, written, offset); });
}

RECORDER_EXPORT int ftruncate(int fd, off_t size)
{
    static const FtruncateFunction ftruncateReal = real<FtruncateFunction>("ftruncate");
    return descriptorCall(fd, [&] { return ftruncateReal(fd, size); }, [&](int result) {
        if (result == 0)
            recordTruncate(fd, size);
    });
}

RECORDER_EXPORT int ftruncate64(int fd, off64_t size)
{
    static const Ftruncate64Function ftruncateReal = real<Ftruncate64Function>("ftruncate64");
    return descriptorCall(fd, [&] { return ftruncateReal(fd, size); }, [&](int result) {
        if (result == 0)
            recordTruncate(fd, size);
    });
}

// A file cut by its path: its inode, found once the call returned.
template<typename Call>
static int truncateByPath(const char *path, int64_t size, Call call)
{
    return pathCall(AT_FDCWD, path, call, [&](const char *resolved) {
        struct stat status {};
        if (stat(resolved, &status) == 0)
            writeRecord(Truncate, status.st_ino, size, nullptr, nullptr, nullptr, 0);
    });
}

RECORDER_EXPORT int truncate(const char *path, off_t size)
{
    static const TruncateFunction truncateReal = real<TruncateFunction>("truncate");
    return truncateByPath(path, size, [&] { return truncateReal(path, size); });
}

RECORDER_EXPORT int truncate64(const char *path, off64_t size)
{
    static const Truncate64Function truncateReal = real<Truncate64Function>("truncate64");
    return truncateByPath(path, size, [&] { return truncateReal(path, size); });
}

RECORDER_EXPORT int fallocate(int fd, int mode, off_t offset, off_t length)
{
    static const FallocateFunction fallocateReal = real<FallocateFunction>("fallocate");
    struct stat before {};
    return descriptorCall(fd,
        [&] {
            fstat(fd, &before);
            return fallocateReal(fd, mode, offset, length);
        },
        [&](int result) {
            struct stat after {};
            if (result == 0 && fstat(fd, &after) == 0 && after.st_size != before.st_size)
                recordTruncate(fd, after.st_size);
        });
}

RECORDER_EXPORT int fsync(int fd)
{
    static const SyncFunction fsyncReal = real<SyncFunction>("fsync");
    return descriptorCall(fd, [&] { return fsyncReal(fd); }, [&](int result) {
        if (result == 0)
            recordSync(fd);
    });
}

RECORDER_EXPORT int fdatasync(int fd)
{
    static const SyncFunction fdatasyncReal = real<SyncFunction>("fdatasync");
    return descriptorCall(fd, [&] { return fdatasyncReal(fd); }, [&](int result) {
        if (result == 0)
            recordSync(fd);
    });
}

static void recordSyncAll()
{
    if (!recording())
        return;
    pthread_mutex_lock(&g_lock);
    writeRecord(SyncAll, 0, 0, nullptr, nullptr, nullptr, 0);
    pthread_mutex_unlock(&g_lock);
}

RECORDER_EXPORT int syncfs(int fd)
{
    static const SyncFunction syncfsReal = real<SyncFunction>("syncfs");
    const int result = syncfsReal(fd);
    if (result == 0)
        recordSyncAll();
    return result;
}

RECORDER_EXPORT void sync()
{
    static const VoidSyncFunction syncReal = real<VoidSyncFunction>("sync");
    syncReal();
    recordSyncAll();
}

RECORDER_EXPORT int rename(const char *from, const char *to)
{
    return renameWith(AT_FDCWD, from, AT_FDCWD, to, 0);
}

RECORDER_EXPORT int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    return renameWith(fromFolder, from, toFolder, to, 0);
}

RECORDER_EXPORT int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    return renameWith(fromFolder, from, toFolder, to, flags);
}

// A path removed or made: recorded by \a kind once the call returned.
template<typename Call>
static int pathRecord(int folder, const char *path, uint32_t kind, Call call)
{
    return pathCall(folder, path, call, [kind](const char *resolved) { writeRecord(kind, 0, 0, resolved, nullptr, nullptr, 0); });
}

RECORDER_EXPORT int unlink(const char *path)
{
    static const UnlinkFunction unlinkReal = real<UnlinkFunction>("unlink");
    return pathRecord(AT_FDCWD, path, Unlink, [&] { return unlinkReal(path); });
}

RECORDER_EXPORT int rmdir(const char *path)
{
    static const UnlinkFunction rmdirReal = real<UnlinkFunction>("rmdir");
    return pathRecord(AT_FDCWD, path, RemoveFolder, [&] { return rmdirReal(path); });
}

RECORDER_EXPORT int remove(const char *path)
{
    // The C library's remove() calls its own unlink() and rmdir(), unseen here.
    static const UnlinkFunction unlinkReal = real<UnlinkFunction>("unlink");
    static const UnlinkFunction rmdirReal = real<UnlinkFunction>("rmdir");
    bool folder = false;
    return pathCall(AT_FDCWD, path,
        [&] {
            if (unlinkReal(path) == 0)
                return 0;
            if (errno != EISDIR && errno != EPERM)
                return -1;
            folder = true;
            return rmdirReal(path);
        },
        [&](const char *resolved) { writeRecord(folder ? RemoveFolder : Unlink, 0, 0, resolved, nullptr, nullptr, 0); });
}

RECORDER_EXPORT int unlinkat(int folder, const char *path, int flags)
{
    static const UnlinkAtFunction unlinkAtReal = real<UnlinkAtFunction>("unlinkat");
    return pathRecord(folder, path, (flags & AT_REMOVEDIR) ? RemoveFolder : Unlink,
        [&] { return unlinkAtReal(folder, path, flags); });
}

RECORDER_EXPORT int mkdir(const char *path, mode_t mode)
{
    static const MkdirFunction mkdirReal = real<MkdirFunction>("mkdir");
    return pathRecord(AT_FDCWD, path, MakeFolder, [&] { return mkdirReal(path, mode); });
}

RECORDER_EXPORT int mkdirat(int folder, const char *path, mode_t mode)
{
    static const MkdirAtFunction mkdirAtReal = real<MkdirAtFunction>("mkdirat");
    return pathRecord(folder, path, MakeFolder, [&] { return mkdirAtReal(folder, path, mode); });
}

// A second name for a file: its inode, found under the new name.
template<typename Call>
static int linkCall(int folder, const char *to, Call call)
{
    return pathCall(folder, to, call, [](const char *resolved) {
        struct stat status {};
        if (lstat(resolved, &status) == 0)
            writeRecord(Link, status.st_ino, 0, nullptr, resolved, nullptr, 0);
    });
}

RECORDER_EXPORT int link(const char *from, const char *to)
{
    static const LinkFunction linkReal = real<LinkFunction>("link");
    return linkCall(AT_FDCWD, to, [&] { return linkReal(from, to); });
}

RECORDER_EXPORT int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    static const LinkAtFunction linkAtReal = real<LinkAtFunction>("linkat");
    return linkCall(toFolder, to, [&] { return linkAtReal(fromFolder, from, toFolder, to, flags); });
}

// A descriptor copied: the copy stands for the same file.
template<typename Call>
static int duplicateCall(int fd, Call call)
{
    if (!recording())
        return call();
    pthread_mutex_lock(&g_lock);
    const int copy = duplicated(fd, call());
    const int error = errno;
    pthread_mutex_unlock(&g_lock);
    errno = error;
    return copy;
}

RECORDER_EXPORT int dup(int fd)
{
    static const DupFunction dupReal = real<DupFunction>("dup");
    return duplicateCall(fd, [&] { return dupReal(fd); });
}

RECORDER_EXPORT int dup2(int fd, int to)
{
    static const Dup2Function dup2Real = real<Dup2Function>("dup2");
    return duplicateCall(fd, [&] { return dup2Real(fd, to); });
}

RECORDER_EXPORT int dup3(int fd, int to, int flags)
{
    static const Dup3Function dup3Real = real<Dup3Function>("dup3");
    return duplicateCall(fd, [&] { return dup3Real(fd, to, flags); });
}

// Every command of fcntl() takes at most one argument, an int or a pointer;
// only the copies of a descriptor concern the record.
#define RECORDER_FCNTL(name)                                                                                        \
    RECORDER_EXPORT int name(int fd, int command, ...)                                                             \
    {                                                                                                              \
        static const FcntlFunction fcntlReal = real<FcntlFunction>("fcntl64");                                      \
        va_list arguments;                                                                                         \
        va_start(arguments, command);                                                                              \
        void *argument = va_arg(arguments, void *);                                                                \
        va_end(arguments);                                                                                         \
        if (command != F_DUPFD && command != F_DUPFD_CLOEXEC)                                                      \
            return fcntlReal(fd, command, argument);                                                               \
        return duplicateCall(fd, [&] { return fcntlReal(fd, command, argument); });                                 \
    }
RECORDER_FCNTL(fcntl)
RECORDER_FCNTL(fcntl64)

RECORDER_EXPORT ssize_t sendfile(int to, int from, off_t *offset, size_t count)
{
    static const SendfileFunction sendfileReal = real<SendfileFunction>("sendfile");
    return descriptorCall(to, [&] { return sendfileReal(to, from, offset, count); }, [&](ssize_t sent) {
        if (sent > 0)
            recordReadBack(to, positionAfter(to) - sent, size_t(sent));
    });
}

RECORDER_EXPORT ssize_t sendfile64(int to, int from, off64_t *offset, size_t count)
{
    return sendfile(to, from, reinterpret_cast<off_t *>(offset), count);
}

RECORDER_EXPORT ssize_t copy_file_range(int from, loff_t *fromOffset, int to, loff_t *toOffset, size_t count,
    unsigned int flags)
{
    static const CopyFileRangeFunction copyReal = real<CopyFileRangeFunction>("copy_file_range");
    const int64_t start = toOffset ? *toOffset : 0;
    return descriptorCall(to, [&] { return copyReal(from, fromOffset, to, toOffset, count, flags); },
        [&](ssize_t copied) {
            if (copied > 0)
                recordReadBack(to, toOffset ? start : positionAfter(to) - copied, size_t(copied));
        });
}

RECORDER_EXPORT void *mmap(void *address, size_t length, int protection, int flags, int fd, off_t offset)
{
    static const MmapFunction mmapReal = real<MmapFunction>("mmap");
    if ((protection & PROT_WRITE) && (flags & MAP_SHARED) && isTracked(fd)) {
        pthread_mutex_lock(&g_lock);
        writeRecord(Unsupported, descriptor(fd)->inode, 0, nullptr, nullptr, "a shared writable mapping", 25);
        pthread_mutex_unlock(&g_lock);
    }
    return mmapReal(address, length, protection, flags, fd, offset);
}

RECORDER_EXPORT void *mmap64(void *address, size_t length, int protection, int flags, int fd, off64_t offset)
{
    return mmap(address, length, protection, flags, fd, off_t(offset));
}
