/*
 * Checks the list model of result files against real files in a temporary folder, through the two
 * ways of filling it: a listing on the thread pool that ends with modelUpdated, and an overload
 * that reads the folder on the caller's thread. Each test function gets a fresh folder from init()
 * and writes files with fixed modification times, so the expected order does not depend on the
 * clock. A pool listing reaches the model through the event loop, so the tests wait for
 * modelUpdated before they read rows. The static lookup of the latest database is tested without a
 * model instance.
 */
#include <results_management/d_results_files_model.h>
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>

#include <QDateTime>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

namespace {

// Both times are whole seconds in UTC and an hour apart, so neither the station's time zone nor a
// coarse file system time stamp can change which file is the newer one.
const QDateTime c_older = QDateTime::fromString("2024-05-06T07:00:00Z", Qt::ISODate);
const QDateTime c_newer = QDateTime::fromString("2024-05-06T08:00:00Z", Qt::ISODate);

// Gives false as soon as one step of the chain fails, and the callers put it in QVERIFY. One byte
// of content is enough, because these tests look at names and times and do not open the files as
// databases.
bool writeFile(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    // The time is set after the content is flushed, or closing would update it again.
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.flush()
        && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Holds the one key that names the folder to list. Tests add further keys such as "nameFilter" to
// the returned map.
QVariantMap folderParameters(const QString &folder)
{
    return { { "databasesDirectoryLoadPath", folder } };
}

// Lets every pool listing end and its result reach the model, so that no signal is left to come.
void drainListings()
{
    // The order matters: once the pool is idle, whatever its tasks posted is already queued, and
    // sendPostedEvents() then delivers it on this thread. The other way round, a task could still
    // post after the delivery.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::sendPostedEvents();
}

// Flattens one role into texts in row order, so a single comparison checks the number of rows,
// their order and their values.
QStringList column(const DResultsFilesModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row), role).toString());
    return values;
}

} // namespace

class TestDResultsFilesModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and before each of its data rows, so files of
    // one row are not seen by the next.
    void init();

    void listsNewestFirstAndAnswersForTheNewestRun();
    void filtersByNameFilter_data();
    void filtersByNameFilter();
    void dropsAStartWhileAListingRuns();
    void emptiesTheModelOnABadFolder_data();
    void emptiesTheModelOnABadFolder();
    void resetsOnTheModelsThread();
    void givesRowValuesByRole();
    void keepsRowsOfForeignAndNullItems();
    void survivesItsDestructionDuringAListing();
    void findsTheLatestDatabase();
    void findsTheLatestDatabaseFromAnotherThread();
    void findsNoDatabaseWhereThereIsNone_data();
    void findsNoDatabaseWhereThereIsNone();
    void feedsAQmlViewThroughItsRoleNames();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }

    // Replacing the pointer in init() destroys the previous QTemporaryDir, which removes its
    // folder with the files in it.
    QScopedPointer<QTemporaryDir> m_folder;
};

void TestDResultsFilesModel::init()
{
    m_folder.reset(new QTemporaryDir);
    QVERIFY(m_folder->isValid());
}

