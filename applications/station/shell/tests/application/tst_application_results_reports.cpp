// The PDF reports of finished runs through the real application object: a
// report rendered by the real sequencer and results manager from the results
// database that the results library ships, with the report engine's default
// template; the deletion of reports, in a plain and in a synchronised folder
// whose tracking database python3's sqlite3 reads back; the template preview.
// Each case makes its application in a process of its own.
#include <station/shell/tests/application/results_files_fixture.h>

#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <access_management/access_control_manager.h>
#include <configuration/d_be_configuration.h>
#include <configuration/i_sync_manager.h>
#include <report_engine/report_engine.h>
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
using ApplicationTest::copyInto;
using ApplicationTest::trackedStatus;
using ApplicationTest::writeFile;

namespace {

// The example run of the results library, and the name the test gives its template.
const QString c_database = QStringLiteral("example_database_1_O.sqlite");
// The leading ":/" marks a path in the Qt resource system, so the database has to be linked into
// the test program; installRunAndTemplate() copies it out to a real file in the databases folder.
const QString c_databaseResource = QStringLiteral(":/libresultsmanagementdb/data/example_database_1_O.sqlite");
const QString c_template = QStringLiteral("station_report.lrxml");

// Every case calls application() before it reads a path through this, because the station's
// folders are wanted and not those of a configuration made without a station.
DBeConfiguration *configuration()
{
    return DBeConfiguration::getInstance();
}

// Gives bare names sorted by name, so the result compares directly with an expected list. Folders
// are left out even when their name ends in .pdf, and a folder that does not exist gives an empty
// list.
QStringList pdfFilesOf(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Name);
}

// Compares the first five bytes alone, so it tells a PDF from other content but not a complete
// document from a broken one. A file that cannot be opened, or is shorter than five bytes, gives
// false.
bool startsAsPdf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

// Builds the argument list that a signal spy records for pdfGenerationCompleted and
// pdfReportDeleted, in the signals' order: success, message, name. A deletion refused for lack of
// rights is outcome(false, "Access denied", "x.pdf").
QList<QVariant> outcome(bool doneOk, const QString &message, const QString &name)
{
    return { doneOk, message, name };
}


} // namespace

class TestApplicationResultsReports : public QObject
{
    Q_OBJECT

private slots:
    void generationRefusals_data();
    void generationRefusals();
    void generationWritesTheReportOneAtATime();
    void pdfDeletion_data();
    void pdfDeletion();
    void synchronisedReportKeepsATombstone();
    void templatePreview_data();
    void templatePreview();

private:
    //! The station and its application, made at the first call of the process.
    Application *application(const ApplicationStation::Options &options = ApplicationStation::Options());
    ReportModels *reportModels() const;
    //! The example run's database in the results folder and the default template in the templates folder.
    bool installRunAndTemplate() const;

    // Empty until application() fills it, then kept for all rows of a data-driven case. Files, the
    // logged-in user and the configuration therefore carry over from row to row, and each row has
    // to set up again what it relies on.
    std::unique_ptr<ApplicationStation> m_station;
};

Application *TestApplicationResultsReports::application(const ApplicationStation::Options &options)
{
    return ApplicationTest::resultsApplication(m_station, options, { QStringLiteral("ORS"), QStringLiteral("E") });
}

// Fetches the object through the QML root context, the way a screen gets it. The result is null
// when the property is missing or holds another type, so callers check it; m_station must already
// be made, since it is dereferenced here unchecked.
ReportModels *TestApplicationResultsReports::reportModels() const
{
    return qobject_cast<ReportModels *>(
        m_station->engine().rootContext()->contextProperty(QStringLiteral("reportModels")).value<QObject *>());
}

bool TestApplicationResultsReports::installRunAndTemplate() const
{
    // The template is stored under c_template whatever the default file is called, because the
    // requests ask for it by that name. Cases call this again over files already in place, so
    // copyInto has to succeed then too.
    return copyInto(c_databaseResource, configuration()->databasesDirectoryPath(), c_database)
        && copyInto(ReportEngine::defaultTemplatePath(), configuration()->templatesDirectoryPath(), c_template);
}

