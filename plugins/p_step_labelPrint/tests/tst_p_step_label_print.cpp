// The label-print step over the real plug-in manager and bus; the test
// plays the sequence runner, which answers "updateSequenceParameters" with
// the sequence parameters. The plug-in configuration of the test's
// configuration folder hands the step a PDF file to print into, as a
// station without print server does; the printed page is rendered with
// pdftoppm and its symbols are read back with zbarimg.

#include <test_support/barcode_decoding.h>
#include <plugins_management/plugin/d_abstract_plugin.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <utilities/processes/d_process_runner.h>
#include <test_support/log_capture.h>
#include <monotonic_clock.h>
#include <step_plugin_fixture.h>
#include <test_support/temporary_station.h>
#include <test_support/closed_tcp_port.h>
#include <test_support/cups/cups_server.h>
#include <test_support/environment_guard.h>
#include <test_support/wait_helpers.h>
#include <utilities/printing/d_print_system.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QReadWriteLock>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepPluginFixture;
using StationTest::StepRunner;
using StationTest::TemporaryStation;
using StationTest::CupsServer;
using StationTest::EnvironmentGuard;
using StationTest::waitUntil;

namespace {

// The fixture loads the plug-in by this id. The same text is the folder name in c_pluginConfig,
// the "plgId" that writePluginConfig writes, and the id in PStepLabelPrint::pluginIdentity, so all
// of them change together.
const QUuid c_pluginId(QStringLiteral("{8c764d35-74d2-4dde-b3c6-2db4c82b3664}"));
const QString c_pluginConfig = QStringLiteral("config/plugins/{8c764d35-74d2-4dde-b3c6-2db4c82b3664}/config_plugin.json");

// Builds one entry of the description's "layers" list. The rectangle is in dots of the label, as
// are its width and height, and every layer type gets the same "param1" and an empty name.
QVariantMap layer(const QString &type, const QString &value, const QRect &rect)
{
    return { { QStringLiteral("type"), type }, { QStringLiteral("value"), value }, { QStringLiteral("name"), QString() },
             { QStringLiteral("param1"), QStringLiteral("Helvetica,40,50,0,0,0,1") },
             { QStringLiteral("x"), rect.x() }, { QStringLiteral("y"), rect.y() },
             { QStringLiteral("width"), rect.width() }, { QStringLiteral("height"), rect.height() } };
}

// A 100 × 50 mm label at 300 dpi with a text and a QR code of the serial
// number, and \a extra layers.
QVariantMap labelParameters(const QVariantList &extra = {})
{
    // Both layers carry the same tag, but only the QR code can be read back from the printed page.
    // The text layer is drawn and not checked.
    QVariantList layers { layer(QStringLiteral("text"), QStringLiteral("{{SERIAL_NUMBER}}"), QRect(600, 50, 550, 100)),
                          layer(QStringLiteral("qrcode"), QStringLiteral("{{SERIAL_NUMBER}}"), QRect(50, 50, 400, 400)) };
    layers.append(extra);
    // 1181 dots at 300 dpi are 1181 / 300 × 25.4 = 99.99 mm, and 590 dots are 49.95 mm. Rounded to
    // one decimal they give the 100.0x50.0mm that printsOnTheDefaultQueue looks for in the job's
    // options.
    return { { QStringLiteral("width"), 1181 }, { QStringLiteral("height"), 590 }, { QStringLiteral("dpi"), 300 },
             { QStringLiteral("printer"), QStringLiteral("default") }, { QStringLiteral("layers"), layers } };
}

// The whole parameter map of a "startStep". A key of \a extra replaces the default of the same
// name entirely, nested maps and lists included; nothing is merged below the top level.
QVariantMap labelMap(const QVariantMap &extra = {})
{
    // The middle action has no id on purpose: the step is expected to report action events for
    // "a1" and "a2" alone.
    QVariantMap map { { QStringLiteral("id"), QStringLiteral("S1") },
                      { QStringLiteral("labelParameters"), labelParameters() },
                      { QStringLiteral("actions"),
                        QVariantList { QVariantMap { { QStringLiteral("id"), QStringLiteral("a1") } },
                                       QVariantMap { { QStringLiteral("label"), QStringLiteral("no id") } },
                                       QVariantMap { { QStringLiteral("id"), QStringLiteral("a2") } } } } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// A label for one named queue instead of "default". The nested description is a value inside the
// outer map, so it is built anew, changed and handed over whole.
QVariantMap onPrinter(const QString &printer)
{
    QVariantMap label = labelParameters();
    label.insert(QStringLiteral("printer"), printer);
    return labelMap({ { QStringLiteral("labelParameters"), label } });
}

// The message expected for a print problem, built with DPrintProblem's own operatorText(). The
// tests thus compare kind, printer and reason without holding a second copy of the wording.
QString problemText(DPrintProblem::Kind kind, const QString &printer, const QString &reason = QString())
{
    DPrintProblem problem;
    problem.kind = kind;
    problem.printer = printer;
    problem.reason = reason;
    return problem.operatorText();
}

// The runner's answer to "updateSequenceParameters"; its key has to match the "{{SERIAL_NUMBER}}"
// tags of labelParameters().
QVariantMap serial(const QString &value)
{
    return { { QStringLiteral("SERIAL_NUMBER"), value } };
}

} // namespace

// Drives the step through the fixture's runner and judges it by the events it sends back and by
// the label that comes out. One loaded plug-in and one station folder serve all tests, and init()
// rewrites the plug-in configuration to PDF output and removes the old label before each of them.
// The tests on a real queue call startCups() first, which takes the PDF output away again and
// starts the print server the first time. That server, its CUPS_SERVER variable and the "printers"
// list then stay for the tests that follow, so a test that changes a queue has to put it back.
class TstPStepLabelPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void identity();
    void printsOneLabel();
    void valuesStayInsideTheirText_data();
    void valuesStayInsideTheirText();
    void picturesComeFromTheRunsMedia_data();
    void picturesComeFromTheRunsMedia();
    void descriptionThatIsNoMapPrintsNothing();
    void withoutPrinterTheStepFails();
    void oneLabelPerRun();
    void skipBeforePrinting_data();
    void skipBeforePrinting();
    void reworkCalledOffSendsOnlyStepFinished_data();
    void reworkCalledOffSendsOnlyStepFinished();
    void continueReported_data();
    void continueReported();
    void silenceRepeatsTheLastEvent();

    // Against a cupsd of the test's own.
    void printsOnTheDefaultQueue();
    void refusedJobFailsAtOnce_data();
    void refusedJobFailsAtOnce();
    void waitingLabelIsToldAndPrintsLate();
    void operatorPrintsAgainOrSkips();
    void frozenPrintSystemHoldsNoStep();

private:
    bool startCups();
    QString lastMessage();
    bool print(const QVariantMap &map, const QVariantMap &parameters);
    // The symbols of the printed PDF's one page; fails when it has another number of pages.
    QStringList printedSymbols();
    void writePluginConfig(bool withPdf);
    StepRunner &runner() { return m_fixture.runner(); }
    QStringList types() const { return m_fixture.eventTypes(); }

    // Members are destroyed in reverse order, so both folders outlive the fixture and the print
    // server declared below them.
    QTemporaryDir m_temp;
    TemporaryStation m_station;
    // Where the step prints without a print server. As init() removes the file, its mere existence
    // tells whether the current test printed a label.
    QString m_pdf;
    StepPluginFixture m_fixture { c_pluginId };
    // Null until the first startCups(), then kept, so that the server is set up with its queues
    // once for all tests that need it.
    std::unique_ptr<CupsServer> m_cups;
    // Points CUPS_SERVER at m_cups. It is declared after the server so that it goes first and the
    // variable does not outlast the address it names.
    std::unique_ptr<EnvironmentGuard> m_cupsServer;
};

// Qt Test runs this before the first init(), which already needs m_pdf to write the plug-in
// configuration.
void TstPStepLabelPrint::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The label printer's preview goes to the temporary folder, the test's own.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    // The outside tools are checked here so that a machine without them fails once with the
    // package's name, and not in each test that reads a label.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(), "zbar-tools is needed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(), "poppler-utils is needed");
    m_pdf = m_station.filePath(QStringLiteral("label.pdf"));
    m_station.makeFolder(QStringLiteral("config/media"));
    QVERIFY(m_fixture.load(QStringLiteral("plgn_step_label_print")));
    // The main configuration is shared with the plug-in, so it is written under its lock.
    // PStepLabelPrint::initPluginCommands() appends "/media" to this path, which gives the
    // config/media folder made above.
    QWriteLocker locker(&mainConfigurationLock());
    m_fixture.bench().configuration()->insert(
        QStringLiteral("_hidden_"),
        QJsonObject { { QStringLiteral("configurationDirectoryPath"), m_station.filePath(QStringLiteral("config")) } });
}

