#include <test_support/log_capture.h>
#include <reports/report_models.h>
#include "report_test_support.h"
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

using ReportTest::FakeLp;
using ReportTest::ReportFolders;
using StationTest::LogCapture;

namespace {

const QString c_shutdownWarning = QStringLiteral("WARNING: Thread did not stop gracefully");

QStringList rows(const QAbstractItemModel *model)
{
    QStringList names;
    for (int row = 0; model && row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

/*!
 * Every signal of a ReportModels, in the order it came, with what a view
 * reads at that moment: "ready:<ready>", "changing", "changed:<rows or
 * null>", "path:<selected path>", "listed:…", "loaded:…", "printed:…".
 */
class Recorder
{
public:
    explicit Recorder(ReportModels *models)
    {
        QObject::connect(models, &ReportModels::readyChanged, &m_context,
            [this, models] { events << QStringLiteral("ready:%1").arg(models->isReady()); });
        QObject::connect(models, &ReportModels::sigReportFilesChanging, &m_context, [this] { events << "changing"; });
        QObject::connect(models, &ReportModels::sigReportFilesChanged, &m_context, [this, models] {
            QSortFilterProxyModel *list = models->getReportFilesModel();
            events << QStringLiteral("changed:%1").arg(list ? rows(list).join(QLatin1Char(',')) : "null");
        });
        QObject::connect(models, &ReportModels::selectedFilePathChanged, &m_context,
            [this, models] { events << QStringLiteral("path:") + models->selectedFilePath(); });
        QObject::connect(models, &ReportModels::reportsListed, &m_context,
            [this](bool ok, const QString &message) { events << QStringLiteral("listed:%1:%2").arg(ok).arg(message); });
        QObject::connect(models, &ReportModels::reportLoaded, &m_context,
            [this](bool ok, const QString &message) { events << QStringLiteral("loaded:%1:%2").arg(ok).arg(message); });
        QObject::connect(models, &ReportModels::pdfReportPrinted, &m_context, [this](bool ok, const QString &message) {
            events << QStringLiteral("printed:%1:%2").arg(ok).arg(message);
        });
    }

    /*!
     * Waits for an event that begins with \a prefix, then lets what this
     * thread has queued meanwhile arrive; the events then.
     */
    QStringList waitFor(const QString &prefix)
    {
        StationTest::waitUntil([&] {
            return std::any_of(
                events.cbegin(), events.cend(), [&](const QString &event) { return event.startsWith(prefix); });
        });
        ReportTest::deliverPostedEvents();
        return events;
    }

    QStringList events;

private:
    // The connections go with the recorder.
    QObject m_context;
};

//! Report models over the reports folder, listed once.
std::unique_ptr<ReportModels> listedModels(const ReportFolders &folders)
{
    auto models = std::make_unique<ReportModels>();
    models->setLocalSavePath(folders.local());
    QSignalSpy listed(models.get(), &ReportModels::reportsListed);
    models->initPath(folders.reports());
    if (!listed.wait(StationTest::c_eventuallyMs) || !listed.first().first().toBool())
        qFatal("the reports folder was not listed");
    // The list's own change notice, which may follow the result.
    ReportTest::deliverPostedEvents();
    return models;
}

} // namespace

class TestReportModels : public QObject
{
    Q_OBJECT

private slots:
    void defaultLimits();
    void setStateMovesOnlyThroughIdle();

    void listingOrder();
    void filter();
    void badDirectories();

    void loading_data();
    void loading();
    void loadingTwice();
    void emptyFailureMessagesGetTexts();

    void printing_data();
    void printing();
    void printInputErrors();

    void busyDropsRequests();

    void shutdownStopsPrint_data();
    void shutdownStopsPrint();
    void shutdownRightAfterStart();
    void shutdownLeavesAWorkerThatNeverReturns();
    void initPathLeavesTheLookToTheWorker();

    void qmlView();

private:
    ReportTest::ReportTexts m_texts;
};

void TestReportModels::defaultLimits()
{
    ReportModels models;
    QCOMPARE(models.printLimits().startMs, 5000);
    QCOMPARE(models.printLimits().finishMs, 30000);
    QCOMPARE(models.printLimits().killGraceMs, 5000);
    QCOMPARE(models.shutdownLimits().joinMs, 2000);
    QCOMPARE(models.shutdownLimits().retryMs, 1000);
    QCOMPARE(models.shutdownLimits().leaveMs, 3000);
    QCOMPARE(models.worker()->printLimits().finishMs, 30000);

    // The worker runs on a thread of its own, owned by the models.
    QThread *thread = models.worker()->thread();
    QVERIFY(thread != QThread::currentThread());
    QCOMPARE(thread->parent(), &models);
    QVERIFY(StationTest::waitUntil([thread] { return thread->isRunning(); }));
}

void TestReportModels::setStateMovesOnlyThroughIdle()
{
    ReportModels models;
    QSignalSpy ready(&models, &ReportModels::readyChanged);
    QVERIFY(!models.setState(ReportModels::Idle));
    QVERIFY(models.setState(ReportModels::PrintingReport));
    QVERIFY(!models.isReady());
    QVERIFY(!models.setState(ReportModels::PrintingReport));
    QVERIFY(!models.setState(ReportModels::ListingFiles));
    QCOMPARE(models.state(), ReportModels::PrintingReport);
    QVERIFY(models.setState(ReportModels::Idle));
    QVERIFY(models.isReady());
    QCOMPARE(ready.count(), 2);
}

// The notice of a new list always comes once the list can be read, however
// the worker and this thread interleave: run it many times.
void TestReportModels::listingOrder()
{
    ReportFolders folders;
    ReportModels models;
    Recorder recorder(&models);
    QCOMPARE(rows(models.getReportFilesModel()), QStringList());

    models.initPath(folders.reports());
    QCOMPARE(recorder.events, QStringList({ "ready:0" }));
    QVERIFY(!models.isReady());
    QCOMPARE(models.getReportFilesModel(), nullptr);
    const QStringList listing { "ready:0", "changing", "ready:1", "listed:1:2", "changed:b,a" };
    QCOMPARE(recorder.waitFor("changed:").mid(0, 5), listing);

    for (int round = 0; round < 20; ++round) {
        recorder.events.clear();
        models.listFiles();
        const QStringList events = recorder.waitFor("changed:");
        QCOMPARE(events.mid(0, 5), listing);
        // The list's own notice may follow, and then reads the list too.
        for (const QString &late : events.mid(5))
            QCOMPARE(late, QStringLiteral("changed:b,a"));
    }
}

void TestReportModels::filter()
{
    ReportFolders folders;
    const auto models = listedModels(folders);
    models->setFilterWildcard(QStringLiteral("A*"));
    QCOMPARE(rows(models->getReportFilesModel()), QStringList({ "a" }));
    models->setFilterWildcard(QStringLiteral("?"));
    QCOMPARE(rows(models->getReportFilesModel()), QStringList({ "b", "a" }));
    models->setFilterWildcard(QStringLiteral("c*"));
    QCOMPARE(rows(models->getReportFilesModel()), QStringList());
    models->setFilterWildcard(QString());
    QCOMPARE(rows(models->getReportFilesModel()), QStringList({ "b", "a" }));
}

void TestReportModels::badDirectories()
{
    ReportFolders folders;
    LogCapture log;
    ReportModels models;
    Recorder recorder(&models);

    models.listFiles();
    QCOMPARE(log.count(QStringLiteral("ERROR: Files directory not initialized")), 1);
    models.initPath(QString());
    QCOMPARE(recorder.events, QStringList({ "listed:0:Invalid directory path" }));
    QCOMPARE(log.count(QStringLiteral("ERROR: Empty directory path provided")), 1);
    QVERIFY(models.isReady());
    QCOMPARE(models.reportsDirectory(), QString());

    models.initPath(folders.reports());
    recorder.waitFor("changed:");
    recorder.events.clear();
    const QString missing = folders.station.filePath(QStringLiteral("missing"));
    models.initPath(missing);
    QCOMPARE(recorder.waitFor("listed:"), QStringList({ "ready:0", "ready:1", "listed:0:Directory not found" }));
    QCOMPARE(log.count(QStringLiteral("ERROR: Directory does not exist:")), 1);
    QCOMPARE(models.reportsDirectory(), folders.reports());
    QCOMPARE(rows(models.getReportFilesModel()), QStringList({ "b", "a" }));

    // The folder goes after it was accepted: the worker finds out.
    recorder.events.clear();
    QVERIFY(QDir(folders.reports()).removeRecursively());
    models.listFiles();
    const QString failure = QStringLiteral("Directory does not exist: %1").arg(folders.reports());
    QCOMPARE(recorder.waitFor("listed:"), QStringList({ "ready:0", "ready:1", "listed:0:" + failure }));
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to list reports files:")), 1);
    QCOMPARE(rows(models.getReportFilesModel()), QStringList({ "b", "a" }));
}

void TestReportModels::loading_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected");

    // "@" stands for the reports folder, "~" for the local save folder,
    // which holds a regular file b.PDF and a folder a.pdf.
    QTest::newRow("listed base name") << "a" << "loaded:1:@/a.pdf";
    QTest::newRow("local file first") << "b.PDF" << "loaded:1:~/b.PDF";
    QTest::newRow("a local folder is no file") << "a.pdf" << "loaded:0:No file found with this reference: a.pdf";
    QTest::newRow("unlisted absolute path") << "@/c.txt" << "loaded:1:@/c.txt";
    QTest::newRow("unknown reference") << "nope" << "loaded:0:No file found with this reference: nope";
}

void TestReportModels::loading()
{
    QFETCH(QString, reference);
    QFETCH(QString, expected);

    ReportFolders folders;
    folders.station.writeFile(QStringLiteral("local/b.PDF"), "%PDF-1.4 saved here");
    folders.station.makeFolder(QStringLiteral("local/a.pdf"));
    const auto place = [&](QString text) {
        return text.replace(QLatin1Char('@'), QFileInfo(folders.reports()).canonicalFilePath())
            .replace(QLatin1Char('~'), folders.local());
    };
    const auto models = listedModels(folders);
    Recorder recorder(models.get());

    models->loadPdfReport(place(reference));
    const bool found = expected.startsWith(QLatin1String("loaded:1:"));
    const QString path = place(expected).mid(9);
    QStringList events { "ready:0", "ready:1" };
    if (found)
        events << QStringLiteral("path:") + path;
    events << place(expected);
    QCOMPARE(recorder.waitFor("loaded:"), events);
    QCOMPARE(models->selectedFilePath(), found ? path : QString());
}

void TestReportModels::loadingTwice()
{
    ReportFolders folders;
    const auto models = listedModels(folders);
    Recorder recorder(models.get());
    const QString a = folders.canonical(QStringLiteral("a.pdf"));
    const QString b = folders.canonical(QStringLiteral("b.PDF"));

    models->loadPdfReport(QString());
    QCOMPARE(recorder.events, QStringList({ "loaded:0:Invalid reference" }));
    QVERIFY(models->isReady());

    // The second call finds a load pending and is dropped.
    recorder.events.clear();
    models->loadPdfReport(QStringLiteral("a"));
    models->loadPdfReport(QStringLiteral("b"));
    QCOMPARE(recorder.waitFor("loaded:"), QStringList({ "ready:0", "ready:1", "path:" + a, "loaded:1:" + a }));
    // Had it been passed on, its answer would come before this one.
    recorder.events.clear();
    models->loadPdfReport(QStringLiteral("a"));
    QCOMPARE(recorder.waitFor("loaded:"), QStringList({ "ready:0", "ready:1", "loaded:1:" + a }));
    recorder.events.clear();
    models->loadPdfReport(QStringLiteral("b"));
    QCOMPARE(recorder.waitFor("loaded:"), QStringList({ "ready:0", "ready:1", "path:" + b, "loaded:1:" + b }));
}

// A worker answer without a message gets the screen's text.
void TestReportModels::emptyFailureMessagesGetTexts()
{
    ReportModels models;
    Recorder recorder(&models);
    QVERIFY(models.setState(ReportModels::LoadingReport));
    QVERIFY(QMetaObject::invokeMethod(&models, "sltReportLoaded", Q_ARG(bool, false), Q_ARG(QString, QString())));
    QVERIFY(models.setState(ReportModels::PrintingReport));
    QVERIFY(QMetaObject::invokeMethod(&models, "sltPdfReportPrinted", Q_ARG(bool, false), Q_ARG(QString, QString())));
    QCOMPARE(recorder.events,
        QStringList({ "ready:0", "ready:1", "loaded:0:Invalid report file", "ready:0", "ready:1",
            "printed:0:Printing the report is not possible" }));
    QCOMPARE(models.selectedFilePath(), QString());
}

void TestReportModels::printing_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QByteArrayList>("lpSettings");
    QTest::addColumn<bool>("lpOnPath");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("lpRuns");

