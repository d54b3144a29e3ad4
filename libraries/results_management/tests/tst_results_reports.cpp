/*
 * Runs the results manager on its own thread, feeds it over the bus as the sequencer would, and
 * checks the PDF reports, CSV files and paper copies that come out. Station bundles the parts:
 * recordRun() sends the commands of a whole run and generate() asks for the report and waits for
 * the answer. Sequencer collects replies on its own thread, while the manager's signals go into a
 * log. Outputs are judged from outside, by the poppler tools, a separate database probe and a
 * private print server. Replies, signals and printing arrive independently, so the tests wait for
 * each with a time limit.
 */
#include "bus_relay.h"
#include "endpoint_thread.h"
#include "example_results_run.h"
#include <test_support/log_capture.h>
#include "signal_log.h"
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>
#include "sqlite_probe.h"
#include <test_support/cups/cups_server.h>
#include <test_support/environment_guard.h>
#include <test_support/station_texts.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/kernel/station_timings.h>
#include <utilities/printing/d_print_system.h>
#include <utilities/processes/d_process_runner.h>
#include <results_management/d_results_file_info.h>
#include <results_management/d_results_manager.h>
#include <results_management/pdf_generator.h>
#include <report_engine/report_engine.h>
#include <utilities/ui/languages_management.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using StationTest::EndpointThread;
using StationTest::LogCapture;
using StationTest::ScopedBusRelay;
using StationTest::SignalLog;

namespace {

// The first four parts are those Station::info() supplies: serial A1234, sequence SEQ7, version 3
// and name frontdoor. The database and CSV names carry an additional _P that the report's name
// lacks.
const QString c_reportName = QStringLiteral("A1234_SEQ7_3_frontdoor.pdf");
const QString c_csvName = QStringLiteral("A1234_SEQ7_3_frontdoor_P.csv");
const QString c_databaseName = QStringLiteral("A1234_SEQ7_3_frontdoor_P.sqlite");

QString fixtureTemplate()
{
    return StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/data/run_report.lrxml"));
}

DProcessResult runTool(const QString &program, const QStringList &arguments)
{
    return DProcessRunner().run(program, arguments, 10000);
}

//! The text of every page, as poppler-utils' pdftotext reads it.
QStringList pageTexts(const QString &pdf)
{
    // The page count comes from pdfinfo first, then each page is read by itself. For a missing or
    // broken file the pattern does not match, the count becomes 0 and the list stays empty, so
    // callers can test for a readable report by its size.
    const DProcessResult info = runTool(QStringLiteral("pdfinfo"), { pdf });
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(info.standardOutput));
    QStringList texts;
    for (int page = 1; page <= pages.captured(1).toInt(); ++page) {
        const QString number = QString::number(page);
        texts.append(QString::fromUtf8(
            runTool(QStringLiteral("pdftotext"), { "-f", number, "-l", number, pdf, "-" }).standardOutput));
    }
    return texts;
}

//! A one-page PDF showing \a word.
void writeWordPdf(const QString &path, const QString &word)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(24);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter, word);
    // Ending the painter completes the PDF, and a false result tells that it could not be
    // finished. Merging needs a complete file.
    QVERIFY(painter.end());
}

//! An executable shell script \a name in \a folder.
QString writeScript(const QString &folder, const QString &name, const QByteArray &body)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\n" + body + "\n");
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing, and buffered text would be missing.
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

//! Whether this process holds \a path open, as the kernel sees it.
bool isFileOpen(const QString &path)
{
    // The links under /proc/self/fd name the resolved path, so the path is resolved as well.
    // Otherwise a temporary directory reached through a symbolic link would never match.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            return true;
    }
    return false;
}