// The plug-in goes first, while the print server it may have used still stands; then the variable
// that names the server, and the server last.
void TstPStepLabelPrint::cleanupTestCase()
{
    m_fixture.unload();
    m_cupsServer.reset();
    m_cups.reset();
}

// Makes the test's own print server ready and turns the PDF output off. A server kept from an
// earlier test is reused with its queues; false means that the server or one of its queues could
// not be set up.
bool TstPStepLabelPrint::startCups()
{
    // Without the "outputPdfFile" key the plug-in sets no such parameter, and the label goes to a
    // print queue. This has to come before the step is started.
    writePluginConfig(false);
    if (m_cups) {
        // A test that froze the server may have failed before it thawed it; a frozen server would
        // give the next test no answer.
        m_cups->thaw();
        return m_cups->isRunning() || m_cups->start();
    }
    m_cups = std::make_unique<CupsServer>();
    // The chain stops at the first call that fails, and the queues need the running server.
    // "Labels" turns its jobs into PDF files, "Gone" is the queue whose jobs never come out.
    if (!m_cups->start() || !m_cups->addPdfQueue(QStringLiteral("Labels"))
        || !m_cups->addSilentQueue(QStringLiteral("Gone")) || !m_cups->setDefault(QStringLiteral("Labels"))) {
        qWarning() << m_cups->errorString();
        return false;
    }
    // The address is known only once the server runs. From here to cleanupTestCase() the print
    // system asks this server and not the machine's.
    m_cupsServer = std::make_unique<EnvironmentGuard>("CUPS_SERVER", m_cups->serverAddress().toUtf8());
    // The silent queue's labels wait one second before the operator is told.
    QWriteLocker locker(&mainConfigurationLock());
    // "printTimeout" is in seconds. "Labels" has no entry, so its jobs get the default bound of
    // 5000 ms.
    m_fixture.bench().configuration()->insert(QStringLiteral("printers"),
        QJsonObject { { QStringLiteral("list"),
            QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("Gone") },
                { QStringLiteral("printTimeout"), 1 } } } } });
    return true;
}

