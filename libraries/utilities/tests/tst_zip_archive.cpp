/*
 * Checks the Zip class against independent readers and writers: archives it writes are read by
 * Python's zipfile and, when installed, Info-ZIP's unzip, and archives made by zip_fixtures.py or
 * the zip command are read back through it. Tests that touch files work in a TemporaryStation, so
 * a listing of that folder shows whatever an operation left behind. The helpers in the anonymous
 * namespace run the script, turn its JSON into Qt values and rebuild the contents it writes, so
 * that both sides compare byte for byte. Error output is part of what is tested, through a capture
 * of file descriptor 2 that has to begin before the call under test.
 */
#include <test_support/temporary_station.h>
#include <test_support/tree_paths.h>
#include <utilities/io/zip_archive.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using StationTest::TemporaryStation;

namespace {

// Zip takes paths, entry names and whole archives as std::string; toStdString() encodes the text
// as UTF-8, whatever the locale.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Keeps the order of the list, so a comparison also checks the order in which Unzip() reports its
// files. As a QStringList, a mismatch is printed by QCOMPARE with the differing element.
QStringList paths(const std::vector<std::string> &list)
{
    QStringList result;
    for (const std::string &path : list)
        result << QString::fromStdString(path);
    return result;
}

// Debian's interpreter first: the one earlier on PATH may be a per-user install that needs the real HOME.
QString python()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    // With no interpreter found either way this is an empty string; the process then cannot start,
    // and runFixtures() ends the run.
    return QFileInfo(system).isExecutable() ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Runs zip_fixtures.py to its end and returns its standard output. Failure ends the whole test
// program through qFatal(): QVERIFY contains a plain return, so it cannot be used in a function
// that returns a value.
QByteArray runFixtures(const QStringList &arguments)
{
    QProcess process;
    process.start(python(),
        QStringList { StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/zip_fixtures.py")) }
            + arguments);
    // The order matters: exit status and exit code mean something only once waitForFinished() has
    // returned true. A process that did not start, or that runs for more than 30 seconds, makes it
    // return false.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("zip_fixtures.py %s failed: %s", qPrintable(arguments.join(' ')),
            process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// The file is named after its kind, for example "deflated.zip", and lies directly in the station.
// Tests that list the station's files count on that name, and a second call with the same kind
// would write to the same path.
QString makeFixture(const TemporaryStation &station, const QString &kind)
{
    const QString path = station.filePath(kind + QStringLiteral(".zip"));
    runFixtures({ QStringLiteral("make"), kind, path });
    return path;
}

// What Python's zipfile reads from an archive: testzip() and every entry of infolist().
QJsonObject inspect(const QString &archive)
{
    // Output that is not a JSON object gives an empty object here, so the comparisons in the
    // calling test fail instead of this helper.
    return QJsonDocument::fromJson(runFixtures({ QStringLiteral("inspect"), archive })).object();
}

// Names keep the order of the "entries" array; a missing array gives an empty list.
QStringList entryNames(const QJsonObject &inspection)
{
    QStringList names;
    for (const QJsonValue &entry : inspection.value(QLatin1String("entries")).toArray())
        names << entry.toObject().value(QLatin1String("name")).toString();
    return names;
}

// The script sends contents as base64, because a JSON string cannot carry arbitrary bytes such as
// those of values().
QByteArray entryContent(const QJsonObject &entry)
{
    return QByteArray::fromBase64(entry.value(QLatin1String("content")).toString().toLatin1());
}

// The files below a folder, relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and system files are included so that a temporary file left behind under a dotted
    // name is seen too. Links to folders are not followed, and folders themselves are not listed:
    // a test that cares about an empty folder has to look for it separately. A folder that does
    // not exist gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so expected lists have to be written in sorted order to
    // match.
    files.sort();
    return files;
}

// The contents the fixture script writes.
QByteArray readme()
{
    // 200 similar lines, which deflate shrinks well, so a reader that returned the compressed
    // bytes could not pass for a correct one.
    QByteArray text;
    for (int n = 1; n <= 200; ++n)
        text += "line " + QByteArray::number(n) + " of the readme\n";
    return text;
}

// All 256 byte values, 20 times over, 5120 bytes in all. The zero bytes and the invalid UTF-8
// among them expose a path that treats contents as C strings or as text.
QByteArray values()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes.repeated(20);
}

// What "data.txt" holds in the "stored" fixture. It lies there uncompressed, so tests find it with
// indexOf() in the archive's bytes and change it in place.
const QByteArray c_stored = "hello stored world";

// Unpacks a bare deflate stream with zlib, independently of Zip. Failures come back as a text,
// which then shows up in the caller's QCOMPARE as the actual value.
QByteArray rawInflate(const QByteArray &stream, int expectedSize)
{
    // The 16 spare bytes let a stream that unpacks to slightly more than expected show its
    // surplus, and leave zlib some room to write to when the expected size is 0.
    QByteArray result(expectedSize + 16, '\0');
    z_stream z {};
    // Negative window bits tell zlib to expect raw deflate data, with no zlib header and no
    // checksum after it; 15 allows the largest window, 32 KiB.
    if (inflateInit2(&z, -15) != Z_OK)
        return "inflateInit2 failed";
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef *>(result.data());
    z.avail_out = uInt(result.size());
    // With Z_FINISH the whole stream has to unpack in this one call. Z_STREAM_END comes only when
    // the final block was read completely and the output had room for it; a truncated stream ends
    // with another status.
    const int status = inflate(&z, Z_FINISH);
    result.resize(int(z.total_out));
    inflateEnd(&z);
    return status == Z_STREAM_END ? result : QByteArray("inflate did not reach the end of the stream");
}

/*
 * Collects what the process writes on its standard error stream while the object lives, by putting a temporary
 * file in the place of file descriptor 2.
 */
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        // open() is what creates the file; without it handle() would give no descriptor to put in
        // the place of the standard error stream.
        if (!m_file.open())
            qFatal("no temporary file for the standard error stream");
        // Text still buffered from before the capture has to go out first, or it would later be
        // written into the temporary file and counted as output of the code under test.
        std::cerr.flush();
        std::fflush(stderr);
        // A duplicate of the original descriptor, the only way back to the real stream once
        // descriptor 2 is replaced.
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // Covers a test that returns early from a failed QVERIFY without calling lines(). The body
    // runs before m_file is destroyed, so descriptor 2 is put back first.
    ~StandardErrorCapture() { restore(); }
    // A copy would hold the same saved descriptor and close it a second time.
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    //! Ends the capture and returns the lines written.
    QStringList lines()
    {
        // Restoring first also flushes, so the file is complete before it is read. A second call
        // to lines() returns the same lines, since restore() does nothing then and the file stays
        // until the object is destroyed.
        restore();
        // Opened afresh by name, so reading starts at the beginning, whatever the write position
        // of the shared descriptor is.
        QFile file(m_file.fileName());
        file.open(QIODevice::ReadOnly);
        QStringList result = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // A closing newline yields one empty string after the split: "a\nb\n" becomes "a", "b",
        // "". Dropping it leaves two lines, and turns an empty file into an empty list. An empty
        // line in the middle is kept.
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

private:
    // Can be called more than once: lines() and the destructor both end up here, and the first
    // call does the work.
    void restore()
    {
        if (m_saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the temporary file; after the dup2() below,
        // buffered text would miss the capture.
        std::cerr.flush();
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        // Marks the capture as ended, so that a later call does not close a descriptor number that
        // may by then belong to something else.
        m_saved = -1;
    }

    QTemporaryFile m_file;
    // Negative while there is no original stream to put back.
    int m_saved = -1;
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table of rows for the slot of the same name without that ending, which then runs once per row.
// The helpers stand under plain private, so that they are not taken for tests.
class TestZipArchive : public QObject
{
    Q_OBJECT

private slots:
    void writtenArchiveOpensInPython();
    void writtenArchiveReadsBack_data();
    void writtenArchiveReadsBack();
    void writerEdgeCases();
    void archiveAppearsOnClose();
    void foreignArchivesRead();
    void openFailures();
    void extractFile();
    void extractFileErrors_data();
    void extractFileErrors();
    void wrongCrcIsNotRead();
    void otherCompressionMethodsAreNotRead();
    void entriesTooLargeForMemoryAreNotRead();
    void damagedArchives();
    void unzipExtractsFileEntries();
    void unzipStaysInsideDestination();
    void unzipDoesNotFollowLinksOut();
    void unzipNothing_data();
    void unzipNothing();
    void unzipKeepsWithinItsLimits_data();
    void unzipKeepsWithinItsLimits();
    void unzipTakenBackPutsBackWhatItReplaced_data();
    void unzipTakenBackPutsBackWhatItReplaced();
    void extractFileKeepsWithinItsLimit_data();
    void extractFileKeepsWithinItsLimit();
    void compressBuffer_data();
    void compressBuffer();

private:
    //! Writes the archive a.txt, media/, media/B.txt; returns its path.
    QString writeSampleArchive(const TemporaryStation &station);
    /*!
     * Reads the damaged archive \a bytes every way the class offers, from its file and from its bytes alike, and
     * extracts it below "out" in \a station, which must hold nothing else; checks that only the files reported
     * were written there.
     */
    void readDamaged(const TemporaryStation &station, const QByteArray &bytes, bool *opened, QStringList *written);
};

// Returns an empty string on failure, since QVERIFY cannot be used in a function with a result;
// callers check for it. The source files stay in the station below "src", next to "sample.zip".
QString TestZipArchive::writeSampleArchive(const TemporaryStation &station)
{
    const QString a = station.writeFile(QStringLiteral("src/a.txt"), "alpha\n");
    const QString b = station.writeFile(QStringLiteral("src/b.bin"), values());
    QFile file(a);
    file.open(QIODevice::ReadWrite);
    // A fixed time lets the archive's time stamp be compared exactly. The seconds are even because
    // ZIP's MS-DOS time counts in steps of two: 8 survives the round trip, 7 would not.
    // setFileTime() needs the file open, hence the open() above.
    file.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)), QFileDevice::FileModificationTime);
    file.close();