// Builds a sequence of one step, S1, which is the id recordRun() begins. Action P gets the label
// "Screw P", the text the tests look for in the report.
QByteArray sequenceJson(const QStringList &actions, const QJsonObject &extra = {})
{
    QJsonArray list;
    for (const QString &action : actions)
        list.append(QJsonObject { { "id", action }, { "label", QStringLiteral("Screw %1").arg(action) } });
    QJsonObject step { { "id", "S1" }, { "type", "{00000000-0000-0000-0000-000000000001}" }, { "label", "S1" },
                       { "info", "" }, { "actions", list } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        step.insert(it.key(), it.value());
    return QJsonDocument(QJsonArray { step }).toJson(QJsonDocument::Compact);
}

// One command as the sequencer received it, with its code and its data as sent.
struct Reply
{
    QString code;
    QVariantMap data;
};

/*!
 * The sequencer's side of the bus: an endpoint on the sequencer's UUID,
 * on a thread of its own, that keeps every Command of the given codes.
 */
class Sequencer
{
public:
    Sequencer()
        : m_endpoint(QStringLiteral("Sequencer"), DResultsManager::sequencerUuid())
    {
        m_endpoint.connectToManager();
        // The handlers are declared on the endpoint's own thread and called there, while the tests
        // read the replies from theirs. That is why the list of replies is reached only under the
        // mutex.
        m_endpoint.run([this] {
            for (const char *code : { "reportFinished", "sync", "databaseError" })
                m_endpoint.messenger()->declareCommand(
                    QString::fromLatin1(code),
                    DMessenger::CommandHandler(m_endpoint.owner(), [this](const QUuid &, const QString &code,
                                                                          const QVariantMap &data) {
                        QMutexLocker lock(&m_mutex);
                        m_replies.append({ code, data });
                    }));
        });
    }

    // The arguments are captured by reference, which relies on run() finishing the work before it
    // returns. Handling by the manager comes later; sync() or generate() waits for that.
    void send(const QString &code, const QVariantMap &data)
    {
        m_endpoint.run([&] { m_endpoint.messenger()->sendACommand(DResultsManager::resultsManagerUuid(), code, data); });
    }

    // Returns a copy made under the lock, in order of arrival. Waiting code compares its size with
    // an earlier one and can then index the new reply without the list changing beneath it.
    QList<Reply> replies(const QString &code) const
    {
        QMutexLocker lock(&m_mutex);
        QList<Reply> matching;
        for (const Reply &reply : m_replies) {
            if (reply.code == code)
                matching.append(reply);
        }
        return matching;
    }

private:
    EndpointThread m_endpoint;
    // Mutable, since the const replies() has to lock it.
    mutable QMutex m_mutex;
    QList<Reply> m_replies;
};

/*!
 * The results manager as the sequencer runs it, on a thread of its own and
 * over the real bus, with a save folder, a distant folder and a report
 * folder in a temporary directory.
 */
class Station
{
public:
    Station()
    {
        for (const char *folder : { "save", "load", "reports", "bin" })
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        // Created without a parent and only then moved, as Qt moves no object that has one. From
        // here on its slots are run through onManager(), on the manager's own thread.
        manager = new DResultsManager;
        manager->moveToThreadWithChildren(&m_thread);
        m_thread.start();
        // The signals are noted under short names, which the tests use to count them and read
        // their last arguments.
        log.watch(manager, &DResultsManager::sigPdfGenerated, QStringLiteral("pdfGenerated"));
        log.watch(manager, &DResultsManager::sigReportExamplePreviewBuilt, QStringLiteral("preview"));
        log.watch(manager, &DResultsManager::sigPdfGeneratedFromResultFile, QStringLiteral("fromResultFile"));
        log.watch(manager, &DResultsManager::sigReportTemplateRetrieved, QStringLiteral("template"));
    }

    ~Station()
    {
        // The manager is deleted on the thread it lives on, where its timers and events belong,
        // and the call blocks until that is done. Only then may the thread's loop be ended; the
        // other way round the call would wait forever.
        QMetaObject::invokeMethod(manager, [this] { delete manager; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    //! The run's files: the database in "save", its report in \a reportFolder.
    pDResultsFileInfo info(const QString &reportFolder) const
    {
        // The serial number is read at the time of the call, so changing it between two runs gives
        // the second one its own set of files.
        return DResultsFileInfo::create({ { "serialNumber", serial }, { "sequenceId", "SEQ7" },
                                          { "sequenceVersion", 3 }, { "sequenceName", "frontdoor" },
                                          { "databasesDirectorySavePath", path("save") },
                                          { "databasesDirectoryLoadPath", path("load") },
                                          { "pdfReportsDirectorySavePath", reportFolder } });
    }

    template <typename Work>
    void onManager(Work work)
    {
        // Blocks until the work has run on the manager's thread, which makes captures by reference
        // valid. Calling it from that thread itself would deadlock.
        QMetaObject::invokeMethod(manager, work, Qt::BlockingQueuedConnection);
    }

    //! A run of \a actions recorded as the sequencer does it, then prepared for its report.
    void recordRun(const QStringList &actions, const QString &reportFolder, bool withTemplate = true)
    {
        // The commands follow the order of a real run: the file is named, the sequence is set up,
        // the step begun, the actions ended, the status set, and the report prepared last. Nothing
        // is checked in between; sync() at the end waits for the whole chain.
        const pDResultsFileInfo run = info(reportFolder);
        onManager([=] { manager->sltLoadDataBase(run, {}, false); });
        sequencer.send(QStringLiteral("Initialize"),
                       { { "kestrinName", "ST1" }, { "sequenceJson", sequenceJson(actions) }, { "annexData", QVariantMap() } });
        sequencer.send(QStringLiteral("BeginStep"), { { "stepId", "S1" } });
        // Every action ends well with a torque of 12.5, one event per action, so a run of P and Q
        // gives two result lines in the CSV file.
        for (const QString &action : actions)
            sequencer.send(QStringLiteral("EndAction"),
                           { { "actionId", action }, { "doneOk", true }, { "status", 2 },
                             { "results", QVariantMap { { "torque", 12.5 } } } });
        // The status sent here is the one the tests find as FAILED in the database, though its
        // actions ended well. It comes before the preparation, so that the report shows it.
        sequencer.send(QStringLiteral("UpdateSequenceStatus"), { { "sequenceStatus", 3 } });
        sequencer.send(QStringLiteral("PreparePDFGenerator"), {});
        // A template that cannot be read leaves the one held before: here none.
        sequencer.send(QStringLiteral("PDFSetTemplateFromFile"),
                       { { "filename", withTemplate ? templatePath : path("missing.lrxml") } });
        sync();
    }

    //! Waits until the manager has handled every command sent before.
    void sync()
    {
        // Commands are handled in the order sent, so the answer to this one proves the earlier
        // ones done. Counting first keeps an answer to a former sync() from being taken for the
        // new one.
        const int before = sequencer.replies(QStringLiteral("sync")).size();
        sequencer.send(QStringLiteral("GetSequenceName"), { { "returnCommand", "sync" } });
        QTRY_COMPARE_WITH_TIMEOUT(sequencer.replies(QStringLiteral("sync")).size(), before + 1, StationTest::c_eventuallyMs);
    }

    //! Sends "PDFGenerate" with \a data and returns its answer.
    Reply generate(const QVariantMap &data)
    {
        const int before = sequencer.replies(QStringLiteral("reportFinished")).size();
        sequencer.send(QStringLiteral("PDFGenerate"), data);
        // The macro contains a plain return, which a function returning a Reply cannot hold, hence
        // the lambda. A time-out ends only the lambda.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(sequencer.replies(QStringLiteral("reportFinished")).size(), before + 1, 20000); }();
        // The index is the former count, so this is the new answer. After a time-out it is an
        // empty Reply, whose values read as false or empty in the caller's checks.
        return sequencer.replies(QStringLiteral("reportFinished")).value(before);
    }

    //! Points the merge at \a program with \a timeoutMs.
    void usePdfUnite(const QString &program, int timeoutMs = DResultsManager::DefaultPdfUniteTimeoutMs)
    {
        // Set on the manager's thread and waited for, so the new program and time limit hold
        // before the next command is handled.
        onManager([=] {
            manager->setPdfUniteProgram(program);
            manager->setPdfUniteTimeout(timeoutMs);
        });
    }

    //! A pdfunite that only notes its arguments in "pdfunite.calls".
    QString recordingPdfUnite()
    {
        // The script succeeds without writing a PDF, so it can show that a merge was started but
        // cannot stand in for one. Its arguments go into a file whose mere existence
        // pdfUniteWasStarted() reports.
        return writeScript(path("bin"), "pdfunite", "echo \"$@\" >> '" + path("pdfunite.calls").toUtf8() + "'");
    }
    bool pdfUniteWasStarted() const { return QFile::exists(path("pdfunite.calls")); }

    //! The folder whose PDFs are appended to the report in \a reportFolder, with a.pdf, b_2.pdf and b_10.pdf.
    void fillMergeFolder(const QString &reportFolder)
    {
        // The folder lies beside the report and bears its name without the .pdf. This link is by
        // name alone, so it has to follow the serial, sequence, version and name of the run.
        const QString folder = QDir(reportFolder).filePath(QStringLiteral("A1234_SEQ7_3_frontdoor"));
        QDir().mkpath(folder);
        // Created in reverse, and with b_10 before b_2, which is also how plain text sorting would
        // place them. The order Apple, Banana, Cherry thus appears only if the numbers are
        // compared as numbers.
        writeWordPdf(QDir(folder).filePath("b_10.pdf"), QStringLiteral("Cherry"));
        writeWordPdf(QDir(folder).filePath("b_2.pdf"), QStringLiteral("Banana"));
        writeWordPdf(QDir(folder).filePath("a.pdf"), QStringLiteral("Apple"));
    }

    //! The template recordRun() sets.
    QString templatePath = fixtureTemplate();
    //! The serial number of the product the next recorded run is of.
    QString serial = QStringLiteral("A1234");
    // Declared before the sequencer, whose constructor already connects to the bus, and so
    // destroyed after it.
    ScopedBusRelay relay;
    Sequencer sequencer;
    DResultsManager *manager = nullptr;
    SignalLog log;

private:
    // Removed with its files only after the destructor's body has deleted the manager and ended
    // its thread, so nothing is still writing there.
    QTemporaryDir m_dir;
    QThread m_thread;
};

// The outcome is nested one level down in the reply. If it is missing, the result is an empty map,
// whose values read as false and empty text.
QVariantMap returnValues(const Reply &reply)
{
    return reply.data.value(QStringLiteral("returnValues")).toMap();
}

//! A cupsd of the test's own with the cups-pdf queue "Office", or why the test must skip.
struct PrintServer : StationTest::ReachablePrintServer
{
    PrintServer()
        : ReachablePrintServer({ QStringLiteral("Office") })
    {
    }
};

//! The paper copies' files still waiting in the private working folder.
QStringList leftPaperCopies()
{
    // Finished or failed copies must leave nothing here. Removal happens apart from the report's
    // answer, so most callers wait for the list to become empty.
    return QDir(privateRuntimeFolder()).entryList({ QStringLiteral("report-copy-*") }, QDir::Files);
}

//! The template of the fixture laid out on a landscape page.
QString landscapeTemplate(const QString &folder)
{
    QFile source(fixtureTemplate());
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    QByteArray text = source.readAll();
    // Only the page's orientation changes, so texts and data stay those of the fixture. The new
    // template is a separate file, and an empty path tells that reading or writing failed.
    text.replace("orientation=\"portrait\"", "orientation=\"landscape\"");
    const QString path = QDir(folder).filePath(QStringLiteral("landscape_report.lrxml"));
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly) || target.write(text) != text.size())
        return QString();
    return path;
}

} // namespace

class TestResultsReports : public QObject
{
    Q_OBJECT

private slots:
    void reportOfARun();
    void reportInTheStationsLanguage_data();
    void reportInTheStationsLanguage();
    void theRunsFileIsLetGoBeforeItsReportIsAnnounced();
    void existingFilesTakeNumberedNames();
    void pdfToMergeIsAppendedInNaturalOrder();
    void nothingToMergeStartsNoMerge_data();
    void nothingToMergeStartsNoMerge();
    void failedMergeKeepsTheReport_data();
    void failedMergeKeepsTheReport();
    void unusableReportFolder_data();
    void unusableReportFolder();
    void csvFailureStillMakesThePdfButNoMerge();
    void printing();
    void paperCopyOfTheReport_data();
    void paperCopyOfTheReport();
    void paperCopyOfAReportThatCouldNotBeWritten();
    void paperCopyThatDoesNotPrintIsSaid_data();
    void paperCopyThatDoesNotPrintIsSaid();
    void aFrozenPrintSystemHoldsNeitherTheOutputsNorTheNextRun();
    void withoutTemplateNoReport();
    void prepareBeforeTheFileExists();

    void sortedPdfFiles();
    void mergeDoesNotReplaceWhatItCannot();
    void watchdogDefaults();

    void templateNameOfAResultsFile_data();
    void templateNameOfAResultsFile();
    void examplePreview();
    void pdfOfAResultsFile();
    void unloadableFilesStillAnswer();
    void slotsReadTheNamedFileWhileARunIsOpen();
    void shippedExampleDatabase();
};

void TestResultsReports::reportOfARun()
{
    Station station;
    // The short delay makes the idle connection close soon after the run. The report asked for
    // afterwards then shows that its data was already held.
    station.onManager([&] { station.manager->setDatabaseIdleCloseDelay(50); });
    station.recordRun({ "P", "Q", "R" }, station.path("reports"));
    // The report's data was read before the connection closed.
    const QString database = station.path("save/" + c_databaseName);
    QTRY_VERIFY_WITH_TIMEOUT(!isFileOpen(database), StationTest::c_eventuallyMs);

    const Reply reply = station.generate({ { "force_overwrite", true } });
    const QString pdf = station.path("reports/" + c_reportName);
    QCOMPARE(reply.data.value("srcCommand").toString(), QStringLiteral("PDFGenerate"));
    // The whole map is compared, so an additional or missing entry fails as well. Here output and
    // reportFile name the same file, since nothing went wrong.
    QCOMPARE(returnValues(reply),
             (QVariantMap { { "reportFinished", true }, { "output", pdf }, { "reportFile", pdf },
                 { "csvFile", station.path("save/" + c_csvName) }, { "success", true }, { "lastError", "" } }));

    const QString text = pageTexts(pdf).join('\n');
    QVERIFY2(text.contains("Station ST1"), qPrintable(text));
    QVERIFY(text.contains("Status FAILED"));
    for (const char *action : { "Screw P", "Screw Q", "Screw R" })
        QVERIFY2(text.contains(QLatin1String(action)), action);

    const QString csv = station.path("save/" + c_csvName);
    QVERIFY(QFile::exists(csv));
    // The reply and the signal travel by different ways, so the signal may not have been noted yet
    // when the answer is there.
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("pdfGenerated"), 1, StationTest::c_eventuallyMs);
    QCOMPARE(station.log.last("pdfGenerated"), (QVariantList { true, pdf, csv }));
}