// The text last said to the operator. It is empty when nothing was said, and also when the latest
// "stepReturn" carries no message, which is how a withdrawn message shows.
QString TstPStepLabelPrint::lastMessage()
{
    const QList<StepRunner::Event> told = m_fixture.runner().events(QStringLiteral("stepReturn"));
    return told.isEmpty() ? QString() : told.last().returns.value(QStringLiteral("message")).toString();
}

void TstPStepLabelPrint::init()
{
    // A test before this one may have called startCups() or written a configuration without the
    // PDF file, so the default is written again each time.
    writePluginConfig(true);
    QFile::remove(m_pdf);
    // The preview is removed too; otherwise printsOneLabel could read the symbol of an earlier
    // label.
    QFile::remove(QDir(m_temp.path()).filePath(QStringLiteral("step_label_output.png")));
}

void TstPStepLabelPrint::cleanup()
{
    QVERIFY(m_fixture.tearDown());
}

// Without \a withPdf the key is left out, not written empty. The plug-in treats both alike, since
// it hands the command a PDF file only when the text is not empty.
void TstPStepLabelPrint::writePluginConfig(bool withPdf)
{
    QJsonObject config { { QStringLiteral("plgId"), c_pluginId.toString() } };
    if (withPdf)
        config.insert(QStringLiteral("outputPdfFile"), m_pdf);
    m_station.writeFile(c_pluginConfig, QJsonDocument(config).toJson());
}

// Starts the step and waits for its end. True says only that "stepFinished" came; whether the
// label was printed is in that event's "doneOk", which the caller checks.
bool TstPStepLabelPrint::print(const QVariantMap &map, const QVariantMap &parameters)
{
    return m_fixture.start(map, parameters) && runner().waitForEvent(QStringLiteral("stepFinished"));
}