void TestDResultsFilesModel::listsNewestFirstAndAnswersForTheNewestRun()
{
    QVERIFY(writeFile(path("A1234_SEQ7_3_P.sqlite"), c_newer));
    QVERIFY(writeFile(path("A1234_SEQ7_3_O.sqlite"), c_older));
    DResultsFilesModel model;
    QSignalSpy updated(&model, &DResultsFilesModel::modelUpdated);

    model.listFilesInDirectory(folderParameters(m_folder->path()));
    QVERIFY(updated.wait());
    // The role is written as a number here and as StatusRole further down, so a shift in the
    // numbering of the roles fails the test although the code would still compile.
    QCOMPARE(column(model, 261), QStringList({ "P", "O" }));
    QCOMPARE(column(model, DResultsFilesModel::DbFileNameRole),
        QStringList({ "A1234_SEQ7_3_P.sqlite", "A1234_SEQ7_3_O.sqlite" }));
    // Two files belong to serial A1234, sequence SEQ7, version 3. The P file is an hour newer than
    // the O file, so the run counts as one to continue.
    QVERIFY(model.checkContinueMode("A1234", "SEQ7", 3));
    bool found = false;
    QCOMPARE(model.getStatusBySnIdAndVersion("A1234", "SEQ7", 3, found), "P");
    QVERIFY(found);

    // Version 4 has no file, and the lower-case spellings show that serial number and sequence id
    // are compared with their case. Without a match the status is empty and found is set to false,
    // although it was true before the call.
    QVERIFY(!model.checkContinueMode("A1234", "SEQ7", 4));
    QVERIFY(!model.checkContinueMode("a1234", "SEQ7", 3));
    QVERIFY(!model.checkContinueMode("A1234", "seq7", 3));
    QCOMPARE(model.getStatusBySnIdAndVersion("A1234", "SEQ7", 4, found), QString());
    QVERIFY(!found);

    // Append mode opens the file without emptying it, and setFileTime() needs an open file. Its
    // time becomes 60 seconds later than that of the P file, so O moves to the first row and the
    // run is no longer one to continue.
    QFile done(path("A1234_SEQ7_3_O.sqlite"));
    QVERIFY(done.open(QIODevice::Append));
    QVERIFY(done.setFileTime(c_newer.addSecs(60), QFileDevice::FileModificationTime));
    done.close();
    model.listFilesInDirectory(folderParameters(m_folder->path()));
    QVERIFY(updated.wait());
    QCOMPARE(column(model, DResultsFilesModel::StatusRole), QStringList({ "O", "P" }));
    QVERIFY(!model.checkContinueMode("A1234", "SEQ7", 3));
    QCOMPARE(model.getStatusBySnIdAndVersion("A1234", "SEQ7", 3, found), "O");
    QVERIFY(found);
}

void TestDResultsFilesModel::filtersByNameFilter_data()
{
    QTest::addColumn<QVariant>("nameFilter");
    QTest::addColumn<QStringList>("listed");

    // Without the key, the listing takes the .sqlite files and leaves the .csv file out. B1 comes
    // first because it was written with the newer time.
    QTest::newRow("absent") << QVariant() << QStringList { "B1_SEQ7_1_O.sqlite", "A1_SEQ7_1_P.sqlite" };
    QTest::newRow("one sequence") << QVariant("*_SEQ7_*_P.sqlite") << QStringList { "A1_SEQ7_1_P.sqlite" };
    QTest::newRow("CSV files") << QVariant("*.csv") << QStringList { "A1_SEQ7_1_P.csv" };
    // A filter that is present but empty differs from an absent one: it matches no file name, so
    // the list stays empty.
    QTest::newRow("empty, matching nothing") << QVariant("") << QStringList();
}

void TestDResultsFilesModel::filtersByNameFilter()
{
    QFETCH(QVariant, nameFilter);
    QFETCH(QStringList, listed);

    QVERIFY(writeFile(path("A1_SEQ7_1_P.sqlite"), c_older));
    QVERIFY(writeFile(path("B1_SEQ7_1_O.sqlite"), c_newer));
    QVERIFY(writeFile(path("A1_SEQ7_1_P.csv"), c_newer));
    // The folder's name fits the default filter and "*_SEQ7_*_P.sqlite", so it would show up as an
    // extra row if the listing took folders as well as files.
    QVERIFY(QDir(m_folder->path()).mkdir("C1_SEQ7_1_P.sqlite"));

    QVariantMap parameters = folderParameters(m_folder->path());
    // An invalid QVariant stands for the missing key. Inserting it would test another case, a key
    // without a value.
    if (nameFilter.isValid())
        parameters.insert("nameFilter", nameFilter);
    DResultsFilesModel model;
    QSignalSpy updated(&model, &DResultsFilesModel::modelUpdated);
    model.listFilesInDirectory(parameters);
    QVERIFY(updated.wait());

    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.getAt(row)->getFilename());
    QCOMPARE(names, listed);
    // Every key of the parameters reaches the rows, so they know their folder.
    if (model.rowCount() > 0)
        QCOMPARE(model.getAt(0)->getResultsSavePath(), m_folder->path());
}