void TestResultsReports::reportInTheStationsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    // The run ends FAILED: its verdict, NOK, heads the report in the report's language.
    QTest::newRow("English") << "en_GB"
                             << QStringList { "Tightening report", "Station: ST1", "Step", "Result: NOK" }
                             << QStringList { "FAILED", "Status" };
    // The words that must be absent are chosen so as not to hit wanted ones: "Étape" does not
    // contain "État".
    QTest::newRow("French") << "fr_FR"
                            << QStringList { "Rapport de vissage", "Poste : ST1", "Étape", "Résultat : NOK" }
                            << QStringList { "FAILED", "État" };
}

void TestResultsReports::reportInTheStationsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    // The station's language as its configuration sets it at start, on the window's thread.
    LanguagesManagement::initLanguages({ { "languages", QStringList { "en_GB", "fr_FR" } } });
    LanguagesManagement::setCurrentLanguageCode(language);
    // The language is shared by the whole process. The guard also restores it when a failed check
    // leaves the function early, so later tests read English texts again.
    const auto restore = qScopeGuard([] { LanguagesManagement::setCurrentLanguageCode(QStringLiteral("en_GB")); });
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), language);

    // The run's report is made on the results manager's thread, from the template the station ships.
    Station station;
    const QString shipped = station.path("default_report.lrxml");
    QVERIFY(QFile::copy(ReportEngine::defaultTemplatePath(), shipped));
    // Has to be set before recordRun(), which sends this path to the manager as the report's
    // template.
    station.templatePath = shipped;
    station.recordRun({ "P", "Q" }, station.path("reports"));
    const Reply reply = station.generate({ { "force_overwrite", true } });
    QVERIFY2(returnValues(reply).value("reportFinished").toBool(), qPrintable(returnValues(reply).value("lastError").toString()));

    const QString text = pageTexts(station.path("reports/" + c_reportName)).join('\n');
    for (const QString &shown : expected)
        QVERIFY2(text.contains(shown), qPrintable(shown + " missing from\n" + text));
    for (const QString &notShown : absent)
        QVERIFY2(!text.contains(notShown), qPrintable(notShown + " shown in\n" + text));
    for (const char *action : { "Screw P", "Screw Q" })
        QVERIFY2(text.contains(QLatin1String(action)), action);

    // Only the print speaks French: the run's file keeps the codes the station and its peers read.
    const SqliteProbe recorded(station.path("save/" + c_databaseName));
    QCOMPARE(recorded.value("SELECT status FROM sequence").toString(), QStringLiteral("FAILED"));
}

void TestResultsReports::theRunsFileIsLetGoBeforeItsReportIsAnnounced()
{
    Station station;
    const QString database = station.path("save/" + c_databaseName);
    // Starts as true, so the test also fails if the signal never runs the check.
    bool heldWhenAnnounced = true;
    // The direct connection runs the check on the emitting thread, in the middle of the
    // announcement. A queued one would look later, when the file might have been closed in the
    // meantime.
    QObject::connect(station.manager, &DResultsManager::sigPdfGenerated, station.manager,
                     [&] { heldWhenAnnounced = isFileOpen(database); }, Qt::DirectConnection);
    station.recordRun({ "P" }, station.path("reports"));
    // Still the run's: its file is kept open for what it records next.
    QVERIFY(isFileOpen(database));

    const Reply reply = station.generate({ { "force_overwrite", true } });
    QVERIFY(returnValues(reply).value("reportFinished").toBool());
    // The run's outputs are handed on (to the share copy) with the file let go.
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("pdfGenerated"), 1, StationTest::c_eventuallyMs);
    QVERIFY(!heldWhenAnnounced);
    QVERIFY(!isFileOpen(database));
}

