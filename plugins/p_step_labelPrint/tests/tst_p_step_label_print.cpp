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

#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QPrinterInfo>
#include <QReadWriteLock>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::StepPluginFixture;
using StationTest::StepRunner;
using StationTest::TemporaryStation;

namespace {

const QUuid c_pluginId(QStringLiteral("{8c764d35-74d2-4dde-b3c6-2db4c82b3664}"));
const QString c_pluginConfig = QStringLiteral("config/plugins/{8c764d35-74d2-4dde-b3c6-2db4c82b3664}/config_plugin.json");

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
    QVariantList layers { layer(QStringLiteral("text"), QStringLiteral("{{SERIAL_NUMBER}}"), QRect(600, 50, 550, 100)),
                          layer(QStringLiteral("qrcode"), QStringLiteral("{{SERIAL_NUMBER}}"), QRect(50, 50, 400, 400)) };
    layers.append(extra);
    return { { QStringLiteral("width"), 1181 }, { QStringLiteral("height"), 590 }, { QStringLiteral("dpi"), 300 },
             { QStringLiteral("printer"), QStringLiteral("default") }, { QStringLiteral("layers"), layers } };
}

QVariantMap labelMap(const QVariantMap &extra = {})
{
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

QVariantMap serial(const QString &value)
{
    return { { QStringLiteral("SERIAL_NUMBER"), value } };
}

} // namespace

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

private:
    bool print(const QVariantMap &map, const QVariantMap &parameters);
    // The symbols of the printed PDF's one page; fails when it has another number of pages.
    QStringList printedSymbols();
    void writePluginConfig(bool withPdf);
    StepRunner &runner() { return m_fixture.runner(); }
    QStringList types() const { return m_fixture.eventTypes(); }

    QTemporaryDir m_temp;
    TemporaryStation m_station;
    QString m_pdf;
    StepPluginFixture m_fixture { c_pluginId };
};

void TstPStepLabelPrint::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The label printer's preview goes to the temporary folder, the test's own.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(), "zbar-tools is needed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(), "poppler-utils is needed");
    m_pdf = m_station.filePath(QStringLiteral("label.pdf"));
    m_station.makeFolder(QStringLiteral("config/media"));
    QVERIFY(m_fixture.load(QStringLiteral("plgn_step_label_print")));
    QWriteLocker locker(&mainConfigurationLock());
    m_fixture.bench().configuration()->insert(
        QStringLiteral("_hidden_"),
        QJsonObject { { QStringLiteral("configurationDirectoryPath"), m_station.filePath(QStringLiteral("config")) } });
}

void TstPStepLabelPrint::cleanupTestCase()
{
    m_fixture.unload();
}

void TstPStepLabelPrint::init()
{
    writePluginConfig(true);
    QFile::remove(m_pdf);
    QFile::remove(QDir(m_temp.path()).filePath(QStringLiteral("step_label_output.png")));
}

void TstPStepLabelPrint::cleanup()
{
    QVERIFY(m_fixture.tearDown());
}

void TstPStepLabelPrint::writePluginConfig(bool withPdf)
{
    QJsonObject config { { QStringLiteral("plgId"), c_pluginId.toString() } };
    if (withPdf)
        config.insert(QStringLiteral("outputPdfFile"), m_pdf);
    m_station.writeFile(c_pluginConfig, QJsonDocument(config).toJson());
}

bool TstPStepLabelPrint::print(const QVariantMap &map, const QVariantMap &parameters)
{
    return m_fixture.start(map, parameters) && runner().waitForEvent(QStringLiteral("stepFinished"));
}

QStringList TstPStepLabelPrint::printedSymbols()
{
    const QString pages = m_station.makeFolder(QStringLiteral("pages-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    const DProcessResult result = DProcessRunner().run(
        QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                      QStringLiteral("-png"), m_pdf, pages + QStringLiteral("/page") }, 30000);
    if (!result.succeeded())
        return { QStringLiteral("pdftoppm failed: ") + result.errorText + QString::fromUtf8(result.standardError) };
    const QStringList files = QDir(pages).entryList({ QStringLiteral("*.png") }, QDir::Files);
    if (files.size() != 1)
        return { QStringLiteral("pages: %1").arg(files.size()) };
    return StationTest::decodeBarcodes(QDir(pages).filePath(files.first()));
}

void TstPStepLabelPrint::identity()
{
    QCOMPARE(m_fixture.identityMismatch(QStringLiteral("Plugin PStepLabelPrint"), QStringLiteral("labelPrint"),
                                        QStringLiteral("Label print step")), QString());
}

void TstPStepLabelPrint::printsOneLabel()
{
    QVERIFY(print(labelMap(), serial(QStringLiteral("SN-1234"))));
    QCOMPARE(types(), (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted"),
                                     QStringLiteral("actionStarted"), QStringLiteral("actionReady"),
                                     QStringLiteral("actionFinished"), QStringLiteral("actionStarted"),
                                     QStringLiteral("actionReady"), QStringLiteral("actionFinished"),
                                     QStringLiteral("stepFinished") }));
    QCOMPARE(runner().last(QStringLiteral("updateSequenceParameters")).returns, QVariantMap());
    QCOMPARE(runner().last(QStringLiteral("stepStarted")).returns,
             (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("actionsNumber"), 1 },
                            { QStringLiteral("isContinue"), false } }));
    const QList<StepRunner::Event> events = runner().events(QStringLiteral("actionFinished"));
    QCOMPARE(events.at(0).returns.value(QStringLiteral("actionId")).toString(), QStringLiteral("a1"));
    QCOMPARE(events.at(0).returns.value(QStringLiteral("status")), QVariant(2));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns,
             (QVariantMap { { QStringLiteral("stepId"), QStringLiteral("S1") }, { QStringLiteral("doneOk"), true },
                            { QStringLiteral("results"), QVariantMap() }, { QStringLiteral("toolsData"), QVariantMap() },
                            { QStringLiteral("actionId"), QStringLiteral("a2") }, { QStringLiteral("status"), 2 } }));

    QCOMPARE(printedSymbols(), QStringList { QStringLiteral("QR-Code:SN-1234") });
    QCOMPARE(StationTest::decodeBarcodes(QDir(m_temp.path()).filePath(QStringLiteral("step_label_output.png"))),
             QStringList { QStringLiteral("QR-Code:SN-1234") });
}

