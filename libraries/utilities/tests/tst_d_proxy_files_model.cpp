/*
 * Checks a sorting and filtering proxy model, and a file-listing model that exposes such a proxy,
 * by comparing visible rows and recorded signals with expected lists. The first tests run on a
 * proxy over a fixed list of fruit names, the later ones list real files in a temporary folder.
 * Re-sorting after a filter change and the change notice after a listing both come through the
 * event loop, so tests check the state right after the call, let the loop deliver, and check
 * again. Qt's model tester watches many of the proxies and fails a test on inconsistent model
 * signals.
 */
#include <utilities/models/d_proxy_files_model.h>
#include <utilities/models/d_sort_filter_proxy_model.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QStringListModel>
#include <QThread>
#include <QtTest>

#include <memory>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// The patterns of the report list: the whole base name is the reference.
const QString c_wholeName = QStringLiteral("^(?<ref>.*$)");
// Matches a whole suffix without its dot, in any mix of cases: "pdf" and "PDF" pass, "txt" does
// not.
const QString c_pdfExtension = QStringLiteral("^[pP][dD][fF]$");
// Must stay equal to the name of the capture group in c_wholeName.
const QString c_ref = QStringLiteral("ref");
const QString c_missingReference = QStringLiteral("ERROR: Failure to find file with reference :");

// Neither ascending nor descending, so a sort in either direction shows in the rows. The one
// capital letter tells case-sensitive filters from the others.
const QStringList c_fruits { "pear", "Apple", "fig", "banana", "grape" };

// Reads column 0 from top to bottom, so one comparison of the result covers content, count and
// order.
QStringList rows(const QAbstractItemModel &model)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(Qt::DisplayRole).toString();
    return values;
}

// Delivers what is posted now and what that posts in turn: a deferred sort
// or a relayed notice is then either done or was never scheduled.
void deliverPostedEvents()
{
    // sendPostedEvents() neither waits nor fires timers, so this settles only work that was queued
    // as posted events.
    for (int hop = 0; hop < 3; ++hop)
        QCoreApplication::sendPostedEvents();
}

// The owner deletes the tester, so callers may ignore the returned pointer. In QtTest mode a
// violated model rule counts as a failure of the running test.
QAbstractItemModelTester *watch(QAbstractItemModel *model, QObject *owner)
{
    return new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, owner);
}

// A proxy over the fruit list, watched by Qt's model tester, that records
// its sorting signals in the order they come.
struct FruitProxy
{
    FruitProxy()
    {
        // The source is set before the tester is attached, so that reset is not among the signals
        // it checks.
        proxy.setSourceModel(&source);
        watch(&proxy, &proxy);
        QObject::connect(&proxy, &DSortFilterProxyModel::sortingAboutToStart, [this] { heard << "aboutToStart"; });
        QObject::connect(&proxy, &DSortFilterProxyModel::sortingStarted, [this] { heard << "started"; });
        QObject::connect(&proxy, &DSortFilterProxyModel::sortingFinished, [this] { heard << "finished"; });
    }

    // Declared before the proxy and therefore destroyed after it: the proxy never outlives its
    // source.
    QStringListModel source { c_fruits };
    DSortFilterProxyModel proxy;
    // Tests clear this list between steps so that a comparison covers just the last step.
    QStringList heard;
};

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the table for the slot
// it is named after. A new test has to be declared here to be run.
class TestProxyFilesModel : public QObject
{
    Q_OBJECT

private slots:
    void rolesComeFromSource();
    void filterSchedulesResort_data();
    void filterSchedulesResort();
    void ensureSortAfterFilter();
    void sortAnnouncesItself();
    void sortWithoutArguments();
    void sourceLayoutChangeIsReported();
    void sortingSlotsFrameTheLayoutChange();

    void wildcardIgnoresCase();
    void keepsListingOrder();
    void resolvesReferences();
    void emptyListingResolvesNothing();
    void listingAgainReplacesReferences();
    void modelChangedComesFromEventLoop_data();
    void modelChangedComesFromEventLoop();
    void listingFromAnotherThread();
    void destructionUnderWatch();
};

void TestProxyFilesModel::rolesComeFromSource()
{
    DSortFilterProxyModel proxy;
    // With no source set there are no roles to pass on, and the proxy reports an empty table.
    QVERIFY(proxy.roleNames().isEmpty());
    QStringListModel source(c_fruits);
    proxy.setSourceModel(&source);
    QCOMPARE(proxy.roleNames(), source.roleNames());
}

