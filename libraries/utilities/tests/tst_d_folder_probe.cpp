#include <utilities/storage/d_folder_probe.h>
#include <test_support/wait_helpers.h>

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <optional>

namespace {

// Looks under the held folder stay in the hook until the test lets them go,
// as a look into a share whose server went away stays in the kernel.
class HeldShare
{
public:
    explicit HeldShare(const QString &folder)
        : m_folder(folder)
    {
        DFolderProbe::setLookHook([this](const QString &path) {
            if (path != m_folder && !path.startsWith(m_folder + QLatin1Char('/')))
                return;
            m_looks.ref();
            m_gate.acquire();
        });
    }
    ~HeldShare()
    {
        release();
        // The looks still out return before the hook they are in goes.
        StationTest::waitUntil([] { return !DFolderProbe::isWaitedFor(QStringLiteral("/")); });
        DFolderProbe::setLookHook({});
    }

    //! How many looks reached the share.
    int looks() const { return m_looks.loadAcquire(); }
    //! Lets every look held, and every look to come, return.
    void release() { m_gate.release(1000); }

private:
    QString m_folder;
    QAtomicInt m_looks;
    QSemaphore m_gate;
};

} // namespace

class TestDFolderProbe : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_shortWait.emplace(StationTimings::Override::Entries {
            { DFolderProbe::WaitTiming, 50 }, { DFolderProbe::ReadWaitTiming, 50 } });
    }
    void cleanup() { m_shortWait.reset(); }

    void defaultWait();

    void answersWhatIsThere_data();
    void answersWhatIsThere();
    void aFolderThatDoesNotAnswerHoldsNobody();
    void aFolderThatAnswersAgainIsAskedAgain();
    void listsSubFoldersWithinItsBound();
    void readsAWholeFileWithinItsBound_data();
    void readsAWholeFileWithinItsBound();
    void aFileOnADeadShareIsNotRead();
    void aReadTakesTheFilesSizeNotItsBound();
    void looksHeldWithinAFolder_data();
    void looksHeldWithinAFolder();
    void aFolderMadeLaterNeverHoldsTheCaller();

private:
    std::optional<StationTimings::Override> m_shortWait;
};

void TestDFolderProbe::answersWhatIsThere_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("folder");
    QTest::addColumn<int>("isFile");
    QTest::addColumn<int>("exists");
    QTest::addColumn<int>("made");
    QTest::addColumn<bool>("folderAfter");

    QTest::newRow("a folder") << "folder" << int(DFolderProbe::Present) << int(DFolderProbe::Missing) << int(DFolderProbe::Present)
                              << int(DFolderProbe::Present) << true;
    QTest::newRow("a file") << "file" << int(DFolderProbe::Missing) << int(DFolderProbe::Present) << int(DFolderProbe::Present)
                            << int(DFolderProbe::Missing) << false;
    QTest::newRow("nothing, made with its parents")
        << "new/a/b" << int(DFolderProbe::Missing) << int(DFolderProbe::Missing) << int(DFolderProbe::Missing)
        << int(DFolderProbe::Present) << true;
    QTest::newRow("below a file, never made") << "file/below" << int(DFolderProbe::Missing) << int(DFolderProbe::Missing)
                                              << int(DFolderProbe::Missing) << int(DFolderProbe::Missing) << false;
    QTest::newRow("no path") << "" << int(DFolderProbe::Missing) << int(DFolderProbe::Missing)
                             << int(DFolderProbe::Missing) << int(DFolderProbe::Missing) << false;
}

void TestDFolderProbe::answersWhatIsThere()
{
    QFETCH(QString, entry);
    QFETCH(int, folder);
    QFETCH(int, isFile);
    QFETCH(int, exists);
    QFETCH(int, made);
    QFETCH(bool, folderAfter);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("folder")));
    QFile file(root.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QString path = entry.isEmpty() ? QString() : root.filePath(entry);
    QCOMPARE(int(DFolderProbe::lookAt(path)), folder);
    QCOMPARE(int(DFolderProbe::lookAtFile(path)), isFile);
    QCOMPARE(int(DFolderProbe::exists(path)), exists);
    QCOMPARE(int(DFolderProbe::makeFolder(path)), made);
    QCOMPARE(!path.isEmpty() && QFileInfo(path).isDir(), folderAfter);
}

