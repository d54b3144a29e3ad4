// The print system's client against a real cupsd of the test's own: a
// cups-pdf queue, a queue whose device never answers, queues rejecting and
// disabled, a server frozen (SIGSTOP) and killed. What came out is read
// back with pdftotext, what the server received from its own logs.

#include <utilities/printing/d_print_job_watch.h>
#include <utilities/printing/d_print_system.h>
#include <utilities/processes/d_process_runner.h>

#include <test_support/cups/cups_server.h>
#include <test_support/environment_guard.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using StationTest::CupsServer;
using StationTest::EnvironmentGuard;
using StationTest::waitUntil;

namespace {

// The bound of one call in these tests: the frozen server costs each call that much.
constexpr int c_callTimeoutMs = 2000;

QString pdfText(const QString &file)
{
    // The dash as output name makes pdftotext write to standard output instead of a file next to
    // the PDF.
    const DProcessResult result
        = DProcessRunner().run(QStringLiteral("pdftotext"), { file, QStringLiteral("-") }, 20000);
    return QString::fromUtf8(result.standardOutput);
}

} // namespace

// All cases share one server and one client. Each of them may count on a running server and on a
// queue "Labels" that prints, so a case that disables, rejects or deletes that queue must put it
// back.
class TestPrintSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void jobIdOfTheAnswer_data();
    void jobIdOfTheAnswer();
    void queuesOfTheListings();
    void reportJobs_data();
    void reportJobs();

    void printedJobComesOut();
    void defaultPrinterIsFollowed();
    void refusedJobsSayWhy_data();
    void refusedJobsSayWhy();
    void disabledQueueHoldsTheJob();
    void silentDeviceKeepsTheJobProcessing();
    void queuesWithTheirState();
    void createdQueueAcceptsAndPrints();
    void createQueueTakesTheAddressAsGiven();
    void frozenServerCostsOneBound();
    void killedServerDoesNotAnswer();
    void withoutTheCommandsNothingIsInstalled();
    void watchHandsTheFileOverAndFollowsIt_data();
    void watchHandsTheFileOverAndFollowsIt();

private:
    QString writePdf(const QString &text);
    DPrintSystem::Submission submitAndWait(const QString &printer, const QString &title, DPrintJobState::Stage stage);

    QTemporaryDir m_temp;
    // Stays empty when CUPS is not available, which init() has to allow for.
    std::unique_ptr<CupsServer> m_cups;
    std::unique_ptr<EnvironmentGuard> m_server;
    // One client for all cases, so it is also seen to recover after the server was frozen or
    // killed.
    DPrintSystem m_printSystem { c_callTimeoutMs };
};

void TestPrintSystem::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // Lets the signal spy store the problem sent with notPrinted() and hand it back by value.
    qRegisterMetaType<DPrintProblem>();
    const QString unavailable = CupsServer::unavailableReason();
    // Skipping here skips every case of the class, the ones that only parse text included.
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    m_cups = std::make_unique<CupsServer>();
    QVERIFY2(m_cups->start(), qPrintable(m_cups->errorString()));
    // The CUPS commands read this variable, which leads them to the test's server instead of the
    // machine's own. The address is asked for after start().
    m_server = std::make_unique<EnvironmentGuard>("CUPS_SERVER", m_cups->serverAddress().toUtf8());
    QVERIFY2(m_cups->addPdfQueue(QStringLiteral("Labels")), qPrintable(m_cups->errorString()));
    QVERIFY2(m_cups->addSilentQueue(QStringLiteral("Gone")), qPrintable(m_cups->errorString()));
}

void TestPrintSystem::cleanupTestCase()
{
    // The variable goes first, so it never names a server that is already gone.
    m_server.reset();
    m_cups.reset();
}

void TestPrintSystem::init()
{
    if (!m_cups)
        return;
    // A case may have killed the server; the next one finds it started again.
    if (!m_cups->isRunning())
        QVERIFY2(m_cups->start(), qPrintable(m_cups->errorString()));
    // Also covers a case that ended before its own thaw().
    m_cups->thaw();
}

