// The deletion of a finished run's results database and its companion files
// through the real application object, on real files of the station's
// results and report folders, with the real access control and the real
// synchronisation manager, whose tracking database python3's sqlite3 reads back.
// Each case makes its application in a process of its own.
#include <station/shell/tests/application/results_files_fixture.h>

#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <access_management/access_control_manager.h>
#include <configuration/d_be_configuration.h>
#include <configuration/i_sync_manager.h>
#include <reports/report_models.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <station/results/results_controller.h>

using ApplicationTest::ApplicationStation;
using ApplicationTest::c_deletedStatus;
using ApplicationTest::writeFile;

namespace {

// One finished run: its database and CSV file in the results folder, its report in the reports folder.
const QString c_database = QStringLiteral("SN1_J1_1_door_O.sqlite");
// Same stem as the database, with its last part "_O". A run ending in "_K" therefore has another
// CSV name.
const QString c_csv = QStringLiteral("SN1_J1_1_door_O.csv");
// The report's name stops before the status part, so "SN1_J1_1_door_O.sqlite" and
// "SN1_J1_1_door_K.sqlite" both lead to this one report.
const QString c_pdf = QStringLiteral("SN1_J1_1_door.pdf");

// Asked of the configuration at each call, since the answer can depend on the state of the
// folders. Call it after application(), as the cases do, not from a data function.
QString resultsFolder()
{
    return DBeConfiguration::getInstance()->databasesDirectoryPath();
}

QString reportsFolder()
{
    return DBeConfiguration::getInstance()->pdfReportsDirectoryPath();
}

//! The run's database, with its CSV file and its report where asked.
bool writeRun(bool withCsv = true, bool withReport = true)
{
    // Stops at the first write that fails. A file not asked for is merely not written: one left by
    // an earlier row stays, which is why the rows that vary the companions clean up after
    // themselves.
    return writeFile(resultsFolder(), c_database) && (!withCsv || writeFile(resultsFolder(), c_csv))
        && (!withReport || writeFile(reportsFolder(), c_pdf));
}

// Plain files only, sorted by name, so the expected lists must be in that order: the ".csv" of a
// run before its ".sqlite". Folders are left out, and a folder that does not exist gives an empty
// list too.
QStringList filesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Builds the arguments of resultsDatabaseDeleted in the order a QSignalSpy records them, so that
// one comparison covers the outcome, the message, the reported name and the companions with their
// order.
QList<QVariant> deletion(const QVariant &doneOk, const QString &message, const QString &name,
    const QStringList &deleted = QStringList())
{
    return { doneOk, message, name, deleted };
}

// The status of the tracking row of \a fileName in the results archive; empty when there is none.
QString trackedStatus(const QString &fileName)
{
    // "ARCHIVE" must stay the aliasName that synchronisedFolderKeepsATombstone gives its folder.
    return ApplicationTest::trackedStatus(QStringLiteral("ARCHIVE"), fileName);
}

} // namespace

// Cases on the deletion and listing of a run's files. A case drives the results controller, waits
// for its signal or takes its return value, then compares the folders on disk. The rows of a case
// share one station, so files left by one row are there for the next.
class TestApplicationResults : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in "_data" and runs it once for
    // each row added there.
    void refusals_data();
    void refusals();
    void deletesTheRunsFiles_data();
    void deletesTheRunsFiles();
    void failedRemovals_data();
    void failedRemovals();
    void associatedFilesOfARun_data();
    void associatedFilesOfARun();
    void synchronisedFolderKeepsATombstone();

private:
    //! The station and its application, made at the first call of the process.
    Application *application(const ApplicationStation::Options &options = ApplicationStation::Options());
    // Takes the letters of the rights as one text, such as "EZ"; the rows pass an empty text for
    // nobody logged in.
    bool logIn(const QString &roles);

    // Empty until application() is first called. The cases reach the QML engine through it, so
    // they call application() before anything else.
    std::unique_ptr<ApplicationStation> m_station;
};

