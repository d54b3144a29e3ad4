// A production run of a headless station whose sequence names the report
// template the station ships, installed into the station's templates folder
// as the program installs it: two screws on the Quendo screwdriver against
// its controller on 127.0.0.1, the first one NOK then tightened again on its
// retry program. The run yields its PDF report, read back through poppler:
// the run's header (company, station, product, serial number, operator,
// status), one row per result with its values, units and verdict, the
// company logo, address and footer of the configuration.

#include "headless_station.h"
#include "log_capture.h"
#include "quendo_controller.h"
#include "station_chain.h"
#include "station_shipped_data.h"

#include <configuration/d_main_configuration_lock.h>
#include <lib_sequencer.h>
#include <wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::HeadlessStation;
using StationTest::QuendoController;

namespace {

const QString c_serial = QStringLiteral("SN-7731");

//! The text of the PDF file \a path, through poppler's pdftotext, its layout kept.
QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    if (!pdftotext.waitForFinished(30000)) {
        pdftotext.kill();
        pdftotext.waitForFinished(1000);
        return QString();
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

//! The first page of the PDF file \a path drawn at \a dpi by poppler's pdftoppm.
QImage firstPage(const QString &path, int dpi)
{
    QTemporaryDir pages;
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
        QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), path,
        pages.filePath(QStringLiteral("page")) });
    if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0)
        return QImage();
    const QStringList files = QDir(pages.path()).entryList({ QStringLiteral("page*.png") }, QDir::Files);
    return files.isEmpty() ? QImage() : QImage(pages.filePath(files.constFirst()));
}

//! Pixels of \a image in \a area that are clearly red.
int reddish(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            count += colour.red() > 180 && colour.green() < 90 && colour.blue() < 90 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestDefaultReportRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void runYieldsItsReport();

private:
    int tightenWhenFreed(int program, const QuendoController::Tightening &result);
    bool launch(Sequencer &sequencer, const QString &baseName);

    QuendoController m_controller;
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
    QString m_logo;
    int m_requestsSeen = 0;
};

void TestDefaultReportRun::initTestCase()
{
    m_controller.setPreset(1, 10.0, 0);
    m_controller.setPreset(2, 12.0, 0);
    m_controller.setPreset(5, 10.5, 0);
    QVERIFY(m_controller.start());
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins());
    QVERIFY(m_station->addQuendoScrewdriver(m_controller.port(), QuendoController::deviceConfiguration()));

    // The company as the report-template page stores it.
    {
        QWriteLocker locker(&mainConfigurationLock());
        m_station->bench().configuration()->insert(QStringLiteral("templates"),
            QJsonObject { { QStringLiteral("company_logo"), QStringLiteral("logo.png") },
                { QStringLiteral("company_address"), QStringLiteral("Corvel Assembly\n12 Foundry Road") },
                { QStringLiteral("report_footer"), QStringLiteral("Keep this report for ten years") } });
    }
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(QColor(220, 30, 30));
    m_logo = QDir(m_station->bench().rootPath()).filePath(QStringLiteral("logo.png"));
    QVERIFY(logo.save(m_logo));

    // The station's templates folder gets the shipped template, which new sequences name.
    const QString templates = m_station->bench().templatesPath();
    QCOMPARE(StationShippedData().installDefaultTemplate(templates), QStringLiteral("default_report.lrxml"));
    StationTest::setReportTemplateSource(QDir(templates).filePath(QStringLiteral("default_report.lrxml")));
    m_sequence = m_station->saveTighteningSequence(QStringLiteral("GEAR"), QStringLiteral("gearbox-cover"),
        { HeadlessStation::Action { 1, 1, 5 }, HeadlessStation::Action { 2, 0, 0 } });
    StationTest::setReportTemplateSource(QString());
    QVERIFY(!m_sequence.isEmpty());
}

void TestDefaultReportRun::cleanupTestCase()
{
    m_station.reset();
    m_controller.stop();
}

int TestDefaultReportRun::tightenWhenFreed(int program, const QuendoController::Tightening &result)
{
    int next = -1;
    if (!StationTest::waitUntil(
            [&] { return (next = m_controller.readyToTighten(m_requestsSeen, program)) >= 0; }, StationTest::c_eventuallyMs))
        return -1;
    m_requestsSeen = next;
    return m_controller.tighten(result);
}