void TestDResultsFilesModel::dropsAStartWhileAListingRuns()
{
    // The files are one second apart, which gives each of them its own place in the order.
    for (int i = 0; i < 50; ++i)
        QVERIFY(writeFile(path(QStringLiteral("A%1_SEQ7_1_P.sqlite").arg(i)), c_older.addSecs(i)));
    DResultsFilesModel model;
    QSignalSpy updated(&model, &DResultsFilesModel::modelUpdated);

    model.listFilesInDirectory(folderParameters(m_folder->path()));
    // This request comes before the event loop has run again, so the first listing cannot have
    // reset the model yet. It is dropped, not kept for later.
    model.listFilesInDirectory(folderParameters(m_folder->path()));
    QVERIFY(updated.wait());
    // Had the second request started a listing, its signal would arrive during this call. Only
    // after it does a count of 1 prove that the request was dropped.
    drainListings();
    QCOMPARE(updated.count(), 1);
    QCOMPARE(model.rowCount(), 50);

    // The listing is over, so the next request starts a new one.
    QVERIFY(QFile::remove(path("A0_SEQ7_1_P.sqlite")));
    model.listFilesInDirectory(folderParameters(m_folder->path()));
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(model.rowCount(), 49);
}

void TestDResultsFilesModel::emptiesTheModelOnABadFolder_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("logLine");

    // Two failures with a log line each: parameters that name no folder, and parameters that name
    // a folder which does not exist.
    QTest::newRow("no folder key") << QVariantMap { { "nameFilter", "*.sqlite" } }
                                   << "ERROR: the results folder is not defined";
    QTest::newRow("missing folder") << folderParameters("/nonexistent/results")
                                    << "ERROR: the results folder is not accessible";
}

void TestDResultsFilesModel::emptiesTheModelOnABadFolder()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, logLine);

    QVERIFY(writeFile(path("A1234_SEQ7_3_P.sqlite"), c_older));
    DResultsFilesModel model;
    // The model starts with one row, so that being emptied is a visible change. The file on disk
    // shows that a refused listing does not fall back to another folder.
    model.append(DResultsFileInfo::create({ { "fileName", "A1234_SEQ7_3_P.sqlite" } }));
    QSignalSpy updated(&model, &DResultsFilesModel::modelUpdated);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    StationTest::LogCapture log;
    model.listFilesInDirectory(parameters);
    QVERIFY(updated.wait());
    QCOMPARE(log.count(logLine), 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(reset.count(), 1);

    // The overload with a second argument reads on this thread: it returns false for the bad
    // folder and has emitted modelUpdated by the time it returns, hence a count of 2 without
    // waiting.
    QVERIFY(!model.listFilesInDirectory(parameters, {}));
    QCOMPARE(updated.count(), 2);
}

void TestDResultsFilesModel::resetsOnTheModelsThread()
{
    QVERIFY(writeFile(path("A1234_SEQ7_3_P.sqlite"), c_older));
    DResultsFilesModel model;
    QThread *resetThread = nullptr;
    int rowsSeenAtReset = -1;
    // With a direct connection the lambda runs on whichever thread emits modelReset, so the thread
    // it records is the one that did the reset. A queued connection would report the model's
    // thread in any case and prove nothing.
    connect(
        &model, &QAbstractItemModel::modelReset, &model,
        [&] {
            resetThread = QThread::currentThread();
            rowsSeenAtReset = model.rowCount();
        },
        Qt::DirectConnection);
    QSignalSpy updated(&model, &DResultsFilesModel::modelUpdated);

    model.listFilesInDirectory(folderParameters(m_folder->path()));
    QVERIFY(updated.wait());
    QCOMPARE(resetThread, model.thread());
    // The row count is taken inside the reset handler, so it shows that the new rows are in place
    // when views are told to read them.
    QCOMPARE(rowsSeenAtReset, 1);
    // Made on a pool thread, the rows still belong to the model's thread.
    QCOMPARE(model.getAt(0)->thread(), model.thread());

    // A folder read on the caller's own thread still reaches the views on the model's thread.
    QVERIFY(writeFile(path("A1234_SEQ7_4_P.sqlite"), c_newer));
    resetThread = nullptr;
    bool readable = false;
    QThread *caller = QThread::create(
        [&] { readable = model.listFilesInDirectory(folderParameters(m_folder->path()), {}); });
    caller->start();
    // This blocks the model's thread while the other thread lists the folder, so the call has to
    // return without help from the model's event loop. The reset then arrives while updated.wait()
    // runs that loop.
    QVERIFY(caller->wait(StationTest::c_eventuallyMs));
    delete caller;
    QVERIFY(readable);
    QVERIFY(updated.wait());
    QCOMPARE(resetThread, model.thread());
    QCOMPARE(rowsSeenAtReset, 2);
    QCOMPARE(model.getAt(0)->thread(), model.thread());
}