Application *TestApplicationResults::application(const ApplicationStation::Options &options)
{
    // The role sets that the cases pass to logIn. Keep this list in step with the rows.
    return ApplicationTest::resultsApplication(m_station, options,
        { QStringLiteral("ORS"), QStringLiteral("E"), QStringLiteral("EZ"), QStringLiteral("F") });
}

bool TestApplicationResults::logIn(const QString &roles)
{
    return StationTest::logInRoleUser(AccessControlManager::getInstance(QString()), roles);
}

void TestApplicationResults::refusals_data()
{
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rework");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reportedName");

    QTest::newRow("nobody logged in") << QString() << c_database << false << "Access denied" << c_database;
    QTest::newRow("without the right E") << "ORS" << c_database << false << "Access denied" << c_database;
    QTest::newRow("empty name") << "E" << QString() << false << "Empty file name" << QString();
    QTest::newRow("rework under way") << "EZ" << c_database << true << "Sequencer busy or database in use"
                                      << c_database;
    QTest::newRow("not a run's name") << "E" << "notes.txt" << false << "Invalid result file name" << "notes.txt";
    // The files that these names with separators point to are really written by refusals(). The
    // message expected is thus about the name itself, not "Database does not exist".
    QTest::newRow("a folder in the name") << "E" << "sub/" + c_database << false << "Invalid result file name"
                                          << "sub/" + c_database;
    QTest::newRow("the parent folder") << "E" << "../" + c_database << false << "Invalid result file name"
                                       << "../" + c_database;
    // "%results%" stands for the results folder, which is not known yet: data functions run before
    // the case makes its application. refusals() puts the real path in.
    QTest::newRow("an absolute path") << "E" << "%results%/" + c_database << false << "Invalid result file name"
                                      << "%results%/" + c_database;
    // On Unix a backslash is an ordinary character of a file name, yet the name is expected to be
    // refused like one with a slash.
    QTest::newRow("a backslash in the name") << "E" << "..\\" + c_database << false << "Invalid result file name"
                                             << "..\\" + c_database;
    QTest::newRow("a trailing separator") << "E" << c_database + "/" << false << "Invalid result file name"
                                          << c_database + "/";
    // The checks come in this order: the right, the name, the sequencer, then what the name gives.
    QTest::newRow("empty name without the right") << "ORS" << QString() << false << "Access denied" << QString();
    QTest::newRow("empty name during a rework") << "EZ" << QString() << true << "Empty file name" << QString();
    // "notes.txt" gives "Invalid result file name" when the sequencer is idle, but the busy
    // message here, which shows that the sequencer is checked before the name is taken apart.
    QTest::newRow("not a run's name during a rework") << "EZ" << "notes.txt" << true
                                                      << "Sequencer busy or database in use" << "notes.txt";
    // A well-formed name that passes the checks before it: the case writes the files of SN1 only,
    // so the lookup on disk is what refuses it.
    QTest::newRow("missing database") << "E" << "SN2_J1_1_door_O.sqlite" << false << "Database does not exist"
                                      << "SN2_J1_1_door_O.sqlite";
    // The name of any file of a run stands for its database.
    QTest::newRow("report of a run without database") << "F" << "SN2_J1_1_door_K.csv" << false
                                                      << "Database does not exist" << "SN2_J1_1_door_K.sqlite";
}

