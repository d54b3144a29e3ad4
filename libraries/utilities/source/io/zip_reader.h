#pragma once

#include <QString>

#include <functional>
#include <string>

#include <zip.h>

/*!
 * Reads a zip archive through libzip, from a file or from bytes it keeps a
 * copy of. Entries are addressed by their index in the central directory;
 * their content is handed out in chunks, and a read only succeeds once the
 * entry's CRC has been checked.
 */
class ZipReader
{
public:
    //! Receives the next chunk of an entry; returning false stops the read.
    using Sink = std::function<bool(const char *data, qint64 size)>;

    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool openFile(const QString &path);
    bool openBytes(std::string bytes);

    long long entryCount() const;
    //! The name of entry \a index as UTF-8 (names not marked UTF-8 are taken as code page 437); false when unreadable.
    bool entryName(long long index, std::string &name) const;
    //! Whether entry \a index is a directory: a name ending with "/" or the MS-DOS directory attribute.
    bool isDirectory(long long index) const;
    /*!
     * The uncompressed size entry \a index claims in the central directory,
     * or -1 when it claims none. Only a claim: read() hands out whatever the
     * entry really inflates into.
     */
    long long claimedSize(long long index) const;

    /*!
     * Hands the whole content of entry \a index to \a sink. False when the
     * entry cannot be read, is neither stored nor deflated
     * (ZIP_ER_COMPNOTSUPP), its CRC does not match or \a sink refuses a
     * chunk; \a errorCode then receives libzip's error code (ZIP_ER_*), or 0
     * when \a sink stopped the read.
     */
    bool read(long long index, const Sink &sink, int *errorCode) const;

private:
    //! Whether entry \a index may be read; else the reason in \a errorCode.
    bool checkReadable(long long index, int *errorCode) const;

    zip *m_archive = nullptr;
    std::string m_bytes;
};