void TestResultsReports::existingFilesTakeNumberedNames()
{
    Station station;
    const QString reports = station.path("reports");
    // With the plain name and number 3 taken, the next report gets 4, one above the highest
    // number; the gaps 1 and 2 are not filled. For the CSV only the plain name is taken, so it
    // gets 1.
    for (const QString &name : { c_reportName, QStringLiteral("A1234_SEQ7_3_frontdoor_3.pdf") })
        QVERIFY(QFile(QDir(reports).filePath(name)).open(QIODevice::WriteOnly));
    station.recordRun({ "P" }, reports);
    QVERIFY(QFile(station.path("save/" + c_csvName)).open(QIODevice::WriteOnly));

    // Without force_overwrite the existing files must be kept, so the outputs move to new names.
    const Reply reply = station.generate({});
    const QString pdf = QDir(reports).filePath("A1234_SEQ7_3_frontdoor_4.pdf");
    const QString csv = station.path("save/A1234_SEQ7_3_frontdoor_P_1.csv");
    QCOMPARE(returnValues(reply).value("output").toString(), pdf);
    QVERIFY(!pageTexts(pdf).isEmpty());
    // The file made above was empty, and a size of 0 proves it was not written to.
    QCOMPARE(QFileInfo(QDir(reports).filePath(c_reportName)).size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("pdfGenerated"), 1, StationTest::c_eventuallyMs);
    QCOMPARE(station.log.last("pdfGenerated"), (QVariantList { true, pdf, csv }));
}

void TestResultsReports::pdfToMergeIsAppendedInNaturalOrder()
{
    Station station;
    const QString reports = station.path("reports");
    station.fillMergeFolder(reports);
    station.recordRun({ "P" }, reports);

    const Reply reply = station.generate({ { "force_overwrite", true } });
    QVERIFY(returnValues(reply).value("success").toBool());
    const QStringList pages = pageTexts(QDir(reports).filePath(c_reportName));
    // One page of the report itself and one from each of the three PDFs, with the report first.
    QCOMPARE(pages.size(), 4);
    QVERIFY(pages.at(0).contains("Screw P"));
    QVERIFY(pages.at(1).contains("Apple"));
    QVERIFY(pages.at(2).contains("Banana"));
    QVERIFY(pages.at(3).contains("Cherry"));
    // The merge goes through an intermediate file with _merged in its name, which must be gone
    // once it has taken the report's place.
    QCOMPARE(QDir(reports).entryList({ "*_merged*" }, QDir::Files), QStringList());
}

void TestResultsReports::nothingToMergeStartsNoMerge_data()
{
    QTest::addColumn<QString>("folderContent");
    QTest::newRow("no folder") << QString();
    // An empty text is not a null one: null leaves the folder out, an empty text makes it without
    // content, and a name puts that file into it.
    QTest::newRow("empty folder") << QStringLiteral("");
    QTest::newRow("no PDF in the folder") << QStringLiteral("notes.txt");
}

void TestResultsReports::nothingToMergeStartsNoMerge()
{
    QFETCH(QString, folderContent);
    Station station;
    const QString reports = station.path("reports");
    if (!folderContent.isNull()) {
        const QString folder = QDir(reports).filePath("A1234_SEQ7_3_frontdoor");
        QVERIFY(QDir().mkpath(folder));
        if (!folderContent.isEmpty())
            QVERIFY(QFile(QDir(folder).filePath(folderContent)).open(QIODevice::WriteOnly));
    }
    station.usePdfUnite(station.recordingPdfUnite());
    station.recordRun({ "P" }, reports);

    // Success is expected although no merge ran: having nothing to append is a normal end of a
    // report, not a failure.
    QVERIFY(returnValues(station.generate({ { "force_overwrite", true } })).value("success").toBool());
    QVERIFY(!station.pdfUniteWasStarted());
}

void TestResultsReports::failedMergeKeepsTheReport_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("not installed") << QByteArray() << DResultsManager::DefaultPdfUniteTimeoutMs;
    QTest::newRow("exit code 1") << QByteArray("exit 1") << DResultsManager::DefaultPdfUniteTimeoutMs;
    // With exec the shell is replaced by sleep, so stopping the started process stops the sleep
    // too. The limit of 300 ms is far below its 30 seconds.
    QTest::newRow("past its time-out") << QByteArray("exec sleep 30") << 300;
}

void TestResultsReports::failedMergeKeepsTheReport()
{
    QFETCH(QByteArray, script);
    QFETCH(int, timeoutMs);
    Station station;
    const QString reports = station.path("reports");
    station.fillMergeFolder(reports);
    // An empty script stands for a program that is not there; otherwise the script takes the place
    // of pdfunite. The merge folder is filled in either case, so a merge is really attempted.
    station.usePdfUnite(script.isEmpty() ? station.path("bin/no-such-pdfunite")
                                         : writeScript(station.path("bin"), "pdfunite", script),
                        timeoutMs);
    station.recordRun({ "P" }, reports);

    LogCapture logs;
    const Reply reply = station.generate({ { "force_overwrite", true } });
    QCOMPARE(returnValues(reply).value("reportFinished").toBool(), false);
    QVERIFY(logs.contains("Failed to merge PDFs. Error:"));
    QVERIFY(logs.contains("ERROR: command PDFGenerate failed"));
    // The report still has its single page: a failed merge neither damages nor removes it, though
    // the answer and the signal both say false.
    QCOMPARE(pageTexts(QDir(reports).filePath(c_reportName)).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("pdfGenerated"), 1, StationTest::c_eventuallyMs);
    QCOMPARE(station.log.last("pdfGenerated").value(0).toBool(), false);
}

void TestResultsReports::unusableReportFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QStringLiteral("missing")
                             << QStringLiteral("ERROR: PDF output directory does not exist:");
    // Not even root can create a file there.
    QTest::newRow("not writable") << QStringLiteral("/proc/self")
                                  << QStringLiteral("ERROR: PDF output directory is not writable (possible stale "
                                                    "mount or permission issue):");
}

void TestResultsReports::unusableReportFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    Station station;
    // An absolute folder is used as it stands, while "missing" becomes a path inside the station's
    // directory that nobody creates.
    const QString reports = QDir::isAbsolutePath(folder) ? folder : station.path(folder);
    station.recordRun({ "P" }, reports);

    LogCapture logs;
    const Reply reply = station.generate({ { "force_overwrite", true } });
    QCOMPARE(returnValues(reply).value("reportFinished").toBool(), false);
    // The answer still names the file that was meant to be written, although none exists.
    QCOMPARE(returnValues(reply).value("output").toString(), QDir(reports).filePath(c_reportName));
    QCOMPARE(logs.linesContaining(message).size(), 1);
    QVERIFY(logs.linesContaining(message).first().message().contains(reports));
    // The folder is checked before any output is made, so the CSV file is missing too, even though
    // its own folder is usable.
    QVERIFY(!QFile::exists(station.path("save/" + c_csvName)));
    // A signal that must not come cannot be waited for. The round trip gives the manager time to
    // handle what was sent before the count is taken.
    station.sync();
    QCOMPARE(station.log.count("pdfGenerated"), 0);
}

