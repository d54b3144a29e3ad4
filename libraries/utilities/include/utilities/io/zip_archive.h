#pragma once

#include <utilities/utilslib_global.h>

#include <memory>
#include <string>
#include <vector>

class ZipReader;
class ZipStoredWriter;

/*!
 * \file
 * The station's zip archives: sequence files, backups, profiles, updates
 * and script archives.
 *
 * (The header is not called "zip.h" so that it never hides libzip's.)
 */

/*!
 * How many bytes one extraction (Zip::Unzip(), Zip::extractFile()) may
 * write, counted as the entries inflate, not taken from the sizes an
 * archive claims: an archive from outside may lie about them, and a few
 * kilobytes of deflate unpack into megabytes, many entries sharing the
 * same data into gigabytes.
 *
 * The defaults lie far above what the station's own archives hold: the
 * sequence archives (definitions, pictures, videos, PDF pages), the
 * configuration updates, backups and profiles, whose entries are stored
 * and so take no more room unpacked than in the archive.
 */
struct ZipExtractionLimits
{
    //! 512 MiB, far above any one picture, video or document of a sequence.
    static constexpr long long c_defaultLargestEntry = 512LL * 1024 * 1024;
    //! 1 GiB, far above a whole sequence with its media.
    static constexpr long long c_defaultLargestTotal = 1024LL * 1024 * 1024;

    //! The most bytes one entry may unpack into.
    long long largestEntry = c_defaultLargestEntry;
    //! The most bytes all the entries of one call may unpack into together.
    long long largestTotal = c_defaultLargestTotal;
};

/*!
 * A zip archive handle that holds at most one archive at a time, either
 * being written or being read.
 *
 * Writing: CreateInMemory(), then AddFile() and AddDirectory() as often as
 * needed, then Close(). Entries are stored uncompressed, in the order they
 * are added, after 65537 reserved zero bytes at the start of the file;
 * every offset in the archive counts from the start of the file, so it is
 * an ordinary zip file to every reader. The archive appears at its path
 * only once Close() has completed it: until then, and when completing it
 * fails, an older file of that name is left as it was.
 *
 * Reading: Open() a file or bytes in memory, then ListFiles(), contains(),
 * GetFile() or extractFile(), then Close(). Stored and deflated entries are
 * read and their CRC is checked; entries of other compression methods are
 * refused as unreadable, so that a small archive never unpacks into more
 * than deflate allows (about a thousand times its size), and extractions
 * stop at ZipExtractionLimits. Entries are found by their whole name,
 * path included, with ASCII letters compared without regard to case; the
 * first match in archive order wins.
 *
 * Paths and entry names are UTF-8; entry names use "/" as separator.
 * Failures are results, never exceptions. extractFile() also writes a line
 * on the standard error stream for each failure, in the station's operator
 * language (French). One object serves one thread at a time; Unzip() and
 * CompressBuffer() keep no state and may run on several threads at once.
 */
class UTILSLIB_EXPORT Zip
{
public:
    //! The largest entry GetFile() reads into memory: 64 MiB, far above any definition or descriptor file.
    static constexpr long long c_largestEntryInMemory = 64LL * 1024 * 1024;

    Zip();
    //! Releases whatever is still held, as Close() does; an archive being written is completed.
    ~Zip();

    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    /*!
     * Starts writing a new archive to be saved at \a archivePath (created,
     * or replaced by Close()). False when the file cannot be written there
     * or when this object already holds an archive, which it then keeps.
     * Despite its name, the archive is built in a file, not in memory.
     */
    bool CreateInMemory(const std::string &archivePath);

    /*!
     * Adds the content of the file \a sourcePath as the stored entry
     * \a entryName, with the file's modification time. False, with the
     * archive unchanged, when nothing is being written, the source cannot
     * be read, the name is empty or starts with "/", or the entry would
     * need the zip64 extensions (4 GiB and more, or 65535 entries).
     */
    bool AddFile(const std::string &sourcePath, const std::string &entryName);

    /*!
     * Adds the empty directory entry \a directoryName + "/" (the "/" is
     * appended even when the name ends with one). Failures are not reported.
     */
    void AddDirectory(const std::string &directoryName);