    const QString archive = station.filePath(QStringLiteral("sample.zip"));
    Zip zip;
    if (!zip.CreateInMemory(utf8(archive)) || !zip.AddFile(utf8(a), "a.txt"))
        return {};
    // Given without a slash; the entry is expected back as "media/".
    zip.AddDirectory("media");
    // The capital B lets the reading tests tell a lookup that ignores case from one that compares
    // exactly.
    if (!zip.AddFile(utf8(b), "media/B.txt"))
        return {};
    // The archive is at its path only after Close(), so it has to come before the path is handed
    // to a reader.
    zip.Close();
    return archive;
}

void TestZipArchive::writtenArchiveOpensInPython()
{
    TemporaryStation station;
    const QString archive = writeSampleArchive(station);
    QVERIFY(!archive.isEmpty());

    const QByteArray bytes = station.readFile(QStringLiteral("sample.zip"));
    // The archive begins with 65537 zero bytes, and the signature of the first local file header
    // follows directly. The header_offset checked below is the same position as seen by Python.
    QCOMPARE(bytes.left(65537), QByteArray(65537, '\0'));
    QCOMPARE(bytes.mid(65537, 4), QByteArray("PK\x03\x04"));

    const QJsonObject python = inspect(archive);
    // testzip() gives None when every entry reads with the right CRC, which is null in JSON. A
    // missing key is undefined rather than null, so empty output from the script fails here as
    // well.
    QVERIFY(python.value(QLatin1String("testzip")).isNull());
    QCOMPARE(entryNames(python), QStringList({ "a.txt", "media/", "media/B.txt" }));

    const QJsonArray entries = python.value(QLatin1String("entries")).toArray();
    // 0 is the stored method. The default of -1 makes a missing key fail, where toInt() alone
    // would return the very 0 that is expected.
    for (const QJsonValue &entry : entries)
        QCOMPARE(entry.toObject().value(QLatin1String("compress_type")).toInt(-1), 0);
    const QJsonObject a = entries.at(0).toObject();
    QCOMPARE(a.value(QLatin1String("header_offset")).toInt(), 65537);
    QCOMPARE(a.value(QLatin1String("date_time")).toArray(), QJsonArray({ 2021, 3, 4, 5, 6, 8 }));
    QCOMPARE(entryContent(a), QByteArray("alpha\n"));
    QVERIFY(entries.at(1).toObject().value(QLatin1String("is_dir")).toBool());
    QCOMPARE(entries.at(1).toObject().value(QLatin1String("file_size")).toInt(-1), 0);
    QCOMPARE(entryContent(entries.at(2).toObject()), values());

    // Made on Unix, with ordinary modes, and the MS-DOS directory bit on the folder only.
    for (const QJsonValue &entry : entries) {
        const QJsonObject info = entry.toObject();
        const bool folder = info.value(QLatin1String("is_dir")).toBool();
        // 3 stands for Unix, which tells readers that the upper half of external_attr holds a Unix
        // file mode.
        QCOMPARE(info.value(QLatin1String("create_system")).toInt(-1), 3);
        // The mode sits in the upper 16 bits, and 0x10 is the MS-DOS directory bit. Compared as
        // double because the value for a file, 0100644 << 16 = 2175008768, is beyond the range of
        // int, and toInt() would return its default.
        QCOMPARE(info.value(QLatin1String("external_attr")).toDouble(),
            folder ? double((040755u << 16) | 0x10) : double(0100644u << 16));
        // These names are plain ASCII, so the UTF-8 flag that writerEdgeCases() expects for an
        // accented name is not set.
        QCOMPARE(info.value(QLatin1String("flag_bits")).toInt(-1), 0);
    }
}

void TestZipArchive::writtenArchiveReadsBack_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("from the file") << true;
    QTest::newRow("from bytes in memory") << false;
}