void TestResultsReports::csvFailureStillMakesThePdfButNoMerge()
{
    Station station;
    const QString reports = station.path("reports");
    station.fillMergeFolder(reports);
    station.usePdfUnite(station.recordingPdfUnite());
    // A folder under the CSV file's name makes the export fail, even when existing files may be
    // overwritten.
    QVERIFY(QDir().mkpath(station.path("save/" + c_csvName)));
    station.recordRun({ "P" }, reports);

    const Reply reply = station.generate({ { "force_overwrite", true } });
    QCOMPARE(returnValues(reply).value("reportFinished").toBool(), false);
    // Merge material is there, but the report keeps its one page: after a failed export the merge
    // is not even started, as the recording script shows.
    QCOMPARE(pageTexts(QDir(reports).filePath(c_reportName)).size(), 1);
    QVERIFY(!station.pdfUniteWasStarted());
    // The report is the run's own, the CSV file is not made: only the report is named.
    QCOMPARE(returnValues(reply).value("reportFile").toString(), QDir(reports).filePath(c_reportName));
    QCOMPARE(returnValues(reply).value("csvFile").toString(), QString());
}

void TestResultsReports::printing()
{
    Station station;
    const QString reports = station.path("reports");
    station.recordRun({ "P", "Q" }, reports);

    // Without a print server the copy goes nowhere; the report is made all the same.
    StationTest::EnvironmentGuard nowhere("CUPS_SERVER", station.path("no-cupsd.sock").toUtf8());
    LogCapture logs(true);
    const Reply reply = station.generate({ { "force_overwrite", true }, { "printerName", "no_such_printer" } });
    // The answer speaks of the report's file alone. Whether the paper copy came out is told later,
    // in the log.
    QCOMPARE(returnValues(reply).value("reportFinished").toBool(), true);
    QVERIFY(pageTexts(QDir(reports).filePath(c_reportName)).join("").contains("Screw Q"));
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("was not printed on printer no_such_printer"), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(leftPaperCopies().isEmpty(), StationTest::c_eventuallyMs);
}

void TestResultsReports::paperCopyOfTheReport_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::newRow("portrait report") << false;
    QTest::newRow("landscape report") << true;
}

// The copy is the report's PDF, titled with the run's serial, fitted to the
// paper and in the report's orientation; CUPS prints the same pages.
void TestResultsReports::paperCopyOfTheReport()
{
    QFETCH(bool, landscape);
    PrintServer print;
    // Two different outcomes: a reason to skip means that this machine cannot run a print server,
    // whereas a failure means that one was expected to work and did not.
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));

    Station station;
    if (landscape) {
        // Replaced before recordRun(), which hands the path to the manager. An empty path means
        // that the landscape copy could not be written.
        station.templatePath = landscapeTemplate(station.path(QString()));
        QVERIFY(!station.templatePath.isEmpty());
    }
    const QString reports = station.path("reports");
    station.recordRun({ "P", "Q", "R" }, reports);
    LogCapture logs(true);
    const Reply reply = station.generate({ { "force_overwrite", true }, { "printerName", "Office" } });
    QCOMPARE(returnValues(reply).value("reportFinished").toBool(), true);

    QTRY_VERIFY_WITH_TIMEOUT(!print.cups.printedFiles().isEmpty(), StationTest::c_eventuallyMs);
    // The print server is the test's own and new, so the copy is its job number 1. The title
    // starts with the run's serial, A1234.
    QTRY_COMPARE_WITH_TIMEOUT(print.cups.printedTitle(1), QStringLiteral("A1234 report"), StationTest::c_eventuallyMs);
    const QStringList options = print.cups.jobOptions(1);
    QVERIFY2(options.contains(QStringLiteral("fit-to-page")), qPrintable(options.join(' ')));
    // The value 4 asks for landscape in the printing standard CUPS follows, so the option must be
    // there for the landscape report and missing for the other.
    QCOMPARE(options.contains(QStringLiteral("orientation-requested=4")), landscape);
    const QStringList report = pageTexts(QDir(reports).filePath(c_reportName));
    QVERIFY(report.join("").contains("Screw R"));
    // Compared page by page as text: what CUPS received must have the same pages in the same order
    // as the report on disk.
    QCOMPARE(pageTexts(print.cups.receivedDocument(1)), report);
    const QString size = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), { print.cups.receivedDocument(1) }).standardOutput);
    // An A4 page measures 595 by 842 points. The landscape report has them exchanged in the PDF
    // itself, not only in the print option.
    QVERIFY2(size.contains(landscape ? QStringLiteral("842 x 595") : QStringLiteral("595 x 842")), qPrintable(size));

    // The copy is followed to its print, and its file is gone once CUPS had it.
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains("has printed on printer Office"), StationTest::c_eventuallyMs);
    QVERIFY(!logs.contains("CRITICAL:"));
    QVERIFY(leftPaperCopies().isEmpty());
}

// A copy in addition to the PDF, never instead of it: a report whose file
// cannot be written (a folder stands in its place) still comes out on paper.
void TestResultsReports::paperCopyOfAReportThatCouldNotBeWritten()
{
    PrintServer print;
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));

    Station station;
    const QString reports = station.path("reports");
    // The folder blocks the report's own path, so writing the PDF there fails while the run's data
    // is complete.
    QVERIFY(QDir(reports).mkpath(c_reportName));
    station.recordRun({ "P", "Q" }, reports);
    const Reply reply = station.generate({ { "force_overwrite", true }, { "printerName", "Office" } });
    // False because the file could not be written, and yet the copy is printed. The checks below
    // must therefore not depend on this answer.
    QCOMPARE(returnValues(reply).value("reportFinished").toBool(), false);

    QTRY_VERIFY_WITH_TIMEOUT(!print.cups.printedFiles().isEmpty(), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(print.cups.printedTitle(1), QStringLiteral("A1234 report"), StationTest::c_eventuallyMs);
    const QString paper = pageTexts(print.cups.receivedDocument(1)).join("");
    QVERIFY2(paper.contains("Screw P") && paper.contains("Screw Q"), qPrintable(paper));
    QVERIFY(QFileInfo(QDir(reports).filePath(c_reportName)).isDir());
    QTRY_VERIFY_WITH_TIMEOUT(leftPaperCopies().isEmpty(), StationTest::c_eventuallyMs);
}

void TestResultsReports::paperCopyThatDoesNotPrintIsSaid_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("logged");

    QTest::newRow("unknown printer")
        << "Nowhere" << "The paper copy of the report of A1234 was not printed: The printer Nowhere is unknown to the print system"
        << "ERROR: printer is not valid";
    QTest::newRow("printer refusing jobs")
        << "Closed" << "The paper copy of the report of A1234 was not printed: The printer Closed refuses jobs: no paper today"
        << "not accepting jobs";
    // This printer accepts the job but never finishes it, so the operator is told that the copy is
    // waiting, not that it failed.
    QTest::newRow("printer whose device does not answer")
        << "Stuck" << "The paper copy of the report of A1234 is waiting at printer Stuck" << "not printed after";
}