// Puts a complete run in place, asks for its deletion with companions, and expects one signal with
// the refusal and every folder as it was.
void TestApplicationResults::refusals()
{
    QFETCH(QString, roles);
    QFETCH(QString, name);
    QFETCH(bool, rework);
    QFETCH(QString, message);
    QFETCH(QString, reportedName);

    Application *app = application();
    QVERIFY(app);
    // Replaced in both texts, because a refusal reports an invalid name exactly as it was given.
    name.replace(QLatin1String("%results%"), resultsFolder());
    reportedName.replace(QLatin1String("%results%"), resultsFolder());
    QVERIFY(writeRun());
    // What a name leading out of the folder would reach.
    QVERIFY(writeFile(resultsFolder() + QStringLiteral("/sub"), c_database));
    QVERIFY(writeFile(resultsFolder() + QStringLiteral("/.."), c_database));
    QVERIFY(logIn(roles));
    Sequencer *sequencer = nullptr;
    if (rework) {
        QVERIFY(app->sequencerAvailable());
        // The sequencer is taken where QML finds it, from the root context. The cast gives null
        // when the property is unset or of another type, hence the check that follows.
        sequencer = qobject_cast<Sequencer *>(
            m_station->engine().rootContext()->contextProperty(QStringLiteral("sequencer")).value<QObject *>());
        QVERIFY(sequencer);
        sequencer->setSequenceRework(true);
        // Makes sure the rework mode really took hold, so that the busy message can be put down to
        // it.
        QCOMPARE(sequencer->functionMode(), Sequencer::C_functionModeSequenceRework);
    }

    // Made after the set-up, so that the lines counted below come from the deletion and not from
    // the login.
    StationTest::LogCapture log;
    // The spy must exist before the call, as a signal sent during the call would otherwise be
    // lost.
    QSignalSpy deleted(app->resultsController(), &ResultsController::resultsDatabaseDeleted);
    app->resultsController()->deleteResultsDatabase(name, true);
    // Reset before any check: a failing check returns from the function and would leave the rework
    // on for the next row. It also means that the busy refusal has to be decided during the call,
    // since the mode is off again before the event loop runs.
    if (sequencer)
        sequencer->setSequenceRework(false);

    QTRY_COMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first(), deletion(false, message, reportedName));
    QCOMPARE(filesOf(resultsFolder()), (QStringList { c_csv, c_database }));
    QCOMPARE(filesOf(reportsFolder()), QStringList { c_pdf });
    QCOMPARE(filesOf(resultsFolder() + QStringLiteral("/sub")), QStringList { c_database });
    // Counted rather than compared as a list, because the parent folder may hold other files of
    // the station.
    QCOMPARE(filesOf(resultsFolder() + QStringLiteral("/..")).count(c_database), 1);
    if (message == QLatin1String("Access denied")) {
        QVERIFY(log.contains(QStringLiteral("[Application] deleteResultsDatabase refused")));
        // Also a security event, which the trace system routes to the security log.
        const auto events = log.linesContaining(QStringLiteral("[SECURITY]"));
        QCOMPARE(events.size(), 1);
        QVERIFY2(events.first().text.contains(QLatin1String("RIGHT_REFUSED"))
                && events.first().text.contains(QLatin1String("lacks the right E: deleteResultsDatabase refused")),
            qPrintable(events.first().text));
    } else if (rework && message.startsWith(QLatin1String("Sequencer busy"))) {
        QVERIFY(log.contains(
            QStringLiteral("deleteResultsDatabase refused: sequencer is busy or a database is open")));
    }
}

void TestApplicationResults::deletesTheRunsFiles_data()
{
    QTest::addColumn<bool>("alsoAssociated");
    QTest::addColumn<bool>("withReport");
    QTest::addColumn<bool>("withCsv");
    QTest::addColumn<QStringList>("deletedCompanions");

    QTest::newRow("database alone") << false << true << true << QStringList();
    // The order matters in the comparison: the report is named first, then the CSV file.
    QTest::newRow("with its companions") << true << true << true << QStringList { c_pdf, c_csv };
    QTest::newRow("no report produced") << true << false << true << QStringList { c_csv };
    QTest::newRow("no companions") << true << false << false << QStringList();
}

