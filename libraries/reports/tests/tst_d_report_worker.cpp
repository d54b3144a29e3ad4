/*
 * Tests DReportWorker from the outside: requests are posted to a worker on its own thread, and the
 * signals it sends back are compared as an ordered list of strings. WorkerBench owns the worker,
 * its thread and the stop flag, and turns signals into entries such as "listed:1:2:". A served
 * request yields "started", its result and "done"; one that meets a raised stop flag ends in
 * "canceled". Printing runs against a fake lp first on PATH, and in one test against a private
 * CUPS server. Environment guards and fakes are set up before the bench, because its constructor
 * normally starts the thread.
 */
#include <utilities/models/d_proxy_files_model.h>
#include <reports/d_report_worker.h>
#include <test_support/log_capture.h>
#include "report_test_support.h"
#include <test_support/wait_helpers.h>
#include <test_support/cups/cups_server.h>
#include <utilities/processes/d_process_runner.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <memory>
#include <type_traits>

using ReportTest::FakeLp;
using ReportTest::ReportFolders;
using StationTest::LogCapture;

namespace {

// Logged once by a load whose reference matches no file; loading() counts it.
const QString c_notFoundLine = QStringLiteral("ERROR: Failure to find file with reference :");

/*!
 * A worker on a thread of its own, as its owner runs it, with every signal
 * it sends recorded on this thread in the order sent.
 */
class WorkerBench : public QObject
{
public:
    // Connects everything before the thread can start, so that "ready" is not missed. With
    // startThread false, a test can raise the flag and queue requests first and start the thread
    // itself.
    explicit WorkerBench(bool withFilesList = true, bool startThread = true)
    {
        // The reference is the file name without its suffix: b.PDF is listed as "b". The suffix
        // pattern takes pdf in either case, so of a.pdf, b.PDF and c.txt two are listed. Without a
        // files list the worker gets a null pointer.
        if (withFilesList)
            files = QSharedPointer<DProxyFilesModel>::create(
                QStringLiteral("^(?<ref>.*$)"), QStringLiteral("^[pP][dD][fF]$"), QStringLiteral("ref"));
        // Has no parent, since QObject::moveToThread() refuses an object with one; the destructor
        // deletes it instead.
        worker = new DReportWorker(files);
        record(&DReportWorker::workerReady, "ready");
        record(&DReportWorker::workStarted, "started");
        record(&DReportWorker::workCanceled, "canceled");
        record(&DReportWorker::workDone, "done");
        record(&DReportWorker::workerStopped, "stopped");
        // The bench lives on the test's thread, so signals sent from the worker's thread are
        // queued and arrive here only while this thread processes events. That keeps events on one
        // thread, without a lock. The bool prints as 1 or 0: two files and no message give
        // "listed:1:2:".
        connect(worker, &DReportWorker::sigFilesListed, this, [this](bool ok, int count, const QString &message) {
            events << QStringLiteral("listed:%1:%2:%3").arg(ok).arg(count).arg(message);
        });
        // The message is filled in last, so a "%1" inside it is left as it is.
        connect(worker, &DReportWorker::sigReportLoaded, this,
            [this](bool ok, const QString &message) { events << QStringLiteral("loaded:%1:%2").arg(ok).arg(message); });
        connect(worker, &DReportWorker::sigPdfReportPrinted, this, [this](bool ok, const QString &message) {
            events << QStringLiteral("printed:%1:%2").arg(ok).arg(message);
        });
        // Binding comes before the start, so the worker sees the thread's first start. The move
        // also has to happen here, as an object can only be pushed away from the thread it lives
        // in.
        stop = worker->bindToThread(&thread);
        worker->moveToThread(&thread);
        if (startThread)
            thread.start();
    }

    // The order matters: quit() takes effect only once the running slot has returned, so the flag
    // goes up first to cut short a hanging print and cancel what is queued behind it. After wait()
    // no slot runs on the worker any more, and this thread can delete it.
    ~WorkerBench() override
    {
        stop->store(true);
        thread.quit();
        thread.wait();
        delete worker;
    }