// The message and log columns hold %results% and %templates% in place of real paths, because the
// rows are built before the test function makes the application that decides those folders.
void TestApplicationResultsReports::generationRefusals_data()
{
    QTest::addColumn<QString>("resultFileName");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logged");

    QTest::newRow("no results file") << QString() << c_template << "Result file name is empty"
                                     << "[Application] ERROR: result file name is empty";
    QTest::newRow("no template") << c_database << QString() << "Template name is empty"
                                 << "[Application] ERROR: template name is empty";
    // One of the two files is missing in this row and the other in the next, while its partner is
    // installed, so the message shows which lookup refused the request.
    QTest::newRow("missing database") << "SN1_J1_1_door_O.sqlite" << c_template
                                      << "Database file not found: %results%/SN1_J1_1_door_O.sqlite"
                                      << "[Application] ERROR: Database file not found: %results%/SN1_J1_1_door_O.sqlite";
    QTest::newRow("missing template") << c_database << "none.lrxml"
                                      << "Template file not found: %templates%/none.lrxml"
                                      << "[Application] ERROR: Template file not found: %templates%/none.lrxml";
    // Only the file-name part of either name counts: a copy beside the
    // folders, which these names would reach when joined whole, is not used.
    QTest::newRow("database beyond the results folder")
        << "../" + c_database << c_template << "Database file not found: %results%/" + c_database
        << "[Application] ERROR: Database file not found: %results%/" + c_database;
    QTest::newRow("template beyond the templates folder")
        << c_database << "../" + c_template << "Template file not found: %templates%/" + c_template
        << "[Application] ERROR: Template file not found: %templates%/" + c_template;
    // Nothing is left of ".." once it is cut to a file name, so the expected message ends in the
    // bare folder and a slash. It is not the "name is empty" refusal, which answers a name that is
    // empty as given.
    QTest::newRow("the results folder's parent") << ".." << c_template << "Database file not found: %results%/"
                                                 << "[Application] ERROR: Database file not found: %results%/";
    // The part after the last slash of "sub/" is empty, which gives the same kind of message for
    // the template.
    QTest::newRow("the templates folder itself") << c_database << "sub/" << "Template file not found: %templates%/"
                                                 << "[Application] ERROR: Template file not found: %templates%/";
}