// Deletes a run lying next to another one, checks the signal, the refreshed report list, both
// folders and the log, then repeats the call on the database that is now gone.
void TestApplicationResults::deletesTheRunsFiles()
{
    QFETCH(bool, alsoAssociated);
    QFETCH(bool, withReport);
    QFETCH(bool, withCsv);
    QFETCH(QStringList, deletedCompanions);

    Application *app = application();
    QVERIFY(app);
    QVERIFY(logIn(QStringLiteral("E")));
    QVERIFY(writeRun(withCsv, withReport));
    // Another run of the same product and sequence stays.
    const QStringList otherRun { QStringLiteral("SN1_J1_2_door_O.csv"), QStringLiteral("SN1_J1_2_door_O.sqlite") };
    for (const QString &file : otherRun)
        QVERIFY(writeFile(resultsFolder(), file));
    QVERIFY(writeFile(reportsFolder(), QStringLiteral("SN1_J1_2_door.pdf")));

    auto *reportModels = qobject_cast<ReportModels *>(
        m_station->engine().rootContext()->contextProperty(QStringLiteral("reportModels")).value<QObject *>());
    QVERIFY(reportModels);
    // Waited for before the spy is made, so that the listing at the start is not taken for the one
    // that follows the deletion.
    QVERIFY(StationTest::waitUntil([reportModels] { return reportModels->isReady(); }));
    QSignalSpy listed(reportModels, &ReportModels::reportsListed);

    StationTest::LogCapture log;
    QSignalSpy deleted(app->resultsController(), &ResultsController::resultsDatabaseDeleted);
    app->resultsController()->deleteResultsDatabase(c_database, alsoAssociated);

    QTRY_COMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first(), deletion(true, QString(), c_database, deletedCompanions));
    // The report list shows the reports folder as the deletion left it.
    QVERIFY(listed.count() > 0 || listed.wait(StationTest::c_eventuallyMs));
    QCOMPARE(listed.first().first().toBool(), true);
    // What should remain is built from the row: the other run, preceded by the CSV file when
    // companions were not asked for. Prepending keeps the name order, as "SN1_J1_1" sorts before
    // "SN1_J1_2".
    QStringList results = otherRun;
    if (withCsv && !alsoAssociated)
        results.prepend(c_csv);
    QCOMPARE(filesOf(resultsFolder()), results);
    QStringList reports { QStringLiteral("SN1_J1_2_door.pdf") };
    if (withReport && !alsoAssociated)
        reports.prepend(c_pdf);
    QCOMPARE(filesOf(reportsFolder()), reports);
    QVERIFY(log.contains(QStringLiteral("[Application] Deleted results database: ") + c_database));
    for (const QString &companion : deletedCompanions)
        QVERIFY(log.contains(QStringLiteral("[Application] Also deleted associated file: ") + companion));

    // A second deletion finds nothing.
    app->resultsController()->deleteResultsDatabase(c_database, alsoAssociated);
    QTRY_COMPARE(deleted.count(), 2);
    QCOMPARE(deleted.last(), deletion(false, QStringLiteral("Database does not exist"), c_database));
    // Both lists are read before the first removal, and the ending tells the folder: ".pdf" for
    // the reports, anything else for the results. Without this, a CSV file kept by "database
    // alone" could turn up in a later row.
    for (const QString &file : filesOf(resultsFolder()) + filesOf(reportsFolder()))
        QVERIFY(QFile::remove(QDir(file.endsWith(QLatin1String(".pdf")) ? reportsFolder() : resultsFolder())
                                  .filePath(file)));
}

void TestApplicationResults::failedRemovals_data()
{
    QTest::addColumn<QString>("undeletable");
    // A QVariant column, not bool, since QFETCH needs the very type of the column and the value
    // goes to deletion() as it is.
    QTest::addColumn<QVariant>("doneOk");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("deletedCompanions");
    QTest::addColumn<QString>("logged");

    // A folder of the file's name cannot be removed as a file.
    QTest::newRow("the database") << c_database << QVariant(false) << "Failed to remove database" << QStringList()
                                  << "[Application] deleteResultsDatabase: failed to remove database:";
    // The database is gone: the deletion stands, the companion that stays is only told of.
    QTest::newRow("the CSV file") << c_csv << QVariant(true) << QString() << QStringList { c_pdf }
                                  << "[Application] Associated file removal FAILED:";
}