// The operator reads on the message bar why the copy did not come out; the
// log keeps what the print system said.
void TestResultsReports::paperCopyThatDoesNotPrintIsSaid()
{
    QFETCH(QString, printer);
    QFETCH(QString, said);
    QFETCH(QString, logged);
    PrintServer print;
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));
    // The three cases need a server with one queue that refuses jobs and one whose device stays
    // silent; "Nowhere" is simply never created.
    QVERIFY(print.cups.addPdfQueue(QStringLiteral("Closed")));
    QVERIFY(print.cups.reject(QStringLiteral("Closed"), QStringLiteral("no paper today")));
    QVERIFY(print.cups.addSilentQueue(QStringLiteral("Stuck")));
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    // Shortens the time after which an unprinted copy is reported to 1500 ms, so the message about
    // the silent printer comes within the test's patience.
    const StationTimings::Override shortWait { { "report.paperCopy.printedWithin", 1500 } };

    Station station;
    station.recordRun({ "P" }, station.path("reports"));
    LogCapture logs(true);
    const Reply reply = station.generate({ { "force_overwrite", true }, { "printerName", printer } });
    QCOMPARE(returnValues(reply).value("reportFinished").toBool(), true);

    QTRY_VERIFY_WITH_TIMEOUT(logs.contains(said), StationTest::c_eventuallyMs);
    const LogCapture::Line line = logs.linesContaining(said).constFirst();
    // The message must open the line as a critical one, since the wording alone could also stand
    // in an ordinary log entry.
    QVERIFY2(line.message().startsWith(QStringLiteral("CRITICAL: ") + said), qPrintable(line.message()));
    QCOMPARE(line.type, QtCriticalMsg);
    QVERIFY2(logs.contains(logged), qPrintable(logged));
    QTRY_VERIFY_WITH_TIMEOUT(leftPaperCopies().isEmpty(), StationTest::c_eventuallyMs);
    // A copy waiting at its printer stays there, to print when the printer does.
    if (printer == QLatin1String("Stuck")) {
        QString jobs;
        // The job list names jobs by queue and number, so Stuck-1 is this server's first job,
        // still waiting after its file was cleared from the working folder.
        QVERIFY(print.cups.run(QStringLiteral("lpstat"), { QStringLiteral("-o"), printer }, &jobs));
        QVERIFY2(jobs.contains(QStringLiteral("Stuck-1")), qPrintable(jobs));
    }
}

// The print server freezes (SIGSTOP) before the run's end: the run's
// database, CSV file and report are written and answered at once, the next
// run is served while the server is still frozen, and the copy's failure is
// said once its bound has passed.
void TestResultsReports::aFrozenPrintSystemHoldsNeitherTheOutputsNorTheNextRun()
{
    PrintServer print;
    if (!print.skipReason.isEmpty())
        QSKIP(qPrintable(print.skipReason));
    QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    // Long enough that both runs end well within it on a loaded machine.
    const int callBoundMs = 10000;
    // The override holds until the end of the function, so it covers both runs and the later
    // failure of the copy.
    const StationTimings::Override bound { { "report.paperCopy.call", callBoundMs } };

    Station station;
    const QString reports = station.path("reports");
    station.recordRun({ "P", "Q" }, reports);
    LogCapture logs(true);
    const QString copyFailed = QStringLiteral("The paper copy of the report of A1234 was not printed: The print system does not answer");
    // Frozen after the run is recorded but before its report is asked for, so the paper copy meets
    // a server that accepts nothing and answers nothing.
    QVERIFY(print.cups.freeze());
    QElapsedTimer sinceFrozen;
    sinceFrozen.start();
    const Reply first = station.generate({ { "force_overwrite", true }, { "printerName", "Office" } });
    QCOMPARE(returnValues(first).value("reportFinished").toBool(), true);

    // The next product's run is recorded and reported while the server is still frozen.
    station.onManager([&] { station.manager->sltCloseDataBaseSync(); });
    // info() takes the serial from here, so the second run has its own database and report, and
    // the first run's files can be checked afterwards.
    station.serial = QStringLiteral("B5678");
    station.recordRun({ "R" }, reports);
    const Reply second = station.generate({ { "force_overwrite", true } });
    QCOMPARE(returnValues(second).value("reportFinished").toBool(), true);
    const qint64 bothRunsMs = sinceFrozen.elapsed();
    // The failure is logged once the call's 10 seconds are over. Its absence here proves that both
    // runs were answered before that, and thus did not wait for the print system.
    QVERIFY2(!logs.contains(copyFailed), qPrintable(QString::number(bothRunsMs)));
    qInfo() << "both runs' outputs answered" << bothRunsMs << "ms after the print server froze";

    // The first run's outputs are whole.
    const QStringList report = pageTexts(QDir(reports).filePath(c_reportName));
    QVERIFY(report.join("").contains("Screw Q"));
    QVERIFY(pageTexts(QDir(reports).filePath("B5678_SEQ7_3_frontdoor.pdf")).join("").contains("Screw R"));
    QFile csv(station.path("save/" + c_csvName));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The header and one line each for P and Q make at least three line breaks.
    QVERIFY(csv.readAll().count('\n') >= 3);
    {
        // The probe lives in a block of its own, so its connection is closed again before the test
        // goes on waiting.
        const SqliteProbe recorded(station.path("save/" + c_databaseName));
        QCOMPARE(recorded.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(recorded.value("SELECT status FROM sequence").toString(), QStringLiteral("FAILED"));
    }

    // The copy's failure, in the operator's words and with the command's text in the log.
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains(copyFailed), callBoundMs + StationTest::c_eventuallyMs);
    const QList<LogCapture::Line> refused = logs.linesContaining("was not printed on printer Office");
    QCOMPARE(refused.size(), 1);
    // The part after "Office :" is what the print command said. It must not be empty, or the log
    // would hold no cause for the failure.
    QVERIFY2(!refused.constFirst().message().section(QStringLiteral("Office :"), 1).trimmed().isEmpty(),
        qPrintable(refused.constFirst().message()));
    // The server is woken only after the failure was logged, so the message cannot stem from a
    // late answer.
    QVERIFY(print.cups.thaw());
    QTRY_VERIFY_WITH_TIMEOUT(leftPaperCopies().isEmpty(), StationTest::c_eventuallyMs);
}

void TestResultsReports::withoutTemplateNoReport()
{
    Station station;
    // The last argument makes recordRun() send the path of a missing template. A fresh manager
    // holds no earlier one, so none is set when the report is asked for.
    station.recordRun({ "P" }, station.path("reports"), false);

    const Reply reply = station.generate({ { "force_overwrite", true } });
    QCOMPARE(returnValues(reply).value("reportFinished").toBool(), false);
    QVERIFY(!QFile::exists(station.path("reports/" + c_reportName)));
}

void TestResultsReports::prepareBeforeTheFileExists()
{
    Station station;
    // Naming the database does not create its file; that waits for the Initialize command, which
    // is not sent here.
    station.onManager([&] { station.manager->sltLoadDataBase(station.info(station.path("reports")), {}, false); });

    LogCapture logs;
    station.sequencer.send(QStringLiteral("PreparePDFGenerator"), {});
    station.sync();
    // The sources are refused rather than read from an empty file made for them.
    for (const char *source : { "all_events", "units", "sequence_data", "comments" })
        QVERIFY2(logs.contains(QStringLiteral("[-- Report --] void ResultDatabaseHandlerPrivate::preparePDFGenerator() "
                                              ": Failure to set '%1' data model in generator")
                                   .arg(QLatin1String(source))),
                 source);
    // Opening an SQLite file that does not exist normally creates it, so this shows that the
    // preparation did not open one.
    QVERIFY(!QFile::exists(station.path("save/" + c_databaseName)));
}