    QTest::newRow("printed") << "b" << QByteArrayList() << true << "printed:1:" << true;
    QTest::newRow("exit code") << "b" << QByteArrayList({ "EXIT_CODE", "2", "STDERR", "no printer" }) << true
                               << QStringLiteral("printed:0:") + ReportTest::refused(QStringLiteral("no printer")) << true;
    QTest::newRow("no lp") << "b" << QByteArrayList() << false
                           << QStringLiteral("printed:0:") + ReportTest::notInstalled()
                           << false;
    QTest::newRow("unknown reference") << "zz" << QByteArrayList() << true
                                       << "printed:0:No file found for reference: zz" << false;
    QTest::newRow("hanging lp") << "a" << QByteArrayList({ "MODE", "hang" }) << true
                                << "printed:0:Print operation timeout for file: a" << true;
}

void TestReportModels::printing()
{
    QFETCH(QString, reference);
    QFETCH(QByteArrayList, lpSettings);
    QFETCH(bool, lpOnPath);
    QFETCH(QString, expected);
    QFETCH(bool, lpRuns);

    ReportFolders folders;
    FakeLp lp(lpSettings, lpOnPath ? FakeLp::OnPath : FakeLp::NotOnPath);

    const auto models = listedModels(folders);
    // Shortened only for the print that hangs: one that ends may take its
    // time on a loaded machine.
    if (lpSettings.contains("hang")) {
        DReportWorker::PrintLimits limits;
        limits.finishMs = 300;
        models->setPrintLimits(limits);
    }
    Recorder recorder(models.get());

    models->printPdfReport(reference, QStringLiteral("P1"));
    QCOMPARE(recorder.waitFor("printed:"), QStringList({ "ready:0", "ready:1", expected }));
    QVERIFY(models->isReady());
    QCOMPARE(lp.ran(), lpRuns);
    if (lpRuns) {
        const QString path = folders.canonical(reference + (reference == "b" ? ".PDF" : ".pdf"));
        QCOMPARE(lp.arguments(), QStringList({ "-d", "P1", "-t", reference + QStringLiteral(" report"), "-o",
                                      "fit-to-page", "--", path }));
        const pid_t pid = lp.waitForStart();
        QVERIFY(pid > 0);
        QVERIFY(!FakeLp::exists(pid));
    }
}