QString TestPrintSystem::writePdf(const QString &text)
{
    // A name of its own for each document, so no job can read the file of another.
    const QString path = m_temp.filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pdf"));
    QPdfWriter writer(path);
    // The size of a label, 100 x 50 mm; printedJobComesOut() looks for the same size in the
    // output.
    writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 300 dots per inch the page is about 1181 x 590 dots, so text of 80 dots starting at 40,
    // 200 lies well inside.
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(80);
    painter.setFont(font);
    painter.drawText(QPoint(40, 200), text);
    // Finishes the PDF; before this the file is not complete enough to be submitted.
    painter.end();
    return path;
}

// Prints a document with its title as text and waits for the given stage. A refused job comes back
// at once, as there is no id to follow. The result of the wait is not passed on, so a caller that
// depends on the stage looks at it again.
DPrintSystem::Submission TestPrintSystem::submitAndWait(
    const QString &printer, const QString &title, DPrintJobState::Stage stage)
{
    const DPrintSystem::Submission job = m_printSystem.submit(printer, writePdf(title), title);
    if (!job.accepted())
        return job;
    waitUntil([&] { return m_printSystem.jobState(job.printer, job.jobId).stage == stage; });
    return job;
}

void TestPrintSystem::jobIdOfTheAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("jobId");
    QTest::addColumn<QString>("printer");
    QTest::newRow("one file") << "request id is Labels-12 (1 file(s))\n" << 12 << "Labels";
    // Queue names may contain dashes, so the id is what follows the last one: "Zebra-ZT4-7" is job
    // 7 of "Zebra-ZT4". A cut at the first dash would name a queue "Zebra".
    QTest::newRow("dash in the name") << "request id is Zebra-ZT4-7 (1 file(s))" << 7 << "Zebra-ZT4";
    // An answer without an id gives 0 and leaves the queue name empty.
    QTest::newRow("no id") << "lp: Error - no default destination" << 0 << "";
}

void TestPrintSystem::jobIdOfTheAnswer()
{
    QFETCH(QString, answer);
    QFETCH(int, jobId);
    QFETCH(QString, printer);
    QString queue;
    QCOMPARE(DPrintSystem::jobIdFromAnswer(answer, &queue), jobId);
    QCOMPARE(queue, printer);
}

void TestPrintSystem::queuesOfTheListings()
{
    // The three texts have the form of lpstat's listings of printers, of acceptance and of
    // devices. They are joined by queue name, and a reason stands on an indented line below its
    // queue.
    const QString printers = QStringLiteral(
        "printer Dead disabled since Fri Jan  1 04:56:08 2027 -\n\tpaper out\n"
        "printer PDF now printing PDF-3.  enabled since Fri Jan  1 04:56:08 2027\n"
        "printer Idle is idle.  enabled since Fri Jan  1 04:56:08 2027\n");
    const QString acceptance = QStringLiteral(
        "Dead accepting requests since Fri Jan  1 04:56:08 2027\n"
        "PDF accepting requests since Fri Jan  1 04:56:08 2027\n"
        "Idle not accepting requests since Fri Jan  1 04:56:08 2027 -\n\tclosed for the night\n");
    const QString devices = QStringLiteral("device for Dead: socket://10.0.0.5:9100\ndevice for PDF: cups-pdf:/\n");
    const QList<DPrintQueue> queues = DPrintSystem::queuesFromListings(printers, acceptance, devices);
    QCOMPARE(queues.size(), 3);
    QCOMPARE(queues.at(0).name, QStringLiteral("Dead"));
    // This queue still accepts jobs, but being disabled decides its state.
    QCOMPARE(queues.at(0).stateName(), QStringLiteral("disabled"));
    QCOMPARE(queues.at(0).reason, QStringLiteral("paper out"));
    QCOMPARE(queues.at(0).device, QStringLiteral("socket://10.0.0.5:9100"));
    QCOMPARE(queues.at(1).stateName(), QStringLiteral("printing"));
    // The printer listing calls this queue idle; that it takes no requests weighs more, and the
    // reason then comes from the acceptance listing.
    QCOMPARE(queues.at(2).stateName(), QStringLiteral("rejecting"));
    QCOMPARE(queues.at(2).reason, QStringLiteral("closed for the night"));
    // A queue missing from the device listing is kept, with an empty device.
    QVERIFY(queues.at(2).device.isEmpty());
}