void TestDResultsFilesModel::givesRowValuesByRole()
{
    QVERIFY(writeFile(path("A1234_SEQ7_3_frontdoor_K.sqlite"), c_older));
    DResultsFilesModel model;
    // Called on the model's own thread, this overload has filled the rows when it returns, so no
    // signal is awaited.
    QVERIFY(model.listFilesInDirectory(folderParameters(m_folder->path()), {}));
    QCOMPARE(model.rowCount(), 1);
    // The title is changed on its way in: "Left Door" is read back as "left_door".
    QVERIFY(model.getAt(0)->setTitle("Left Door"));

    const QHash<int, QByteArray> roles = model.roleNames();
    // The expected map has ten names and the loop below looks up each role in it, so a role that
    // is added, dropped or renamed fails the test.
    QCOMPARE(roles.size(), 10);
    const QModelIndex row = model.index(0);
    // The three name roles differ in what they cut off "A1234_SEQ7_3_frontdoor_K.sqlite":
    // dbFileName keeps it whole, fileName drops the extension, and baseName drops the status as
    // well.
    const QVariantMap expected { { "baseName", "A1234_SEQ7_3_frontdoor" }, { "fileName", "A1234_SEQ7_3_frontdoor_K" },
        { "serialNumber", "A1234" }, { "sequenceId", "SEQ7" }, { "status", "K" }, { "title", "left_door" },
        { "lastModifiedDate", c_older }, { "dbFileName", "A1234_SEQ7_3_frontdoor_K.sqlite" },
        { "sequenceName", "frontdoor" }, { "version", 3 } };
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it) {
        const QString name = QString::fromLatin1(it.value());
        QVERIFY2(expected.contains(name), qPrintable(name));
        QCOMPARE(model.data(row, it.key()), expected.value(name));
    }
    QCOMPARE(roles.value(257), QByteArray("baseName"));
    QCOMPARE(roles.value(264), QByteArray("dbFileName"));
    QCOMPARE(model.data(row, 263).userType(), int(QMetaType::QDateTime));
    // 256 is Qt::UserRole, one below the first role of the model, and has no value. The next line
    // asks for row 1 of a model that has one row.
    QVERIFY(!model.data(row, 256).isValid());
    QVERIFY(!model.data(model.index(1), DResultsFilesModel::StatusRole).isValid());

    // The modification date is read from the disk when it is asked for. Once the file is gone, the
    // row that is still listed gives an invalid date.
    QVERIFY(QFile::remove(path("A1234_SEQ7_3_frontdoor_K.sqlite")));
    QVERIFY(!model.data(row, 263).toDateTime().isValid());

    QVERIFY(!model.getAt(-1));
    QVERIFY(!model.getAt(model.rowCount()));
}

void TestDResultsFilesModel::keepsRowsOfForeignAndNullItems()
{
    // The name has none of the parts a results file name is made of. The file is listed all the
    // same, with an empty serial number and version 0.
    QVERIFY(writeFile(path("notes.sqlite"), c_older));
    DResultsFilesModel model;
    StationTest::LogCapture log;
    QVERIFY(model.listFilesInDirectory(folderParameters(m_folder->path()), {}));
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(model.getAt(0)->getSerialNumber().isEmpty());
    QCOMPARE(model.getAt(0)->getVersion(), 0);

    // A listing whose parameters are refused for every file keeps a null row per file.
    QVariantMap refused = folderParameters(m_folder->path());
    refused.insert("serialNumber", "A");
    refused.insert("sequenceId", "S");
    refused.insert("sequenceVersion", 0);
    QVERIFY(model.listFilesInDirectory(refused, {}));
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.getAt(0));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy updated(&model, &DResultsFilesModel::modelUpdated);
    // The new item goes behind the null row, so rowsInserted reports row 1. Appending does not
    // count as a listing and does not emit modelUpdated.
    model.append(DResultsFileInfo::create({ { "fileName", "A1234_SEQ7_3_P.sqlite" } }));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(updated.count(), 0);

    // Cleared here so that the messages looked for below come from the calls that follow. Each of
    // them logs the null row 0, and the two lookups go on to row 1 and find their run there.
    log.clear();
    QVERIFY(!model.data(model.index(0), DResultsFilesModel::StatusRole).isValid());
    QVERIFY(log.contains("DResultsFilesModel::data: object is null"));
    QVERIFY(model.checkContinueMode("A1234", "SEQ7", 3));
    QVERIFY(log.contains("DResultsFilesModel::checkContinueMode: item is null"));
    bool found = false;
    QCOMPARE(model.getStatusBySnIdAndVersion("A1234", "SEQ7", 3, found), "P");
    QVERIFY(log.contains("DResultsFilesModel::getResultFileStatus: item is null"));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clearItems();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(updated.count(), 0);
}