void TestApplicationResultsReports::generationRefusals()
{
    QFETCH(QString, resultFileName);
    QFETCH(QString, templateName);
    QFETCH(QString, message);
    QFETCH(QString, logged);

    Application *app = application();
    QVERIFY(app);
    QVERIFY(installRunAndTemplate());
    // The reports the earlier rows' accepted requests wrote.
    const QString localReports = configuration()->getLocalPdfReportsDirectoryPath();
    // Every row ends with a request that succeeds and writes a report. Without this clean-up, the
    // check below that a refusal wrote nothing would fail from the second row on.
    for (const QString &report : pdfFilesOf(localReports))
        QVERIFY(QFile::remove(QDir(localReports).filePath(report)));
    // The expected texts are compared character for character, so the folder is brought to its
    // plain form first: with a trailing slash left on, "%results%/" would turn into a path with
    // two slashes.
    const QString results = QDir::cleanPath(configuration()->databasesDirectoryPath());
    const QString templates = QDir::cleanPath(configuration()->templatesDirectoryPath());
    // Looping over pointers changes both strings in place. With a results folder of /data/db,
    // "%results%/SN1_J1_1_door_O.sqlite" becomes "/data/db/SN1_J1_1_door_O.sqlite" in the message
    // and in the log line alike.
    for (QString *text : { &message, &logged }) {
        text->replace(QLatin1String("%results%"), results);
        text->replace(QLatin1String("%templates%"), templates);
    }
    // What a name that leads out of its folder would reach.
    if (resultFileName.startsWith(QLatin1String("../")) || templateName.startsWith(QLatin1String("../"))) {
        // Both files leave their folders first, and the copies then go one level up. Results of
        // the removals are not checked; the copies that follow are.
        QFile::remove(QDir(configuration()->databasesDirectoryPath()).filePath(c_database));
        QFile::remove(QDir(configuration()->templatesDirectoryPath()).filePath(c_template));
        QVERIFY(copyInto(c_databaseResource, results + QStringLiteral("/.."), c_database));
        QVERIFY(copyInto(ReportEngine::defaultTemplatePath(), templates + QStringLiteral("/.."), c_template));
        // The file that the row does not test is put back. For "../example_database_1_O.sqlite"
        // the template returns but the database does not: joining the name whole would find the
        // copy outside and start a report, while cutting it to its file name finds nothing and
        // gives the expected refusal.
        if (resultFileName.startsWith(QLatin1String("../")))
            QVERIFY(copyInto(ReportEngine::defaultTemplatePath(), templates, c_template));
        else
            QVERIFY(copyInto(c_databaseResource, results, c_database));
    }

    StationTest::LogCapture log;
    // The spies are made before the request, so an answer given during the call itself is counted
    // as well as one that comes later.
    QSignalSpy started(app->resultsController(), &ResultsController::pdfGenerationStarted);
    QSignalSpy completed(app->resultsController(), &ResultsController::pdfGenerationCompleted);
    app->resultsController()->generatePdfFromResultFile(resultFileName, templateName);

    QTRY_COMPARE(completed.count(), 1);
    // A refusal hands the name back as it was given, folder part included:
    // "../example_database_1_O.sqlite" returns unchanged. An accepted request differs, as its
    // start signal carries the bare file name.
    QCOMPARE(completed.first(), outcome(false, message, resultFileName));
    QCOMPARE(started.count(), 0);
    QVERIFY2(log.contains(logged), qPrintable(logged));
    QVERIFY(pdfFilesOf(localReports).isEmpty());

    // A refusal leaves no generation open: the next request is handed on and answered.
    QVERIFY(installRunAndTemplate());
    // Both files were installed again just before, because the rows with a name leading out of its
    // folder left one of them missing.
    app->resultsController()->generatePdfFromResultFile(c_database, c_template);
    QTRY_COMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toString(), c_database);
    // The count is looked at first because the wait above for the start signal runs the event loop
    // and may already have received the answer. wait() reacts only to a further signal, so calling
    // it then would time out.
    QVERIFY(completed.count() > 1 || completed.wait(StationTest::c_eventuallyMs));
    QCOMPARE(completed.last().first().toBool(), true);
}