// Puts a folder where one of the run's files should be, so that its removal fails whatever the
// rights of the account running the test, and checks what is still deleted and reported.
void TestApplicationResults::failedRemovals()
{
    QFETCH(QString, undeletable);
    QFETCH(QVariant, doneOk);
    QFETCH(QString, message);
    QFETCH(QStringList, deletedCompanions);
    QFETCH(QString, logged);

    Application *app = application();
    QVERIFY(app);
    QVERIFY(logIn(QStringLiteral("E")));
    const QString blocked = QDir(resultsFolder()).filePath(undeletable);
    QVERIFY(QDir().mkpath(blocked));
    // With a file inside, the folder could not be removed even by a call that takes empty folders.
    QVERIFY(writeFile(blocked, QStringLiteral("inside")));
    for (const QString &file : { c_database, c_csv }) {
        // The blocked name is already taken by the folder, so only the other file is written.
        if (file != undeletable)
            QVERIFY(writeFile(resultsFolder(), file));
    }
    QVERIFY(writeFile(reportsFolder(), c_pdf));

    StationTest::LogCapture log;
    QSignalSpy deleted(app->resultsController(), &ResultsController::resultsDatabaseDeleted);
    app->resultsController()->deleteResultsDatabase(c_database, true);

    QTRY_COMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first(), deletion(doneOk, message, c_database, deletedCompanions));
    // The log must give the full path after the text, not the bare file name.
    QVERIFY(log.contains(logged + QLatin1Char(' ') + blocked));
    QVERIFY(QFileInfo(blocked).isDir());
    // The companions are touched only once the database is gone: with the database blocked the
    // report is still there, with the CSV file blocked it has been deleted.
    QCOMPARE(QFileInfo::exists(QDir(reportsFolder()).filePath(c_pdf)), !doneOk.toBool());
    // filesOf() does not list folders, so the loop below would leave this one behind and the next
    // row could not write its file there.
    QVERIFY(QDir(blocked).removeRecursively());
    for (const QString &file : filesOf(resultsFolder()))
        QFile::remove(QDir(resultsFolder()).filePath(file));
    QFile::remove(QDir(reportsFolder()).filePath(c_pdf));
}

void TestApplicationResults::associatedFilesOfARun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withReport");
    QTest::addColumn<bool>("withCsv");
    QTest::addColumn<QStringList>("associated");

    QTest::newRow("report and CSV file") << c_database << true << true << QStringList { c_pdf, c_csv };
    QTest::newRow("no report produced") << c_database << false << true << QStringList { c_csv };
    QTest::newRow("report only") << c_database << true << false << QStringList { c_pdf };
    QTest::newRow("none") << c_database << false << false << QStringList();
    QTest::newRow("named by its CSV file") << c_csv << true << true << QStringList { c_pdf, c_csv };
    // The run ends in "_K" while the CSV file on disk ends in "_O", so the CSV file does not
    // match. The report, which has no status in its name, does.
    QTest::newRow("another status") << "SN1_J1_1_door_K.sqlite" << true << true << QStringList { c_pdf };
    // An empty or invalid name gives an empty list here, whereas a deletion reports a message for
    // it.
    QTest::newRow("empty name") << QString() << true << true << QStringList();
    QTest::newRow("not a run's name") << "notes.txt" << true << true << QStringList();
    QTest::newRow("a folder in the name") << "../" + c_database << true << true << QStringList();
}

void TestApplicationResults::associatedFilesOfARun()
{
    QFETCH(QString, name);
    QFETCH(bool, withReport);
    QFETCH(bool, withCsv);
    QFETCH(QStringList, associated);

    Application *app = application();
    QVERIFY(app);
    QVERIFY(writeRun(withCsv, withReport));

    // Asked by the screen before any right is checked: it only lists.
    QVERIFY(logIn(QString()));
    // The answer is the return value, with no signal to wait for. The database itself is not in
    // the list, even when the run is named by its CSV file.
    QCOMPARE(app->resultsController()->getAssociatedResultFiles(name), associated);
    // A row may not have written the CSV file; remove() then just returns false, which is ignored.
    for (const QString &file : { c_csv, c_database })
        QFile::remove(QDir(resultsFolder()).filePath(file));
    QFile::remove(QDir(reportsFolder()).filePath(c_pdf));
}