void TestReportModels::printInputErrors()
{
    ReportFolders folders;
    FakeLp lp;
    const auto models = listedModels(folders);
    Recorder recorder(models.get());
    LogCapture log;

    models->printPdfReport(QStringLiteral("b"), QString());
    models->printPdfReport(QString(), QStringLiteral("P1"));
    QCOMPARE(recorder.events, QStringList({ "printed:0:Invalid printer name", "printed:0:Invalid file reference" }));
    QCOMPARE(log.count(QStringLiteral("ERROR: Empty printer name provided")), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Empty file reference provided for printing")), 1);
    QVERIFY(models->isReady());
    QVERIFY(!lp.ran());
}

// While a print is pending nothing else is taken and the list reads null;
// its end returns to Idle, and the folder given meanwhile is listed next.
void TestReportModels::busyDropsRequests()
{
    ReportFolders folders;
    folders.station.writeFile(QStringLiteral("later/c.pdf"), "%PDF-1.4 c");
    FakeLp lp({ "MODE", "hang" });
    const auto models = listedModels(folders);
    Recorder recorder(models.get());

    models->printPdfReport(QStringLiteral("a"), QStringLiteral("P1"));
    const pid_t pid = lp.waitForStart();
    QVERIFY(FakeLp::exists(pid));
    QVERIFY(!models->isReady());
    QCOMPARE(models->state(), ReportModels::PrintingReport);
    QCOMPARE(models->getReportFilesModel(), nullptr);

    models->listFiles();
    models->loadPdfReport(QStringLiteral("a"));
    models->printPdfReport(QStringLiteral("b"), QStringLiteral("P1"));
    models->initPath(folders.station.filePath(QStringLiteral("missing")));
    models->initPath(folders.station.filePath(QStringLiteral("later")));
    QCOMPARE(models->reportsDirectory(), folders.reports());
    QCOMPARE(recorder.events, QStringList({ "ready:0" }));

    // The print's end: lp dies of a signal nobody here sent. The last
    // folder given meanwhile is looked at and listed then.
    QCOMPARE(::kill(pid, SIGKILL), 0);
    QCOMPARE(recorder.waitFor("changed:").mid(0, 8),
        QStringList({ "ready:0", "ready:1", "printed:0:Print process crashed", "ready:0", "changing", "ready:1",
            "listed:1:1", "changed:c" }));
    QCOMPARE(models->reportsDirectory(), folders.station.filePath(QStringLiteral("later")));
    QVERIFY(models->isReady());
    QVERIFY(models->getReportFilesModel() != nullptr);

    recorder.events.clear();
    models->listFiles();
    QCOMPARE(recorder.waitFor("changed:").mid(0, 5),
        QStringList({ "ready:0", "changing", "ready:1", "listed:1:1", "changed:c" }));
    QCOMPARE(lp.arguments().last(), folders.canonical(QStringLiteral("a.pdf")));
}

void TestReportModels::shutdownStopsPrint_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("warned");

    QTest::newRow("lp ends when asked") << QByteArray("hang") << false;
    QTest::newRow("lp deaf to the request") << QByteArray("deaf") << true;
}