void TestZipArchive::writtenArchiveReadsBack()
{
    QFETCH(bool, fromFile);
    TemporaryStation station;
    const QString archive = writeSampleArchive(station);
    QVERIFY(!archive.isEmpty());

    Zip zip;
    {
        std::string bytes = station.readFile(QStringLiteral("sample.zip")).toStdString();
        // The second argument decides what the first one is: the path of an archive, or the
        // archive itself.
        QVERIFY(zip.Open(fromFile ? utf8(archive) : bytes, fromFile));
        // The caller's bytes may go as soon as Open() returns.
        std::fill(bytes.begin(), bytes.end(), '\0');
    }
    const std::vector<std::string> expected { "a.txt", "media/", "media/B.txt" };
    // Entries are listed in the order they were added, and a folder keeps its trailing slash.
    QVERIFY(zip.ListFiles() == expected);
    // A lookup ignores the case of ASCII letters but needs the full entry name: the path in front
    // of "B.txt" and the slash after "media" cannot be left out.
    QVERIFY(zip.contains("MEDIA/b.TXT"));
    QVERIFY(zip.contains("media/"));
    QVERIFY(!zip.contains("B.txt"));
    QVERIFY(!zip.contains("media"));

    // Starts with text in it, so the comparison below shows that GetFile() replaces the string
    // instead of appending to it.
    std::string content = "old";
    QVERIFY(zip.GetFile("Media/B.TXT", content));
    QCOMPARE(QByteArray::fromStdString(content), values());
    QVERIFY(zip.GetFile("a.txt", content));
    QCOMPARE(content, std::string("alpha\n"));

    // After Close() the object stays usable, but lookups find nothing, even for an entry that was
    // read just before.
    zip.Close();
    QVERIFY(!zip.contains("a.txt"));
    QVERIFY(!zip.GetFile("a.txt", content));
}

void TestZipArchive::writerEdgeCases()
{
    TemporaryStation station;
    const QString empty = station.writeFile(QStringLiteral("empty.txt"), QByteArray());
    const QString text = station.writeFile(QStringLiteral("text.txt"), "text");
    const QString archive = station.filePath(QStringLiteral("edges.zip"));

    Zip zip;
    // Nothing has been created yet, so there is no archive to add to.
    QVERIFY(!zip.AddFile(utf8(text), "before.txt"));
    // The folder of the archive has to exist. The failed attempt leaves the object free to create
    // another archive on the next line.
    QVERIFY(!zip.CreateInMemory(utf8(station.filePath(QStringLiteral("missing/edges.zip")))));
    QVERIFY(zip.CreateInMemory(utf8(archive)));
    // A second archive cannot be started while one is being written. The first goes on unharmed,
    // and "second.zip" must not exist afterwards.
    QVERIFY(!zip.CreateInMemory(utf8(station.filePath(QStringLiteral("second.zip")))));
    QVERIFY(!zip.AddFile(utf8(station.filePath(QStringLiteral("missing.txt"))), "missing.txt"));
    // A folder is refused as the source of a file entry, just like the missing file before it.
    QVERIFY(!zip.AddFile(utf8(station.path()), "a-folder"));
    // Opens, then fails on the first read, after the entry's header is written: the entry is taken back.
    QVERIFY(!zip.AddFile("/proc/self/mem", "unreadable.bin"));
    // Empty entry names and names starting with a slash are refused, even though the source file
    // itself is readable.
    QVERIFY(!zip.AddFile(utf8(text), ""));
    QVERIFY(!zip.AddFile(utf8(text), "/absolute.txt"));
    QVERIFY(zip.AddFile(utf8(empty), "empty.txt"));
    // AddDirectory() puts its own slash after the name it is given, so "media/" is stored as
    // "media//", and both readers below are expected to report it so.
    zip.AddDirectory("media/");
    QVERIFY(zip.AddFile(utf8(text), utf8(QStringLiteral("Pièce ü/text.txt"))));
    zip.Close();
    QVERIFY(!QFile::exists(station.filePath(QStringLiteral("second.zip"))));

    // The same Zip object has seen seven refused calls by now; the inspection shows that exactly
    // the three accepted entries are in the archive.
    const QJsonObject python = inspect(archive);
    QVERIFY(python.value(QLatin1String("testzip")).isNull());
    QCOMPARE(entryNames(python), QStringList({ "empty.txt", "media//", QStringLiteral("Pièce ü/text.txt") }));
    const QJsonArray entries = python.value(QLatin1String("entries")).toArray();
    QCOMPARE(entries.at(0).toObject().value(QLatin1String("file_size")).toInt(-1), 0);
    // Nothing is left of the refused entries: the first one kept starts right after the gap.
    QCOMPARE(entries.at(0).toObject().value(QLatin1String("header_offset")).toInt(), 65537);
    QCOMPARE(entryContent(entries.at(2).toObject()), QByteArray("text"));

    // Bit 11 of the flags says that the name is UTF-8. Without it a reader may decode the accented
    // letters with an older code page.
    QCOMPARE(entries.at(2).toObject().value(QLatin1String("flag_bits")).toInt(-1), 0x0800);

    // The object that wrote the archive now reads it: after Close() it can be used for either
    // purpose.
    QVERIFY(zip.Open(utf8(archive), true));
    QVERIFY(!zip.contains(utf8(QStringLiteral("PIÈCE Ü/TEXT.TXT")))); // only ASCII letters fold
    QVERIFY(zip.contains(utf8(QStringLiteral("PIèCE ü/TEXT.TXT"))));

    // Info-ZIP's unzip tests the archive and takes the names as UTF-8.
    const QString unzipProgram = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // Stands last on purpose: the checks with Python above have run by now, and a skip gives up
    // only the part that needs the program.
    if (unzipProgram.isEmpty())
        QSKIP("no unzip command on this machine");
    QProcess unzip;
    // -t reads the entries and checks their CRCs, -q keeps it quiet; an exit code of 0 means no
    // error and no warning.
    unzip.start(unzipProgram, { QStringLiteral("-tq"), archive });
    QVERIFY(unzip.waitForFinished(30000));
    QCOMPARE(unzip.exitCode(), 0);
    // -Z1 prints bare entry names, one per line. The QProcess can be started again because the
    // first run has finished.
    unzip.start(unzipProgram, { QStringLiteral("-Z1"), archive });
    QVERIFY(unzip.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList({ "empty.txt", "media//", QStringLiteral("Pièce ü/text.txt") }));
}

void TestZipArchive::archiveAppearsOnClose()
{
    TemporaryStation station;
    const QString text = station.writeFile(QStringLiteral("text.txt"), "text");
    const QString archive = station.writeFile(QStringLiteral("kept.zip"), "the older archive");
    {
        Zip zip;
        QVERIFY(zip.CreateInMemory(utf8(archive)));
        QVERIFY(zip.AddFile(utf8(text), "text.txt"));
        // While the new archive is being written, its path still holds the older file, complete
        // and unchanged. The replacement happens only at the end, here in the destructor.
        QCOMPARE(station.readFile(QStringLiteral("kept.zip")), QByteArray("the older archive"));
        // The destructor completes the archive as Close() does.
    }
    QCOMPARE(entryNames(inspect(archive)), QStringList({ "text.txt" }));
    // Hidden files are listed too, so a temporary file left beside the archive would make this
    // fail.
    QCOMPARE(QDir(station.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "kept.zip", "text.txt" }));
}

