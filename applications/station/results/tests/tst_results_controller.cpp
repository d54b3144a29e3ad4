// The results controller as the results panel drives it, over the real
// application, sequencer and results manager of a temporary station: the
// choice of a results database and its recorded template, the generation of
// its report, and the deletions that wait for their confirmation. Each case
// runs in a process of its own.
#include <station/production/tests/panel_station.h>
#include <station/results/results_controller.h>
#include <station/shell/tests/application/results_files_fixture.h>

#include <station/shell/application/application.h>
#include <configuration/d_be_configuration.h>
#include <report_engine/report_engine.h>
#include <results_management/d_results_file_info.h>
#include <test_support/held_folder.h>

#include <utilities/ui/languages_management.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using ApplicationTest::copyInto;
using ApplicationTest::recordTemplate;
using PanelTest::PanelStation;

namespace {

using ApplicationTest::c_exampleDatabase;
const QString &c_database = c_exampleDatabase;
// The template the example run records here.
const QString c_template = QStringLiteral("station_report.lrxml");

DBeConfiguration *configuration()
{
    return DBeConfiguration::getInstance();
}

QString databasePath()
{
    return QDir(configuration()->databasesDirectoryPath()).filePath(c_database);
}

// The text pdftotext reads from \a path; empty when it reads none.
QString pdfText(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    if (!reader.waitForFinished(10000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return QString();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

} // namespace

class TestResultsController : public QObject
{
    Q_OBJECT

private slots:
    void choiceTakesTheRecordedTemplateAndIsGenerated_data();
    void choiceTakesTheRecordedTemplateAndIsGenerated();
    void deletionWaitsForItsConfirmation();
    void refusedDeletionEndsWithItsReason();
    void aReportsFolderThatDoesNotAnswerNeverHoldsTheCaller();
    void closedRunsAreGivenTenSecondsToSettle();

private:
    bool prepare(const QString &rights);
    ResultsController *controller() const { return m_station->application()->resultsController(); }

    std::unique_ptr<PanelStation> m_station;
};

bool TestResultsController::prepare(const QString &rights)
{
    m_station = std::make_unique<PanelStation>();
    return m_station->isValid() && m_station->login(rights)
        && copyInto(ApplicationTest::c_exampleDatabaseResource, configuration()->databasesDirectoryPath(), c_database);
}

void TestResultsController::choiceTakesTheRecordedTemplateAndIsGenerated_data()
{
    QTest::addColumn<bool>("templateInstalled");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("values");
    // The run's recorded values, as the report of a station of that language writes them.
    QTest::newRow("installed") << true << "en_GB" << QStringList { "torque: 8.02", "angle: 176.5" };
    QTest::newRow("frenchStation") << true << "fr_FR" << QStringList { "torque : 8,02", "angle : 176,5" };
    QTest::newRow("missing") << false << "en_GB" << QStringList();
}

// Choosing a results database reads the template its run recorded, which
// becomes the one the report is made with; the generation then ends done,
// with the report written, or failed, with the reason, and frees the choice
// for another attempt.
void TestResultsController::choiceTakesTheRecordedTemplateAndIsGenerated()
{
    QFETCH(bool, templateInstalled);
    QFETCH(QString, language);
    QFETCH(QStringList, values);
    QVERIFY(prepare(QStringLiteral("O")));
    LanguagesManagement::initLanguages(
        QVariantMap { { QStringLiteral("languages"), QStringList { QStringLiteral("en_GB"), QStringLiteral("fr_FR") } } });
    LanguagesManagement::setCurrentLanguageCode(language);
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), language);
    QVERIFY(recordTemplate(databasePath(), c_template));
    if (templateInstalled)
        QVERIFY(copyInto(ReportEngine::defaultTemplatePath(), configuration()->templatesDirectoryPath(), c_template));
    ResultsController *results = controller();
    QVERIFY(!results->mayGenerate());

    results->selectResultFile(c_database, QFileInfo(c_database).completeBaseName());
    QCOMPARE(results->selectedResultFileName(), c_database);
    QTRY_VERIFY(!results->readingTemplate());
    QCOMPARE(results->retrievedTemplate(), c_template);
    QCOMPARE(results->selectedTemplate(), c_template);
    QVERIFY(results->mayGenerate());

    QSignalSpy failed(results, &ResultsController::generationFailed);
    QSignalSpy started(results, &ResultsController::pdfGenerationStarted);
    results->generateSelected();
    // Asked once: a second click while its files are looked at changes nothing.
    QVERIFY(!results->mayGenerate());
    if (!templateInstalled) {
        // Refused before it is handed on, once the files were looked at: no start, the reason with the database's name.
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), c_database);
        QVERIFY(failed.first().at(1).toString().startsWith(QStringLiteral("Template file not found")));
        QVERIFY(!results->generating());
        QVERIFY(!results->generationDone());
        QVERIFY(results->mayGenerate());
        return;
    }
    QVERIFY(started.count() > 0 || started.wait());
    QVERIFY(!results->mayGenerate());
    QTRY_VERIFY_WITH_TIMEOUT(!results->generating(), StationTest::c_eventuallyMs);
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().at(1).toString()));
    QVERIFY(results->generationDone());
    const QString report = QDir(configuration()->getLocalPdfReportsDirectoryPath()).filePath(results->generatedPdfFileName());
    const QString text = pdfText(report).simplified();
    QVERIFY2(!text.isEmpty(), qPrintable(report));
    for (const QString &value : values)
        QVERIFY2(text.contains(value), qPrintable(value + QStringLiteral(" missing from\n") + text));

    results->resetResultsChoice();
    QVERIFY(!results->generationDone());
    QCOMPARE(results->generatedPdfFileName(), QString());
    QCOMPARE(results->selectedResultFileName(), QString());
    QCOMPARE(results->selectedTemplate(), QString());
}