    //! Posts a request to the worker's thread.
    template<typename... Args>
    void post(void (DReportWorker::*slot)(Args...), std::decay_t<Args>... arguments)
    {
        // The arguments are copied into the call, so the caller's strings may go away before it
        // runs. Calls run in the order posted; those posted before the thread starts wait for its
        // event loop. The decayed parameter types are taken from the slot alone, which lets a
        // caller pass a plain QString where the slot takes a const reference.
        QMetaObject::invokeMethod(
            worker, [target = worker, slot, arguments...] { (target->*slot)(arguments...); }, Qt::QueuedConnection);
    }

    //! Waits until \a count events were recorded; the events then.
    QStringList waitForEvents(int count)
    {
        // A timeout is not reported here: the shorter list is returned, and the caller's
        // comparison fails showing what did arrive. The list can also hold more than count
        // entries.
        StationTest::waitUntil([&] { return events.size() >= count; });
        return events;
    }

    //! The events of one request that ended with \a result, after "ready".
    static QStringList answered(const QString &result) { return { "ready", "started", result, "done" }; }

    QSharedPointer<DProxyFilesModel> files;
    DReportWorker *worker = nullptr;
    QThread thread;
    // Shared with the worker; storing true from the test's thread cancels the running print and
    // the requests behind it.
    DReportWorker::StopFlag stop;
    // Touched on the test's thread only. Tests clear it between requests, so that later counts
    // start at zero.
    QStringList events;

private:
    // Keeps the pointer, not a copy of the text, so name has to be a string literal or live as
    // long as the connection.
    void record(void (DReportWorker::*signal)(), const char *name)
    {
        connect(worker, signal, this, [this, name] { events << QString::fromLatin1(name); });
    }
};

} // namespace

class TestDReportWorker : public QObject
{
    Q_OBJECT

private slots:
    void defaultLimits();
    void bindToNoThread();
    void stopFlagFollowsThread();
    void startKeepsOwnersStop();

    void listing_data();
    void listing();
    void failedListingKeepsList();

    void loading_data();
    void loading();

    void printing_data();
    void printing();
    void printTimeoutEndsLp();
    void printedOnARealPrintServer_data();
    void printedOnARealPrintServer();
    void stopEndsPrintAndQueuedRequests();

private:
    // As a member it is built after QTEST_GUILESS_MAIN has created the application, which
    // installing a translator needs, and stays in use for all tests.
    ReportTest::ReportTexts m_texts;
};

// Pins the limits a worker has when its owner sets none, and shows that a worker can be built
// without a files list.
void TestDReportWorker::defaultLimits()
{
    const DReportWorker::PrintLimits limits;
    QCOMPARE(limits.startMs, 5000);
    QCOMPARE(limits.finishMs, 30000);
    QCOMPARE(limits.killGraceMs, 5000);
    DReportWorker worker(nullptr);
    QCOMPARE(worker.printLimits().finishMs, 30000);
    QCOMPARE(worker.localSavePath(), QString());
}

// Without a thread there is no flag to share: the returned handle is null, which a caller has to
// check before using it, and one error is logged.
void TestDReportWorker::bindToNoThread()
{
    LogCapture log;
    DReportWorker worker(nullptr);
    QVERIFY(worker.bindToThread(nullptr).isNull());
    QCOMPARE(log.count(QStringLiteral("ERROR: Invalid thread container provided")), 1);
}

// The thread's start clears the flag and its end raises it, each announced;
// the owner's handle sees the same flag.
void TestDReportWorker::stopFlagFollowsThread()
{
    // On the heap, so that the bench can be destroyed in the middle of the test while the handle
    // stays.
    auto bench = std::make_unique<WorkerBench>();
    QCOMPARE(bench->waitForEvents(1), QStringList({ "ready" }));
    DReportWorker::StopFlag handle = bench->stop;
    QVERIFY(!handle->load());

    // Ends the thread directly, because the bench's destructor would raise the flag itself. The
    // flag is read right after wait(), with no events processed in between, so it has to be up by
    // the time the thread is over; the "stopped" notice still needs delivery.
    bench->thread.quit();
    QVERIFY(bench->thread.wait(StationTest::c_eventuallyMs));
    QVERIFY(handle->load());
    QCOMPARE(bench->waitForEvents(2), QStringList({ "ready", "stopped" }));

    // The flag outlives the worker for the handle's holder.
    bench.reset();
    QVERIFY(handle->load());
}