void TestZipArchive::foreignArchivesRead()
{
    TemporaryStation station;
    Zip zip;
    // The same object later opens "tree.zip" without a Close() in between: a new Open() replaces
    // the archive that was open.
    QVERIFY(zip.Open(utf8(makeFixture(station, QStringLiteral("deflated"))), true));
    const std::vector<std::string> expected { "readme.txt", "data/values.bin", utf8(QStringLiteral("Pièce/über.txt")) };
    QVERIFY(zip.ListFiles() == expected);
    std::string content;
    QVERIFY(zip.GetFile("README.TXT", content));
    QCOMPARE(QByteArray::fromStdString(content), readme());
    QVERIFY(zip.GetFile("data/values.bin", content));
    QCOMPARE(QByteArray::fromStdString(content), values());
    // Only the ASCII letters differ in case from the stored name; the accented ones keep theirs,
    // because they are compared as they are.
    QVERIFY(zip.GetFile(utf8(QStringLiteral("pièce/üBER.TXT")), content));
    QCOMPARE(QString::fromStdString(content), QStringLiteral("grüße"));

    const QString zipProgram = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zipProgram.isEmpty())
        QSKIP("no zip command on this machine");
    station.writeFile(QStringLiteral("tree/notes/one.txt"), readme());
    QProcess process;
    // zip stores names as given on its command line, so running it in the station makes them start
    // with "tree/".
    process.setWorkingDirectory(station.path());
    process.start(
        zipProgram, { QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("tree.zip"), QStringLiteral("tree") });
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(zip.Open(utf8(station.filePath(QStringLiteral("tree.zip"))), true));
    // zip -r records folders as entries of their own, so "tree/notes/" can be found although no
    // file has that name.
    QVERIFY(zip.contains("tree/notes/"));
    QVERIFY(zip.GetFile("tree/notes/one.txt", content));
    QCOMPARE(QByteArray::fromStdString(content), readme());
}

void TestZipArchive::openFailures()
{
    TemporaryStation station;
    const QString sample = writeSampleArchive(station);
    // Longer than the 65557 bytes that an end record takes with the longest possible comment (22 +
    // 65535), so the file is larger than the part of an archive in which that record can lie.
    const QString notZip = station.writeFile(QStringLiteral("not.zip"), QByteArray(70000, 'x'));

    Zip zip;
    // Opened successfully first, so that the checks after the failure show that the entries of the
    // previous archive are gone and not still offered.
    QVERIFY(zip.Open(utf8(sample), true));
    QVERIFY(!zip.Open(utf8(station.filePath(QStringLiteral("missing.zip"))), true));
    QVERIFY(zip.ListFiles().empty());
    QVERIFY(!zip.contains("a.txt"));
    QVERIFY(!zip.Open(utf8(notZip), true));
    QVERIFY(!zip.Open("not an archive", false));
    QVERIFY(!zip.Open(std::string(), false));
    QVERIFY(!zip.contains("a.txt"));

    // A failed Open() leaves the object usable.
    QVERIFY(zip.Open(station.readFile(QStringLiteral("sample.zip")).toStdString(), false));
    QVERIFY(zip.contains("a.txt"));
}

void TestZipArchive::extractFile()
{
    TemporaryStation station;
    Zip zip;
    QVERIFY(zip.Open(utf8(makeFixture(station, QStringLiteral("deflated"))), true));
    // An existing destination file is replaced; its older text must not survive in part.
    const QString existing = station.writeFile(QStringLiteral("out/readme.txt"), "to be replaced");

    StandardErrorCapture errors;
    QVERIFY(zip.extractFile("Readme.txt", utf8(existing)));
    // The folder "new" does not exist yet, and extractFile() creates it. It makes only this one
    // level: a row of extractFileErrors_data() shows that two missing levels fail.
    QVERIFY(zip.extractFile("data/values.bin", utf8(station.filePath(QStringLiteral("new/values.bin")))));
    // Success writes nothing on the standard error stream. Calling lines() here also ends the
    // capture before the file checks.
    QCOMPARE(errors.lines(), QStringList());

    QCOMPARE(station.readFile(QStringLiteral("out/readme.txt")), readme());
    QCOMPARE(station.readFile(QStringLiteral("new/values.bin")), values());
    // The complete list of the station's files, so a temporary file left by either extraction
    // would show.
    QCOMPARE(filesBelow(station.path()), QStringList({ "deflated.zip", "new/values.bin", "out/readme.txt" }));
}

void TestZipArchive::extractFileErrors_data()
{
    // "%1" in a destination or a line stands for the temporary folder of the case.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QStringList>("lines");

    // No fixture is named, so the test calls extractFile() on a Zip that was never opened.
    QTest::newRow("nothing open") << QString() << "data.txt"
                                  << "%1/data.txt" << QStringList { QStringLiteral("Archive ZIP non valide.") };
    QTest::newRow("unknown entry") << "stored"
                                   << "nope.txt"
                                   << "%1/nope.txt"
                                   << QStringList { QStringLiteral("Fichier 'nope.txt' non trouvé dans l'archive.") };
    // Both "one" and "two" are missing, and only one level is created. Error 2 is ENOENT on Linux,
    // and the message names the folder, not the file.
    QTest::newRow("destination two missing levels deep")
        << "stored"
        << "data.txt"
        << "%1/one/two/data.txt"
        << QStringList { QStringLiteral(
               "Impossible de créer le répertoire d'extraction: %1/one/two (Code d'erreur: 2)") };
    // 11 is libzip's ZIP_ER_OPEN. This code brings a second line with advice, which the CRC error
    // below does not have.
    QTest::newRow("destination is a folder")
        << "stored"
        << "data.txt"
        << "%1"
        << QStringList { QStringLiteral("Échec de l'extraction du fichier 'data.txt' vers '%1'. Code d'erreur: 11"),
               QStringLiteral("Impossible d'ouvrir le fichier de destination en écriture. Vérifiez les permissions.") };
    // 7 is libzip's ZIP_ER_CRC. The destination is one missing level deep, so the failure comes
    // from the contents and not from the path.
    QTest::newRow("wrong CRC")
        << "crc"
        << "data.txt"
        << "%1/out/data.txt"
        << QStringList { QStringLiteral(
               "Échec de l'extraction du fichier 'data.txt' vers '%1/out/data.txt'. Code d'erreur: 7") };
}

void TestZipArchive::extractFileErrors()
{
    QFETCH(QString, fixture);
    QFETCH(QString, entry);
    QFETCH(QString, destination);
    QFETCH(QStringList, lines);

    TemporaryStation archives;
    // Kept apart from the archives, so that after a failure this folder must hold no file at all.
    TemporaryStation target;
    Zip zip;
    if (fixture == QLatin1String("stored")) {
        QVERIFY(zip.Open(utf8(makeFixture(archives, fixture)), true));
    } else if (fixture == QLatin1String("crc")) {
        // Read into memory to be changed; the altered archive is then opened from these bytes and
        // not from the file.
        QByteArray bytes = archives.readFile(QFileInfo(makeFixture(archives, QStringLiteral("stored"))).fileName());
        const int at = bytes.indexOf(c_stored);
        QVERIFY(at > 0);
        // Turns "hello" into "jello" in the stored data while the recorded CRC stays as it was.
        // The archive still opens, because the mismatch comes out only when the entry is read.
        bytes[at] = 'j';
        QVERIFY(zip.Open(bytes.toStdString(), false));
    }

    StandardErrorCapture errors;
    // replace() changes the string it is called on, so it works on a copy, which leaves the
    // fetched value as the row gave it.
    QVERIFY(!zip.extractFile(utf8(entry), utf8(QString(destination).replace(QLatin1String("%1"), target.path()))));
    QStringList expected;
    for (const QString &line : qAsConst(lines))
        expected << QString(line).replace(QLatin1String("%1"), target.path());
    QCOMPARE(errors.lines(), expected);
    // No partial file, and no temporary one either.
    QCOMPARE(filesBelow(target.path()), QStringList());
}