// Each row gives the sort setting, the kind of filter, the rows expected right after filtering and
// the rows expected once posted events are delivered.
void TestProxyFilesModel::filterSchedulesResort_data()
{
    QTest::addColumn<int>("sortRole");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("regularExpression");
    QTest::addColumn<QStringList>("filtered");
    QTest::addColumn<QStringList>("afterEventLoop");

    // The filter is case-sensitive by default, so "Apple" has no "a".
    const QStringList withA { "pear", "banana", "grape" };
    // Display role with ascending order is the one combination that leaves the source order alone,
    // so both expected lists are the same.
    QTest::newRow("natural sort: none scheduled")
        << int(Qt::DisplayRole) << int(Qt::AscendingOrder) << false << withA << withA;
    QTest::newRow("descending") << int(Qt::DisplayRole) << int(Qt::DescendingOrder) << false << withA
                                << QStringList { "pear", "grape", "banana" };
    // QStringListModel returns the same text for both roles, so only the role number differs from
    // the first row; that alone is enough to get a re-sort.
    QTest::newRow("another role") << int(Qt::EditRole) << int(Qt::AscendingOrder) << false << withA
                                  << QStringList { "banana", "grape", "pear" };
    // "^[pg]" keeps pear and grape, which already stand in descending order. The rows cannot show
    // the re-sort here; only the recorded signals do.
    QTest::newRow("regular expression, descending")
        << int(Qt::DisplayRole) << int(Qt::DescendingOrder) << true << QStringList { "pear", "grape" }
        << QStringList { "pear", "grape" };
    QTest::newRow("regular expression, another role")
        << int(Qt::EditRole) << int(Qt::AscendingOrder) << true << QStringList { "pear", "grape" }
        << QStringList { "grape", "pear" };
}

void TestProxyFilesModel::filterSchedulesResort()
{
    QFETCH(int, sortRole);
    QFETCH(int, order);
    QFETCH(bool, regularExpression);

    FruitProxy fruits;
    // Setting the sort field only stores it: the rows still come in source order afterwards.
    fruits.proxy.setSortField(sortRole, Qt::SortOrder(order));
    QCOMPARE(rows(fruits.proxy), c_fruits);
    fruits.heard.clear();
    if (regularExpression)
        fruits.proxy.applyFilterRegularExpression(QRegularExpression(QStringLiteral("^[pg]")));
    else
        fruits.proxy.applyFilterWildcard(QStringLiteral("*a*"));
    QTEST(rows(fruits.proxy), "filtered");
    // The filter takes effect inside the call, while no sorting signal has been emitted yet.
    QCOMPARE(fruits.heard, QStringList());

    deliverPostedEvents();
    QTEST(rows(fruits.proxy), "afterEventLoop");
    // Mirrors the rule of the table: either a different role or a different order brings a
    // re-sort. It announces "started" and "finished" but not "aboutToStart", which belongs to an
    // explicit sort().
    const bool resorted = sortRole != Qt::DisplayRole || order != Qt::AscendingOrder;
    QCOMPARE(fruits.heard, resorted ? QStringList({ "started", "finished" }) : QStringList());
}

// With the default sort setting the call changes nothing even after event delivery; with a
// descending order it posts the sort, so the rows change only on delivery.
void TestProxyFilesModel::ensureSortAfterFilter()
{
    FruitProxy fruits;
    fruits.proxy.ensureSortAfterFilter();
    deliverPostedEvents();
    QCOMPARE(rows(fruits.proxy), c_fruits);

    fruits.proxy.setSortField(Qt::DisplayRole, Qt::DescendingOrder);
    fruits.proxy.ensureSortAfterFilter();
    QCOMPARE(rows(fruits.proxy), c_fruits);
    deliverPostedEvents();
    QCOMPARE(rows(fruits.proxy), QStringList({ "pear", "grape", "fig", "banana", "Apple" }));
}

void TestProxyFilesModel::sortAnnouncesItself()
{
    FruitProxy fruits;
    fruits.proxy.sort(0, Qt::DescendingOrder);
    QCOMPARE(fruits.heard, QStringList({ "aboutToStart", "started", "finished" }));
    QCOMPARE(rows(fruits.proxy), QStringList({ "pear", "grape", "fig", "banana", "Apple" }));

    // A later filter change re-sorts with the order that sort() stored.
    fruits.heard.clear();
    // "*p*" keeps pear, Apple and grape. In the stored descending order that gives pear, grape,
    // Apple.
    fruits.proxy.applyFilterWildcard(QStringLiteral("*p*"));
    deliverPostedEvents();
    QCOMPARE(fruits.heard, QStringList({ "started", "finished" }));
    QCOMPARE(rows(fruits.proxy), QStringList({ "pear", "grape", "Apple" }));
}