void TstPStepLabelPrint::valuesStayInsideTheirText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("printed");
    // A value that closes its string and names a printer of its own.
    QTest::newRow("quote") << QVariant(QStringLiteral(R"(A","printer":"x)")) << QStringLiteral(R"(A","printer":"x)");
    QTest::newRow("backslash") << QVariant(QStringLiteral(R"(C:\lot\7)")) << QStringLiteral(R"(C:\lot\7)");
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
    QCOMPARE(printedSymbols(), QStringList { QStringLiteral("QR-Code:") + printed });
}

void TstPStepLabelPrint::picturesComeFromTheRunsMedia_data()
{
    QTest::addColumn<QString>("pictureFolder");
    QTest::addColumn<bool>("unpacked");
    QTest::addColumn<bool>("found");
    QTest::newRow("configuration media") << QStringLiteral("config/media") << false << true;
    QTest::newRow("unpacked sequence media") << QStringLiteral("sequence/media") << true << true;
    QTest::newRow("not in the run's media") << QStringLiteral("config/media") << true << false;
}

void TstPStepLabelPrint::picturesComeFromTheRunsMedia()
{
    QFETCH(QString, pictureFolder);
    QFETCH(bool, unpacked);
    QFETCH(bool, found);
    const QString name = QStringLiteral("logo-%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    m_station.makeFolder(pictureFolder);
    QImage picture(40, 40, QImage::Format_Grayscale8);
    picture.fill(0);
    QVERIFY(picture.save(m_station.filePath(pictureFolder + QLatin1Char('/') + name)));
    m_station.makeFolder(QStringLiteral("sequence/media"));

    QVariantMap parameters = serial(QStringLiteral("SN-1"));
    if (unpacked)
        parameters.insert(QStringLiteral("unpackedSequenceDirectoryPath"), m_station.filePath(QStringLiteral("sequence")));
    QVariantMap label = labelParameters({ layer(QStringLiteral("image"), name, QRect(600, 300, 40, 40)) });
    LogCapture log;
    QVERIFY(print(labelMap({ { QStringLiteral("labelParameters"), label } }), parameters));
    QCOMPARE(log.contains(QStringLiteral("Cannot find item image")), !found);
    // A missing picture is left out; the label still counts as printed.
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(true));
    QVERIFY(QFile::exists(m_pdf));
}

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
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a printer is installed; the test must not print on it");
    writePluginConfig(false);
    QVERIFY(print(labelMap(), serial(QStringLiteral("SN-1234"))));
    const QList<StepRunner::Event> finished = runner().events(QStringLiteral("actionFinished"));
    QCOMPARE(finished.size(), 2);
    for (const StepRunner::Event &event : finished)
        QCOMPARE(event.returns.value(QStringLiteral("status")), QVariant(3));
    QCOMPARE(runner().last(QStringLiteral("stepFinished")).returns.value(QStringLiteral("doneOk")), QVariant(false));
    QVERIFY(!QFile::exists(m_pdf));
}

void TstPStepLabelPrint::oneLabelPerRun()
{
    QVERIFY(print(labelMap(), serial(QStringLiteral("SN-1234"))));
    QVERIFY(QFile::remove(m_pdf));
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
    QVERIFY(m_fixture.start(labelMap(), {}, false));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    // Another step's skip is not this step's.
    runner().sendCommand(command, { { QStringLiteral("stepId"), QStringLiteral("S9") } });
    runner().sendCommand(command, { { QStringLiteral("stepId"), QStringLiteral("S1") } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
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
    QTest::newRow("actions with id") << labelMap().value(QStringLiteral("actions")).toList();
    QTest::newRow("no action") << QVariantList();
}

void TstPStepLabelPrint::reworkCalledOffSendsOnlyStepFinished()
{
    QFETCH(QVariantList, actions);
    QVERIFY(m_fixture.start(labelMap({ { QStringLiteral("actions"), actions } }), {}, false));
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted")));
    runner().rework({});
    runner().rework({ { QStringLiteral("reworkMode"), true } });
    runner().rework({ { QStringLiteral("reworkMode"), false } });
    QVERIFY(runner().waitForEvent(QStringLiteral("stepFinished")));
    QCOMPARE(types(), (QStringList { QStringLiteral("updateSequenceParameters"), QStringLiteral("stepStarted"),
                                     QStringLiteral("stepFinished") }));
    const QVariantMap finished = runner().last(QStringLiteral("stepFinished")).returns;
    QCOMPARE(finished.value(QStringLiteral("doneOk")), QVariant(false));
    QVERIFY(!finished.contains(QStringLiteral("actionId")));
    QVERIFY(!finished.contains(QStringLiteral("status")));
}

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
    QVERIFY(runner().waitForEvent(QStringLiteral("stepStarted"), 2));
    QVERIFY(runner().events(QStringLiteral("running")).isEmpty());
    const QList<StepRunner::Event> started = runner().events(QStringLiteral("stepStarted"));
    QCOMPARE(started.at(1).returns, started.at(0).returns);
    QVERIFY(started.at(1).atMs - before >= 800);
}

QTEST_MAIN(TstPStepLabelPrint)
#include "tst_p_step_label_print.moc"