void TestPrintSystem::reportJobs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("options");

    // The title takes the file name up to its first underscore: "SN-42_SEQ7_3_door.pdf" gives
    // "SN-42 report". Directories before it do not matter.
    QTest::newRow("portrait run report") << "/reports/SN-42_SEQ7_3_door.pdf" << false << "SN-42 report"
                                         << QStringList { "fit-to-page" };
    // Landscape adds a second option; 4 is the value CUPS uses for a landscape page.
    QTest::newRow("landscape run report") << "SN-42_SEQ7_3_door.pdf" << true << "SN-42 report"
                                          << QStringList { "fit-to-page", "orientation-requested=4" };
    // Nothing stands before the underscore, so the title is the bare word without a leading blank.
    QTest::newRow("no serial") << "/reports/_door.pdf" << false << "report" << QStringList { "fit-to-page" };
}

void TestPrintSystem::reportJobs()
{
    QFETCH(QString, path);
    QFETCH(bool, landscape);
    QTEST(DPrintSystem::reportJobTitle(path), "title");
    QTEST(DPrintSystem::documentOptions(landscape), "options");
}

void TestPrintSystem::printedJobComesOut()
{
    // The text is drawn into the PDF so that it can be found again in the document the server
    // received.
    const QString pdf = writePdf(QStringLiteral("SN-4711"));
    const DPrintSystem::Submission job = m_printSystem.submit(QStringLiteral("Labels"), pdf,
        QStringLiteral("SN-4711 label"), { QStringLiteral("media=Custom.100x50mm") });
    QVERIFY2(job.accepted(), qPrintable(job.problem.commandText));
    QCOMPARE(job.printer, QStringLiteral("Labels"));
    QVERIFY(waitUntil(
        [&] { return m_printSystem.jobState(job.printer, job.jobId).stage == DPrintJobState::Printed; }));
    // The job can count as printed before its title can be read from the server's side, hence a
    // second wait.
    QVERIFY(waitUntil([&] { return !m_cups->printedTitle(job.jobId).isEmpty(); }));
    QCOMPARE(m_cups->printedTitle(job.jobId), QStringLiteral("SN-4711 label"));
    // Shows that the option reached the server and did not get lost on the command line.
    QVERIFY2(m_cups->jobOptions(job.jobId).contains(QStringLiteral("media=Custom.100x50mm")),
        qPrintable(m_cups->jobOptions(job.jobId).join(QLatin1Char(' '))));
    QVERIFY(pdfText(m_cups->receivedDocument(job.jobId)).contains(QStringLiteral("SN-4711")));
    // What came out: one page of the label's size (cups-pdf draws the text
    // again in fonts of its own, which pdftotext cannot read back).
    QVERIFY(waitUntil([&] { return !m_cups->printedFiles().isEmpty(); }));
    const DProcessResult info
        = DProcessRunner().run(QStringLiteral("pdfinfo"), { m_cups->printedFiles().last() }, 20000);
    const QString infoText = QString::fromUtf8(info.standardOutput);
    QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(infoText));
    // 100 mm are 283.46 points and 50 mm are 141.73, so the pattern takes 283 or 284 by 141 or
    // 142, with or without decimals.
    QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Page size:\\s+28[34](\\.[0-9]+)? x 14[12](\\.[0-9]+)? pts"))),
        qPrintable(infoText));
}