void TestProxyFilesModel::sortWithoutArguments()
{
    FruitProxy fruits;
    // The reset goes into the same list as the sorting signals, so the comparison below also
    // proves that it comes before them.
    connect(&fruits.proxy, &QAbstractItemModel::modelReset, this, [&fruits] { fruits.heard << "reset"; });
    fruits.proxy.sort();
    QCOMPARE(fruits.heard, QStringList({ "reset", "aboutToStart", "started", "finished" }));
    QCOMPARE(rows(fruits.proxy), QStringList({ "Apple", "banana", "fig", "grape", "pear" }));
    QCOMPARE(fruits.proxy.sortColumn(), 0);
    QCOMPARE(fruits.proxy.sortOrder(), Qt::AscendingOrder);

    // Stores a descending order, then resets the source. The sort() without arguments that follows
    // must reuse the stored order instead of falling back to ascending.
    fruits.proxy.sort(0, Qt::DescendingOrder);
    fruits.source.setStringList(c_fruits);
    fruits.proxy.sort();
    QCOMPARE(rows(fruits.proxy), QStringList({ "pear", "grape", "fig", "banana", "Apple" }));
}

void TestProxyFilesModel::sourceLayoutChangeIsReported()
{
    FruitProxy fruits;
    // Sorting the source emits its layout signals, which the proxy reports as its own.
    // "aboutToStart" is absent because sort() of the proxy was not called.
    fruits.source.sort(0);
    QCOMPARE(fruits.heard, QStringList({ "started", "finished" }));
}

// The layout signals reach the public signals through the proxy's own
// private slots, which keep the time of the re-ordering.
void TestProxyFilesModel::sortingSlotsFrameTheLayoutChange()
{
    const QMetaObject &meta = DSortFilterProxyModel::staticMetaObject;
    const QList<QByteArray> ownSlots { "sltSortingStarted()", "sltSortingFinished()" };
    for (const QByteArray &signature : ownSlots) {
        const int index = meta.indexOfSlot(signature.constData());
        // indexOfSlot() also finds inherited slots and gives -1 for none. Comparing with
        // methodOffset() rejects both cases, so the slot must be declared by the proxy class
        // itself.
        QVERIFY2(index >= meta.methodOffset(), signature.constData());
        QCOMPARE(meta.method(index).access(), QMetaMethod::Private);
    }
    for (const char *signature : { "sortingAboutToStart()", "sortingStarted()", "sortingFinished()" })
        QVERIFY2(meta.indexOfSignal(signature) >= meta.methodOffset(), signature);

    FruitProxy fruits;
    // A call by name goes through the meta-object, which ignores C++ access, so the private slots
    // can be run from here.
    QVERIFY(QMetaObject::invokeMethod(&fruits.proxy, "sltSortingStarted"));
    QVERIFY(QMetaObject::invokeMethod(&fruits.proxy, "sltSortingFinished"));
    QCOMPARE(fruits.heard, QStringList({ "started", "finished" }));
}

void TestProxyFilesModel::wildcardIgnoresCase()
{
    TemporaryStation station;
    // Four of the five names have a PDF suffix. In "aXb" a letter stands between a and b, so
    // "*ab*" must leave it out.
    for (const char *name : { "xabx.pdf", "ABc.PDF", "aXb.pdf", "zz.pdf", "ab.txt" })
        station.writeFile(QString::fromLatin1(name), "%PDF");
    DProxyFilesModel files(c_wholeName, c_pdfExtension, c_ref);
    watch(files.getFilteredFilesModel(), &files);

    QCOMPARE(files.listFiles(station.path(), QDir::Name | QDir::IgnoreCase), 4);
    files.setFilterWildcard(QStringLiteral("*ab*"));
    QCOMPARE(rows(*files.getFilteredFilesModel()), QStringList({ "ABc", "xabx" }));
    // size() counts the whole listing, not the rows that the filter lets through.
    QCOMPARE(files.size(), 4);

    // A null pattern lifts the filter again, bringing all four rows back.
    files.setFilterWildcard(QString());
    QCOMPARE(files.getFilteredFilesModel()->rowCount(), 4);
}