void TestApplicationResultsReports::generationWritesTheReportOneAtATime()
{
    Application *app = application();
    QVERIFY(app);
    QVERIFY(installRunAndTemplate());
    ReportModels *reports = reportModels();
    QVERIFY(reports);
    QVERIFY(StationTest::waitUntil([reports] { return reports->isReady(); }));
    const QString localReports = configuration()->getLocalPdfReportsDirectoryPath();
    // The folder has to start empty, since the report is later recognised by being the one PDF in
    // it.
    QVERIFY(pdfFilesOf(localReports).isEmpty());

    QSignalSpy started(app->resultsController(), &ResultsController::pdfGenerationStarted);
    QSignalSpy completed(app->resultsController(), &ResultsController::pdfGenerationCompleted);
    // Made after the models report ready, so listings signalled before that are not counted as the
    // one that follows the report.
    QSignalSpy listed(reports, &ReportModels::reportsListed);
    StationTest::LogCapture log;
    // Names as a screen may give them, with folder parts: the file names count.
    app->resultsController()->generatePdfFromResultFile(QStringLiteral("some/dir/") + c_database, QStringLiteral("x/") + c_template);

    // A second request before the answer is refused, also while the first one's files are looked at; the first goes on.
    app->resultsController()->generatePdfFromResultFile(c_database, c_template);
    // Compared without waiting: no event loop runs between the two requests and this line, so the
    // refusal must be given inside the second call, and the first request must still be
    // unanswered.
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.first(), outcome(false, QStringLiteral("PDF generation already in progress"), c_database));
    QVERIFY(log.contains(QStringLiteral("[Application] WARNING: PDF generation already in progress")));
    // The start signal belongs to the first request, as the second was refused. It carries the
    // database name without the "some/dir/" that the request had.
    QTRY_COMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toString(), c_database);

    QVERIFY(completed.count() > 1 || completed.wait(StationTest::c_eventuallyMs));
    // Two answers in all: the refusal of the second request and the result of the first.
    QCOMPARE(completed.count(), 2);
    const QList<QVariant> answer = completed.last();
    QVERIFY2(answer.at(0).toBool(), qPrintable(answer.at(1).toString()));
    // The report lies in the local reports folder, under the name the answer gives.
    const QStringList written = pdfFilesOf(localReports);
    // On success the third value of the answer is the name of the written report, not of the
    // results file. Comparing whole lists also shows that the refused request wrote no report of
    // its own.
    QCOMPARE(written, QStringList { answer.at(2).toString() });
    QVERIFY(startsAsPdf(QDir(localReports).filePath(written.first())));
    // The report list is read again.
    QVERIFY(listed.count() > 0 || listed.wait(StationTest::c_eventuallyMs));
    QCOMPARE(listed.last().first().toBool(), true);

    // The answer closed the generation: another one is handed on.
    app->resultsController()->generatePdfFromResultFile(c_database, c_template);
    // The second start signal is this third request, since the refused one gave none. Its answer
    // is the third in the spy, hence the count of more than 2 below.
    QTRY_COMPARE(started.count(), 2);
    QVERIFY(completed.count() > 2 || completed.wait(StationTest::c_eventuallyMs));
    QCOMPARE(completed.last().first().toBool(), true);
}

// The argument is what the caller passes, reportedName is what the signal must give back, and left
// is what the reports folder must still hold afterwards.
void TestApplicationResultsReports::pdfDeletion_data()
{
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QVariant>("doneOk");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reportedName");
    QTest::addColumn<QStringList>("left");

    // In name order, as pdfFilesOf() returns them; another order would fail the comparison.
    const QStringList both { QStringLiteral("keep.pdf"), QStringLiteral("x.pdf") };
    const QStringList kept { QStringLiteral("keep.pdf") };
    QTest::newRow("by its name") << "E" << "x.pdf" << QVariant(true) << QString() << "x.pdf" << kept;
    QTest::newRow("with a folder part") << "E" << "some/dir/x.pdf" << QVariant(true) << QString() << "x.pdf" << kept;
    // Cut to its file name, "../x.pdf" means the x.pdf inside the reports folder. That one goes,
    // and the copy in the parent folder has to stay.
    QTest::newRow("out of the folder") << "E" << "../x.pdf" << QVariant(true) << QString() << "x.pdf" << kept;
    QTest::newRow("missing") << "E" << "y.pdf" << QVariant(false) << "File does not exist" << "y.pdf" << both;
    QTest::newRow("empty name") << "E" << QString() << QVariant(false) << "Empty file name" << QString() << both;
    // Unlike the empty name, ".." gets past the check for an empty argument and is then cut to
    // nothing, so it is answered as a missing file with an empty reported name.
    QTest::newRow("the parent folder") << "E" << ".." << QVariant(false) << "File does not exist" << QString()
                                       << both;
    QTest::newRow("nobody logged in") << QString() << "x.pdf" << QVariant(false) << "Access denied" << "x.pdf"
                                      << both;
    QTest::newRow("without the right E") << "ORS" << "x.pdf" << QVariant(false) << "Access denied" << "x.pdf"
                                         << both;
}