// The share's server is gone: the first look waits its bound, every later
// one, at the folder or below it, is answered at once without a new look,
// and folders elsewhere are looked at as ever.
void TestDFolderProbe::aFolderThatDoesNotAnswerHoldsNobody()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString dead = root.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(dead));
    HeldShare share(dead);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(DFolderProbe::lookAt(dead), DFolderProbe::NotAnswering);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(share.looks(), 1);
    QVERIFY(DFolderProbe::isWaitedFor(dead));
    QVERIFY(DFolderProbe::isWaitedFor(dead + QStringLiteral("/pdf/report.pdf")));

    // A look that waited would now wait 60 s.
    const StationTimings::Override longWait { { DFolderProbe::WaitTiming, 60000 } };
    clock.restart();
    QCOMPARE(DFolderProbe::makeFolder(dead + QStringLiteral("/pdf")), DFolderProbe::NotAnswering);
    QCOMPARE(DFolderProbe::exists(dead + QStringLiteral("/pdf/report.pdf")), DFolderProbe::NotAnswering);
    QCOMPARE(DFolderProbe::lookAtFile(dead + QStringLiteral("/pdf/report.pdf")), DFolderProbe::NotAnswering);
    QCOMPARE(DFolderProbe::lookAt(dead), DFolderProbe::NotAnswering);
    // Answered without a wait, nor a look of their own.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(share.looks(), 1);

    // A name that only begins like it is another folder.
    QVERIFY(QDir().mkpath(dead + QStringLiteral("-local")));
    QVERIFY(!DFolderProbe::isWaitedFor(dead + QStringLiteral("-local")));
    QCOMPARE(DFolderProbe::lookAt(dead + QStringLiteral("-local")), DFolderProbe::Present);
    QCOMPARE(DFolderProbe::lookAt(root.path()), DFolderProbe::Present);
}

void TestDFolderProbe::aFolderThatAnswersAgainIsAskedAgain()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString dead = root.filePath(QStringLiteral("share"));
    HeldShare share(dead);
    QCOMPARE(DFolderProbe::makeFolder(dead), DFolderProbe::NotAnswering);

    // The server is back: the look out returns (and made the folder), and
    // the next look asks the folder again.
    share.release();
    QVERIFY(StationTest::waitUntil([&] { return !DFolderProbe::isWaitedFor(dead); }));
    QVERIFY(QFileInfo(dead).isDir());
    const StationTimings::Override longWait { { DFolderProbe::WaitTiming, 60000 } };
    QCOMPARE(DFolderProbe::lookAt(dead), DFolderProbe::Present);
    QCOMPARE(share.looks(), 2);
}

// The sub-folders, without files or links, by name; a dead share lists
// nothing and holds the caller no longer than a look.
void TestDFolderProbe::listsSubFoldersWithinItsBound()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("b")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("a/inner")));
    QFile file(root.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(root.filePath(QStringLiteral("b")), root.filePath(QStringLiteral("link"))));

    QFileInfoList folders;
    QCOMPARE(DFolderProbe::listFolders(root.path(), &folders), DFolderProbe::Present);
    QStringList names;
    for (const QFileInfo &folder : folders)
        names << folder.fileName();
    QCOMPARE(names, (QStringList { "a", "b" }));
    QCOMPARE(DFolderProbe::listFolders(root.filePath(QStringLiteral("file")), &folders), DFolderProbe::Missing);
    QVERIFY(folders.isEmpty());

    const QString dead = root.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(dead + QStringLiteral("/inside")));
    HeldShare share(dead);
    folders = { QFileInfo(root.path()) };
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(DFolderProbe::listFolders(dead, &folders), DFolderProbe::NotAnswering);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(folders.isEmpty());
    QVERIFY(DFolderProbe::isWaitedFor(dead));
}