bool TestDefaultReportRun::launch(Sequencer &sequencer, const QString &baseName)
{
    // What the application hands a launch: the station, the units and the company logo.
    const QVariantMap launchParameters { { QStringLiteral("systemName"), QStringLiteral("ST-04") },
        { QStringLiteral("units"),
            QVariantList { QVariantMap { { QStringLiteral("Torque unit"), QStringLiteral("Nm") } },
                QVariantMap { { QStringLiteral("Distance unit"), QStringLiteral("mm") } } } },
        { QStringLiteral("company_logo"), m_logo } };
    bool found = false;
    m_station->bench().clearCommands();
    return sequencer.loadSequence(baseName, c_serial, -1, launchParameters, false, false, found)
        && m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceStarted"), 1,
            StationTest::c_eventuallyMs);
}

void TestDefaultReportRun::runYieldsItsReport()
{
    StationTest::LogCapture log;
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    // The operator logged in, as the application tells the sequencer.
    QVERIFY(QMetaObject::invokeMethod(sequencer.data(), "sltUserNameChanged", Q_ARG(QString, QStringLiteral("Olga"))));
    m_requestsSeen = m_controller.peer().requests().size();
    QVERIFY(launch(*sequencer, m_sequence));
    QVERIFY(tightenWhenFreed(1, { 7.5, 95, false, 0 }) > 0);
    QVERIFY(tightenWhenFreed(5, { 10.42, 180, true, 0 }) > 0);
    QVERIFY(tightenWhenFreed(2, { 12.07, 203, true, 0 }) > 0);
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceEnded"), 1,
        StationTest::c_eventuallyMs));

    // The report of the run, made with the shipped template.
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("PDFGenerate")));
    const QDir reports(m_station->bench().reportsSavePath());
    QVERIFY2(StationTest::waitUntil([&] { return !reports.entryList({ c_serial + QStringLiteral("*.pdf") }, QDir::Files).isEmpty(); },
                 StationTest::c_eventuallyMs),
        qPrintable(reports.entryList().join(QLatin1Char(' '))));
    const QString pdf = reports.filePath(reports.entryList({ c_serial + QStringLiteral("*.pdf") }, QDir::Files).constFirst());
    QVERIFY(StationTest::waitUntil([&] { return log.count(QStringLiteral("Sequencer_Failure_to_build_PDF_report")) > 0
                                         || QFileInfo(pdf).size() > 0; }));
    QCOMPARE(log.count(QStringLiteral("Sequencer_Failure_to_build_PDF_report")), 0);
    m_station->destroySequencer(sequencer);
    // The report the run's end names to the plant (MQTT, the HTTP API) is the file made.
    const QVariantMap end = m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded"));
    QCOMPARE(end.value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(QFileInfo(end.value(QStringLiteral("reportFilename")).toString()).fileName(), QFileInfo(pdf).fileName());

    const QString text = pdfText(pdf);
    for (const QString &expected : QStringList {
             // The run's header: the company, the station, the product, the operator, the verdict.
             QStringLiteral("Corvel Assembly"), QStringLiteral("12 Foundry Road"), QStringLiteral("Tightening report"),
             QStringLiteral("Station: ST-04"), QStringLiteral("Status: DONE"), QStringLiteral("Serial number: ") + c_serial,
             QStringLiteral("Product: gearbox-cover"), QStringLiteral("Sequence: gearbox-cover (GEAR, version 1)"),
             QStringLiteral("Operator: Olga"), QStringLiteral("Line: Line 1"),
             // The units of the run.
             QStringLiteral("Torque unit: Nm"), QStringLiteral("Distance unit: mm"),
             // Every result: the action's programs, the values the controller sent, the verdict.
             QStringLiteral("Screw-1"), QStringLiteral("Screw-2"), QStringLiteral("prog: 1, retryProg: 5, retries: 1"),
             QStringLiteral("prog: 2, retryProg: 0, retries: 0"), QStringLiteral("convertedTorque: 750"),
             QStringLiteral("convertedTorque: 1042"), QStringLiteral("convertedTorque: 1207"),
             QStringLiteral("targetTorque: 1200"), QStringLiteral("snugTorqueAngle: 203"), QStringLiteral("NOK"),
             // The footer of the configuration and the page numbers.
             QStringLiteral("Keep this report for ten years"), QStringLiteral("Page 1 / ") })
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));

    // The company logo in the top-left corner of the first page.
    const QImage page = firstPage(pdf, 50);
    QVERIFY(!page.isNull());
    const int mm = qRound(50 / 25.4);
    QVERIFY(reddish(page, QRect(10 * mm, 10 * mm, 40 * mm, 22 * mm)) > 100);
}

QTEST_MAIN(TestDefaultReportRun)
#include "tst_default_report_run.moc"