void TestZipArchive::wrongCrcIsNotRead()
{
    TemporaryStation station;
    QByteArray bytes = station.readFile(QFileInfo(makeFixture(station, QStringLiteral("stored"))).fileName());
    const int at = bytes.indexOf(c_stored);
    QVERIFY(at > 0);

    Zip zip;
    std::string content = "untouched";
    // The unchanged bytes are read first, so the failure further down can only come from the one
    // bit changed in between.
    QVERIFY(zip.Open(bytes.toStdString(), false));
    QVERIFY(zip.GetFile("data.txt", content));
    QCOMPARE(QByteArray::fromStdString(content), c_stored);

    // Flips one bit of the fourth character: 'l' is 0x6c, and 0x6c ^ 0x20 = 0x4c is 'L', which
    // makes "helLo". Length and structure stay the same, so nothing but the CRC can tell.
    bytes[at + 3] = char(bytes.at(at + 3) ^ 0x20);
    const QString damaged = station.writeFile(QStringLiteral("damaged.zip"), bytes);
    content = "untouched";
    QVERIFY(zip.Open(utf8(damaged), true));
    QVERIFY(!zip.GetFile("data.txt", content));
    // On failure GetFile() leaves the caller's string as it was, so neither the damaged contents
    // nor an empty string can be taken for a result. The same holds for an unknown name below.
    QCOMPARE(content, std::string("untouched"));
    QVERIFY(!zip.GetFile("other.txt", content));
    QCOMPARE(content, std::string("untouched"));

    const QString destination = station.filePath(QStringLiteral("out"));
    // Unzip() leaves the unreadable entry out of its result and keeps no file of it.
    QVERIFY(Zip::Unzip(utf8(damaged), utf8(destination), std::string()).empty());
    QCOMPARE(filesBelow(destination), QStringList());
}

// Stored and deflated only: a few hundred bytes of bzip2 unpack into gigabytes.
void TestZipArchive::otherCompressionMethodsAreNotRead()
{
    TemporaryStation station;
    const QString archive = makeFixture(station, QStringLiteral("other-methods"));

    Zip zip;
    // An unsupported method does not stop an archive from opening or from being listed; the
    // refusal comes entry by entry, when one is read.
    QVERIFY(zip.Open(utf8(archive), true));
    QVERIFY(zip.ListFiles() == std::vector<std::string>({ "readme.txt", "bzip2.txt", "lzma.txt" }));
    std::string content;
    QVERIFY(zip.GetFile("readme.txt", content));
    QCOMPARE(QByteArray::fromStdString(content), readme());
    for (const char *name : { "bzip2.txt", "lzma.txt" }) {
        content = "untouched";
        QVERIFY2(!zip.GetFile(name, content), name);
        QCOMPARE(content, std::string("untouched"));
        // Keeps the expected error lines out of the test's output. A new capture for each name
        // ends with the loop body.
        StandardErrorCapture errors;
        QVERIFY2(!zip.extractFile(name, utf8(station.filePath(QStringLiteral("one/")) + name)), name);
        QVERIFY(!QFileInfo::exists(station.filePath(QStringLiteral("one/")) + name));
    }

    const QString destination = station.filePath(QStringLiteral("out"));
    // Unzip() skips the two entries it cannot read and still extracts the third, instead of
    // refusing the archive as a whole.
    QCOMPARE(paths(Zip::Unzip(utf8(archive), utf8(destination), std::string())),
        QStringList { destination + QStringLiteral("/readme.txt") });
    QCOMPARE(filesBelow(destination), QStringList { QStringLiteral("readme.txt") });
}

void TestZipArchive::entriesTooLargeForMemoryAreNotRead()
{
    TemporaryStation station;
    Zip zip;
    QVERIFY(zip.Open(utf8(makeFixture(station, QStringLiteral("oversized"))), true));
    std::string content = "untouched";
    QVERIFY(!zip.GetFile("big.bin", content));
    QCOMPARE(content, std::string("untouched"));
    // The bound applies to a single entry: the small one in the same archive can still be read
    // after the refusal.
    QVERIFY(zip.GetFile("data.txt", content));
    QCOMPARE(QByteArray::fromStdString(content), c_stored);
    // Written to a file, the entry is read whole.
    QVERIFY(zip.extractFile("big.bin", utf8(station.filePath(QStringLiteral("big.bin")))));
    // One byte above the constant is the smallest size that GetFile() must refuse, so the refusal
    // above is tested right at the boundary.
    QCOMPARE(QFileInfo(station.filePath(QStringLiteral("big.bin"))).size(), Zip::c_largestEntryInMemory + 1);
}

void TestZipArchive::readDamaged(
    const TemporaryStation &station, const QByteArray &bytes, bool *opened, QStringList *written)
{
    const QString archive = station.writeFile(QStringLiteral("damaged.zip"), bytes);
    const QString destination = station.filePath(QStringLiteral("out"));
    // Callers use one station for many archives. What an earlier call extracted would otherwise
    // turn up in the listing at the end as a file nobody reported.
    QDir(destination).removeRecursively();

    Zip fromFile;
    Zip fromBytes;
    *opened = fromFile.Open(utf8(archive), true);
    // A file and the same bytes in memory must be judged alike; whether the damaged archive opens
    // at all is left to the caller.
    QCOMPARE(fromBytes.Open(bytes.toStdString(), false), *opened);
    QVERIFY(fromFile.ListFiles() == fromBytes.ListFiles());
    // Runs zero times when the archive did not open. A read may fail here, as long as it fails
    // both ways and leaves both strings equal.
    for (const std::string &name : fromFile.ListFiles()) {
        std::string first;
        std::string second;
        QCOMPARE(fromFile.GetFile(name, first), fromBytes.GetFile(name, second));
        QVERIFY(first == second);
    }

    *written = paths(Zip::Unzip(utf8(archive), utf8(destination), std::string()));
    // The archive itself lies in the station too, so it belongs in the expected list before any
    // extracted file is added.
    QStringList reported { QStringLiteral("damaged.zip") };
    for (const QString &path : qAsConst(*written)) {
        // Checked on the path as returned, before relativeFilePath() rewrites it for the
        // comparison.
        QVERIFY2(path.startsWith(destination + QLatin1Char('/')), qPrintable(path));
        reported << QDir(station.path()).relativeFilePath(path);
    }
    // The listing names a file once, so a path reported for more than one entry must count only
    // once here.
    reported.removeDuplicates();
    reported.sort();
    // Nothing but the files reported, all of them below the destination.
    QCOMPARE(filesBelow(station.path()), reported);
}