void TestDFolderProbe::readsAWholeFileWithinItsBound_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("contents");

    const QByteArray report("%PDF-1.4 a report of forty bytes or so\n");
    QTest::newRow("a file") << "file" << qint64(1000) << int(DFolderProbe::Present) << report;
    QTest::newRow("a file of just the bound") << "file" << qint64(report.size()) << int(DFolderProbe::Present) << report;
    QTest::newRow("a file over the bound") << "file" << qint64(report.size() - 1) << int(DFolderProbe::Missing)
                                           << QByteArray();
    QTest::newRow("an empty file") << "empty" << qint64(1000) << int(DFolderProbe::Present) << QByteArray();
    QTest::newRow("a folder") << "folder" << qint64(1000) << int(DFolderProbe::Missing) << QByteArray();
    QTest::newRow("nothing") << "none" << qint64(1000) << int(DFolderProbe::Missing) << QByteArray();
    QTest::newRow("no path") << "" << qint64(1000) << int(DFolderProbe::Missing) << QByteArray();
}

void TestDFolderProbe::readsAWholeFileWithinItsBound()
{
    QFETCH(QString, entry);
    QFETCH(qint64, maxBytes);
    QFETCH(int, answer);
    QFETCH(QByteArray, contents);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("folder")));
    QFile file(root.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 a report of forty bytes or so\n");
    file.close();
    QFile empty(root.filePath(QStringLiteral("empty")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    const StationTimings::Override longWait { { DFolderProbe::ReadWaitTiming, 60000 } };
    QByteArray read("left over");
    QCOMPARE(int(DFolderProbe::readFile(entry.isEmpty() ? QString() : root.filePath(entry), &read, maxBytes)), answer);
    QCOMPARE(read, contents);
}

// A report on a share whose server went away: its read waits the read's
// bound, and then its folder holds every look below it, as for a look.
void TestDFolderProbe::aFileOnADeadShareIsNotRead()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString dead = root.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(dead));
    QFile file(dead + QStringLiteral("/report.pdf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    file.close();
    HeldShare share(dead);

    QByteArray read("left over");
    QCOMPARE(DFolderProbe::readFile(file.fileName(), &read, 1000), DFolderProbe::NotAnswering);
    QVERIFY(read.isEmpty());
    QCOMPARE(share.looks(), 1);
    QVERIFY(DFolderProbe::isWaitedFor(file.fileName()));
    const StationTimings::Override longWait { { DFolderProbe::ReadWaitTiming, 60000 } };
    QCOMPARE(DFolderProbe::readFile(file.fileName(), &read, 1000), DFolderProbe::NotAnswering);
    QCOMPARE(share.looks(), 1);

    // Back, it is read again.
    share.release();
    QVERIFY(StationTest::waitUntil([&] { return !DFolderProbe::isWaitedFor(file.fileName()); }));
    QCOMPARE(DFolderProbe::readFile(file.fileName(), &read, 1000), DFolderProbe::Present);
    QCOMPARE(read, QByteArray("%PDF-1.4"));
}

// A report is read with the most a document may hold as its bound; the
// read must take what the file holds, not that bound, or every report shown
// would hold hundreds of megabytes (and a station short of memory could
// show none).
void TestDFolderProbe::aReadTakesTheFilesSizeNotItsBound()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QFile file(root.filePath(QStringLiteral("report.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray report = QByteArray("%PDF-1.4\n").repeated(100);
    file.write(report);
    file.close();

    const StationTimings::Override longWait { { DFolderProbe::ReadWaitTiming, 60000 } };
    constexpr qint64 bound = 256 * 1024 * 1024;
    QByteArray read;
    QCOMPARE(DFolderProbe::readFile(file.fileName(), &read, bound), DFolderProbe::Present);
    QCOMPARE(read, report);
    QVERIFY2(read.capacity() < 64 * 1024, qPrintable(QString::number(read.capacity())));
}

void TestDFolderProbe::looksHeldWithinAFolder_data()
{
    QTest::addColumn<QString>("looked"); // below the temporary folder
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("within");
    QTest::addColumn<bool>("waitedFor"); // the folder, as a look at it or below it sees the held look

    QTest::newRow("the folder itself") << "share" << "share" << true << true;
    QTest::newRow("a file deep inside") << "share/2026/report.pdf" << "share" << true << false;
    QTest::newRow("a folder beside with a longer name") << "share2/report.pdf" << "share" << false << false;
    QTest::newRow("a folder above") << "share" << "share/2026" << false << true;
}

// A share that went away holds looks at whatever lies in it. Whether it
// answers again is whether any of them is still out, as the probe itself
// counts them: a test that waited only for the paths its hook saw would
// miss a look whose thread had not reached the hook yet.
void TestDFolderProbe::looksHeldWithinAFolder()
{
    QFETCH(QString, looked);
    QFETCH(QString, folder);
    QFETCH(bool, within);
    QFETCH(bool, waitedFor);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString path = root.filePath(looked);
    HeldShare share(root.path());

    QCOMPARE(DFolderProbe::exists(path), DFolderProbe::NotAnswering);
    QCOMPARE(DFolderProbe::isWaitedForWithin(root.filePath(folder)), within);
    QVERIFY(DFolderProbe::isWaitedForWithin(root.path()));
    QCOMPARE(DFolderProbe::isWaitedFor(root.filePath(folder)), waitedFor);
    QVERIFY(!DFolderProbe::isWaitedForWithin(QString()));

    share.release();
    QVERIFY(StationTest::waitUntil([&] { return !DFolderProbe::isWaitedForWithin(root.path()); }));
}

void TestDFolderProbe::defaultWait()
{
    QCOMPARE(DFolderProbe::DefaultWaitMs, 200);
    QCOMPARE(DFolderProbe::DefaultReadWaitMs, 2000);
    m_shortWait.reset();
    QCOMPARE(DFolderProbe::waitMs(), 200);
    QCOMPARE(DFolderProbe::readWaitMs(), 2000);
}

// The caller goes on at once whatever the folder does; the answer comes on
// its own thread, Present for a folder made, NotAnswering for one on a dead
// share, and nothing once the caller is gone.
void TestDFolderProbe::aFolderMadeLaterNeverHoldsTheCaller()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString made = root.filePath(QStringLiteral("reports/pdf"));
    const QString dead = root.filePath(QStringLiteral("share/reports"));
    HeldShare share(root.filePath(QStringLiteral("share")));

    QObject context;
    QList<DFolderProbe::Answer> answers;
    QList<bool> onCallersThread;
    const auto record = [&](DFolderProbe::Answer answer) {
        answers.append(answer);
        onCallersThread.append(QThread::currentThread() == context.thread());
    };
    DFolderProbe::makeFolderLater(made, &context, record);
    QElapsedTimer held;
    held.start();
    DFolderProbe::makeFolderLater(dead, &context, record);
    // No wait at all, not even the probe's bound.
    QVERIFY2(held.elapsed() < DFolderProbe::waitMs(), qPrintable(QString::number(held.elapsed())));
    QTRY_COMPARE(answers.size(), 2);
    QVERIFY(answers.contains(DFolderProbe::Present));
    QVERIFY(answers.contains(DFolderProbe::NotAnswering));
    QCOMPARE(onCallersThread, (QList<bool> { true, true }));
    QVERIFY(QFileInfo(made).isDir());

    // A caller gone before the answer hears nothing.
    bool heard = false;
    const QString later = root.filePath(QStringLiteral("later"));
    {
        QObject gone;
        DFolderProbe::makeFolderLater(later, &gone, [&heard](DFolderProbe::Answer) { heard = true; });
    }
    QVERIFY(StationTest::waitUntil([&] { return QFileInfo(later).isDir(); }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!heard);
}

QTEST_GUILESS_MAIN(TestDFolderProbe)
#include "tst_d_folder_probe.moc"