// Failures come back as text in the list, so that the caller's QCOMPARE shows the reason in place
// of the expected symbol.
QStringList TstPStepLabelPrint::printedSymbols()
{
    // Each call renders into a folder of its own, so pages of an earlier rendering cannot be
    // counted with the new ones.
    const QString pages = m_station.makeFolder(QStringLiteral("pages-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    // 300 is the label's own dpi, so the page is rendered at about the dots it was described in.
    const DProcessResult result = DProcessRunner().run(
        QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                      QStringLiteral("-png"), m_pdf, pages + QStringLiteral("/page") }, 30000);
    if (!result.succeeded())
        return { QStringLiteral("pdftoppm failed: ") + result.errorText + QString::fromUtf8(result.standardError) };
    const QStringList files = QDir(pages).entryList({ QStringLiteral("*.png") }, QDir::Files);
    // One label must give one page: a PDF with two pages returns "pages: 2", which matches no
    // expected symbol.
    if (files.size() != 1)
        return { QStringLiteral("pages: %1").arg(files.size()) };
    return StationTest::decodeBarcodes(QDir(pages).filePath(files.first()));
}

void TstPStepLabelPrint::identity()
{
    // The fixture returns what differs as text, so an empty string is the pass.
    QCOMPARE(m_fixture.identityMismatch(QStringLiteral("Plugin PStepLabelPrint"), QStringLiteral("labelPrint"),
                                        QStringLiteral("Label print step")), QString());
}

void TstPStepLabelPrint::printsOneLabel()
{
    QVERIFY(print(labelMap(), serial(QStringLiteral("SN-1234"))));
    // The parameters are asked for before "stepStarted" is sent. After the print each action with
    // an id gets its started, ready and finished events, and the action without an id gets none.
    QCOMPARE(types(), (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted"),
                                     QStringLiteral("actionStarted"), QStringLiteral("actionReady"),
                                     QStringLiteral("actionFinished"), QStringLiteral("actionStarted"),
                                     QStringLiteral("actionReady"), QStringLiteral("actionFinished"),
                                     QStringLiteral("stepFinished") }));
    QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns, QVariantMap());
    QCOMPARE(runner().last(QStringLiteral("stepStarted")).returns,
             (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("actionsNumber"), 1 },
                            { QStringLiteral("isContinue"), false } }));
    // Status 2 goes with a label that printed; the failing tests below expect 3 in the same place.
    const QList<StepRunner::Event> events = runner().events(QStringLiteral("actionFinished"));
    QCOMPARE(events.at(0).returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
    QCOMPARE(events.at(0).returns.value(QStringLiteral("status")), QVariant(2));
    // The whole map is compared, so an extra key fails as well as a missing one. "printer" is
    // empty because the label went into a file and not to a queue, and the last action with an id
    // is named again.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns,
             (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("doneOk"), true },
                            { QStringLiteral("results"), QVariantMap { { QStringLiteral("printed"), true },
                                                                       { QStringLiteral("printer"), QString() } } },
                            { QStringLiteral("toolsData"), QVariantMap() },
                            { QStringLiteral("actionId"), QStringLiteral("a2") }, { QStringLiteral("status"), 2 } }));

    QCOMPARE(printedSymbols(), QStringList { QStringLiteral("QR-Code:SN-1234") });
    // The preview picture in the temporary folder has to show the same filled-in label as the
    // printed page.
    QCOMPARE(StationTest::decodeBarcodes(QDir(m_temp.path()).filePath(QStringLiteral("step_label_output.png"))),
             QStringList { QStringLiteral("QR-Code:SN-1234") });
}

void TstPStepLabelPrint::valuesStayInsideTheirText_data()
{
    // The column is a QVariant so that the boolean row reaches the step as a boolean and not as
    // text.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("printed");
    // A value that closes its string and names a printer of its own.
    QTest::newRow("quote") << QVariant(QStringLiteral(R"(A","printer":"x)")) << QStringLiteral(R"(A","printer":"x)");
    // Neither \l nor \7 is a valid JSON escape, so the label's text would no longer parse if the
    // value were put in unescaped.
    QTest::newRow("backslash") << QVariant(QStringLiteral(R"(C:\lot\7)")) << QStringLiteral(R"(C:\lot\7)");
    // A boolean is printed as "OK" or "NOK", not as "true" or "false".
    QTest::newRow("boolean") << QVariant(false) << QStringLiteral("NOK");
}

void TstPStepLabelPrint::valuesStayInsideTheirText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, printed);
    const QVariantMap parameters { { QStringLiteral("SERIAL_NUMBER"), value } };
    QVERIFY(print(labelMap(), parameters));
    // The description's default printer printed: an unknown one would not.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(true));
    // The symbol must equal the value character for character, so neither a lost character nor a
    // leftover escape passes.
    QCOMPARE(printedSymbols(), QStringList { QStringLiteral("QR-Code:") + printed });
}

void TstPStepLabelPrint::picturesComeFromTheRunsMedia_data()
{
    // The columns are the folder that gets the picture, whether the run names an unpacked
    // sequence, and whether the step should find the picture.
    QTest::addColumn<QString>("pictureFolder");
    QTest::addColumn<bool>("unpacked");
    QTest::addColumn<bool>("found");
    QTest::newRow("configuration media") << QStringLiteral("config/media") << false << true;
    QTest::newRow("unpacked sequence media") << QStringLiteral("sequence/media") << true << true;
    // A run with an unpacked sequence looks in that sequence's media alone; the configuration's
    // media folder is no second choice.
    QTest::newRow("not in the run's media") << QStringLiteral("config/media") << true << false;
}

