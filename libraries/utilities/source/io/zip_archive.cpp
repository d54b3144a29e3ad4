#include <utilities/io/zip_archive.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include "zip_reader.h"
#include "zip_stored_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace {

constexpr int c_fastestLevel = 1;
constexpr int c_rawDeflateWindowBits = -15;
constexpr int c_defaultMemoryLevel = 8;

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// The station's operators read these lines; they are written in French, as they always were.
void printError(const std::string &line)
{
    std::cerr << line << std::endl;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Only ASCII letters fold: the result must not depend on the locale, and UTF-8 bytes compare as they are.
bool sameNameIgnoringAsciiCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

enum class WriteResult {
    Written,
    CannotOpen,
    Failed,
    TooLarge,
};

/*
 * The bytes one extraction may still write. Every chunk is counted as it is inflated: the sizes an archive
 * claims are only a first check, since nothing makes an entry inflate into the size it claims.
 */
class ExtractionBudget
{
public:
    explicit ExtractionBudget(const ZipExtractionLimits &limits)
        : m_limits(limits)
    {
    }

    void startEntry() { m_entry = 0; }
    //! Counts \a size more bytes of the current entry; false, for good, once a bound is passed.
    bool take(qint64 size)
    {
        if (m_exceeded)
            return false;
        m_entryExceeded = size > m_limits.largestEntry - m_entry;
        m_exceeded = m_entryExceeded || size > m_limits.largestTotal - m_total;
        if (!m_exceeded) {
            m_entry += size;
            m_total += size;
        }
        return !m_exceeded;
    }
    bool exceeded() const { return m_exceeded; }
    //! Which bound the entry \a name passed, for the log.
    std::string exceededText(const std::string &name) const
    {
        return m_entryExceeded ? "entry '" + name + "' unpacks into more than the limit of "
                + std::to_string(m_limits.largestEntry) + " bytes"
                               : "the entries unpack into more than the limit of "
                + std::to_string(m_limits.largestTotal) + " bytes together, at entry '" + name + "'";
    }

private:
    const ZipExtractionLimits m_limits;
    long long m_entry = 0;
    long long m_total = 0;
    bool m_entryExceeded = false;
    bool m_exceeded = false;
};

// The entry goes to a temporary file that replaces the destination only once it was read whole and its CRC
// matched, so a failure never leaves a partial file behind.
WriteResult writeEntry(
    const ZipReader &reader, long long index, const QString &path, ExtractionBudget &budget, int *errorCode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *errorCode = ZIP_ER_OPEN;
        return WriteResult::CannotOpen;
    }
    budget.startEntry();
    const auto writeChunk
        = [&file, &budget](const char *data, qint64 size) { return budget.take(size) && file.write(data, size) == size; };
    if (!reader.read(index, writeChunk, errorCode)) {
        file.cancelWriting();
        if (budget.exceeded()) {
            *errorCode = ZIP_ER_INCONS;
            return WriteResult::TooLarge;
        }
        if (*errorCode == ZIP_ER_OK)
            *errorCode = ZIP_ER_WRITE;
        return WriteResult::Failed;
    }
    if (!commitSaveFile(file)) {
        *errorCode = ZIP_ER_WRITE;
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

std::string bytesText(long long count)
{
    return std::to_string(count) + " bytes";
}

/*
 * Why the sizes the entries of \a reader claim already pass \a limits, or empty. Directory entries hold
 * nothing; an entry that claims no size is left to the count while inflating.
 */
std::string claimedSizeRefusal(const ZipReader &reader, const ZipExtractionLimits &limits)
{
    long long total = 0;
    std::string name;
    for (long long index = 0; index < reader.entryCount(); ++index) {
        const long long size = reader.claimedSize(index);
        if (size <= 0 || reader.isDirectory(index))
            continue;
        reader.entryName(index, name);
        if (size > limits.largestEntry)
            return "entry '" + name + "' claims " + bytesText(size) + ", more than the limit of "
                + bytesText(limits.largestEntry);
        total = size > LLONG_MAX - total ? LLONG_MAX : total + size;
        if (total > limits.largestTotal)
            return "the entries claim more than the limit of " + bytesText(limits.largestTotal) + " together";
    }
    return {};
}

/*
 * What one extraction made: its files and the folders it created, so that a refused extraction can take them
 * all back.
 */
class ExtractedTree
{
public:
    //! Makes \a folder and the folders above it that are missing, noting those it made.
    bool makeFolder(const QString &folder)
    {
        QStringList missing;
        for (QString path = QDir::cleanPath(folder); !path.isEmpty() && !QFileInfo::exists(path);) {
            missing << path;
            const QString parent = QFileInfo(path).absolutePath();
            if (parent == path)
                break;
            path = parent;
        }
        const bool made = QDir().mkpath(folder);
        for (const QString &path : qAsConst(missing)) {
            if (QFileInfo(path).isDir())
                m_folders << path;
        }
        return made;
    }
    void addFile(const QString &path) { m_files << path; }

    /*
     * Keeps the file that \a path names now beside it, so that remove() can
     * put it back: an archive taken back must not take the older file with
     * it. A file this tree wrote itself, or a path naming nothing, needs no
     * keeping. False when the file could not be kept.
     */
    bool keepOlder(const QString &path)
    {
        if (m_files.contains(path) || m_older.contains(path) || !QFileInfo(path).isFile())
            return true;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString kept = QStringLiteral("%1.unzip-older-%2").arg(path).arg(attempt);
            if (QFileInfo::exists(kept))
                continue;
            // A second name for the same file costs nothing; a copy serves where links do not.
            if (::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0
                && !QFile::copy(path, kept))
                return false;
            m_older.insert(path, kept);
            return true;
        }
        return false;
    }

    //! Removes the files, puts back the older ones, then removes the folders made, the deepest first, if empty.
    void remove() const
    {
        for (const QString &path : m_files) {
            if (!m_older.contains(path))
                QFile::remove(path);
        }
        for (auto it = m_older.cbegin(); it != m_older.cend(); ++it) {
            // Over the archive's file in one step; the same file under both names stays where it was.
            if (::rename(QFile::encodeName(it.value()).constData(), QFile::encodeName(it.key()).constData()) != 0)
                D_STATIC_LOG(critical) << "ERROR: Zip::Unzip: cannot put back" << it.key() << "from" << it.value();
            else if (QFileInfo::exists(it.value()))
                QFile::remove(it.value());
        }
        QStringList folders = m_folders;
        std::sort(folders.begin(), folders.end(),
            [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &folder : qAsConst(folders))
            QDir().rmdir(folder);
    }

    //! Drops the older files kept: the extraction stands.
    void dropOlder()
    {
        for (const QString &kept : qAsConst(m_older))
            QFile::remove(kept);
        m_older.clear();
    }

private:
    QStringList m_files;
    QStringList m_folders;
    //! The older file of each path written over, under the name it is kept by.
    QHash<QString, QString> m_older;
};

QString absoluteCleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isInside(const QString &path, const QString &folder)
{
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

/*
 * Where the entry \a name of an untrusted archive lands below \a root, with its folder made; empty when it would
 * land anywhere else: an absolute name, a ".." component, or a link already inside root that leads elsewhere.
 */
QString prepareConfinedPath(const QString &root, const QString &name, ExtractedTree &tree)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))
        || name.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return {};
    const QString path = root + QLatin1Char('/') + name;
    const QString cleanRoot = absoluteCleanPath(root);
    const QFileInfo target(absoluteCleanPath(path));
    if (!isInside(target.filePath(), cleanRoot) || !tree.makeFolder(cleanRoot))
        return {};

    // Only folders that exist can be links; the deepest one on the way must really lie inside root, or the
    // folders made below it would not.
    const QString realRoot = QFileInfo(cleanRoot).canonicalFilePath();
    QString existing = target.absolutePath();
    while (!QFileInfo::exists(existing))
        existing = QFileInfo(existing).absolutePath();
    const QString realExisting = QFileInfo(existing).canonicalFilePath();
    if (realRoot.isEmpty() || (realExisting != realRoot && !isInside(realExisting, realRoot)))
        return {};
    // The save file would write through a link to wherever it points.
    if (!tree.makeFolder(target.absolutePath()) || target.isSymLink())
        return {};
    return path;
}

} // namespace

