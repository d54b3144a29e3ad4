/*
 * Drives the one shared trace manager through init() and logInFile(), then looks at the files it
 * left in a temporary folder. The manager outlives the cases, so settings that a case does not
 * pass can carry over from an earlier one. File names hold a time stamp in milliseconds, which is
 * why cases that need a second file wait between lines.
 */
#include <trace/d_traces_manager.h>
#include <test_support/wait_helpers.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The trace log file of the trace manager: its header, its size limit,
// files recreated and the bound on kept files.
class TestTraceLogFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test slot, so no case sees the files of another.
    void init();
    void fileStartsWithHeaderAndHoldsTrimmedLines();
    void fileOfExactlyMaxSizeTakesOneMoreLine();
    void deletedFileIsRecreatedWithHeader();
    void missingDirectoryGivesNoFile();
    void oldFilesAreCappedOldestFirst();
    void oldFilesAreCappedByTheirTotalSize();

private:
    QStringList traceFiles() const;
    QByteArray readTraceFile(const QString &name) const;
    void waitForNextMillisecond();

    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {

const QByteArray c_header = "Index;Time;Thread;Object;File;Line;Message\n";

// Passes no total size, so the bound in force for that stays. The case that lowers it to 1 byte is
// the last slot, and Qt Test runs slots in declaration order.
void configure(const QString &baseName, int maxSize, int maxCount = 20)
{
    DTracesManager::instance().init({ { "tracePrmLogFileBaseName", baseName },
                                      { "tracePrmLogFileMaxSize", maxSize },
                                      { "tracePrmLogFileMaxCount", maxCount } });
}

} // namespace

void TestTraceLogFile::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QStringList TestTraceLogFile::traceFiles() const
{
    // Sorted by name is sorted by age, as the stamp runs from year to millisecond with fixed
    // widths. The pattern also lets through names without a stamp, such as trace_notes.log.
    return QDir(m_dir->path()).entryList({ "trace_*.log" }, QDir::Files, QDir::Name);
}

