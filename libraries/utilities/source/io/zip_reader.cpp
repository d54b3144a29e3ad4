/*
 * Reads ZIP archives through libzip, from a path or from bytes kept in memory. A successful open
 * fills the archive handle that the other methods share; without it they answer 0, -1 or false.
 * Entries go by index, from 0 to entryCount() - 1, and read() checks the compression method before
 * it passes the unpacked bytes to the caller's sink, chunk by chunk. One object serves one
 * archive: once open, it refuses another.
 */
#include "zip_reader.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <vector>

#include <zip.h>

namespace {

constexpr zip_uint32_t c_dosDirectoryAttribute = 0x10;
constexpr zip_uint64_t c_readChunk = 64 * 1024;
// libzip takes an empty source for an empty archive; it is no archive at all, only a lost one.
constexpr qint64 c_smallestArchive = 22;

} // namespace

ZipReader::~ZipReader()
{
    // Runs before m_bytes is destroyed, so the buffer outlives the archive that reads from it.
    if (m_archive)
        zip_discard(m_archive);
}

bool ZipReader::openFile(const QString &path)
{
    if (m_archive)
        return false;
    // A path that names nothing has size 0 and stops here too.
    if (QFileInfo(path).size() < c_smallestArchive)
        return false;
    int error = 0;
    m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    return m_archive != nullptr;
}

bool ZipReader::openBytes(std::string bytes)
{
    if (m_archive || qint64(bytes.size()) < c_smallestArchive)
        return false;
    // libzip reads the buffer for as long as the archive is open; it must be ours, not the caller's.
    m_bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 keeps libzip from freeing the buffer, which m_bytes owns.
    zip_source_t *source = zip_source_buffer_create(m_bytes.data(), m_bytes.size(), 0, &error);
    if (source)
        m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // An opened archive owns its source; after a failed open it is still ours to free, and before
    // the bytes below it go.
    if (source && !m_archive)
        zip_source_free(source);
    zip_error_fini(&error);
    if (!m_archive)
        std::string().swap(m_bytes);
    return m_archive != nullptr;
}

long long ZipReader::entryCount() const
{
    return m_archive ? zip_get_num_entries(m_archive, 0) : 0;
}

bool ZipReader::entryName(long long index, std::string &name) const
{
    const char *raw = m_archive ? zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS) : nullptr;
    if (!raw)
        return false;
    // Copied, since libzip owns the raw text; on failure the caller's string keeps its old value.
    name = raw;
    return true;
}

bool ZipReader::isDirectory(long long index) const
{
    std::string name;
    if (entryName(index, name) && !name.empty() && name.back() == '/')
        return true;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    return m_archive && zip_file_get_external_attributes(m_archive, zip_uint64_t(index), 0, &system, &attributes) == 0
        && (attributes & c_dosDirectoryAttribute) != 0;
}

long long ZipReader::claimedSize(long long index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!m_archive || zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0) {
        if (m_archive)
            zip_error_clear(m_archive);
        return -1;
    }
    if (!(stat.valid & ZIP_STAT_SIZE))
        return -1;
    // A larger claim is capped: cast as it is, it could turn negative and pass for "no size
    // claimed".
    return stat.size > zip_uint64_t(LLONG_MAX) ? LLONG_MAX : (long long)(stat.size);
}

bool ZipReader::checkReadable(long long index, int *errorCode) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!m_archive || zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0) {
        *errorCode = m_archive ? zip_error_code_zip(zip_get_error(m_archive)) : ZIP_ER_INVAL;
        if (m_archive)
            zip_error_clear(m_archive);
        return false;
    }
    // Only stored and deflated entries are read: deflate expands at most
    // about a thousand times, while a few hundred bytes of bzip2 unpack
    // into gigabytes.
    const zip_uint16_t method = (stat.valid & ZIP_STAT_COMP_METHOD) ? stat.comp_method : ZIP_CM_STORE;
    if (method != ZIP_CM_STORE && method != ZIP_CM_DEFLATE) {
        *errorCode = ZIP_ER_COMPNOTSUPP;
        return false;
    }
    return true;
}

// The sink may have received bytes by the time a later chunk fails, so its output counts only once
// this returns true.
bool ZipReader::read(long long index, const Sink &sink, int *errorCode) const
{
    int code = ZIP_ER_INVAL;
    bool done = false;
    if (!checkReadable(index, &code)) {
        if (errorCode)
            *errorCode = code;
        return false;
    }
    if (zip_file_t *file = zip_fopen_index(m_archive, zip_uint64_t(index), 0)) {
        std::vector<char> buffer(c_readChunk);
        for (;;) {
            // An entry of 150000 bytes takes at least three chunks of up to 65536, then a count of
            // 0 that marks its end.
            const zip_int64_t count = zip_fread(file, buffer.data(), buffer.size());
            if (count < 0) {
                code = zip_error_code_zip(zip_file_get_error(file));
                break;
            }
            if (count == 0) {
                done = true;
                break;
            }
            if (!sink(buffer.data(), count)) {
                // False together with ZIP_ER_OK tells the caller that its own sink stopped the
                // reading, not the archive.
                code = ZIP_ER_OK;
                break;
            }
        }
        const int closed = zip_fclose(file);
        // A failed close spoils a complete read, but never replaces the code of an earlier error.
        if (done && closed != ZIP_ER_OK) {
            done = false;
            code = closed;
        }
    } else if (m_archive) {
        code = zip_error_code_zip(zip_get_error(m_archive));
        zip_error_clear(m_archive);
    }
    if (errorCode)
        *errorCode = done ? ZIP_ER_OK : code;
    return done;
}