// An owner that raises the flag before its thread got going, as one that
// goes right after starting it may, keeps it up: what it queued ends
// canceled. A thread that ended and starts again serves again.
void TestDReportWorker::startKeepsOwnersStop()
{
    ReportFolders folders;
    // Not started yet, so both the raised flag and the request are in place before the thread's
    // first event.
    WorkerBench owned(true, false);
    owned.stop->store(true);
    owned.post(&DReportWorker::sltListFiles, folders.reports());
    owned.thread.start();
    // A request canceled before it began sends neither "started" nor "done", hence two events and
    // not four.
    QCOMPARE(owned.waitForEvents(2), QStringList({ "ready", "canceled" }));
    QVERIFY(owned.stop->load());

    // Here the flag was raised by the thread's end and not by the owner, so the next start clears
    // it. The worker still belongs to the thread after it finished, and no new bench is needed.
    WorkerBench restarted;
    QCOMPARE(restarted.waitForEvents(1), QStringList({ "ready" }));
    restarted.thread.quit();
    QVERIFY(restarted.thread.wait(StationTest::c_eventuallyMs));
    QVERIFY(restarted.stop->load());
    QCOMPARE(restarted.waitForEvents(2), QStringList({ "ready", "stopped" }));
    // Drops "ready" and "stopped" of the first run; the four events awaited below begin with the
    // "ready" of the second.
    restarted.events.clear();
    restarted.thread.start();
    restarted.post(&DReportWorker::sltListFiles, folders.reports());
    QCOMPARE(restarted.waitForEvents(4), WorkerBench::answered("listed:1:2:"));
    QVERIFY(!restarted.stop->load());
}

// Each result reads ok, count, message. An empty folder is a success with count 0, not an error;
// listing() puts the full directory in place of "%1".
void TestDReportWorker::listing_data()
{
    QTest::addColumn<bool>("withFilesList");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("result");

    QTest::newRow("two reports and a text") << true << "reports" << "listed:1:2:";
    QTest::newRow("no report") << true << "local" << "listed:1:0:";
    QTest::newRow("empty path") << true << "" << "listed:0:0:Empty directory path";
    QTest::newRow("missing folder") << true << "missing" << "listed:0:0:Directory does not exist: %1";
    QTest::newRow("no files list") << false << "reports" << "listed:0:0:Files model object unavailable";
}

void TestDReportWorker::listing()
{
    QFETCH(bool, withFilesList);
    QFETCH(QString, folder);
    QFETCH(QString, result);

    ReportFolders folders;
    // An empty folder name has to reach the worker as an empty path, so it is not resolved against
    // the station's folder.
    const QString directory = folder.isEmpty() ? QString() : folders.station.filePath(folder);
    WorkerBench bench(withFilesList);
    bench.post(&DReportWorker::sltListFiles, directory);
    // Only a text with a placeholder goes through arg(), which otherwise prints a warning about
    // the missing one.
    QCOMPARE(bench.waitForEvents(4), WorkerBench::answered(result.contains("%1") ? result.arg(directory) : result));
}

// A listing that fails leaves the list of the last one, rows and references.
void TestDReportWorker::failedListingKeepsList()
{
    ReportFolders folders;
    WorkerBench bench;
    bench.post(&DReportWorker::sltListFiles, folders.reports());
    bench.post(&DReportWorker::sltListFiles, folders.station.filePath(QStringLiteral("missing")));
    bench.post(&DReportWorker::sltLoadPdfReport, QStringLiteral("a"));
    // Ten events: "ready" and three for each of the three requests. Entries 4 to 8 are the whole
    // failed listing and the load up to its result; "a" still resolves, so the references
    // survived.
    const QStringList events = bench.waitForEvents(10);
    QCOMPARE(events.mid(4, 5),
        QStringList({ "started",
            QStringLiteral("listed:0:0:Directory does not exist: %1").arg(folders.station.filePath("missing")),
            "done", "started", QStringLiteral("loaded:1:%1").arg(folders.canonical("a.pdf")) }));
    // Retried while events are processed, as the row count may settle later than the worker's
    // answer.
    QTRY_COMPARE_WITH_TIMEOUT(bench.files->getFilteredFilesModel()->rowCount(), 2, StationTest::c_eventuallyMs);
}