// Destroyed while lp hangs, the models stop it and join the worker's
// thread, which ends its print by itself. An lp that ignores the request
// to end outlasts the join: the models say so and wait for its kill.
void TestReportModels::shutdownStopsPrint()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, warned);

    ReportFolders folders;
    FakeLp lp({ "MODE", mode });
    auto models = listedModels(folders);
    DReportWorker::PrintLimits limits;
    limits.killGraceMs = 1000;
    models->setPrintLimits(limits);
    // Far shorter than the kill grace, which no machine shortens, or so
    // long that only a thread that never ends could outlast it.
    models->setShutdownLimits({ warned ? 200 : StationTest::c_eventuallyMs, 100 });
    std::atomic_int canceled { 0 };
    std::atomic_int printed { 0 };
    std::atomic_int stopped { 0 };
    DReportWorker *worker = models->worker();
    connect(worker, &DReportWorker::workCanceled, worker, [&] { ++canceled; }, Qt::DirectConnection);
    connect(worker, &DReportWorker::sigPdfReportPrinted, worker, [&] { ++printed; }, Qt::DirectConnection);
    connect(worker, &DReportWorker::workerStopped, worker, [&] { ++stopped; }, Qt::DirectConnection);

    models->printPdfReport(QStringLiteral("a"), QStringLiteral("P1"));
    const pid_t pid = lp.waitForStart();
    QVERIFY(FakeLp::exists(pid));

    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    models.reset();
    if (warned)
        QVERIFY2(clock.elapsed() >= limits.killGraceMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!FakeLp::exists(pid));
    QCOMPARE(log.count(c_shutdownWarning), warned ? 1 : 0);
    if (warned)
        QCOMPARE(log.linesContaining(c_shutdownWarning).first().type, QtCriticalMsg);
    // The print and the thread ran to their ends: nothing was cut short.
    QCOMPARE(canceled.load(), 1);
    QCOMPARE(printed.load(), 0);
    QCOMPARE(stopped.load(), 1);
}