void TestApplicationResultsReports::pdfDeletion()
{
    QFETCH(QString, roles);
    QFETCH(QString, argument);
    QFETCH(QVariant, doneOk);
    QFETCH(QString, message);
    QFETCH(QString, reportedName);
    QFETCH(QStringList, left);

    Application *app = application();
    QVERIFY(app);
    const QString folder = configuration()->pdfReportsDirectoryPath();
    // Written again for each row, because an earlier row may have deleted x.pdf in the same
    // folder.
    QVERIFY(writeFile(folder, QStringLiteral("x.pdf")));
    QVERIFY(writeFile(folder, QStringLiteral("keep.pdf")));
    // What the name would reach when joined whole.
    QVERIFY(writeFile(folder + QStringLiteral("/some/dir"), QStringLiteral("x.pdf")));
    QVERIFY(writeFile(folder + QStringLiteral("/.."), QStringLiteral("x.pdf")));
    // The login is set per row because the application, and with it the current user, outlives the
    // row. An empty role string stands for nobody logged in.
    QVERIFY(StationTest::logInRoleUser(AccessControlManager::getInstance(QString()), roles));
    ReportModels *reports = reportModels();
    QVERIFY(reports);
    QVERIFY(StationTest::waitUntil([reports] { return reports->isReady(); }));
    QSignalSpy listed(reports, &ReportModels::reportsListed);

    StationTest::LogCapture log;
    QSignalSpy deleted(app->resultsController(), &ResultsController::pdfReportDeleted);
    app->resultsController()->deletePdfReport(argument);

    QTRY_COMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first(), outcome(doneOk.toBool(), message, reportedName));
    QCOMPARE(pdfFilesOf(folder), left);
    QCOMPARE(pdfFilesOf(folder + QStringLiteral("/some/dir")), QStringList { QStringLiteral("x.pdf") });
    // Only x.pdf is counted here, since the parent folder may hold other PDFs that are not the
    // test's concern.
    QCOMPARE(pdfFilesOf(folder + QStringLiteral("/..")).count(QStringLiteral("x.pdf")), 1);
    if (doneOk.toBool()) {
        QVERIFY(log.contains(QStringLiteral("[Application] Deleted PDF report: x.pdf")));
        // A successful deletion must make the report list be read again; the listing may come
        // before or after this line, so both are accepted.
        QVERIFY(listed.count() > 0 || listed.wait(StationTest::c_eventuallyMs));
    } else if (message == QLatin1String("File does not exist")) {
        QVERIFY(log.contains(QStringLiteral("[Application] deletePdfReport: file does not exist:")));
    } else if (message == QLatin1String("Access denied")) {
        // Exactly one line, so a refusal that is logged twice fails as well.
        QCOMPARE(log.linesContaining(QStringLiteral("lacks the right E: deletePdfReport refused")).size(), 1);
    }
}