// The rows fix the order of the lookup. A local file whose name equals the reference wins over the
// list: with "b" saved locally, "b" loads ~/b, while a local b.PDF does not match "b". For a path
// only its file name is looked up locally. An existing absolute path loads even when unlisted and
// no PDF, but a folder does not.
void TestDReportWorker::loading_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("localFile");
    QTest::addColumn<QString>("expected");

    // "@" stands for the reports folder, "~" for the local save folder.
    QTest::newRow("listed reference") << "b" << "" << "loaded:1:@/b.PDF";
    QTest::newRow("listed reference, other local file") << "b" << "b.PDF" << "loaded:1:@/b.PDF";
    QTest::newRow("local file named like the reference") << "b" << "b" << "loaded:1:~/b";
    QTest::newRow("file name in the local folder") << "a.pdf" << "a.pdf" << "loaded:1:~/a.pdf";
    QTest::newRow("path whose file name is local") << "/elsewhere/a.pdf" << "a.pdf" << "loaded:1:~/a.pdf";
    QTest::newRow("unlisted absolute path") << "@/c.txt" << "" << "loaded:1:@/c.txt";
    QTest::newRow("unknown reference") << "zz" << ""
                                       << "loaded:0:No file found with this reference: zz";
    QTest::newRow("folder is no file") << "@" << "" << "loaded:0:No file found with this reference: @";
    QTest::newRow("empty reference") << "" << "" << "loaded:0:Empty reference provided";
}

void TestDReportWorker::loading()
{
    QFETCH(QString, reference);
    QFETCH(QString, localFile);
    QFETCH(QString, expected);

    ReportFolders folders;
    // Works on its own copy of the text. The reports folder is put in canonically, because the
    // worker answers with canonical paths and the temporary folder may lie behind a symbolic link.
    const auto place = [&](QString text) {
        return text.replace(QLatin1Char('@'), QFileInfo(folders.reports()).canonicalFilePath())
            .replace(QLatin1Char('~'), folders.local());
    };
    if (!localFile.isEmpty())
        folders.station.writeFile(QStringLiteral("local/") + localFile, "%PDF-1.4 local");

    WorkerBench bench;
    // Set while the worker has no request yet; the request posted afterwards then sees the new
    // value.
    bench.worker->setLocalSavePath(folders.local());
    bench.post(&DReportWorker::sltListFiles, folders.reports());
    QCOMPARE(bench.waitForEvents(4), WorkerBench::answered("listed:1:2:"));
    bench.events.clear();

    // Opened after the listing, so that only lines logged from the load onwards are counted.
    LogCapture log;
    bench.post(&DReportWorker::sltLoadPdfReport, place(reference));
    QCOMPARE(bench.waitForEvents(3), QStringList({ "started", place(expected), "done" }));
    if (expected.startsWith(QLatin1String("loaded:0:No file")))
        QCOMPARE(log.count(c_notFoundLine), 1);
}

// lpSettings holds name and value in turn, as FakeLp takes them. In the rows with lpRuns false the
// request fails before any lp starts.
void TestDReportWorker::printing_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QByteArrayList>("lpSettings");
    QTest::addColumn<bool>("lpOnPath");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("lpRuns");

    QTest::newRow("printed") << "b" << "P1" << QByteArrayList() << true << "printed:1:" << true;
    // Blanks, quotes and the semicolon have to reach lp inside one argument, unchanged.
    QTest::newRow("printer with blanks and quotes")
        << "a" << "Office 2 \"left\"; rm" << QByteArrayList() << true << "printed:1:" << true;
    QTest::newRow("exit code") << "b" << "P1" << QByteArrayList({ "EXIT_CODE", "2", "STDERR", "no printer" }) << true
                               << QStringLiteral("printed:0:") + ReportTest::refused(QStringLiteral("no printer")) << true;
    // The literal is split after \xa9 because the "c" that follows would be read as another hex
    // digit. The doubled backslash hands the script the two characters \0; the text expected back
    // ends before that point, as "lp: échec".
    QTest::newRow("error text up to its first NUL")
        << "b" << "P1" << QByteArrayList({ "EXIT_CODE", "1", "STDERR", "lp: \xc3\xa9" "chec\\0after" })
        << true << QStringLiteral("printed:0:") + ReportTest::refused(QString::fromUtf8("lp: \xc3\xa9" "chec")) << true;
    QTest::newRow("crash") << "b" << "P1" << QByteArrayList({ "MODE", "crash" }) << true
                           << "printed:0:Print process crashed" << true;
    QTest::newRow("no lp") << "b" << "P1" << QByteArrayList() << false
                           << QStringLiteral("printed:0:") + ReportTest::notInstalled()
                           << false;
    QTest::newRow("unknown reference") << "zz" << "P1" << QByteArrayList() << true
                                       << "printed:0:No file found for reference: zz" << false;
    QTest::newRow("listed file is gone") << "gone" << "P1" << QByteArrayList() << true
                                         << "printed:0:File not found: @/gone.pdf" << false;
    // Printing is stricter than loading: only a listed reference counts, even if the path names a
    // listed file.
    QTest::newRow("a path is no reference") << "@/a.pdf" << "P1" << QByteArrayList() << true
                                            << "printed:0:No file found for reference: @/a.pdf" << false;
    QTest::newRow("empty reference") << "" << "P1" << QByteArrayList() << true << "printed:0:Empty file reference"
                                     << false;
    QTest::newRow("empty printer") << "b" << "" << QByteArrayList() << true << "printed:0:Empty printer name"
                                   << false;
}