void TestZipArchive::damagedArchives()
{
    TemporaryStation sources;
    QVERIFY(!writeSampleArchive(sources).isEmpty());
    const QByteArray written = sources.readFile(QStringLiteral("sample.zip"));
    const QByteArray deflated
        = sources.readFile(QFileInfo(makeFixture(sources, QStringLiteral("deflated"))).fileName());

    TemporaryStation station;
    bool opened = false;
    QStringList extracted;
    // Cut anywhere, an archive loses its end record: it does not open, and nothing is extracted.
    for (const QByteArray &whole : { written, deflated }) {
        // An end record without a comment takes 22 bytes. The lengths near the end thus cut one
        // byte more than the record, exactly the record, and only its last byte. In the archive
        // written by Zip, the lengths from 1 to 100 leave nothing but zeros of its leading gap.
        for (const int length : { 0, 1, 21, 22, 100, int(whole.size() / 2), int(whole.size() - 23),
                 int(whole.size() - 22), int(whole.size() - 1) }) {
            readDamaged(station, whole.left(length), &opened, &extracted);
            // A failed check inside readDamaged() returns only from that function, so the test has
            // to ask for it and stop by itself.
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(!opened, qPrintable(QStringLiteral("opened when cut to %1 bytes").arg(length)));
            QCOMPARE(extracted, QStringList());
        }
    }

    // An entry whose local header puts its data past the end of the file cannot be read; the others still can.
    QByteArray pastTheEnd = written;
    // A local file header has 30 fixed bytes in front of the name. indexOf() finds the first
    // occurrence, which is the local header, as the central directory stands behind all entries.
    // The two checks below confirm the position before anything is overwritten.
    const int header = pastTheEnd.indexOf("media/B.txt") - 30;
    QVERIFY(header > 65537);
    QCOMPARE(pastTheEnd.mid(header, 4), QByteArray("PK\x03\x04"));
    // With 65535 bytes of extra field, the data of this entry would start near offset 131000, in
    // an archive of about 71000 bytes.
    pastTheEnd.replace(header + 28, 2, "\xff\xff"); // length of the extra field
    readDamaged(station, pastTheEnd, &opened, &extracted);
    if (QTest::currentTestFailed())
        return;
    // The central directory is unchanged, so the archive opens and lists the entry; only reading
    // it fails.
    QVERIFY(opened);
    QCOMPARE(extracted, QStringList({ station.filePath(QStringLiteral("out/a.txt")) }));
    Zip zip;
    std::string content;
    QVERIFY(zip.Open(pastTheEnd.toStdString(), false));
    QVERIFY(zip.GetFile("a.txt", content));
    QVERIFY(!zip.GetFile("media/B.txt", content));

    // Garbage anywhere, and above all in the central directory and the end record, is survived.
    QRandomGenerator random(7);
    for (const QByteArray &whole : { written, deflated }) {
        for (int variant = 0; variant < 40; ++variant) {
            QByteArray bytes = whole;
            // Odd variants change bytes anywhere, even ones only the last 600, where the central
            // directory and the end record lie. std::max() keeps the start valid for an archive
            // shorter than that.
            const int from = variant % 2 ? 0 : std::max(0, int(bytes.size()) - 600);
            // The upper bound is excluded: between 1 and 8 bytes are changed.
            const int changes = random.bounded(1, 9);
            for (int change = 0; change < changes; ++change)
                bytes[random.bounded(from, int(bytes.size()))] = char(random.bounded(256));
            // Neither result is checked here, as random damage may or may not leave a readable
            // archive. What counts are the checks within readDamaged() and that the calls return.
            readDamaged(station, bytes, &opened, &extracted);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestZipArchive::unzipExtractsFileEntries()
{
    TemporaryStation station;
    const QString archive = writeSampleArchive(station);
    // Two levels that do not exist: unlike extractFile(), Unzip() makes the whole path.
    const QString destination = station.filePath(QStringLiteral("out/deeper"));

    StandardErrorCapture errors;
    // The third argument has no effect on the result; the other calls pass an empty string.
    const QStringList written = paths(Zip::Unzip(utf8(archive), utf8(destination), "ignored"));
    QCOMPARE(errors.lines(), QStringList());
    // Only files are reported, in the order of the archive. The entry "media/" is not among them,
    // although the folder exists for the sake of B.txt.
    QCOMPARE(written, QStringList({ destination + "/a.txt", destination + "/media/B.txt" }));
    QCOMPARE(station.readFile(QStringLiteral("out/deeper/a.txt")), QByteArray("alpha\n"));
    QCOMPARE(station.readFile(QStringLiteral("out/deeper/media/B.txt")), values());

    const QString foreign = makeFixture(station, QStringLiteral("deflated"));
    const QString second = station.filePath(QStringLiteral("second"));
    QCOMPARE(paths(Zip::Unzip(utf8(foreign), utf8(second), std::string())),
        QStringList(
            { second + "/readme.txt", second + "/data/values.bin", second + QStringLiteral("/Pièce/über.txt") }));
    QCOMPARE(station.readFile(QStringLiteral("second/readme.txt")), readme());

    // Extracted files are made like any new file, not with the owner-only mode of a temporary one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The keyword is needed because stat is also the name of the function, and the braces set all
    // fields to zero.
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(second + QStringLiteral("/readme.txt")).constData(), &status), 0);
    // The process mask decides the mode: with 022 this expects 0666 & ~022 = 0644, where a file
    // from QTemporaryFile would have 0600. The mask can be read only by setting it, which is why
    // it was changed and put back at once.
    QCOMPARE(status.st_mode & 0777, 0666 & ~mask);
}

void TestZipArchive::unzipStaysInsideDestination()
{
    TemporaryStation station;
    const QString archive = makeFixture(station, QStringLiteral("hostile"));
    // Two levels below the station, so that a file written one or two folders above the
    // destination would still appear in the station's listing.
    const QString destination = station.filePath(QStringLiteral("sandbox/dest"));
    // A file of this name may already exist on the machine, so the test compares before and after
    // instead of demanding that there be none.
    const bool absoluteExisted = QFile::exists(QStringLiteral("/abs.txt"));

    const QStringList written = paths(Zip::Unzip(utf8(archive), utf8(destination), std::string()));
    // One entry is extracted and the rest are skipped; their names do not make Unzip() give up the
    // archive.
    QCOMPARE(written, QStringList({ destination + "/ok/a.txt" }));
    QCOMPARE(station.readFile(QStringLiteral("sandbox/dest/ok/a.txt")), QByteArray("fine"));
    QCOMPARE(filesBelow(station.path()), QStringList({ "hostile.zip", "sandbox/dest/ok/a.txt" }));
    // Folders do not appear in filesBelow(), so this one is looked for by itself.
    QVERIFY(!QFileInfo::exists(destination + "/dir"));
    QCOMPARE(QFile::exists(QStringLiteral("/abs.txt")), absoluteExisted);
}

void TestZipArchive::unzipDoesNotFollowLinksOut()
{
    TemporaryStation station;
    const QString archive = makeFixture(station, QStringLiteral("through-link"));
    const QString outside = station.makeFolder(QStringLiteral("outside"));
    const QString destination = station.makeFolder(QStringLiteral("dest"));
    // The destination already contains a link to a folder outside it, and below one to a file
    // outside. Writing through either would change something that does not belong to the
    // destination.
    QVERIFY(QFile::link(outside, destination + "/link"));
    const QString victim = station.writeFile(QStringLiteral("victim.txt"), "untouched");
    QVERIFY(QFile::link(victim, destination + "/file-link"));

    QCOMPARE(
        paths(Zip::Unzip(utf8(archive), utf8(destination), std::string())), QStringList({ destination + "/kept.txt" }));
    // Lists folders as well as files, so even an empty folder made through the link would be
    // noticed.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(station.readFile(QStringLiteral("victim.txt")), QByteArray("untouched"));
}

void TestZipArchive::unzipNothing_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("destination");

    QTest::newRow("missing archive") << QString() << "dest";
    QTest::newRow("directory entries only") << "directories"
                                            << "dest";
    QTest::newRow("no destination") << "stored" << QString();
}