void TestResultsReports::sortedPdfFiles()
{
    QTemporaryDir dir;
    // Covers numbers of different length, an upper-case extension and a file of another kind. The
    // folder named like a PDF is left out because it is not a file.
    for (const char *name : { "b_10.pdf", "b_2.pdf", "a.pdf", "sheet.PDF", "c1.pdf", "notes.txt" })
        QVERIFY(QFile(dir.filePath(QLatin1String(name))).open(QIODevice::WriteOnly));
    QVERIFY(QDir(dir.path()).mkdir("folder.pdf"));

    QStringList names;
    for (const QString &path : DResultsManager::getSortedPDFFiles(dir.path())) {
        QVERIFY(QFileInfo(path).isAbsolute());
        names.append(QFileInfo(path).fileName());
    }
    // b_2 stands before b_10 because 2 is less than 10, and sheet.PDF counts as a PDF in spite of
    // its case.
    QCOMPARE(names, (QStringList { "a.pdf", "b_2.pdf", "b_10.pdf", "c1.pdf", "sheet.PDF" }));
    QCOMPARE(DResultsManager::getSortedPDFFiles(dir.filePath("missing")), QStringList());
}

void TestResultsReports::mergeDoesNotReplaceWhatItCannot()
{
    ScopedBusRelay relay;
    // This manager stays on the test's own thread, so its methods are called directly.
    DResultsManager manager;
    QCOMPARE(manager.pdfUniteTimeout(), 30000);
    QTemporaryDir dir;
    writeWordPdf(dir.filePath("one.pdf"), "One");
    writeWordPdf(dir.filePath("two.pdf"), "Two");

    // Into a new file: the merge itself is the result.
    QVERIFY(manager.mergePDFs({ dir.filePath("one.pdf"), dir.filePath("two.pdf") }, dir.filePath("both.pdf")));
    QCOMPARE(pageTexts(dir.filePath("both.pdf")).size(), 2);

    // Over something a file cannot replace: false, both left in place.
    const QString occupied = dir.filePath("occupied");
    // The folder has content, so it cannot be removed or overwritten by a rename. The merge
    // succeeds here and only the last step, taking the target's place, fails.
    QVERIFY(QDir().mkpath(occupied + "/inside"));
    QVERIFY(!manager.mergePDFs({ dir.filePath("one.pdf"), dir.filePath("two.pdf") }, occupied));
    QVERIFY(QFileInfo(occupied).isDir());
    // The intermediate name is the base name, _merged, a dot and the extension. "occupied" has no
    // extension, so the name ends with the dot, and the finished two-page merge is kept there.
    QCOMPARE(pageTexts(dir.filePath("occupied_merged.")).size(), 2);
}

void TestResultsReports::watchdogDefaults()
{
    QCOMPARE(PDFGenerator::printWatchdogMs, 10000);
    QTemporaryDir dir;
    PDFGenerator generator;
    QVERIFY(generator.loadTemplateFromFile(fixtureTemplate()));
    // The generator is used here without a manager or a database, so the page comes from the
    // template alone.
    QVERIFY(generator.generate(dir.filePath("out.pdf"), QString()));
    QCOMPARE(generator.pageCount(), 1);
    // The end of the print stopped it.
    QVERIFY(!generator.isWatchdogRunning());
    // Nothing printing: cancelling only stops the watchdog.
    PDFGenerator idle;
    // Cancelling must be harmless on a generator that never printed.
    idle.cancelPrinting();
    QVERIFY(!idle.isWatchdogRunning());
}

void TestResultsReports::templateNameOfAResultsFile_data()
{
    QTest::addColumn<QByteArray>("recorded");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<bool>("warned");
    QTest::newRow("named") << QByteArray(R"([{"reportTemplate":"rep V1.2.0.lrxml"}])")
                           << QStringLiteral("rep V1.2.0.lrxml") << false;
    // Only recorded text that is not an array is worth a warning. An empty array or a first step
    // without a name gives an empty template name silently.
    QTest::newRow("not an array") << QByteArray(R"({"a":1})") << QString() << true;
    QTest::newRow("empty array") << QByteArray("[]") << QString() << false;
    // The second step names a template, but the first alone is asked, so the result is empty.
    QTest::newRow("first step names none") << QByteArray(R"([{"id":"S1"},{"reportTemplate":"x.lrxml"}])")
                                           << QString() << false;
}

void TestResultsReports::templateNameOfAResultsFile()
{
    QFETCH(QByteArray, recorded);
    QFETCH(QString, templateName);
    QFETCH(bool, warned);
    Station station;
    station.recordRun({ "P" }, station.path("reports"));
    // Replaces the recorded sequence in the finished file. The text is placed between single
    // quotes in the statement, so a data row must not contain one.
    QVERIFY(SqliteProbe(station.path("save/" + c_databaseName))
                .exec(QStringLiteral("UPDATE sequence_data SET value = '%1' WHERE name = 'sequence_json'")
                        .arg(QString::fromUtf8(recorded))));

    LogCapture logs;
    station.onManager([&] { station.manager->sltGetReportTemplateFromFile(c_databaseName, station.path("save")); });
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("template"), 1, StationTest::c_eventuallyMs);
    QCOMPARE(station.log.last("template"), (QVariantList { c_databaseName, templateName }));
    const QString warning = QStringLiteral(
                                "[-- RES CMD  -- ] : sltGetReportTemplateFromFile : Error retrieving template from ")
        + c_databaseName;
    QCOMPARE(logs.contains(warning), warned);
    // The slot opens the file only for this question and leaves no database open behind it.
    QVERIFY(!station.manager->isDatabaseAvailable());
}

void TestResultsReports::examplePreview()
{
    Station station;
    const QString out = station.path("preview");
    QVERIFY(QDir().mkpath(out));

    // The address given here replaces the one in the example data, so the report shows "Address 1
    // Main St".
    station.onManager([&] { station.manager->sltBuildReportExamplePreview(out, fixtureTemplate(), { { "company_address", "1 Main St" } }); });
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("preview"), 1, StationTest::c_eventuallyMs);
    const QString pdf = QDir(out).filePath("example_database_1.pdf");
    QCOMPARE(station.log.last("preview"), (QVariantList { true, pdf }));
    const QString text = pageTexts(pdf).join('\n');
    QVERIFY2(text.contains("Address 1 Main St"), qPrintable(text));
    for (const QString &action : ExampleResultsRun::actionNames())
        QVERIFY(text.contains(action));
    QVERIFY(!station.manager->isDatabaseAvailable());

    station.onManager([&] { station.manager->sltBuildReportExamplePreview(out, fixtureTemplate(), {}); });
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("preview"), 2, StationTest::c_eventuallyMs);
    // The second preview finds example_database_1.pdf in place and takes the next name, ending in
    // _1_1; the first one is kept.
    QCOMPARE(station.log.last("preview"), (QVariantList { true, QDir(out).filePath("example_database_1_1.pdf") }));
    // A preview is not a run's output: no CSV file is made and pdfGenerated is not announced, so
    // nothing is handed on.
    QCOMPARE(QDir(out).entryList({ "*.csv" }, QDir::Files), QStringList());
    QCOMPARE(station.log.count("pdfGenerated"), 0);
    QVERIFY(!station.manager->isDatabaseAvailable());
}