Zip::Zip() = default;

Zip::~Zip()
{
    Close();
}

bool Zip::CreateInMemory(const std::string &archivePath)
{
    if (m_isOpen)
        return false;
    auto writer = std::make_unique<ZipStoredWriter>(fromUtf8(archivePath));
    if (!writer->open())
        return false;
    m_writer = std::move(writer);
    m_isOpen = true;
    m_isWriting = true;
    return true;
}

bool Zip::AddFile(const std::string &sourcePath, const std::string &entryName)
{
    return m_isWriting && m_writer->addFile(fromUtf8(sourcePath), QByteArray::fromStdString(entryName));
}

void Zip::AddDirectory(const std::string &directoryName)
{
    if (m_isWriting)
        m_writer->addDirectory(QByteArray::fromStdString(directoryName + '/'));
}

void Zip::Close()
{
    // A writer that cannot complete its archive leaves the older file in place.
    if (m_writer)
        m_writer->finish();
    m_writer.reset();
    m_reader.reset();
    m_isOpen = false;
    m_isWriting = false;
}

bool Zip::Open(const std::string &source, bool fromFile)
{
    Close();
    m_fileCount = 0;
    m_fileNames.clear();

    auto reader = std::make_unique<ZipReader>();
    if (!(fromFile ? reader->openFile(fromUtf8(source)) : reader->openBytes(source)))
        return false;

    const long long count = reader->entryCount();
    std::string name;
    for (long long index = 0; index < count; ++index) {
        if (reader->entryName(index, name)) {
            ++m_fileCount;
            m_fileNames.push_back(name);
        }
    }
    if (m_fileCount != count)
        return false;
    m_reader = std::move(reader);
    m_isOpen = true;
    return true;
}