void TestPrintSystem::defaultPrinterIsFollowed()
{
    // An empty printer name asks for the default, and no queue has been made the default so far.
    DPrintSystem::Submission job = m_printSystem.submit(QString(), writePdf(QStringLiteral("D")), QStringLiteral("D"));
    QCOMPARE(job.problem.kind, DPrintProblem::NoDefaultPrinter);
    QVERIFY(m_cups->setDefault(QStringLiteral("Labels")));
    job = m_printSystem.submit(QString(), writePdf(QStringLiteral("D")), QStringLiteral("D"));
    QVERIFY2(job.accepted(), qPrintable(job.problem.commandText));
    // The queue's real name comes back, not the empty one passed in; later questions about the job
    // need it.
    QCOMPARE(job.printer, QStringLiteral("Labels"));
    QCOMPARE(m_printSystem.queues().defaultPrinter, QStringLiteral("Labels"));
    // Takes the default away together with the queue. It is added again at once, because other
    // cases print to it.
    QVERIFY(m_cups->run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), QStringLiteral("Labels") }));
    QVERIFY(m_cups->addPdfQueue(QStringLiteral("Labels")));
}

void TestPrintSystem::refusedJobsSayWhy_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<bool>("rejecting");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    // The reason is given to the server and must come back word for word in the problem.
    QTest::newRow("rejecting") << "Labels" << true << int(DPrintProblem::RefusesJobs) << "closed for maintenance";
    QTest::newRow("unknown") << "Nowhere" << false << int(DPrintProblem::UnknownPrinter) << "";
}

void TestPrintSystem::refusedJobsSayWhy()
{
    QFETCH(QString, printer);
    QFETCH(bool, rejecting);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    if (rejecting)
        QVERIFY(m_cups->reject(printer, reason));
    const DPrintSystem::Submission job = m_printSystem.submit(printer, writePdf(printer), printer);
    // Opened again before the checks: a failed check leaves the function, and the queue would stay
    // closed for the cases that follow.
    if (rejecting)
        QVERIFY(m_cups->accept(printer));
    QVERIFY(!job.accepted());
    QCOMPARE(int(job.problem.kind), kind);
    QCOMPARE(job.problem.printer, printer);
    QCOMPARE(job.problem.reason, reason);
    // The log keeps what the command itself said.
    QVERIFY2(job.problem.commandText.contains(QLatin1String("lp:")), qPrintable(job.problem.commandText));
    QVERIFY(job.problem.operatorText().contains(reason));
}

void TestPrintSystem::disabledQueueHoldsTheJob()
{
    QVERIFY(m_cups->disable(QStringLiteral("Labels"), QStringLiteral("paper out")));
    const DPrintSystem::Submission job
        = m_printSystem.submit(QStringLiteral("Labels"), writePdf(QStringLiteral("held")), QStringLiteral("held"));
    // A disabled queue still takes jobs and holds them, while a rejecting queue refuses them.
    QVERIFY(job.accepted());
    const DPrintJobState waiting = m_printSystem.jobState(job.printer, job.jobId);
    QCOMPARE(waiting.stage, DPrintJobState::Waiting);
    QVERIFY2(waiting.reason.contains(QStringLiteral("paper out")), qPrintable(waiting.reason));
    // Lets the held job go and at the same time restores the queue for later cases.
    QVERIFY(m_cups->enable(QStringLiteral("Labels")));
    QVERIFY(waitUntil(
        [&] { return m_printSystem.jobState(job.printer, job.jobId).stage == DPrintJobState::Printed; }));
}