void TestDReportWorker::printing()
{
    QFETCH(QString, reference);
    QFETCH(QString, printer);
    QFETCH(QByteArrayList, lpSettings);
    QFETCH(bool, lpOnPath);
    QFETCH(QString, expected);
    QFETCH(bool, lpRuns);

    ReportFolders folders;
    const QString gone = folders.station.writeFile(QStringLiteral("reports/gone.pdf"), "%PDF-1.4 gone");
    const QString reportsFolder = QFileInfo(folders.reports()).canonicalFilePath();
    const auto place = [&](QString text) { return text.replace(QLatin1Char('@'), reportsFolder); };

    // Declared before the bench, so PATH changes before the worker's thread starts and is restored
    // only after that thread has ended.
    FakeLp lp(lpSettings, lpOnPath ? FakeLp::OnPath : FakeLp::NotOnPath);

    WorkerBench bench;
    bench.post(&DReportWorker::sltListFiles, folders.reports());
    // Three reports, as gone.pdf is still there; it is removed only after the listing, which
    // leaves its reference pointing at no file.
    QCOMPARE(bench.waitForEvents(4), WorkerBench::answered("listed:1:3:"));
    bench.events.clear();
    QVERIFY(QFile::remove(gone));

    bench.post(&DReportWorker::sltPrintPdfReport, place(reference), printer);
    QCOMPARE(bench.waitForEvents(3), QStringList({ "started", place(expected), "done" }));
    QCOMPARE(lp.ran(), lpRuns);
    if (lpRuns) {
        // Rows that reach lp use only "a" and "b", and b's suffix is in capitals on disk.
        const QString path = folders.canonical(reference + (reference == "b" ? ".PDF" : ".pdf"));
        // The "--" ends the options, so the path after it is never taken for one.
        QCOMPARE(lp.arguments(), QStringList({ "-d", printer, "-t", reference.toUpper() == "B" ? "b report" : "a report",
                                      "-o", "fit-to-page", "--", path }));
    }
}

// A print still running at the finish limit is asked to end; it is over,
// its process gone, when the answer comes.
void TestDReportWorker::printTimeoutEndsLp()
{
    ReportFolders folders;
    FakeLp lp({ "MODE", "hang" });
    LogCapture log;
    WorkerBench bench;
    DReportWorker::PrintLimits limits;
    // Far below the default of 30000 ms, so the hanging lp meets the limit soon; the log line
    // checked at the end carries this number.
    limits.finishMs = 300;
    bench.worker->setPrintLimits(limits);
    bench.post(&DReportWorker::sltListFiles, folders.reports());
    bench.post(&DReportWorker::sltPrintPdfReport, QStringLiteral("a"), QStringLiteral("P1"));

    // Started; by now it may already be over, on a slow machine.
    const pid_t pid = lp.waitForStart();
    QVERIFY(pid > 0);
    // Skips "ready" and the three events of the listing.
    QCOMPARE(bench.waitForEvents(7).mid(4),
        QStringList({ "started", "printed:0:Print operation timeout for file: a", "done" }));
    // An unreaped process would still count as existing, so the worker has to have collected lp
    // before it answered.
    QVERIFY(!FakeLp::exists(pid));
    QCOMPARE(log.count(QStringLiteral("ERROR: Print operation timed out after 300 ms")), 1);
}