std::vector<std::string> Zip::ListFiles() const
{
    return m_fileNames;
}

long long Zip::indexOf(const std::string &entryName) const
{
    const auto found = std::find_if(m_fileNames.begin(), m_fileNames.end(),
        [&entryName](const std::string &name) { return sameNameIgnoringAsciiCase(name, entryName); });
    return found == m_fileNames.end() ? -1 : found - m_fileNames.begin();
}

bool Zip::contains(const std::string &entryName) const
{
    return isReading() && indexOf(entryName) >= 0;
}

bool Zip::GetFile(const std::string &entryName, std::string &content)
{
    const long long index = isReading() ? indexOf(entryName) : -1;
    if (index < 0)
        return false;
    std::string bytes;
    const auto append = [&bytes](const char *data, qint64 size) {
        if (qint64(bytes.size()) + size > c_largestEntryInMemory)
            return false;
        bytes.append(data, std::size_t(size));
        return true;
    };
    int errorCode = 0;
    if (!m_reader->read(index, append, &errorCode))
        return false;
    content.swap(bytes);
    return true;
}

bool Zip::extractFile(const std::string &entryName, const std::string &destinationPath, const ZipExtractionLimits &limits)
{
    if (!isReading()) {
        printError("Archive ZIP non valide.");
        return false;
    }
    const long long index = indexOf(entryName);
    if (index < 0) {
        printError("Fichier '" + entryName + "' non trouvé dans l'archive.");
        return false;
    }

    // One level only: a destination further away from existing folders is the caller's mistake.
    const std::size_t separator = destinationPath.find_last_of("/\\");
    if (separator != std::string::npos && separator > 0) {
        const std::string folder = destinationPath.substr(0, separator);
        if (::mkdir(QFile::encodeName(fromUtf8(folder)).constData(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            printError("Impossible de créer le répertoire d'extraction: " + folder
                + " (Code d'erreur: " + std::to_string(error) + ")");
            return false;
        }
    }

    // One entry: the smaller bound holds for it.
    const long long largest = std::min(limits.largestEntry, limits.largestTotal);
    const ZipExtractionLimits entryLimits { largest, largest };
    ExtractionBudget budget(entryLimits);
    int errorCode = 0;
    WriteResult result = WriteResult::TooLarge;
    if (m_reader->claimedSize(index) > largest)
        errorCode = ZIP_ER_INCONS;
    else
        result = writeEntry(*m_reader, index, fromUtf8(destinationPath), budget, &errorCode);
    if (result == WriteResult::Written)
        return true;
    printError("Échec de l'extraction du fichier '" + entryName + "' vers '" + destinationPath
        + "'. Code d'erreur: " + std::to_string(errorCode));
    if (result == WriteResult::CannotOpen)
        printError("Impossible d'ouvrir le fichier de destination en écriture. Vérifiez les permissions.");
    if (result == WriteResult::TooLarge)
        printError("Le fichier décompressé dépasserait la taille autorisée de " + std::to_string(largest) + " octets.");
    return false;
}

std::vector<std::string> Zip::Unzip(const std::string &archivePath, const std::string &destinationDirectory,
    const std::string &extra, const ZipExtractionLimits &limits, std::string *error)
{
    Q_UNUSED(extra)
    std::vector<std::string> written;
    // An empty destination would put every entry below the root folder.
    if (destinationDirectory.empty())
        return written;
    ZipReader reader;
    std::string name;
    if (!reader.openFile(fromUtf8(archivePath)) || reader.entryCount() <= 0 || !reader.entryName(0, name))
        return written;

    std::string refusal = claimedSizeRefusal(reader, limits);
    const QString destination = fromUtf8(destinationDirectory);
    ExtractedTree tree;
    ExtractionBudget budget(limits);
    const long long count = reader.entryCount();
    for (long long index = 0; index < count && refusal.empty(); ++index) {
        if (!reader.entryName(index, name) || reader.isDirectory(index))
            continue;
        const QString path = prepareConfinedPath(destination, fromUtf8(name), tree);
        if (path.isEmpty())
            continue;
        if (!tree.keepOlder(path)) {
            refusal = "the file '" + name + "' already there could not be kept";
            break;
        }
        int errorCode = 0;
        switch (writeEntry(reader, index, path, budget, &errorCode)) {
        case WriteResult::Written:
            tree.addFile(path);
            written.push_back(destinationDirectory + '/' + name);
            break;
        case WriteResult::TooLarge:
            refusal = budget.exceededText(name);
            break;
        case WriteResult::CannotOpen:
        case WriteResult::Failed:
            break;
        }
    }
    if (refusal.empty()) {
        tree.dropOlder();
        return written;
    }

    // Half an archive is no archive: nothing of it stays, and what it wrote over is back.
    tree.remove();
    written.clear();
    D_STATIC_LOG(warning).noquote() << "Zip::Unzip: archive" << fromUtf8(archivePath) << "refused:"
                                      << fromUtf8(refusal);
    if (error)
        *error = refusal;
    return written;
}

int Zip::CompressBuffer(const void *data, unsigned long long size, void *output, unsigned long long capacity)
{
    if ((!data && size > 0) || (!output && capacity > 0))
        return -1;
    z_stream stream {};
    if (deflateInit2(
            &stream, c_fastestLevel, Z_DEFLATED, c_rawDeflateWindowBits, c_defaultMemoryLevel, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return -1;

    // zlib counts in uInt: larger buffers are handed over in slices.
    const auto *in = static_cast<const Bytef *>(data);
    auto *out = static_cast<Bytef *>(output);
    unsigned long long inLeft = size;
    unsigned long long outLeft = capacity;
    // zlib may fill the output to the last byte and only say that the stream is complete on a further call,
    // which it refuses without room: a few spare bytes of our own tell an exact fit from an overflow.
    Bytef spare[16];
    bool usingSpare = false;
    bool finished = false;
    for (;;) {
        if (stream.avail_in == 0 && inLeft > 0) {
            const uInt slice = uInt(std::min<unsigned long long>(inLeft, UINT_MAX));
            stream.next_in = const_cast<Bytef *>(in);
            stream.avail_in = slice;
            in += slice;
            inLeft -= slice;
        }
        if (stream.avail_out == 0 && outLeft > 0) {
            const uInt slice = uInt(std::min<unsigned long long>(outLeft, UINT_MAX));
            stream.next_out = out;
            stream.avail_out = slice;
            out += slice;
            outLeft -= slice;
        } else if (stream.avail_out == 0) {
            stream.next_out = spare;
            stream.avail_out = sizeof spare;
            usingSpare = true;
        }
        const int status = deflate(&stream, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            finished = !usingSpare || stream.avail_out == sizeof spare;
            break;
        }
        if ((status != Z_OK && status != Z_BUF_ERROR) || usingSpare)
            break;
    }
    const uLong total = stream.total_out;
    deflateEnd(&stream);
    return finished && total <= uLong(INT_MAX) ? int(total) : -1;
}