void TestProxyFilesModel::keepsListingOrder()
{
    TemporaryStation station;
    for (const char *name : { "a1.pdf", "b1.pdf", "c1.pdf", "c2.pdf" })
        station.writeFile(QString::fromLatin1(name), "%PDF");
    DProxyFilesModel files(c_wholeName, c_pdfExtension, c_ref);
    DSortFilterProxyModel *view = files.getFilteredFilesModel();
    watch(view, &files);
    // Spies on the list model and not on its view, so a count here means that the signal was
    // relayed.
    QSignalSpy sorting(&files, &DProxyFilesModel::sortingStarted);

    files.listFiles(station.path(), QDir::Name | QDir::Reversed);
    QCOMPARE(rows(*view), QStringList({ "c2", "c1", "b1", "a1" }));
    // The pattern covers the whole name, so "*1" drops c2. The rest keeps the reversed listing
    // order, and no sort runs.
    files.setFilterWildcard(QStringLiteral("*1"));
    deliverPostedEvents();
    QCOMPARE(rows(*view), QStringList({ "c1", "b1", "a1" }));
    QCOMPARE(sorting.count(), 0);

    // The relay passes the view's re-ordering on.
    view->sort(0, Qt::AscendingOrder);
    QCOMPARE(rows(*view), QStringList({ "a1", "b1", "c1" }));
    QCOMPARE(sorting.count(), 1);
}

void TestProxyFilesModel::resolvesReferences()
{
    TemporaryStation station;
    const QString report = station.writeFile(QStringLiteral("reports/SN-001.pdf"), "%PDF");
    DProxyFilesModel files(c_wholeName, c_pdfExtension, c_ref);
    QCOMPARE(files.listFiles(station.filePath(QStringLiteral("reports")), QDir::Name), 1);

    // Capturing starts after the listing, so the log lines below come from the lookups.
    LogCapture log;
    QCOMPARE(files.getFilePathByReference(QStringLiteral("SN-001")), QFileInfo(report).canonicalFilePath());
    QVERIFY(!log.contains(c_missingReference));

    // References are compared with case: the wrong case gives a null path and one critical line
    // naming the reference.
    QCOMPARE(files.getFilePathByReference(QStringLiteral("sn-001")), QString());
    const QList<LogCapture::Line> lines = log.linesContaining(c_missingReference);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QVERIFY(lines.first().message().contains(QStringLiteral("sn-001")));
}

void TestProxyFilesModel::emptyListingResolvesNothing()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("notes.txt"), "x");
    DProxyFilesModel files(c_wholeName, c_pdfExtension, c_ref);
    QCOMPARE(files.listFiles(station.path(), QDir::Name), 0);

    LogCapture log;
    QCOMPARE(files.getFilePathByReference(QStringLiteral("notes")), QString());
    // An empty reference is treated as a failed lookup too and logs its own line, which makes two
    // in total.
    QCOMPARE(files.getFilePathByReference(QString()), QString());
    QCOMPARE(log.count(c_missingReference), 2);
}

void TestProxyFilesModel::listingAgainReplacesReferences()
{
    TemporaryStation station;
    const QString gone = station.writeFile(QStringLiteral("gone.pdf"), "%PDF");
    DProxyFilesModel files(c_wholeName, c_pdfExtension, c_ref);
    watch(files.getFilteredFilesModel(), &files);
    QCOMPARE(files.listFiles(station.path(), QDir::Name), 1);
    // Compared while the file still exists, because canonicalFilePath() returns an empty string
    // once it is removed.
    QCOMPARE(files.getFilePathByReference(QStringLiteral("gone")), QFileInfo(gone).canonicalFilePath());

    QVERIFY(QFile::remove(gone));
    station.writeFile(QStringLiteral("new.pdf"), "%PDF");
    // The count is 1 again, so only the lookup and the rows below can tell the new listing from
    // the old one.
    QCOMPARE(files.listFiles(station.path(), QDir::Name), 1);
    LogCapture log;
    QCOMPARE(files.getFilePathByReference(QStringLiteral("gone")), QString());
    QCOMPARE(log.count(c_missingReference), 1);
    QCOMPARE(rows(*files.getFilteredFilesModel()), QStringList({ "new" }));
}

void TestProxyFilesModel::modelChangedComesFromEventLoop_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("count");
    QTest::newRow("folder with reports") << "reports" << 2;
    // A folder that does not exist lists as empty, yet both notices are expected just as for a
    // filled one.
    QTest::newRow("missing folder") << "missing" << 0;
}