// The stop flag goes up while lp runs: lp is ended and the print ends with
// workCanceled() alone, long before its finish limit; the requests queued
// behind it end the same way, in the order they came, and so does a later one.
void TestDReportWorker::stopEndsPrintAndQueuedRequests()
{
    ReportFolders folders;
    FakeLp lp({ "MODE", "hang" });
    WorkerBench bench;
    bench.post(&DReportWorker::sltListFiles, folders.reports());
    bench.post(&DReportWorker::sltPrintPdfReport, QStringLiteral("a"), QStringLiteral("P1"));
    bench.post(&DReportWorker::sltListFiles, folders.reports());
    bench.post(&DReportWorker::sltLoadPdfReport, QStringLiteral("a"));
    bench.post(&DReportWorker::sltPrintPdfReport, QStringLiteral("b"), QStringLiteral("P1"));
    const pid_t pid = lp.waitForStart();
    QVERIFY(FakeLp::exists(pid));

    QElapsedTimer clock;
    clock.start();
    bench.stop->store(true);
    // Entries 0 to 3 are "ready" and the listing. The running print had already sent "started";
    // the three requests behind it add a bare "canceled" each, which makes nine.
    QCOMPARE(bench.waitForEvents(9).mid(4), QStringList({ "started", "canceled", "canceled", "canceled", "canceled" }));
    // The limits are the defaults here, so an answer earlier than finishMs shows that the flag
    // ended the print and not the timeout.
    QVERIFY(clock.elapsed() < DReportWorker::PrintLimits().finishMs);
    QVERIFY(!FakeLp::exists(pid));
    QCOMPARE(lp.arguments().last(), folders.canonical("a.pdf"));

    bench.post(&DReportWorker::sltLoadPdfReport, QStringLiteral("a"));
    QCOMPARE(bench.waitForEvents(10).mid(9), QStringList({ "canceled" }));
}

// The test creates the queues Reports and Gone only, so Nowhere is unknown to the server. A
// disabled queue still accepts the job and holds it, unlike a rejecting one.
void TestDReportWorker::printedOnARealPrintServer_data()
{
    QTest::addColumn<QString>("printer");
    // "", "reject" or "disable" the queue first.
    QTest::addColumn<QString>("queueState");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("printed");
    QTest::newRow("landscape report") << "Reports" << "" << true << true;
    QTest::newRow("portrait report") << "Reports" << "" << false << true;
    QTest::newRow("rejecting queue") << "Reports" << "reject" << true << false;
    QTest::newRow("disabled queue") << "Reports" << "disable" << true << false;
    QTest::newRow("device never answers") << "Gone" << "" << true << false;
    QTest::newRow("unknown printer") << "Nowhere" << "" << true << false;
}