// Destroyed with a listing on its way, whether or not its thread got going:
// the thread ends by itself at once and nothing is told afterwards.
void TestReportModels::shutdownRightAfterStart()
{
    ReportFolders folders;
    LogCapture log;
    int told = 0;
    for (int round = 0; round < 20; ++round) {
        auto models = std::make_unique<ReportModels>();
        models->setShutdownLimits({ StationTest::c_eventuallyMs, 1000 });
        connect(models.get(), &ReportModels::reportsListed, this, [&told] { ++told; });
        models->initPath(folders.reports());
        models.reset();
    }
    ReportTest::deliverPostedEvents();
    QCOMPARE(told, 0);
    QCOMPARE(log.count(c_shutdownWarning), 0);
}

// Destroyed while the worker is inside a call that does not return (a
// listing of a network folder that stopped answering): the destruction
// gives up on it after the whole wait and returns; worker and thread go
// once the call returns, and nothing is told any more.
void TestReportModels::shutdownLeavesAWorkerThatNeverReturns()
{
    ReportFolders folders;
    auto models = listedModels(folders);
    models->setShutdownLimits({ 200, 100, 600 });
    int told = 0;
    connect(models.get(), &ReportModels::reportsListed, this, [&told] { ++told; });
    QPointer<DReportWorker> worker = models->worker();
    QPointer<QThread> thread = worker->thread();

    QSemaphore entered;
    QSemaphore answer;
    QVERIFY(QMetaObject::invokeMethod(worker, [&] {
        entered.release();
        answer.acquire();
    }));
    QVERIFY(entered.tryAcquire(1, StationTest::c_eventuallyMs));
    models->listFiles();

    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    models.reset();
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 600 && elapsed < 600 + 2000, qPrintable(QString::number(elapsed)));
    QCOMPARE(log.count(QStringLiteral("it is left to end by itself")), 1);
    QVERIFY(thread && thread->isRunning());

    // The call returns at last: the listing queued behind it is canceled,
    // the thread ends, and both go.
    answer.release();
    QVERIFY(StationTest::waitUntil([&] {
        ReportTest::deliverPostedEvents();
        return !thread && !worker;
    }));
    QCOMPARE(told, 0);
}