QByteArray TestTraceLogFile::readTraceFile(const QString &name) const
{
    QFile file(QDir(m_dir->path()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// File names carry the millisecond they start: a new file needs a new one.
void TestTraceLogFile::waitForNextMillisecond()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(StationTest::waitUntil([now] { return QDateTime::currentMSecsSinceEpoch() > now; }));
}

void TestTraceLogFile::fileStartsWithHeaderAndHoldsTrimmedLines()
{
    configure(m_dir->filePath("trace"), 1 << 20);
    // The leading line break and the trailing blanks must go; the tabs and blanks inside stay.
    DTracesManager::instance().logInFile(1, "\n12:00:00.000 ;\tThread = main ;\tThis = x ;\tf.cpp ;\t3 ;\tfirst  ");
    DTracesManager::instance().logInFile(2, "second");

    const QStringList files = traceFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY(QRegularExpression("^trace_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}\\.log$")
                .match(files.first())
                .hasMatch());
    QCOMPARE(readTraceFile(files.first()),
             c_header + "1;12:00:00.000 ;\tThread = main ;\tThis = x ;\tf.cpp ;\t3 ;\tfirst\n2;second\n");
}

void TestTraceLogFile::fileOfExactlyMaxSizeTakesOneMoreLine()
{
    const QByteArray firstLine = "1;first\n";
    configure(m_dir->filePath("trace"), c_header.size() + firstLine.size());
    DTracesManager::instance().logInFile(1, "first");
    waitForNextMillisecond();
    DTracesManager::instance().logInFile(2, "at the limit");
    QCOMPARE(traceFiles().size(), 1);
    DTracesManager::instance().logInFile(3, "past the limit");

    const QStringList files = traceFiles();
    QCOMPARE(files.size(), 2);
    QCOMPARE(readTraceFile(files.at(0)), c_header + firstLine + "2;at the limit\n");
    QCOMPARE(readTraceFile(files.at(1)), c_header + "3;past the limit\n");
}

void TestTraceLogFile::deletedFileIsRecreatedWithHeader()
{
    configure(m_dir->filePath("trace"), 1 << 20);
    DTracesManager::instance().logInFile(1, "before");
    const QString name = traceFiles().value(0);
    QVERIFY(QFile::remove(m_dir->filePath(name)));

    DTracesManager::instance().logInFile(2, "after");
    // Same name as before: the stamp is kept, not taken anew.
    QCOMPARE(traceFiles(), QStringList { name });
    QCOMPARE(readTraceFile(name), c_header + "2;after\n");
}

void TestTraceLogFile::missingDirectoryGivesNoFile()
{
    configure(m_dir->filePath("missing/trace"), 1 << 20);
    DTracesManager::instance().logInFile(1, "lost");
    QVERIFY(!QFileInfo::exists(m_dir->filePath("missing")));
    QVERIFY(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestTraceLogFile::oldFilesAreCappedOldestFirst()
{
    // Neither another base name's files nor other files of the folder count.
    QFile other(m_dir->filePath("trace_notes.log"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QFile foreign(m_dir->filePath("tracer_2020-01-01_00-00-00-000.log"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    // Two digits at the end where the stamp has three, so the cap must leave it alone although it
    // begins like a trace file.
    QFile shortStamp(m_dir->filePath("trace_2020-01-01_00-00-00-00.log"));
    QVERIFY(shortStamp.open(QIODevice::WriteOnly));
    shortStamp.close();

    // Past a size of 0 every line starts a file of its own.
    configure(m_dir->filePath("trace"), 0, 3);
    QStringList written;
    for (int index = 1; index <= 5; ++index) {
        waitForNextMillisecond();
        DTracesManager::instance().logInFile(quint64(index), QString("line %1").arg(index));
    }

    QStringList files = traceFiles();
    // These two match the pattern of traceFiles(); the tracer_ file does not, as its name has no
    // underscore right after trace.
    files.removeAll("trace_notes.log");
    files.removeAll("trace_2020-01-01_00-00-00-00.log");
    QCOMPARE(files.size(), 3);
    QCOMPARE(readTraceFile(files.at(0)), c_header + "3;line 3\n");
    QCOMPARE(readTraceFile(files.at(2)), c_header + "5;line 5\n");
    QVERIFY(foreign.exists());
    QVERIFY(other.exists());
    QVERIFY(shortStamp.exists());
}

void TestTraceLogFile::oldFilesAreCappedByTheirTotalSize()
{
    // Each line a file of its own (a size of 0), each file its header and one
    // line: files of known sizes, far fewer than the count bound.
    const QByteArray line = "1;line of 16 b.\n";
    const qint64 fileSize = c_header.size() + line.size();
    DTracesManager::instance().init({ { "tracePrmLogFileBaseName", m_dir->filePath("trace") },
        { "tracePrmLogFileMaxSize", 0 }, { "tracePrmLogFileMaxCount", 100 },
        { "tracePrmLogFileMaxTotalSize", 3 * fileSize + fileSize / 2 } });
    for (int index = 1; index <= 6; ++index) {
        waitForNextMillisecond();
        DTracesManager::instance().logInFile(1, "line of 16 b.");
    }
    // The three newest, together within the bound; the oldest went first.
    const QStringList files = traceFiles();
    QCOMPARE(files.size(), 3);
    qint64 total = 0;
    for (const QString &name : files) {
        QCOMPARE(readTraceFile(name), c_header + line);
        total += QFileInfo(m_dir->filePath(name)).size();
    }
    QVERIFY(total <= 3 * fileSize + fileSize / 2);

    // A bound below one file keeps the file being written, and nothing else.
    DTracesManager::instance().init({ { "tracePrmLogFileMaxTotalSize", 1 } });
    waitForNextMillisecond();
    DTracesManager::instance().logInFile(1, "line of 16 b.");
    QCOMPARE(traceFiles().size(), 1);
}

QTEST_GUILESS_MAIN(TestTraceLogFile)
#include "tst_trace_log_file.moc"