void TestPrintSystem::silentDeviceKeepsTheJobProcessing()
{
    // The device behind this queue never answers, so the job gets as far as Processing and stays
    // there until it is canceled.
    const DPrintSystem::Submission job = submitAndWait(QStringLiteral("Gone"), QStringLiteral("lost"), DPrintJobState::Processing);
    QVERIFY(job.accepted());
    const DPrintJobState state = m_printSystem.jobState(job.printer, job.jobId);
    QCOMPARE(state.stage, DPrintJobState::Processing);
    // The reason may appear later than the stage, so it is waited for separately.
    QVERIFY(waitUntil([&] { return !m_printSystem.jobState(job.printer, job.jobId).reason.isEmpty(); }));
    QVERIFY(m_printSystem.cancel(job.printer, job.jobId).isNone());
    // The final state is the one the wait saw: a further look may find a loaded
    // print server slower than the look's bound and say only that.
    DPrintJobState canceled;
    QVERIFY(waitUntil([&] {
        canceled = m_printSystem.jobState(job.printer, job.jobId);
        return canceled.isFinal();
    }));
    QCOMPARE(canceled.stage, DPrintJobState::NotPrinted);
    QCOMPARE(canceled.problem.kind, DPrintProblem::JobCanceled);
    // Canceling again changes nothing and is no failure.
    QVERIFY(m_printSystem.cancel(job.printer, job.jobId).isNone());
}

void TestPrintSystem::queuesWithTheirState()
{
    QVERIFY(m_cups->addPdfQueue(QStringLiteral("Off")));
    QVERIFY(m_cups->disable(QStringLiteral("Off"), QStringLiteral("cover open")));
    // Two different ways of being closed: "Off" takes jobs without printing them, "Closed" refuses
    // them, and each state brings its own reason.
    QVERIFY(m_cups->addPdfQueue(QStringLiteral("Closed")));
    QVERIFY(m_cups->reject(QStringLiteral("Closed"), QStringLiteral("no labels today")));
    const DPrintSystem::Queues answer = m_printSystem.queues();
    QVERIFY(answer.problem.isNone());
    // Looked up by name, since the server also has the queues of other cases and their order is of
    // no interest here.
    QHash<QString, DPrintQueue> byName;
    for (const DPrintQueue &queue : answer.queues)
        byName.insert(queue.name, queue);
    QVERIFY(byName.contains(QStringLiteral("Labels")));
    QCOMPARE(byName.value(QStringLiteral("Labels")).stateName(), QStringLiteral("idle"));
    QCOMPARE(byName.value(QStringLiteral("Labels")).device, QStringLiteral("cups-pdf:/"));
    QCOMPARE(byName.value(QStringLiteral("Off")).stateName(), QStringLiteral("disabled"));
    QCOMPARE(byName.value(QStringLiteral("Off")).reason, QStringLiteral("cover open"));
    QCOMPARE(byName.value(QStringLiteral("Closed")).stateName(), QStringLiteral("rejecting"));
    QCOMPARE(byName.value(QStringLiteral("Closed")).reason, QStringLiteral("no labels today"));
    // Both queues belong to this case alone and go again, so later listings do not show them.
    QVERIFY(m_cups->removeQueue(QStringLiteral("Off")));
    QVERIFY(m_cups->removeQueue(QStringLiteral("Closed")));
}

void TestPrintSystem::createdQueueAcceptsAndPrints()
{
    const DPrintProblem problem = m_printSystem.createQueue(QStringLiteral("Made"), QStringLiteral("cups-pdf:/"));
    QVERIFY2(problem.isNone(), qPrintable(problem.commandText));
    QString listing;
    // Asks the server with lpstat directly, so the new queue is not judged by the client that made
    // it.
    QVERIFY(m_cups->run(QStringLiteral("lpstat"), { QStringLiteral("-a"), QStringLiteral("Made") }, &listing));
    QVERIFY2(listing.contains(QStringLiteral("Made accepting requests")), qPrintable(listing));
    QVERIFY(m_cups->run(QStringLiteral("lpstat"), { QStringLiteral("-v"), QStringLiteral("Made") }, &listing));
    QVERIFY2(listing.contains(QStringLiteral("cups-pdf:/")), qPrintable(listing));
    // Listed and accepting is not enough: a new queue must also be enabled for a job to come out.
    const DPrintSystem::Submission job = submitAndWait(QStringLiteral("Made"), QStringLiteral("made"), DPrintJobState::Printed);
    QVERIFY(job.accepted());
    QCOMPARE(m_printSystem.jobState(job.printer, job.jobId).stage, DPrintJobState::Printed);
    QVERIFY(m_cups->removeQueue(QStringLiteral("Made")));
}