void TstPStepLabelPrint::picturesComeFromTheRunsMedia()
{
    QFETCH(QString, pictureFolder);
    QFETCH(bool, unpacked);
    QFETCH(bool, found);
    // Each row has its own file name, "logo-configuration_media.png" for the first. The station
    // folder is shared, and the picture one row leaves in config/media must not be found by
    // another.
    const QString name = QStringLiteral("logo-%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    m_station.makeFolder(pictureFolder);
    QImage picture(40, 40, QImage::Format_Grayscale8);
    picture.fill(0);
    QVERIFY(picture.save(m_station.filePath(pictureFolder + QLatin1Char('/') + name)));
    // The folder exists in every row, so in the last one it is the picture that is missing and not
    // the folder.
    m_station.makeFolder(QStringLiteral("sequence/media"));

    QVariantMap parameters = serial(QStringLiteral("SN-1"));
    if (unpacked)
        parameters.insert(QStringLiteral("unpackedSequenceDirectoryPath"), m_station.filePath(QStringLiteral("sequence")));
    QVariantMap label = labelParameters({ layer(QStringLiteral("image"), name, QRect(600, 300, 40, 40)) });
    LogCapture log;
    QVERIFY(print(labelMap({ { QStringLiteral("labelParameters"), label } }), parameters));
    // The log is the only place where a missing picture shows, since the step ends OK either way.
    QCOMPARE(log.contains(QStringLiteral("Cannot find item image")), !found);
    // A missing picture is left out; the label still counts as printed.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(true));
    QVERIFY(QFile::exists(m_pdf));
}

// A plain string in place of the description must end the step as failed, not leave it waiting for
// a label that cannot be made.
void TstPStepLabelPrint::descriptionThatIsNoMapPrintsNothing()
{
    LogCapture log;
    QVERIFY(print(labelMap({ { QStringLiteral("labelParameters"), QStringLiteral("not a label") } }), serial(QStringLiteral("SN-1"))));
    QVERIFY(log.contains(QStringLiteral("ERROR: print data cannot be converted to map")));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(finished.value(QStringLiteral("status")), QVariant(3));
    QVERIFY(!QFile::exists(m_pdf));
}

void TstPStepLabelPrint::withoutPrinterTheStepFails()
{
    // A print server that is not there: never the machine's own.
    StationTest::ClosedTcpPort nobody;
    // The guard is declared after the port and so goes first: CUPS_SERVER names the closed port
    // only while that object lives.
    EnvironmentGuard server("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(nobody.port()));
    writePluginConfig(false);
    QVERIFY(print(labelMap(), serial(QStringLiteral("SN-1234"))));
    const QList<StepRunner::Event> finished = runner().events(QStringLiteral("actionFinished"));
    // A failed print still reports every action that has an id, each with the failed status.
    QCOMPARE(finished.size(), 2);
    for (const StepRunner::Event &event : finished)
        QCOMPARE(event.returns.value(QStringLiteral("status")), QVariant(3));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(false));
    QVERIFY(!QFile::exists(m_pdf));
    // The printer's name is empty here: the label asks for "default", and a server that does not
    // answer cannot say which queue that is.
    QCOMPARE(lastMessage(), problemText(DPrintProblem::NotAnswering, QString()));
    const QVariantMap results = runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("results")).toMap();
    QCOMPARE(results.value(QStringLiteral("printed")), QVariant(false));
    // The reason kept in the results is the very text the operator was told.
    QCOMPARE(results.value(QStringLiteral("printMessage")).toString(), lastMessage());
}

void TstPStepLabelPrint::oneLabelPerRun()
{
    QVERIFY(print(labelMap(), serial(QStringLiteral("SN-1234"))));
    // With the first label's file gone, a file found at the end can only come from a second print.
    QVERIFY(QFile::remove(m_pdf));
    // The three commands that could still move a step are sent after its report: new parameters, a
    // skip and a rework that is called off.
    runner().updateSequenceParameters(serial(QStringLiteral("SN-2")));
    runner().skipStep(QStringLiteral("S1"));
    runner().rework({ { QStringLiteral("reworkMode"), false } });
    // "stopStep" comes after them: once it is through, they were handled.
    QVERIFY(m_fixture.step().stop());
    QCOMPARE(runner().events(QStringLiteral("stepFinished")).size(), 1);
    QCOMPARE(runner().events(QStringLiteral("actionFinished")).size(), 2);
    QVERIFY2(!QFile::exists(m_pdf), "a second label was printed");
}

void TstPStepLabelPrint::skipBeforePrinting_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("skipStep") << QStringLiteral("skipStep");
    QTest::newRow("skipAction") << QStringLiteral("skipAction");
}