void TestZipArchive::unzipNothing()
{
    QFETCH(QString, fixture);
    QFETCH(QString, destination);

    TemporaryStation station;
    const QString archive
        = fixture.isEmpty() ? station.filePath(QStringLiteral("missing.zip")) : makeFixture(station, fixture);
    const QString target = destination.isEmpty() ? QString() : station.filePath(destination);

    StandardErrorCapture errors;
    // An empty result is the only sign in these cases: nothing is written on the standard error
    // stream, as the next line checks.
    QVERIFY(Zip::Unzip(utf8(archive), utf8(target), std::string()).empty());
    QCOMPARE(errors.lines(), QStringList());
    // Folders are made only for the files in them, so an archive of directory entries alone must
    // not leave "a" behind.
    QVERIFY(!QFileInfo::exists(station.filePath(QStringLiteral("dest/a"))));
}

void TestZipArchive::unzipKeepsWithinItsLimits_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qlonglong>("largestEntry");
    QTest::addColumn<qlonglong>("largestTotal");
    //! Empty when the archive is extracted.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("extracted");

    const qlonglong mib = 1024 * 1024;
    const qlonglong entryDefault = ZipExtractionLimits::c_defaultLargestEntry;
    const qlonglong totalDefault = ZipExtractionLimits::c_defaultLargestTotal;
    // Both lists are in sorted order, because the test compares them with sorted results: "three"
    // stands before "two".
    const QStringList bomb { "first.txt", "last.txt", "media/deep/zeros.bin" };
    const QStringList three { "one/zeros.bin", "three/zeros.bin", "two/zeros.bin" };
    QTest::newRow("entry claiming too much") << "bomb" << mib << totalDefault
                                             << "entry 'media/deep/zeros.bin' claims 2097152 bytes, more than the "
                                                "limit of 1048576 bytes"
                                             << QStringList();
    // It claims 1000 bytes: only the count while inflating stops it, after the first entry was written.
    QTest::newRow("entry lying about its size")
        << "lying-bomb" << mib << totalDefault
        << "entry 'media/deep/zeros.bin' unpacks into more than the limit of 1048576 bytes" << QStringList();
    // Each entry has 614400 bytes and fits the entry limit of 1048576, but two of them already
    // make 1228800.
    QTest::newRow("entries claiming too much together")
        << "three-zeros" << mib << mib << "the entries claim more than the limit of 1048576 bytes together"
        << QStringList();
    // Here the claimed sizes give no reason to refuse, so the count while unpacking decides: the
    // total passes the limit within the second entry, and the message names that one.
    QTest::newRow("entries lying about their sizes")
        << "lying-three-zeros" << mib << mib
        << "the entries unpack into more than the limit of 1048576 bytes together, at entry 'two/zeros.bin'"
        << QStringList();
    QTest::newRow("lying entry within the defaults") << "lying-bomb" << entryDefault << totalDefault << QString()
                                                     << bomb;
    // The same archive with room for it: 3 * 614400 = 1843200 bytes stay below the total of
    // 2097152.
    QTest::newRow("entries within their limits") << "lying-three-zeros" << mib << 2 * mib << QString() << three;
}

// Whatever the archive claims, an extraction writes no more than its limits,
// and a refused one takes back every file and folder it made.
void TestZipArchive::unzipKeepsWithinItsLimits()
{
    QFETCH(QString, fixture);
    QFETCH(qlonglong, largestEntry);
    QFETCH(qlonglong, largestTotal);
    QFETCH(QString, refusal);
    QFETCH(QStringList, extracted);

    TemporaryStation station;
    const QString archive = makeFixture(station, fixture);
    // The folder "out" exists before the extraction and holds a file, while "dest" and "inner" do
    // not. A refused extraction has to remove the two folders it made and stop at the one it
    // found.
    station.writeFile(QStringLiteral("out/kept.txt"), "older");
    const QString destination = station.filePath(QStringLiteral("out/dest/inner"));

    // Announces the one warning of a refusal; Qt Test fails the row if it does not come. Names and
    // text are escaped because they contain dots, which would otherwise match any character, and
    // the $ makes sure that nothing follows the reason.
    if (!refusal.isEmpty())
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("Zip::Unzip: archive .*%1 refused: %2$")
                                   .arg(QRegularExpression::escape(QFileInfo(archive).fileName()),
                                       QRegularExpression::escape(refusal))));
    ZipExtractionLimits limits;
    limits.largestEntry = largestEntry;
    limits.largestTotal = largestTotal;
    // Preset so that a successful extraction can be seen to leave the caller's string alone.
    std::string error = "untouched";
    const QStringList written = paths(Zip::Unzip(utf8(archive), utf8(destination), std::string(), limits, &error));

    QStringList expected;
    for (const QString &name : qAsConst(extracted))
        expected << destination + QLatin1Char('/') + name;
    QStringList sortedWritten = written;
    // Unzip() reports in the order of the archive, the expected names are sorted.
    sortedWritten.sort();
    QCOMPARE(sortedWritten, expected);
    if (refusal.isEmpty()) {
        QCOMPARE(QString::fromStdString(error), QStringLiteral("untouched"));
        QCOMPARE(filesBelow(destination), extracted);
        // The true size, not the claimed one.
        for (const QString &path : written) {
            if (path.endsWith(QLatin1String("zeros.bin")))
                QCOMPARE(QFileInfo(path).size(), fixture == QLatin1String("lying-bomb") ? 2 * 1024 * 1024 : 600 * 1024);
        }
        return;
    }
    QCOMPARE(QString::fromStdString(error), refusal);
    QStringList left { QFileInfo(archive).fileName(), QStringLiteral("out/kept.txt") };
    // The order depends on the fixture's name: "bomb.zip" sorts before "out/kept.txt",
    // "three-zeros.zip" after it.
    left.sort();
    QCOMPARE(filesBelow(station.path()), left);
    // The file listing cannot show empty folders, so their removal is checked here.
    QVERIFY(!QFileInfo::exists(station.filePath(QStringLiteral("out/dest"))));
}

void TestZipArchive::unzipTakenBackPutsBackWhatItReplaced_data()
{
    QTest::addColumn<qlonglong>("largestEntry");
    QTest::addColumn<bool>("extracted");
    // The lying entry comes last: both text files are written over before it is refused.
    QTest::newRow("refused after writing over") << qlonglong(1024 * 1024) << false;
    QTest::newRow("extracted over") << qlonglong(ZipExtractionLimits::c_defaultLargestEntry) << true;
}