void TestDResultsFilesModel::survivesItsDestructionDuringAListing()
{
    for (int i = 0; i < 200; ++i)
        QVERIFY(writeFile(path(QStringLiteral("A%1_SEQ7_1_P.sqlite").arg(i)), c_older));
    auto *model = new DResultsFilesModel;
    model->listFilesInDirectory(folderParameters(m_folder->path()));
    // The model goes away right after the start, with 200 files still to be listed. Draining the
    // pool then lets the listing end and deliver its result without a receiver.
    delete model;
    drainListings();

    // The rows made on the pool outlive the model that listed them.
    DResultsFilesModel survivor;
    QSignalSpy updated(&survivor, &DResultsFilesModel::modelUpdated);
    survivor.listFilesInDirectory(folderParameters(m_folder->path()));
    QVERIFY(updated.wait());
    // The item is held by a shared pointer, so it stays valid after clearItems() has removed it
    // from the model.
    const pDResultsFileInfo kept = survivor.getAt(0);
    survivor.clearItems();
    QVERIFY(kept && kept->isValid());
}

void TestDResultsFilesModel::findsTheLatestDatabase()
{
    // The version decides before the date: version 2 is newer on disk but loses to version 3.
    // Among the two files of version 3 the K file wins, being 60 seconds newer than the P file.
    // The last two files have version 9 but another sequence or another serial number.
    QVERIFY(writeFile(path("A1234_SEQ7_2_O.sqlite"), c_newer));
    QVERIFY(writeFile(path("A1234_SEQ7_3_K.sqlite"), c_older));
    QVERIFY(writeFile(path("A1234_SEQ7_3_P.sqlite"), c_older.addSecs(-60)));
    QVERIFY(writeFile(path("A1234_SEQ8_9_O.sqlite"), c_newer));
    QVERIFY(writeFile(path("B5_SEQ7_9_O.sqlite"), c_newer));

    const pDResultsFileInfo latest
        = DResultsFilesModel::getDatabaseFileFromModel(folderParameters(m_folder->path()), "SEQ7", "", "A1234");
    QVERIFY(latest);
    QCOMPARE(DResultsFilesModel::data(latest, DResultsFilesModel::DbFileNameRole).toString(), "A1234_SEQ7_3_K.sqlite");

    // A named sequence finds the files of the new naming only.
    QVERIFY(writeFile(path("A1234_SEQ7_1_frontdoor_O.sqlite"), c_older));
    const pDResultsFileInfo named = DResultsFilesModel::getDatabaseFileFromModel(
        folderParameters(m_folder->path()), "SEQ7", "frontdoor", "A1234");
    QVERIFY(named);
    QCOMPARE(named->getResultsFileName(), "A1234_SEQ7_1_frontdoor_O.sqlite");
}

void TestDResultsFilesModel::findsTheLatestDatabaseFromAnotherThread()
{
    QVERIFY(writeFile(path("A1234_SEQ7_2_O.sqlite"), c_newer));
    QVERIFY(writeFile(path("A1234_SEQ7_3_K.sqlite"), c_older));
    const QVariantMap parameters = folderParameters(m_folder->path());

    pDResultsFileInfo latest;
    // The calling thread runs no event loop and this one is blocked in wait(), so the lookup has
    // to do its listing entirely within the call.
    QThread *caller = QThread::create(
        [&] { latest = DResultsFilesModel::getDatabaseFileFromModel(parameters, "SEQ7", "", "A1234"); });
    caller->start();
    QVERIFY(caller->wait(StationTest::c_eventuallyMs));
    delete caller;
    QVERIFY(latest);
    QCOMPARE(latest->getResultsFileName(), "A1234_SEQ7_3_K.sqlite");
}