void TestPrintSystem::createQueueTakesTheAddressAsGiven()
{
    // A blank in the address stays in the one argument: the server refuses it whole.
    const DPrintProblem problem
        = m_printSystem.createQueue(QStringLiteral("Odd"), QStringLiteral("socket://10.0.0.5 -x Labels"));
    QCOMPARE(problem.kind, DPrintProblem::Failed);
    QVERIFY2(problem.commandText.contains(QStringLiteral("socket://10.0.0.5 -x Labels")), qPrintable(problem.commandText));
    QString listing;
    // "-x Labels" taken as an option of its own would have deleted this queue, so the case ends by
    // checking that it still exists.
    QVERIFY(m_cups->run(QStringLiteral("lpstat"), { QStringLiteral("-a"), QStringLiteral("Labels") }, &listing));
}

void TestPrintSystem::frozenServerCostsOneBound()
{
    QVERIFY(m_cups->freeze());
    // Six calls to the client follow. The limit checked at the end is 20 x 2000 = 40000 ms, which
    // leaves room for calls that run more than one command and for a slow machine.
    QElapsedTimer clock;
    clock.start();
    const DPrintSystem::Submission job
        = m_printSystem.submit(QStringLiteral("Labels"), writePdf(QStringLiteral("F")), QStringLiteral("F"));
    QCOMPARE(job.problem.kind, DPrintProblem::NotAnswering);
    QCOMPARE(m_printSystem.queues().problem.kind, DPrintProblem::NotAnswering);
    // The id does not matter, as no answer about any job can come.
    QCOMPARE(m_printSystem.jobState(QStringLiteral("Labels"), 1).problem.kind, DPrintProblem::NotAnswering);
    QCOMPARE(m_printSystem.devices().problem.kind, DPrintProblem::NotAnswering);
    QCOMPARE(m_printSystem.createQueue(QStringLiteral("X"), QStringLiteral("cups-pdf:/")).kind, DPrintProblem::NotAnswering);
    QVERIFY(!m_printSystem.isAnswering());
    // The bound, not the server, ended every call; a hung call would wait for good.
    QVERIFY2(clock.elapsed() < 20 * c_callTimeoutMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_cups->thaw());
    // After the thaw the server may need a moment before it answers, so this is a wait and not a
    // single look.
    QVERIFY(waitUntil([&] { return m_printSystem.isAnswering(); }));
}

void TestPrintSystem::killedServerDoesNotAnswer()
{
    // A killed server refuses the connection where a frozen one stays silent; both must end in the
    // same kind of problem.
    m_cups->kill();
    const DPrintSystem::Submission job
        = m_printSystem.submit(QStringLiteral("Labels"), writePdf(QStringLiteral("K")), QStringLiteral("K"));
    QCOMPARE(job.problem.kind, DPrintProblem::NotAnswering);
    QCOMPARE(m_printSystem.queues().problem.kind, DPrintProblem::NotAnswering);
    QCOMPARE(m_printSystem.devices().problem.kind, DPrintProblem::NotAnswering);
    QVERIFY(!job.problem.commandText.isEmpty());
    // A server that comes back is used again.
    QVERIFY2(m_cups->start(), qPrintable(m_cups->errorString()));
    // Uses the same client object, and the queue has to have outlived the restart.
    QVERIFY(submitAndWait(QStringLiteral("Labels"), QStringLiteral("back"), DPrintJobState::Printed).accepted());
}

void TestPrintSystem::withoutTheCommandsNothingIsInstalled()
{
    // The directory holds no programs, so none of the print commands can be found. The guard is
    // local because the cases after this one need the real path again.
    EnvironmentGuard path("PATH", QFile::encodeName(m_temp.path()));
    const DPrintSystem::Submission job = m_printSystem.submit(QStringLiteral("Labels"), writePdf(QStringLiteral("N")), QString());
    QCOMPARE(job.problem.kind, DPrintProblem::NotInstalled);
    QCOMPARE(m_printSystem.queues().problem.kind, DPrintProblem::NotInstalled);
}