// Against a cupsd of the test's own: a report that printed is said so only
// once CUPS printed it, titled with its serial and in its orientation; one
// refused says why, one that waits says where and why.
void TestDReportWorker::printedOnARealPrintServer()
{
    QFETCH(QString, printer);
    QFETCH(QString, queueState);
    QFETCH(bool, landscape);
    QFETCH(bool, printed);
    if (!StationTest::CupsServer::unavailableReason().isEmpty())
        QSKIP(qPrintable(StationTest::CupsServer::unavailableReason()));
    StationTest::CupsServer cups;
    QVERIFY2(cups.start(), qPrintable(cups.errorString()));
    QVERIFY(cups.addPdfQueue(QStringLiteral("Reports")));
    QVERIFY(cups.addSilentQueue(QStringLiteral("Gone")));
    if (queueState == QLatin1String("reject"))
        QVERIFY(cups.reject(printer, QStringLiteral("toner low")));
    else if (queueState == QLatin1String("disable"))
        QVERIFY(cups.disable(printer, QStringLiteral("toner low")));
    // Points the CUPS client commands at the test's own server; set before the bench starts its
    // thread, and restored after the bench is gone.
    StationTest::EnvironmentGuard server("CUPS_SERVER", cups.serverAddress().toUtf8());

    // An A4 report drawn by a program nobody here wrote.
    ReportFolders folders;
    // The print title takes the part before the first underscore: SN7_J1_1_door_O is printed as
    // "SN7 report".
    const QString report = folders.station.filePath(QStringLiteral("reports/SN7_J1_1_door_O.pdf"));
    // A4 in points, 595 by 842, with the sides swapped for landscape. The line drawn to 500,500
    // fits on either page.
    const QString width = landscape ? QStringLiteral("842") : QStringLiteral("595");
    const QString height = landscape ? QStringLiteral("595") : QStringLiteral("842");
    const DProcessResult drawn = DProcessRunner().run(QStringLiteral("gs"),
        { QStringLiteral("-q"), QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dDEVICEWIDTHPOINTS=") + width,
            QStringLiteral("-dDEVICEHEIGHTPOINTS=") + height, QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-o"), report,
            QStringLiteral("-c"), QStringLiteral("0 0 moveto 500 500 lineto stroke showpage") },
        20000);
    QVERIFY2(drawn.succeeded(), qPrintable(drawn.errorText));
    QCOMPARE(DReportWorker::firstPageIsLandscape(report), landscape);

    WorkerBench bench;
    DReportWorker::PrintLimits limits;
    limits.printedWithinMs = 1500;
    bench.worker->setPrintLimits(limits);
    bench.post(&DReportWorker::sltListFiles, folders.reports());
    bench.post(&DReportWorker::sltPrintPdfReport, QStringLiteral("SN7_J1_1_door_O"), printer);
    const QStringList events = bench.waitForEvents(7);
    // Stops here when the wait timed out, as at(5) needs the list to be that long. Entry 5 is the
    // print's result, after "ready", three listing events and "started".
    QCOMPARE(events.size(), 7);
    const QString answer = events.at(5);
    QVERIFY2(answer.startsWith(QStringLiteral("printed:%1:").arg(int(printed))), qPrintable(answer));

    if (printed) {
        // The output file may show up later than the worker's answer, so it is waited for.
        QVERIFY(StationTest::waitUntil([&] { return !cups.printedFiles().isEmpty(); }));
        // The server is new to this row, so the report is its job 1.
        QCOMPARE(cups.printedTitle(1), QStringLiteral("SN7 report"));
        // Checked both ways: a landscape report has to carry the option, a portrait one must not.
        QCOMPARE(cups.jobOptions(1).contains(QStringLiteral("orientation-requested=4")), landscape);
        // CUPS got the report whole, in its own orientation, and printed one page of it.
        const DProcessResult received
            = DProcessRunner().run(QStringLiteral("pdfinfo"), { cups.receivedDocument(1) }, 20000);
        QVERIFY2(QString::fromUtf8(received.standardOutput).contains(QStringLiteral("Page size:       %1 x %2").arg(width, height)),
            received.standardOutput.constData());
        const DProcessResult info = DProcessRunner().run(QStringLiteral("pdfinfo"), { cups.printedFiles().last() }, 20000);
        QVERIFY2(QString::fromUtf8(info.standardOutput).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
            info.standardOutput.constData());
        return;
    }
    // The expected text is built by the same operatorText() the answer is compared with, so the
    // test fixes the kind, printer and reason and not the wording.
    DPrintProblem expected;
    expected.printer = printer;
    if (queueState == QLatin1String("reject")) {
        expected.kind = DPrintProblem::RefusesJobs;
        expected.reason = QStringLiteral("toner low");
        QCOMPARE(answer, QStringLiteral("printed:0:") + expected.operatorText());
    } else if (printer == QLatin1String("Nowhere")) {
        expected.kind = DPrintProblem::UnknownPrinter;
        QCOMPARE(answer, QStringLiteral("printed:0:") + expected.operatorText());
    } else {
        // Accepted, and waiting: the message names the printer and its reason.
        QVERIFY2(answer.contains(printer), qPrintable(answer));
        // Only the disabled queue was given a reason; for Gone the printer's name is all that is
        // checked.
        if (queueState == QLatin1String("disable"))
            QVERIFY2(answer.contains(QStringLiteral("toner low")), qPrintable(answer));
    }
}

// Runs with a QCoreApplication and no display. The moc file is included below because the class
// with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestDReportWorker)
#include "tst_d_report_worker.moc"