void TstPStepLabelPrint::skipBeforePrinting()
{
    QFETCH(QString, command);
    // The start comes without sequence parameters, and the step prints only once it has them. It
    // therefore stays between "stepStarted" and the print, where the skip has to reach it.
    QVERIFY(m_fixture.start(labelMap(), {}, false));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    // Another step's skip is not this step's.
    runner().sendCommand(command, { { QStringLiteral("stepId"), QStringLiteral("S9") } });
    runner().sendCommand(command, { { QStringLiteral("stepId"), QStringLiteral("S1") } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    // Stopping the step first lets every command sent before be handled, so the count below is
    // final.
    QVERIFY(m_fixture.step().stop());
    QCOMPARE(runner().events(QStringLiteral("stepFinished")).size(), 1);
    const QList<StepRunner::Event> finished = runner().events(QStringLiteral("actionFinished"));
    QCOMPARE(finished.size(), 2);
    for (const StepRunner::Event &event : finished) {
        QCOMPARE(event.returns.value(QStringLiteral("status")), QVariant(3));
        QCOMPARE(event.returns.value(QStringLiteral("doneOk")), QVariant(false));
    }
    QVERIFY(!QFile::exists(m_pdf));
}

void TstPStepLabelPrint::reworkCalledOffSendsOnlyStepFinished_data()
{
    QTest::addColumn<QVariantList>("actions");
    // The row reuses labelMap()'s own actions, to show that even actions with an id get no event
    // when a rework is called off.
    QTest::newRow("actions with id") << labelMap().value(QStringLiteral("actions")).toList();
    QTest::newRow("no action") << QVariantList();
}

void TstPStepLabelPrint::reworkCalledOffSendsOnlyStepFinished()
{
    QFETCH(QVariantList, actions);
    QVERIFY(m_fixture.start(labelMap({ { QStringLiteral("actions"), actions } }), {}, false));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    // Only "reworkMode" false calls the rework off. An empty map and "reworkMode" true are sent
    // first and must not bring any further event.
    runner().rework({});
    runner().rework({ { QStringLiteral("reworkMode"), true } });
    runner().rework({ { QStringLiteral("reworkMode"), false } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(types(), (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted"),
                                     QStringLiteral("stepFinished") }));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(false));
    // A normal end names the last action and its status; here no action was run, so both keys have
    // to be absent and not just empty.
    QVERIFY(!finished.contains(QStringLiteral("actionId")));
    QVERIFY(!finished.contains(QStringLiteral("status")));
}

// Either key alone in the start's parameters must make "stepStarted" report a continued step.
void TstPStepLabelPrint::continueReported_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("isContinue") << QStringLiteral("isContinue");
    QTest::newRow("reworkMode") << QStringLiteral("reworkMode");
}

void TstPStepLabelPrint::continueReported()
{
    QFETCH(QString, key);
    QVERIFY(m_fixture.start(labelMap({ { key, true } }), {}, false));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    QCOMPARE(runner().last(QStringLiteral("stepStarted")).returns.value(QStringLiteral("isContinue")), QVariant(true));
}

void TstPStepLabelPrint::silenceRepeatsTheLastEvent()
{
    // 0.8 of the 1000 ms that "startStep" allows, counted from before it went.
    const qint64 before = TighteningTest::monotonicMs();
    QVERIFY(m_fixture.start(labelMap(), {}, false, 1000));
    // Waits for the second "stepStarted", which is the repeat.
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted"), 2));
    // The step has no keep-alive of its own, so the silence must not be filled with "running"
    // events.
    QVERIFY(runner().events(QStringLiteral("running")).isEmpty());
    const QList<StepRunner::Event> started = runner().events(QStringLiteral("stepStarted"));
    QCOMPARE(started.at(1).returns, started.at(0).returns);
    QVERIFY(started.at(1).atMs - before >= 800);
}

void TstPStepLabelPrint::printsOnTheDefaultQueue()
{
    if (!CupsServer::unavailableReason().isEmpty())
        QSKIP(qPrintable(CupsServer::unavailableReason()));
    QVERIFY(startCups());
    // The description says "default", which startCups() made the "Labels" queue. The results must
    // name the queue that was really used.
    QVERIFY(print(labelMap(), serial(QStringLiteral("SN-7001"))));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(finished.value(QStringLiteral("results")).toMap().value(QStringLiteral("printer")).toString(),
        QStringLiteral("Labels"));
    // The step ended once CUPS had printed it: the job is titled, sized, and out.
    QVERIFY(waitUntil([&] { return !m_cups->printedFiles().isEmpty(); }));
    const QString printed = m_cups->printedFiles().last();
    // The job's number is taken from the file name: "x-job_12-y.pdf" loses its suffix, the part
    // after "job_" is "12-y", and the part before the dash is 12. A name of another form gives 0,
    // which the next check catches.
    const int jobId = QFileInfo(printed).completeBaseName().section(QStringLiteral("job_"), 1, 1).section(QLatin1Char('-'), 0, 0).toInt();
    QVERIFY2(jobId > 0, qPrintable(printed));
    QCOMPARE(m_cups->printedTitle(jobId), QStringLiteral("SN-7001 label"));
    QVERIFY2(m_cups->jobOptions(jobId).contains(QStringLiteral("media=Custom.100.0x50.0mm")),
        qPrintable(m_cups->jobOptions(jobId).join(QLatin1Char(' '))));
    // QFile::copy does not overwrite. The target is free because init() removed it and this run
    // printed to the queue; the copy lets printedSymbols() read the page.
    QVERIFY(QFile::copy(printed, m_pdf));
    QCOMPARE(printedSymbols(), QStringList { QStringLiteral("QR-Code:SN-7001") });
}

void TstPStepLabelPrint::refusedJobFailsAtOnce_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<bool>("rejecting");
    // The problem's kind travels as an int, which Qt Test can store without the enum being
    // registered as a meta type.
    QTest::addColumn<int>("kind");
    QTest::newRow("rejecting") << "Labels" << true << int(DPrintProblem::RefusesJobs);
    QTest::newRow("unknown") << "Nowhere" << false << int(DPrintProblem::UnknownPrinter);
}