// A deletion is only remembered until the confirmation answers: cancelled,
// nothing is removed and the choice stays; confirmed, the file goes, the
// choice with it, and the end is told once.
void TestResultsController::deletionWaitsForItsConfirmation()
{
    QVERIFY(prepare(QStringLiteral("OE")));
    const QString reports = configuration()->pdfReportsDirectoryPath();
    const QString report = QStringLiteral("SN7_J1_1_door_O.pdf");
    QVERIFY(ApplicationTest::writeFile(reports, report, "%PDF-1.4 run report"));
    ResultsController *results = controller();
    QSignalSpy finished(results, &ResultsController::deletionFinished);

    QVERIFY(!results->askDeletion(QStringLiteral("csv"), report));
    QVERIFY(!results->askDeletion(ResultsController::c_reportDeletion, QString()));
    QCOMPARE(results->pendingDeletionKind(), QString());

    // The report chosen on its page is named by its file, which the reference lacks.
    results->selectReport(QFileInfo(report).completeBaseName(), QDir(reports).filePath(report));
    QCOMPARE(results->selectedReportFileName(), report);
    QVERIFY(results->askDeletion(ResultsController::c_reportDeletion, results->selectedReportFileName()));
    QCOMPARE(results->pendingDeletionName(), report);
    results->confirmDeletion(false, false);
    QCOMPARE(results->pendingDeletionName(), QString());
    QVERIFY(QFile::exists(QDir(reports).filePath(report)));
    QVERIFY(finished.isEmpty());
    QCOMPARE(results->selectedReport(), QFileInfo(report).completeBaseName());

    QVERIFY(results->askDeletion(ResultsController::c_reportDeletion, report));
    results->confirmDeletion(true, false);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first(), (QVariantList { ResultsController::c_reportDeletion, true, report, QString() }));
    QVERIFY(!QFile::exists(QDir(reports).filePath(report)));
    QCOMPARE(results->pendingDeletionKind(), QString());
    QCOMPARE(results->selectedReport(), QString());

    // A results database, chosen on its page: its deletion resets the choice.
    results->selectResultFile(c_database, QFileInfo(c_database).completeBaseName());
    QTRY_VERIFY(!results->readingTemplate());
    QVERIFY(results->askDeletion(ResultsController::c_databaseDeletion, c_database));
    results->confirmDeletion(true, true);
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.last(), (QVariantList { ResultsController::c_databaseDeletion, true, c_database, QString() }));
    QVERIFY(!QFile::exists(databasePath()));
    QCOMPARE(results->selectedResultFileName(), QString());
}