void TestApplicationResults::synchronisedFolderKeepsATombstone()
{
    // The results go to an archive folder of the station's internal storage,
    // the reports stay in a plain local folder.
    ApplicationStation::Options options;
    // The same id in "folders" and "foldersRoles" is what makes this folder the one of the
    // results.
    const QString archiveId = QStringLiteral("{5e1c3a00-0000-4000-8000-0000000000a1}");
    options.configurationMembers.insert(QStringLiteral("folders"),
        QJsonArray { QJsonObject { { "id", archiveId }, { "type", "internal" }, { "aliasName", "ARCHIVE" },
            { "path", "archive" }, { "enabled", true } } });
    options.configurationMembers.insert(QStringLiteral("foldersRoles"), QJsonObject { { "results", archiveId } });
    // The options count only at the first call of the process, so this case cannot share its
    // station with one that ran before it.
    Application *app = application(options);
    QVERIFY(app);
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    QVERIFY(configuration->syncManager());
    const QString local = configuration->getLocalDatabasesDirectoryPath();
    QCOMPARE(configuration->syncManager()->getLocalDirSynchronizedAlias(local), QStringLiteral("ARCHIVE"));
    // The archive is out of reach: the station works on its local copy, which
    // the synchronisation mirrors once the archive is back.
    const QString archive = PreConfiguration::getInternalStorageDirectoryPath() + QStringLiteral("/archive");
    // "archive" is the relative path configured above, found under the internal storage.
    QVERIFY(QDir(archive).removeRecursively());
    // From here on writeRun() and filesOf() work on the local copy, as both go through
    // resultsFolder().
    QCOMPARE(resultsFolder(), local);
    QVERIFY(configuration->syncManager()->getLocalDirSynchronizedAlias(reportsFolder()).isEmpty());

    QVERIFY(writeRun());
    QVERIFY(logIn(QStringLiteral("E")));
    QSignalSpy deleted(app->resultsController(), &ResultsController::resultsDatabaseDeleted);
    app->resultsController()->deleteResultsDatabase(c_database, true);

    QTRY_COMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first(), deletion(true, QString(), c_database, { c_pdf, c_csv }));
    QVERIFY(filesOf(resultsFolder()).isEmpty());
    QVERIFY(filesOf(reportsFolder()).isEmpty());
    // Recorded as deleted by the user, so that the archived copies stay; nothing for the plain folder.
    QCOMPARE(trackedStatus(c_database), c_deletedStatus);
    QCOMPARE(trackedStatus(c_csv), c_deletedStatus);
    // An empty status means no tracking row at all, as the reports folder has no synchronised
    // alias.
    QCOMPARE(trackedStatus(c_pdf), QString());

    // Recorded before the removal, so also when the removal then fails.
    const QString stuck = QStringLiteral("SN2_J1_1_door_O.sqlite");
    // A non-empty folder again stands in for the database, so the removal fails after the name has
    // passed the checks.
    QVERIFY(QDir().mkpath(QDir(resultsFolder()).filePath(stuck)));
    QVERIFY(writeFile(QDir(resultsFolder()).filePath(stuck), QStringLiteral("inside")));
    app->resultsController()->deleteResultsDatabase(stuck, true);
    // The same spy goes on counting, so the second deletion is its second entry.
    QTRY_COMPARE(deleted.count(), 2);
    QCOMPARE(deleted.last(), deletion(false, QStringLiteral("Failed to remove database"), stuck));
    QCOMPARE(trackedStatus(stuck), c_deletedStatus);
}

// The class has Q_OBJECT in a .cpp file, so the moc output must be included after it for the test
// to link.
QTEST_MAIN(TestApplicationResults)
#include "tst_application_results.moc"