void TestPrintSystem::watchHandsTheFileOverAndFollowsIt_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<int>("problem");

    // A problem of None marks the row that is expected to print; the other rows name the refusal
    // they wait for.
    QTest::newRow("printed") << "Labels" << false << int(DPrintProblem::None);
    QTest::newRow("refused") << "Closed" << false << int(DPrintProblem::RefusesJobs);
    QTest::newRow("unknown printer") << "Nowhere" << false << int(DPrintProblem::UnknownPrinter);
    QTest::newRow("frozen server") << "Labels" << true << int(DPrintProblem::NotAnswering);
}

// The watch hands the file over on a worker, its thread free meanwhile,
// follows the job it became, and lets the file go once the server had it.
void TestPrintSystem::watchHandsTheFileOverAndFollowsIt()
{
    QFETCH(QString, printer);
    QFETCH(bool, frozen);
    QFETCH(int, problem);
    // Done before the freeze, since a stopped server answers no administration either. It runs
    // anew for each row.
    if (!m_cups->addPdfQueue(QStringLiteral("Closed")) || !m_cups->reject(QStringLiteral("Closed"), QStringLiteral("jammed")))
        QFAIL(qPrintable(m_cups->errorString()));
    const QString file = writePdf(QStringLiteral("watched"));
    DPrintJobWatch watch;
    // Gives the watch the short bound of this client, so the frozen row ends soon.
    watch.setPrintSystem(m_printSystem);
    // All three spies stand before submit(), so no signal can be missed.
    QSignalSpy accepted(&watch, &DPrintJobWatch::accepted);
    QSignalSpy printed(&watch, &DPrintJobWatch::printed);
    QSignalSpy notPrinted(&watch, &DPrintJobWatch::notPrinted);
    if (frozen)
        QVERIFY(m_cups->freeze());

    watch.submit(printer, file, QStringLiteral("SN-7 report"), DPrintSystem::documentOptions(false),
        DPrintJobWatch::DefaultWaitBoundMs, DPrintJobWatch::RemoveFile);
    // submit() returns before anything is known, even with a frozen server: results arrive through
    // the event loop, which has not run yet.
    QCOMPARE(accepted.count() + printed.count() + notPrinted.count(), 0);

    if (problem == DPrintProblem::None) {
        QVERIFY(printed.wait(StationTest::c_eventuallyMs));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.first().at(0).toString(), printer);
        // The signal carries the queue and the job id, and the id leads to the title the server
        // logged.
        const int jobId = accepted.first().at(1).toInt();
        // The server's record of the title may trail behind the signal, so the comparison is
        // repeated until it fits or time runs out.
        QTRY_COMPARE_WITH_TIMEOUT(m_cups->printedTitle(jobId), QStringLiteral("SN-7 report"), StationTest::c_eventuallyMs);
    } else {
        QVERIFY(notPrinted.wait(StationTest::c_eventuallyMs));
        const DPrintProblem refusal = notPrinted.first().first().value<DPrintProblem>();
        QCOMPARE(int(refusal.kind), problem);
        QCOMPARE(refusal.printer, printer);
        QVERIFY(!refusal.commandText.isEmpty());
        // A refused file never became a job, so notPrinted() must come without accepted() before
        // it.
        QCOMPARE(accepted.count(), 0);
        if (problem == DPrintProblem::RefusesJobs)
            QCOMPARE(refusal.reason, QStringLiteral("jammed"));
    }
    // Checked for every row: with RemoveFile the file also goes when the job was refused or the
    // server stayed silent.
    QVERIFY(!QFile::exists(file));
    QVERIFY(!watch.isWatching());
}

// writePdf() paints with fonts, which needs a GUI application object; the guiless variant would
// not provide one.
QTEST_MAIN(TestPrintSystem)
#include "tst_d_print_system.moc"