// Without the right to delete results the confirmed deletion is refused:
// the file stays, the pending deletion is forgotten and its end names it.
void TestResultsController::refusedDeletionEndsWithItsReason()
{
    QVERIFY(prepare(QStringLiteral("O")));
    ResultsController *results = controller();
    QSignalSpy finished(results, &ResultsController::deletionFinished);
    QVERIFY(results->askDeletion(ResultsController::c_databaseDeletion, c_database));
    results->confirmDeletion(true, true);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first(),
        (QVariantList { ResultsController::c_databaseDeletion, false, c_database, QStringLiteral("Access denied") }));
    QCOMPARE(results->pendingDeletionName(), QString());
    QVERIFY(QFile::exists(databasePath()));
}

// The reports folder on a share that stopped answering: the companions of a
// results database, the deletion of a report and that of a database with
// its companions are asked on a worker. Each call returns at once, and its
// answer comes once the folder did not answer: the report is not taken for
// missing, and nothing is removed there.
void TestResultsController::aReportsFolderThatDoesNotAnswerNeverHoldsTheCaller()
{
    QVERIFY(prepare(QStringLiteral("OE")));
    const QString reports = configuration()->pdfReportsDirectoryPath();
    const pDResultsFileInfo info = DResultsFileInfo::create({ { QStringLiteral("fileName"), c_database } });
    QVERIFY(info && info->isValid());
    const QString report = info->getProdReportFileName(false);
    QVERIFY(ApplicationTest::writeFile(reports, report, "%PDF-1.4 run report"));
    ResultsController *results = controller();
    QSignalSpy found(results, &ResultsController::associatedResultFilesFound);
    QSignalSpy finished(results, &ResultsController::deletionFinished);
    StationTest::HeldFolder held(reports);

    results->findAssociatedResultFiles(c_database);
    QCOMPARE(found.count(), 0);
    QTRY_COMPARE(found.count(), 1);
    QCOMPARE(found.first(), (QVariantList { c_database, QStringList() }));

    QVERIFY(results->askDeletion(ResultsController::c_reportDeletion, report));
    results->confirmDeletion(true, false);
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first(),
        (QVariantList { ResultsController::c_reportDeletion, false, report, QStringLiteral("The folder does not answer") }));

    // The database goes; its report, in the folder that does not answer, stays.
    QSignalSpy deleted(results, &ResultsController::resultsDatabaseDeleted);
    QVERIFY(results->askDeletion(ResultsController::c_databaseDeletion, c_database));
    results->confirmDeletion(true, true);
    QCOMPARE(deleted.count(), 0);
    QTRY_COMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().at(0).toBool(), true);
    QCOMPARE(deleted.first().at(3).toStringList(), QStringList());
    QVERIFY(!QFile::exists(databasePath()));
    QVERIFY(held.answerAgain());
    QVERIFY(QFile::exists(QDir(reports).filePath(report)));
}

void TestResultsController::closedRunsAreGivenTenSecondsToSettle()
{
    // Process tests shorten it; a station waits this long for a run closed
    // in a shared folder before taking it for one of its own.
    QCOMPARE(ResultsController::ClosedRunSettleTiming.ms(), 10000);
}

QTEST_MAIN(TestResultsController)
#include "tst_results_controller.moc"