void TestProxyFilesModel::modelChangedComesFromEventLoop()
{
    QFETCH(QString, folder);
    QFETCH(int, count);

    TemporaryStation station;
    station.writeFile(QStringLiteral("reports/a.pdf"), "%PDF");
    station.writeFile(QStringLiteral("reports/b.pdf"), "%PDF");
    DProxyFilesModel files(c_wholeName, c_pdfExtension, c_ref);
    watch(files.getFilteredFilesModel(), &files);
    QSignalSpy updating(&files, &DProxyFilesModel::modelUpdating);
    QSignalSpy changed(&files, &DProxyFilesModel::modelChanged);

    QCOMPARE(files.listFiles(station.filePath(folder), QDir::Name), count);
    QCOMPARE(updating.count(), 1);
    // modelUpdating and the new rows are there when listFiles() returns, while modelChanged still
    // waits in the event loop.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(files.getFilteredFilesModel()->rowCount(), count);

    QVERIFY(changed.wait());
    QCOMPARE(changed.count(), 1);
}

// A worker lists while the view lives on this thread: the worker resolves
// the new files at once, the view keeps its rows until this thread's event
// loop hands it the whole new list, and the notices frame that hand-over.
void TestProxyFilesModel::listingFromAnotherThread()
{
    TemporaryStation station;
    const QString report = station.writeFile(QStringLiteral("reports/SN-001.pdf"), "%PDF");
    station.writeFile(QStringLiteral("reports/SN-002.PDF"), "%PDF");
    station.writeFile(QStringLiteral("reports/notes.txt"), "x");
    QStringList heard; // outlives the list, which tells of its end
    DProxyFilesModel files(c_wholeName, c_pdfExtension, c_ref);
    DSortFilterProxyModel *view = files.getFilteredFilesModel();
    watch(view, &files);
    watch(view->sourceModel(), &files);
    connect(&files, &DProxyFilesModel::modelUpdating, this, [&] { heard << QStringLiteral("updating"); });
    // Reading the row count inside the handler shows that the view is already complete when it
    // announces the reset.
    connect(view, &QAbstractItemModel::modelReset, this,
        [&] { heard << QStringLiteral("rows:%1").arg(view->rowCount()); });
    connect(&files, &DProxyFilesModel::modelChanged, this, [&] { heard << QStringLiteral("changed"); });

    // No listing returns -1, so the value would show that the worker never stored its count.
    int count = -1;
    QString resolved;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        count = files.listFiles(station.filePath(QStringLiteral("reports")), QDir::Name);
        resolved = files.getFilePathByReference(QStringLiteral("SN-001"));
    }));
    worker->start();
    // wait() blocks without running this thread's event loop, so the hand-over stays queued for
    // the checks below. It also makes the worker's two results readable here.
    QVERIFY(worker->wait(StationTest::c_eventuallyMs));
    QCOMPARE(count, 2);
    QCOMPARE(resolved, QFileInfo(report).canonicalFilePath());
    // Nothing the view reads changed behind this thread's back.
    QCOMPARE(view->sourceModel()->rowCount(), 0);
    QCOMPARE(view->rowCount(), 0);
    QVERIFY(heard.isEmpty());

    // Spins the event loop until the three notices have come.
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 3, StationTest::c_eventuallyMs);
    QCOMPARE(heard, QStringList({ "updating", "rows:2", "changed" }));
    QCOMPARE(rows(*view), QStringList({ "SN-001", "SN-002" }));
}

void TestProxyFilesModel::destructionUnderWatch()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("a.pdf"), "%PDF");
    QObject testers; // outlive the models they watch
    auto files = std::make_unique<DProxyFilesModel>(c_wholeName, c_pdfExtension, c_ref);
    QPointer<DSortFilterProxyModel> view = files->getFilteredFilesModel();
    watch(view, &testers);
    watch(view->sourceModel(), &testers);
    // Leaves a modelChanged notice queued, since no events are delivered before the list is
    // destroyed.
    files->listFiles(station.path(), QDir::Name);

    // The spies are attached after the listing, so the one modelUpdating counted below comes from
    // the destruction.
    QSignalSpy updating(files.get(), &DProxyFilesModel::modelUpdating);
    QSignalSpy changed(files.get(), &DProxyFilesModel::modelChanged);
    files.reset();
    QVERIFY(view.isNull());
    // The list says it goes; its queued notice dies with the relay.
    QCOMPARE(updating.count(), 1);
    deliverPostedEvents();
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestProxyFilesModel)
#include "tst_d_proxy_files_model.moc"