void TstPStepLabelPrint::refusedJobFailsAtOnce()
{
    QFETCH(QString, printer);
    QFETCH(bool, rejecting);
    QFETCH(int, kind);
    if (!CupsServer::unavailableReason().isEmpty())
        QSKIP(qPrintable(CupsServer::unavailableReason()));
    QVERIFY(startCups());
    if (rejecting)
        QVERIFY(m_cups->reject(printer, QStringLiteral("ribbon out")));
    // The result is kept and checked only after the queue accepts jobs again. A QVERIFY that fails
    // leaves the function at once, and "Labels" would go on refusing the labels of later tests.
    const bool ran = print(onPrinter(printer), serial(QStringLiteral("SN-7002")));
    if (rejecting)
        QVERIFY(m_cups->accept(printer));
    QVERIFY(ran);
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(finished.value(QStringLiteral("status")), QVariant(3));
    // Only the refusing queue has a reason of its own to pass on; an unknown printer is described
    // by its name alone.
    const QString expected
        = problemText(DPrintProblem::Kind(kind), printer, rejecting ? QStringLiteral("ribbon out") : QString());
    QCOMPARE(lastMessage(), expected);
    QCOMPARE(runner().last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("isError")), QVariant(true));
    QCOMPARE(finished.value(QStringLiteral("results")).toMap().value(QStringLiteral("printMessage")).toString(), expected);
}

void TstPStepLabelPrint::waitingLabelIsToldAndPrintsLate()
{
    if (!CupsServer::unavailableReason().isEmpty())
        QSKIP(qPrintable(CupsServer::unavailableReason()));
    QVERIFY(startCups());
    // A disabled queue still accepts jobs but holds them, so the label is handed over and then
    // waits. That is the case between a refused job and a printed one.
    QVERIFY(m_cups->disable(QStringLiteral("Labels"), QStringLiteral("paper out")));
    QVERIFY(m_fixture.start(onPrinter(QStringLiteral("Labels")), serial(QStringLiteral("SN-7003"))));
    // "Labels" has no "printTimeout" of its own, so this message comes only after the default
    // bound of five seconds.
    QVERIFY(waitUntil([&] {
        return runner().last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("labelWaiting")).toBool();
    }));
    QVERIFY(runner().events(QStringLiteral("stepFinished")).isEmpty());
    QCOMPARE(runner().last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("printer")).toString(),
        QStringLiteral("Labels"));
    QVERIFY2(lastMessage().contains(QStringLiteral("paper out")), qPrintable(lastMessage()));
    // The held job itself prints now: nobody answers the operator's question, and the step has to
    // notice by itself.
    QVERIFY(m_cups->enable(QStringLiteral("Labels")));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(true));
    // A message was sent before, so an empty one here means that a later "stepReturn" took the
    // warning back.
    QCOMPARE(lastMessage(), QString());
}