    /*!
     * Completes an archive being written (central directory, then the file
     * replaces any older one) or releases an archive being read. Does
     * nothing when nothing is held.
     */
    void Close();

    /*!
     * Opens an archive for reading and lists its entries: with \a fromFile
     * true, \a source is the path of an archive file; with false, it holds
     * the archive's bytes, of which this object keeps its own copy until
     * Close(). Whatever was held before is closed first. True only when the
     * archive opened and every entry name was read; otherwise nothing is
     * held afterwards.
     */
    bool Open(const std::string &source, bool fromFile);

    //! The entry names listed by the last Open(), in archive order.
    std::vector<std::string> ListFiles() const;

    //! Whether the archive being read has an entry named \a entryName; false when none is being read.
    bool contains(const std::string &entryName) const;

    /*!
     * Replaces \a content with the whole uncompressed bytes of the entry
     * \a entryName. False, with \a content untouched, when nothing is being
     * read, the entry is missing, it is larger than c_largestEntryInMemory
     * or it cannot be read (its CRC included).
     */
    bool GetFile(const std::string &entryName, std::string &content);

    /*!
     * Writes the entry \a entryName to the file \a destinationPath. The
     * destination's folder (everything before the last "/" or "\") is made
     * when missing, one level only. The entry is written to a temporary
     * file that replaces the destination once the entry has been read whole
     * and its CRC checked, so a failure never leaves a partial file.
     * False, with a line on the standard error stream, when nothing is being
     * read, the entry is missing, the folder cannot be made or the entry
     * cannot be read or written; the number in the extraction failure line
     * is libzip's error code. The entry may unpack into no more than the
     * smaller of the two bounds of \a limits, by the size it claims and by
     * the bytes it inflates into: a larger one is refused (error code
     * ZIP_ER_INCONS, and a second line that names the bound) and the
     * destination is left as it was.
     */
    bool extractFile(const std::string &entryName, const std::string &destinationPath,
        const ZipExtractionLimits &limits = ZipExtractionLimits());

    /*!
     * Extracts every file entry of the archive file \a archivePath below
     * \a destinationDirectory, creating the folders on the way, and returns
     * the paths written (\a destinationDirectory + "/" + entry name), in
     * archive order. Directory entries are skipped, and so is every entry
     * that would land outside the destination: an absolute name, a ".."
     * component, or a path that leads out through a symbolic link. Entries
     * that fail are skipped without a message. The list is empty when the
     * archive does not open, has no entries, or the destination is empty.
     * \a extra is not used.
     *
     * The archive as a whole is refused, with an empty list, a warning in
     * the log and the reason in \a error (when given), when an entry would
     * unpack into more than \a limits.largestEntry bytes or all of them
     * together into more than \a limits.largestTotal: first by the sizes
     * the archive claims, before anything is written, then by the bytes
     * actually inflated. What the call had written by then is removed: the
     * files (an older file it had replaced included) and the folders it
     * made, the destination too when it made it.
     */
    static std::vector<std::string> Unzip(const std::string &archivePath, const std::string &destinationDirectory,
        const std::string &extra, const ZipExtractionLimits &limits = ZipExtractionLimits(),
        std::string *error = nullptr);

    /*!
     * Compresses \a size bytes at \a data into a raw deflate stream (no
     * header, no checksum) in the \a capacity bytes at \a output. Returns
     * the number of bytes written, or -1 when the stream does not fit or
     * compression fails.
     */
    static int CompressBuffer(const void *data, unsigned long long size, void *output, unsigned long long capacity);

private:
    bool isReading() const { return m_isOpen && !m_isWriting; }
    //! The index of the first entry named \a entryName without regard to ASCII case, or -1.
    long long indexOf(const std::string &entryName) const;

    std::unique_ptr<ZipReader> m_reader;
    std::unique_ptr<ZipStoredWriter> m_writer;
    bool m_isOpen = false;
    bool m_isWriting = false;
    int m_fileCount = 0;
    std::vector<std::string> m_fileNames;
};