void TestResultsReports::pdfOfAResultsFile()
{
    Station station;
    station.recordRun({ "P", "Q" }, station.path("reports"));
    // Closed first, so that no connection still holds the file when it is moved to the other
    // folder.
    station.onManager([&] { station.manager->sltCloseDataBaseSync(); });
    // An old results file, kept only in the distant folder.
    QVERIFY(QFile::rename(station.path("save/" + c_databaseName), station.path("load/" + c_databaseName)));
    const QString out = station.path("old reports");
    const QString csvFolder = station.path("csv");
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(csvFolder));

    station.onManager([&] {
        station.manager->sltGeneratePdfFromResultFile(c_databaseName, fixtureTemplate(), out, station.path("load"),
                                                      csvFolder);
    });
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("fromResultFile"), 1, StationTest::c_eventuallyMs);
    const QString pdf = QDir(out).filePath(c_reportName);
    QCOMPARE(station.log.last("fromResultFile"), (QVariantList { true, pdf, "PDF generated successfully" }));
    QVERIFY(pageTexts(pdf).join("").contains("Screw Q"));
    QVERIFY(QFile::exists(QDir(csvFolder).filePath(c_csvName)));
    // The run itself asked for no report, so the one signal stems from this request. Unlike a
    // preview, a report made from a results file is announced.
    QCOMPARE(station.log.count("pdfGenerated"), 1);
    QVERIFY(!station.manager->isDatabaseAvailable());
}

void TestResultsReports::unloadableFilesStillAnswer()
{
    Station station;
    const QString missingFolder = station.path("no such folder");

    station.onManager([&] { station.manager->sltBuildReportExamplePreview(missingFolder, fixtureTemplate(), {}); });
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("preview"), 1, StationTest::c_eventuallyMs);
    // The answer is false but still names the file that was intended, so the receiver knows which
    // request failed.
    QCOMPARE(station.log.last("preview"),
             (QVariantList { false, QDir(missingFolder).filePath("example_database_1.pdf") }));

    station.onManager([&] {
        // Nothing was recorded in this test, so the named database is in neither folder. The
        // signal must come all the same, with an empty message.
        station.manager->sltGeneratePdfFromResultFile(c_databaseName, fixtureTemplate(), station.path("reports"),
                                                      station.path("load"), station.path("save"));
    });
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("fromResultFile"), 1, StationTest::c_eventuallyMs);
    QCOMPARE(station.log.last("fromResultFile"),
             (QVariantList { false, station.path("reports/" + c_reportName), QString() }));
    QCOMPARE(station.log.count("pdfGenerated"), 0);
    QVERIFY(!station.manager->isDatabaseAvailable());

    // Nothing open: the sequencer still gets its answer, as a failure.
    const Reply reply = station.generate({ { "force_overwrite", true } });
    QCOMPARE(reply.data.value("srcCommand").toString(), QStringLiteral("PDFGenerate"));
    // Compared with a QVariant rather than through toBool(), because a missing entry would also
    // read as false.
    QCOMPARE(returnValues(reply).value("reportFinished"), QVariant(false));
    QCOMPARE(returnValues(reply).value("success"), QVariant(false));
    QCOMPARE(returnValues(reply).value("output"), QVariant(QString()));
    QCOMPARE(station.log.count("pdfGenerated"), 0);
}

void TestResultsReports::slotsReadTheNamedFileWhileARunIsOpen()
{
    Station station;
    // A finished run, then a live one that stays open.
    station.recordRun({ "Old" }, station.path("reports"));
    station.onManager([&] { station.manager->sltCloseDataBaseSync(); });
    const QString finished = QStringLiteral("A1234_SEQ7_3_frontdoor_O.sqlite");
    // The finished run gets another name, so the second run of the same product can start a new
    // file under the usual one.
    QVERIFY(QFile::rename(station.path("save/" + c_databaseName), station.path("save/" + finished)));
    // The template name old.lrxml marks the finished file. Getting it back shows that the named
    // file was read and not the one that is open.
    QVERIFY(SqliteProbe(station.path("save/" + finished))
                .exec(R"(UPDATE sequence_data SET value = '[{"reportTemplate":"old.lrxml"}]' WHERE name = 'sequence_json')"));
    station.recordRun({ "Live" }, station.path("reports"));
    QVERIFY(station.manager->isDatabaseAvailable());

    station.onManager([&] { station.manager->sltGetReportTemplateFromFile(finished, station.path("save")); });
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("template"), 1, StationTest::c_eventuallyMs);
    QCOMPARE(station.log.last("template").value(1).toString(), QStringLiteral("old.lrxml"));
    // The slot let go of the live run's database to read the other file, and does not open it
    // again afterwards.
    QVERIFY(!station.manager->isDatabaseAvailable());

    // Opens the live run again, since the slot before has closed it; the preview must also start
    // with a database open.
    station.onManager([&] { station.manager->sltLoadDataBase(station.info(station.path("reports")), {}, true); });
    QVERIFY(station.manager->isDatabaseAvailable());
    const QString out = station.path("preview");
    QVERIFY(QDir().mkpath(out));
    station.onManager([&] { station.manager->sltBuildReportExamplePreview(out, fixtureTemplate(), {}); });
    QTRY_COMPARE_WITH_TIMEOUT(station.log.count("preview"), 1, StationTest::c_eventuallyMs);
    const QString text = pageTexts(station.log.last("preview").value(1).toString()).join("");
    QVERIFY(text.contains(ExampleResultsRun::actionNames().first()));
    // The preview shows the example's actions and none of the live run, so its data did not come
    // from the database that was open.
    QVERIFY(!text.contains("Screw Live"));
    QVERIFY(!station.manager->isDatabaseAvailable());
}

void TestResultsReports::shippedExampleDatabase()
{
    QTemporaryDir dir;
    const QString shippedPath = dir.filePath("shipped.sqlite");
    // SQLite needs a real file and cannot open a path inside Qt's resources, so the shipped
    // database is copied out first.
    QVERIFY(QFile::copy(":/libresultsmanagementdb/data/example_database_1_O.sqlite", shippedPath));
    // What the recorder makes of the example run today.
    const QString recordedPath = dir.filePath("recorded.sqlite");
    QString error;
    QVERIFY2(ExampleResultsRun::record(recordedPath, &error), qPrintable(error));

    const SqliteProbe shipped(shippedPath);
    const SqliteProbe recorded(recordedPath);
    QCOMPARE(shipped.value("PRAGMA quick_check;").toString(), QStringLiteral("ok"));
    // Compares the sequence data, the table definitions and the events of both files. The queries
    // sort their rows and leave out the events' times, which differ with each recording.
    for (const char *sql : { "SELECT name, value, visible FROM sequence_data ORDER BY name",
                             "SELECT sql FROM sqlite_master ORDER BY name",
                             "SELECT action_id, status, json_data FROM events ORDER BY event_id" })
        QCOMPARE(shipped.rows(QLatin1String(sql)), recorded.rows(QLatin1String(sql)));

    const QList<QVariantList> names = shipped.rows("SELECT name FROM sequence_data");
    for (const char *name : { "company_logo", "company_address", "report_footer" })
        QVERIFY(names.contains(QVariantList { QLatin1String(name) }));
}

// Unlike a test of plain data, making PDFs with fonts and painting needs Qt's GUI application
// object, which this macro creates.
QTEST_MAIN(TestResultsReports)
#include "tst_results_reports.moc"