void TstPStepLabelPrint::operatorPrintsAgainOrSkips()
{
    if (!CupsServer::unavailableReason().isEmpty())
        QSKIP(qPrintable(CupsServer::unavailableReason()));
    QVERIFY(startCups());
    QVERIFY(m_fixture.start(onPrinter(QStringLiteral("Gone")), serial(QStringLiteral("SN-7004"))));
    // Counts the waiting messages since the start of the run and not just the new ones, which is
    // why the calls below ask for 1, 2 and 3.
    const auto waitingTold = [&](int times) {
        return waitUntil([&] {
            int count = 0;
            for (const StepRunner::Event &event : runner().events(QStringLiteral("stepReturn")))
                count += event.returns.value(QStringLiteral("labelWaiting")).toBool() ? 1 : 0;
            return count >= times;
        });
    };
    QVERIFY(waitingTold(1));
    QCOMPARE(runner().last(QStringLiteral("stepReturn")).returns.value(QStringLiteral("printer")).toString(),
        QStringLiteral("Gone"));
    // The device's own words: CUPS's socket backend finds nobody there.
    QVERIFY2(lastMessage().contains(QStringLiteral("unavailable")), qPrintable(lastMessage()));
    QString pending;
    QVERIFY(m_cups->run(QStringLiteral("lpstat"), { QStringLiteral("-o"), QStringLiteral("Gone") }, &pending));
    // lpstat puts the job's id first on the line, as in "Gone-12 user ...", so the text before the
    // first space names the job.
    const QString firstJob = pending.section(QLatin1Char(' '), 0, 0);
    QVERIFY2(firstJob.startsWith(QStringLiteral("Gone-")), qPrintable(pending));

    // Waiting gives the label another bound, after which it is told again.
    m_fixture.answer(QStringLiteral("wait"));
    QVERIFY(waitingTold(2));
    // Printing again cancels the waiting job and sends the label anew.
    m_fixture.answer(QStringLiteral("printAgain"));
    QVERIFY(waitingTold(3));
    // The space after the id keeps "Gone-1" from matching "Gone-12". The list must also still
    // begin with a "Gone-" job, so a canceled label that was not sent again does not pass.
    QVERIFY(waitUntil([&] {
        return m_cups->run(QStringLiteral("lpstat"), { QStringLiteral("-o"), QStringLiteral("Gone") }, &pending)
            && !pending.contains(firstJob + QLatin1Char(' ')) && pending.startsWith(QStringLiteral("Gone-"));
    }));
    // Neither answer ends the step; it goes on following the job that was sent last.
    QVERIFY(runner().events(QStringLiteral("stepFinished")).isEmpty());

    // A skip ends the step unprinted, and its job never comes out later.
    runner().skipStep(QStringLiteral("S1"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(false));
    QCOMPARE(finished.value(QStringLiteral("results")).toMap().value(QStringLiteral("printed")), QVariant(false));
    // Asked repeatedly, because the job may leave the queue a little after the step has reported
    // its end.
    QVERIFY(waitUntil([&] {
        return m_cups->run(QStringLiteral("lpstat"), { QStringLiteral("-o"), QStringLiteral("Gone") }, &pending)
            && pending.trimmed().isEmpty();
    }));
}

void TstPStepLabelPrint::frozenPrintSystemHoldsNoStep()
{
    if (!CupsServer::unavailableReason().isEmpty())
        QSKIP(qPrintable(CupsServer::unavailableReason()));
    QVERIFY(startCups());
    // Frozen only after startCups(), which needs a server that answers to set up its queues.
    QVERIFY(m_cups->freeze());
    // While the print system keeps its answer, the step still hears the
    // operator: a skip ends it long before any bound.
    QVERIFY(m_fixture.start(labelMap(), serial(QStringLiteral("SN-7005"))));
    // The skip goes out without waiting for any event, while the print request can still be held
    // by the silent server.
    runner().skipStep(QStringLiteral("S1"));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(false));
    // Ends the first run inside the test so that the step can be started a second time; cleanup()
    // calls tearDown() once more after the test.
    QVERIFY(m_fixture.tearDown());

    // Without a skip, the bound ends the wait and the operator is told why.
    QVERIFY(m_fixture.start(labelMap(), serial(QStringLiteral("SN-7006"))));
    QVERIFY(waitUntil([&] { return !runner().events(QStringLiteral("stepFinished")).isEmpty(); }));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(false));
    // As with a server that is not there, no queue could be asked for, so the message names no
    // printer.
    QCOMPARE(lastMessage(), problemText(DPrintProblem::NotAnswering, QString()));
    QVERIFY(m_cups->thaw());
}

// Qt Test runs the private slots in the order they are declared, which puts the PDF tests before
// those that need the print server.
QTEST_MAIN(TstPStepLabelPrint)
#include "tst_p_step_label_print.moc"