// An archive taken back leaves the files it wrote over as they were, and an
// extraction that stands leaves nothing of them behind.
void TestZipArchive::unzipTakenBackPutsBackWhatItReplaced()
{
    QFETCH(qlonglong, largestEntry);
    QFETCH(bool, extracted);

    TemporaryStation station;
    const QString archive = makeFixture(station, QStringLiteral("lying-bomb"));
    // Stands where the archive has an entry of the same name and is written over; "mine.txt" below
    // has no counterpart in the archive and must stay in both rows.
    station.writeFile(QStringLiteral("dest/first.txt"), "older first");
    station.writeFile(QStringLiteral("dest/mine.txt"), "not in the archive");
    const QString destination = station.filePath(QStringLiteral("dest"));
    // Python refuses to read the lying entry: the first one is read from the honest archive it was made from.
    const QByteArray fromArchive = entryContent(inspect(makeFixture(station, QStringLiteral("bomb")))
                                                    .value(QLatin1String("entries"))
                                                    .toArray()
                                                    .at(0)
                                                    .toObject());
    // Without this, a failed lookup in the JSON would make the test expect an empty file.
    QVERIFY(!fromArchive.isEmpty());

    if (!extracted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Zip::Unzip: archive .* refused: ")));
    // Only the entry limit is set; the total keeps its default and plays no part in the refusal.
    ZipExtractionLimits limits;
    limits.largestEntry = largestEntry;
    const QStringList written = paths(Zip::Unzip(utf8(archive), utf8(destination), std::string(), limits));

    QCOMPARE(written.isEmpty(), !extracted);
    QCOMPARE(station.readFile(QStringLiteral("dest/first.txt")),
        extracted ? fromArchive : QByteArray("older first"));
    QCOMPARE(station.readFile(QStringLiteral("dest/mine.txt")), QByteArray("not in the archive"));
    const QStringList expected = extracted
        ? QStringList { "first.txt", "last.txt", "media/deep/zeros.bin", "mine.txt" }
        : QStringList { "first.txt", "mine.txt" };
    // After a refusal "last.txt" is gone again, as it did not exist before. In both rows, a copy
    // kept of the replaced file would show up here as an extra name.
    QCOMPARE(filesBelow(destination), expected);
}

void TestZipArchive::extractFileKeepsWithinItsLimit_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qlonglong>("largestEntry");
    QTest::addColumn<qlonglong>("largestTotal");
    QTest::addColumn<bool>("extracted");

    const qlonglong mib = 1024 * 1024;
    const qlonglong gib = 1024 * mib;
    QTest::newRow("claiming too much") << "bomb" << mib << gib << false;
    QTest::newRow("lying about its size") << "lying-bomb" << mib << gib << false;
    // extractFile() writes a single entry, yet the limit for the total applies as well: of 1 GiB
    // and 1 MiB the smaller one counts.
    QTest::newRow("the smaller bound holds") << "lying-bomb" << gib << mib << false;
    // The entry unpacks into exactly 2 MiB, so a size equal to the limit is still accepted.
    QTest::newRow("within the limit") << "lying-bomb" << 2 * mib << 2 * mib << true;
}

void TestZipArchive::extractFileKeepsWithinItsLimit()
{
    QFETCH(QString, fixture);
    QFETCH(qlonglong, largestEntry);
    QFETCH(qlonglong, largestTotal);
    QFETCH(bool, extracted);

    TemporaryStation station;
    Zip zip;
    QVERIFY(zip.Open(utf8(makeFixture(station, fixture)), true));
    // An older file at the destination shows whether a refused extraction touches it: the new
    // contents may take its place only once they are complete.
    const QString destination = station.writeFile(QStringLiteral("out/zeros.bin"), "older");
    ZipExtractionLimits limits;
    limits.largestEntry = largestEntry;
    limits.largestTotal = largestTotal;

    StandardErrorCapture errors;
    QCOMPARE(zip.extractFile("media/deep/zeros.bin", utf8(destination), limits), extracted);
    const QStringList lines = errors.lines();
    if (extracted) {
        QCOMPARE(lines, QStringList());
        QCOMPARE(QFileInfo(destination).size(), 2 * 1024 * 1024);
        return;
    }
    // A general line with the error code, then one with the reason.
    QCOMPARE(lines.size(), 2);
    // libzip's ZIP_ER_INCONS: the archive is inconsistent.
    QVERIFY2(lines.first().endsWith(QStringLiteral("Code d'erreur: 21")), qPrintable(lines.first()));
    // The number can be fixed because in all three refused rows the smaller of the two limits is 1
    // MiB.
    QCOMPARE(lines.last(), QStringLiteral("Le fichier décompressé dépasserait la taille autorisée de 1048576 octets."));
    QCOMPARE(station.readFile(QStringLiteral("out/zeros.bin")), QByteArray("older"));
    // The partly unpacked data must not remain beside the older file.
    QCOMPARE(filesBelow(station.filePath(QStringLiteral("out"))), QStringList { QStringLiteral("zeros.bin") });
}

void TestZipArchive::compressBuffer_data()
{
    QTest::addColumn<QByteArray>("input");

    QRandomGenerator random(42);
    QByteArray noise(64 * 1024, '\0');
    // fillRange() counts 32-bit words: 65536 bytes are 16384 of them. The fixed seed keeps the
    // noise the same in each run.
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);

    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("short text") << QByteArray("station");
    QTest::newRow("repetitive") << readme().repeated(10);
    QTest::newRow("incompressible") << noise;
}

void TestZipArchive::compressBuffer()
{
    QFETCH(QByteArray, input);

    // The spare 1024 bytes are needed where the stream is longer than the input: noise does not
    // shrink, and even an empty input gives a stream of a few bytes.
    QByteArray output(input.size() + 1024, '\0');
    const int written
        = Zip::CompressBuffer(input.constData(), quint64(input.size()), output.data(), quint64(output.size()));
    QVERIFY(written > 0);
    QCOMPARE(rawInflate(output.left(written), input.size()), input);

    // Exactly the room the stream needs is enough.
    QByteArray exact(written + 8, '\x5a');
    QCOMPARE(Zip::CompressBuffer(input.constData(), quint64(input.size()), exact.data(), quint64(written)), written);
    QCOMPARE(exact.left(written), output.left(written));
    QCOMPARE(exact.mid(written), QByteArray(8, '\x5a'));

    // One byte short of the stream, or no room at all: refused, and nothing written beyond the capacity.
    QByteArray tight(written + 8, '\x5a');
    QCOMPARE(Zip::CompressBuffer(input.constData(), quint64(input.size()), tight.data(), quint64(written - 1)), -1);
    // The capacity was one byte less, so the untouched part is one byte longer: (written + 8) -
    // (written - 1) = 9. What lies before it may have been overwritten by the refused attempt and
    // is not checked.
    QCOMPARE(tight.mid(written - 1), QByteArray(9, '\x5a'));
    QCOMPARE(Zip::CompressBuffer(input.constData(), quint64(input.size()), nullptr, 0), -1);
}

// Needs only a QCoreApplication, so the tests run without a display. The moc output is included
// below because the class with Q_OBJECT is defined in a .cpp file and its generated code has to
// see that definition.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_zip_archive.moc"