// The reports folder may sit on a share that stopped answering, where even
// a look at whether it exists holds the caller: initPath() returns at once
// and tells nothing while the worker is held, and the answer comes once the
// worker is free again.
void TestReportModels::initPathLeavesTheLookToTheWorker()
{
    ReportFolders folders;
    auto models = listedModels(folders);
    Recorder recorder(models.get());
    QSemaphore entered;
    QSemaphore answer;
    QVERIFY(QMetaObject::invokeMethod(models->worker(), [&] {
        entered.release();
        answer.acquire();
    }));
    QVERIFY(entered.tryAcquire(1, StationTest::c_eventuallyMs));

    LogCapture log;
    models->initPath(folders.station.filePath(QStringLiteral("missing")));
    ReportTest::deliverPostedEvents();
    QCOMPARE(recorder.events, QStringList({ "ready:0" }));
    QVERIFY(!models->isReady());
    QCOMPARE(log.count(QStringLiteral("ERROR: Directory does not exist:")), 0);

    answer.release();
    QCOMPARE(recorder.waitFor("listed:"), QStringList({ "ready:0", "ready:1", "listed:0:Directory not found" }));
    QCOMPARE(log.count(QStringLiteral("ERROR: Directory does not exist:")), 1);
    QCOMPARE(models->reportsDirectory(), folders.reports());
    QCOMPARE(rows(models->getReportFilesModel()), QStringList({ "b", "a" }));
}

// What the report screen reads and calls through the context property.
void TestReportModels::qmlView()
{
    ReportFolders folders;
    ReportModels models;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("reportModels"), &models);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "    property bool ready: reportModels.ready\n"
                      "    property int count: reportModels.reportFilesModel ? reportModels.reportFilesModel.rowCount() : -1\n"
                      "    property string path: reportModels.selectedFilePath\n"
                      "    property bool wasBusy: false\n"
                      "    onReadyChanged: if (!ready) wasBusy = true\n"
                      "    function refresh() { reportModels.listFiles() }\n"
                      "    function search(text) { reportModels.setFilterWildcard(text) }\n"
                      "    function view(reference) { reportModels.loadPdfReport(reference) }\n"
                      "}\n",
        QUrl());
    std::unique_ptr<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));
    QCOMPARE(view->property("ready").toBool(), true);
    QCOMPARE(view->property("count").toInt(), 0);

    models.initPath(folders.reports());
    QTRY_COMPARE_WITH_TIMEOUT(view->property("count").toInt(), 2, StationTest::c_eventuallyMs);
    QVERIFY(view->property("wasBusy").toBool());
    QVERIFY(view->property("ready").toBool());

    QVERIFY(QMetaObject::invokeMethod(view.get(), "search", Q_ARG(QVariant, QStringLiteral("b*"))));
    QCOMPARE(rows(models.getReportFilesModel()), QStringList({ "b" }));
    QVERIFY(QMetaObject::invokeMethod(view.get(), "view", Q_ARG(QVariant, QStringLiteral("b"))));
    QTRY_COMPARE_WITH_TIMEOUT(
        view->property("path").toString(), folders.canonical(QStringLiteral("b.PDF")), StationTest::c_eventuallyMs);

    QSignalSpy listed(&models, &ReportModels::reportsListed);
    QVERIFY(QMetaObject::invokeMethod(view.get(), "refresh"));
    QVERIFY(listed.wait(StationTest::c_eventuallyMs));
    QCOMPARE(listed.first().at(1).toString(), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(TestReportModels)
#include "tst_report_models.moc"