void TestApplicationResultsReports::synchronisedReportKeepsATombstone()
{
    // The reports go to an archive folder of the station's internal storage.
    ApplicationStation::Options options;
    // The same id appears in the folder entry and in foldersRoles, and that link is what sends the
    // PDF reports to this folder. Both have to be in the options before application() is called,
    // as the station is made from them.
    const QString archiveId = QStringLiteral("{5e1c3a00-0000-4000-8000-0000000000b2}");
    options.configurationMembers.insert(QStringLiteral("folders"),
        QJsonArray { QJsonObject { { "id", archiveId }, { "type", "internal" }, { "aliasName", "REPORTS" },
            { "path", "reports archive" }, { "enabled", true } } });
    options.configurationMembers.insert(QStringLiteral("foldersRoles"), QJsonObject { { "pdfResults", archiveId } });
    Application *app = application(options);
    QVERIFY(app);
    QVERIFY(configuration()->syncManager());
    const QString local = configuration()->getLocalPdfReportsDirectoryPath();
    // Confirms that the local reports folder is tracked under this alias, which the status
    // look-ups below use to find the tracking database.
    QCOMPARE(configuration()->syncManager()->getLocalDirSynchronizedAlias(local), QStringLiteral("REPORTS"));
    // The archive is out of reach: the station works on its local copy.
    QVERIFY(QDir(PreConfiguration::getInternalStorageDirectoryPath() + QStringLiteral("/reports archive"))
                .removeRecursively());
    // With the archive gone, the reports path has to be the local copy; otherwise the x.pdf
    // written next would not lie in the folder that the deletion works on.
    QCOMPARE(configuration()->pdfReportsDirectoryPath(), local);

    QVERIFY(writeFile(local, QStringLiteral("x.pdf")));
    QVERIFY(StationTest::logInRoleUser(AccessControlManager::getInstance(QString()), QStringLiteral("E")));
    QSignalSpy deleted(app->resultsController(), &ResultsController::pdfReportDeleted);
    app->resultsController()->deletePdfReport(QStringLiteral("some/dir/x.pdf"));

    QTRY_COMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first(), outcome(true, QString(), QStringLiteral("x.pdf")));
    QVERIFY(pdfFilesOf(local).isEmpty());
    // Recorded as deleted by the user, so that the archived copy stays.
    QCOMPARE(trackedStatus(QStringLiteral("REPORTS"), QStringLiteral("x.pdf")), c_deletedStatus);

    // Recorded before the removal, so also when the removal then fails (a
    // folder of the report's name cannot be removed as a file).
    const QString stuck = QStringLiteral("stuck.pdf");
    QVERIFY(QDir().mkpath(QDir(local).filePath(stuck)));
    // The file inside keeps the folder from being empty, so even a removal that accepts empty
    // folders cannot take it away.
    QVERIFY(writeFile(QDir(local).filePath(stuck), QStringLiteral("inside")));
    app->resultsController()->deletePdfReport(stuck);
    QTRY_COMPARE(deleted.count(), 2);
    // The name exists, so the request passes the check for a missing file and fails only at the
    // removal, which has a message of its own.
    QCOMPARE(deleted.last(), outcome(false, QStringLiteral("Failed to remove file"), stuck));
    QCOMPARE(trackedStatus(QStringLiteral("REPORTS"), stuck), c_deletedStatus);
}

void TestApplicationResultsReports::templatePreview_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<bool>("doneOk");

    QTest::newRow("installed template") << c_template << true;
    QTest::newRow("with a folder part") << "some/dir/" + c_template << true;
    QTest::newRow("missing template") << "none.lrxml" << false;
    QTest::newRow("empty name") << QString() << false;
    // Ends in a slash, so no file name remains, and it has to fail like the empty name.
    QTest::newRow("only a folder") << "some/dir/" << false;
}

void TestApplicationResultsReports::templatePreview()
{
    QFETCH(QString, templateName);
    QFETCH(bool, doneOk);

    Application *app = application();
    QVERIFY(app);
    QVERIFY(installRunAndTemplate());
    // Looked up by its id at run time, so the comparison follows whichever translation is loaded;
    // without one, qtTrId() returns the id itself.
    const QString notPossible = qtTrId("ConfigurationTemplates_Error_preview_not_possible");

    QSignalSpy done(app->resultsController(), &ResultsController::sigReportExamplePreviewDone);
    app->resultsController()->generateReportExamplePreview(templateName);
    // The answer may come during the call, where a bare wait() would miss it, or later through the
    // event loop. The next line then requires that it came exactly once.
    QVERIFY(done.count() > 0 || done.wait(StationTest::c_eventuallyMs));
    QCOMPARE(done.count(), 1);
    const QList<QVariant> answer = done.first();
    QCOMPARE(answer.at(0).toBool(), doneOk);
    if (doneOk) {
        // The second value depends on the first: the path of the preview on success, the error
        // text otherwise.
        const QString image = answer.at(1).toString();
        QVERIFY2(QFileInfo(image).isFile(), qPrintable(image));
        // The preview must lie directly in the media folder, not in a folder below it. Both sides
        // are made absolute so that a relative configured path still matches.
        QCOMPARE(QFileInfo(image).absolutePath(), QFileInfo(configuration()->mediaDirectoryPath()).absoluteFilePath());
        // Despite the variable's name, the preview is a PDF and is checked as one.
        QVERIFY(startsAsPdf(image));
    } else {
        QCOMPARE(answer.at(1).toString(), notPossible);
    }
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included below it for the signals, slots and test functions to be found.
QTEST_MAIN(TestApplicationResultsReports)
#include "tst_application_results_reports.moc"