void TestDResultsFilesModel::findsNoDatabaseWhereThereIsNone_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("missing folder") << "/nonexistent/results"
                                    << "A1234"
                                    << "ERROR: the results folder is not accessible";
    // An empty folder name stands for the test's own folder, since the data rows are made before
    // that folder exists.
    QTest::newRow("no file of the serial") << ""
                                           << "Z9"
                                           << "";
    // Taken as a pattern, "*" would match the file of A1234, and so would "A12?4" with 3 for the
    // question mark. Finding nothing shows that the serial number is taken literally.
    QTest::newRow("wildcard serial") << ""
                                     << "*"
                                     << "";
    QTest::newRow("wildcard in serial") << ""
                                        << "A12?4"
                                        << "";
}

void TestDResultsFilesModel::findsNoDatabaseWhereThereIsNone()
{
    QFETCH(QString, folder);
    QFETCH(QString, serialNumber);
    QFETCH(QString, logLine);

    QVERIFY(writeFile(path("A1234_SEQ7_3_K.sqlite"), c_older));
    StationTest::LogCapture log;
    const QVariantMap parameters = folderParameters(folder.isEmpty() ? m_folder->path() : folder);
    QVERIFY(!DResultsFilesModel::getDatabaseFileFromModel(parameters, "SEQ7", "", serialNumber));
    if (!logLine.isEmpty())
        QVERIFY(log.contains(logLine));
}

// The results browser reads the rows in QML by role name, and sees a second
// listing replace them as a whole.
void TestDResultsFilesModel::feedsAQmlViewThroughItsRoleNames()
{
    QVERIFY(writeFile(path("A1234_SEQ7_3_frontdoor_P.sqlite"), c_newer));
    QVERIFY(writeFile(path("B77_SEQ7_2_K.sqlite"), c_older));
    // Declared before the engine and the view, so it is destroyed after them. The engine refers to
    // it by a plain pointer.
    DResultsFilesModel model;
    StationTest::LogCapture log;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("resultsModel"), &model);
    QQmlComponent component(&engine);
    // Instantiator creates its delegates without a window, so the test runs without a display.
    // Each delegate joins its roles into one text, and the last part tells whether the
    // modification time arrived as a JavaScript Date.
    component.setData("import QtQml 2.15\n"
                      "import QtQml.Models 2.15\n"
                      "Instantiator {\n"
                      "    model: resultsModel\n"
                      "    delegate: QtObject {\n"
                      "        readonly property string line: [baseName, fileName, serialNumber, sequenceId,\n"
                      "            status, title, dbFileName, lastModifiedDate instanceof Date].join('|')\n"
                      "    }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));
    QCOMPARE(view->property("count").toInt(), 0);

    // objectAt() is known to the meta-object system alone, so it is called by name. A row without
    // a delegate gives an empty text instead of a crash.
    auto lineAt = [&view](int row) {
        QObject *delegate = nullptr;
        QMetaObject::invokeMethod(view.data(), "objectAt", Q_RETURN_ARG(QObject *, delegate), Q_ARG(int, row));
        return delegate ? delegate->property("line").toString() : QString();
    };
    QSignalSpy updated(&model, &DResultsFilesModel::modelUpdated);
    model.listFilesInDirectory(folderParameters(m_folder->path()));
    QVERIFY(updated.wait());
    QCOMPARE(view->property("count").toInt(), 2);
    // The two bars after P enclose the empty title.
    QCOMPARE(lineAt(0), QStringLiteral("A1234_SEQ7_3_frontdoor|A1234_SEQ7_3_frontdoor_P|A1234|SEQ7|P|"
                                       "|A1234_SEQ7_3_frontdoor_P.sqlite|true"));
    QCOMPARE(lineAt(1), QStringLiteral("B77_SEQ7_2|B77_SEQ7_2_K|B77|SEQ7|K||B77_SEQ7_2_K.sqlite|true"));

    QVERIFY(QFile::remove(path("B77_SEQ7_2_K.sqlite")));
    model.listFilesInDirectory(folderParameters(m_folder->path()));
    QVERIFY(updated.wait());
    QCOMPARE(view->property("count").toInt(), 1);
    // Field 4, counted from 0, is the status. The remaining delegate shows P, so the view dropped
    // the K row with the second listing.
    QCOMPARE(lineAt(0).section(QLatin1Char('|'), 4, 4), QStringLiteral("P"));
    // Warnings of a component given as data carry this file name.
    for (const StationTest::LogCapture::Line &line : log.linesContaining(QStringLiteral("<Unknown File>")))
        QFAIL(qPrintable(line.text));
}

// Creates a QCoreApplication, which gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestDResultsFilesModel)
#include "tst_d_results_files_model.moc"
