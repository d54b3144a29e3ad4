#include "headless_station.h"
#include "malformed_replies.h"
#include <controller_simulation/quendo_controller.h>
#include "run_database.h"
#include "station_chain.h"
#include <station/shell/station_shipped_data.h>

#include <utilities/configuration/d_main_configuration_lock.h>

#include <sequencer/run/d_gui_sequence.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <test_support/station_texts.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using StationTest::BusCommandLog;
using StationTest::HeadlessStation;
using ControllerSimulation::QuendoController;
using Fault = ControllerSimulation::ModbusTcpPeer::Fault;

namespace {

const QString c_serial = QStringLiteral("SN0001");
constexpr quint8 c_readHoldingRegisters = 3;
constexpr quint8 c_writeSingleRegister = 6;

//! Whether \a values holds \a expected in this order, other values between them allowed.
bool inOrder(const QList<QuendoController::Write> &values, const QList<QuendoController::Write> &expected)
{
    int next = 0;
    for (const auto &value : values) {
        if (next < expected.size() && value == expected.at(next))
            ++next;
    }
    return next == expected.size();
}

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

/*
 * Production runs of a headless station from the sequencer through the
 * tightening step, the Quendo tool, device and Modbus driver to the
 * controller on 127.0.0.1, and back into the results database and its
 * reports. The test plays the operator: it pulls the trigger on the
 * controller once the station has freed the screwdriver.
 */
class TestTighteningRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void twoOkTighteningsMakeAnOkRun();
    void nokThenRetryIsCounted();
    void malformedRepliesAreErrors_data();
    void malformedRepliesAreErrors();
    void aControllerRefusalShowsTheOperatorWhy();
    void reportComesFromTheShippedTemplate();
    void quickResumeTightensWhatIsLeft();
    // Last: the controller does not come back.
    void lostControllerFailsTheRun();

private:
    //! Waits until the station freed the screwdriver on \a program and reads results again; then tightens.
    int tightenWhenFreed(int program, const QuendoController::Tightening &result);
    bool waitForRunEnd();
    QVariantMap runEnd() const;
    QString resultsFile(const QString &sequence, const QString &status) const;
    //! The results database of this run for \a sequence, wherever it is and whatever its status.
    QString runDatabase(const QString &sequence) const;
    /*!
     * What the run's database for \a sequence holds once its step is in it:
     * the results manager records on its own thread, after the bus told of it.
     */
    QJsonObject recordedRun(const QString &sequence) const;
    //! Whether the run ended, or waits paused.
    bool runPausedOrEnded() const;
    //! How many actions the results manager was told ended OK.
    int okActions() const;
    //! Ends a run that cannot end by itself, as the operator does: stop, then the comment on the failure.
    bool stopRun();

    QuendoController m_controller;
    QScopedPointer<HeadlessStation> m_station;
    QSharedPointer<Sequencer> m_sequencer;
    //! Requests to the controller already gone through by tightenWhenFreed().
    int m_requestsSeen = 0;
    QString m_twoScrews;
    QString m_retried;
    //! A sequence on the report template the station ships.
    QString m_gearbox;
};

void TestTighteningRun::initTestCase()
{
    m_controller.setPreset(1, 10.0, 0);
    m_controller.setPreset(2, 12.0, 0);
    m_controller.setPreset(5, 10.5, 0);
    QVERIFY(m_controller.start());
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins());
    QVERIFY(m_station->addQuendoScrewdriver(m_controller.port(), QuendoController::deviceConfiguration()));

    // While the station's templates folder holds none, it gets the shipped template, which a new sequence names.
    const QString templates = m_station->bench().templatesPath();
    QCOMPARE(StationShippedData().installDefaultTemplate(templates), QStringLiteral("default_report.lrxml"));
    StationTest::setReportTemplateSource(QDir(templates).filePath(QStringLiteral("default_report.lrxml")));
    m_gearbox = m_station->saveTighteningSequence(QStringLiteral("GEAR"), QStringLiteral("gearbox-cover"),
        { HeadlessStation::Action { 1, 1, 5 }, HeadlessStation::Action { 2, 0, 0 } });
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    QVERIFY(!m_gearbox.isEmpty());

    m_twoScrews = m_station->saveTighteningSequence(QStringLiteral("E2E1"), QStringLiteral("two-screws"),
        { HeadlessStation::Action { 1, 0, 0 }, HeadlessStation::Action { 2, 0, 0 } });
    m_retried = m_station->saveTighteningSequence(QStringLiteral("E2E2"), QStringLiteral("retried"),
        { HeadlessStation::Action { 1, 1, 5 }, HeadlessStation::Action { 2, 0, 0 } });
    QVERIFY(!m_twoScrews.isEmpty() && !m_retried.isEmpty());
}

void TestTighteningRun::init()
{
    m_controller.clearWrites();
    m_requestsSeen = m_controller.peer().requests().size();
    m_sequencer = m_station->createSequencer();
    QVERIFY(m_sequencer);
}

void TestTighteningRun::cleanup()
{
    m_controller.peer().setFault(Fault::None, 0);
    if (m_sequencer && m_sequencer->currentSequence())
        m_sequencer->abort();
    m_station->destroySequencer(m_sequencer);
    m_station->bench().clearResultsFolders();
}

void TestTighteningRun::cleanupTestCase()
{
    m_station.reset();
    m_controller.stop();
    StationTest::setReportTemplateSource(QString());
}

int TestTighteningRun::tightenWhenFreed(int program, const QuendoController::Tightening &result)
{
    int next = -1;
    if (!StationTest::waitUntil(
            [&] { return (next = m_controller.readyToTighten(m_requestsSeen, program)) >= 0; }, StationTest::c_eventuallyMs))
        return -1;
    m_requestsSeen = next;
    return m_controller.tighten(result);
}

bool TestTighteningRun::waitForRunEnd()
{
    return m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceEnded"), 1,
        StationTest::c_eventuallyMs);
}

QVariantMap TestTighteningRun::runEnd() const
{
    return m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded"));
}

QString TestTighteningRun::resultsFile(const QString &sequence, const QString &status) const
{
    const QStringList parts = sequence.split(QLatin1Char('_'));
    return QDir(m_station->bench().resultsSavePath())
        .filePath(QStringLiteral("%1_%2_%3_%4_%5.sqlite").arg(c_serial, parts.value(0), parts.value(1), parts.value(2), status));
}

QString TestTighteningRun::runDatabase(const QString &sequence) const
{
    return StationTest::findRunDatabase(
        { m_station->bench().resultsLoadPath(), m_station->bench().resultsSavePath() }, c_serial, sequence);
}

QJsonObject TestTighteningRun::recordedRun(const QString &sequence) const
{
    QJsonObject contents;
    StationTest::waitUntil([&] {
        const QString database = runDatabase(sequence);
        contents = database.isEmpty() ? QJsonObject() : StationTest::inspectRunDatabase(database);
        return !contents.value(QStringLiteral("steps")).toArray().isEmpty();
    }, StationTest::c_eventuallyMs);
    return contents;
}

bool TestTighteningRun::runPausedOrEnded() const
{
    return m_station->bench().resultsManagerCommands().count(QStringLiteral("SequenceEnded")) > 0
        || (m_sequencer->currentSequence()
            && m_sequencer->currentSequence()->getSequenceStatus() == QStringLiteral("paused"));
}

int TestTighteningRun::okActions() const
{
    const QList<QVariantMap> ended = m_station->bench().resultsManagerCommands().data(QStringLiteral("EndAction"));
    return int(std::count_if(ended.cbegin(), ended.cend(),
        [](const QVariantMap &action) { return action.value(QStringLiteral("doneOk")).toBool(); }));
}

bool TestTighteningRun::stopRun()
{
    if (m_station->bench().resultsManagerCommands().count(QStringLiteral("SequenceEnded")) == 0) {
        m_sequencer->sltRequestSequenceStop(QStringLiteral("e2e"));
        m_sequencer->setNokComment(QStringLiteral("stopped by the test"));
    }
    return waitForRunEnd();
}

void TestTighteningRun::twoOkTighteningsMakeAnOkRun()
{
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("E2E1"), 1, QStringLiteral("two-screws"), c_serial));
    const int first = tightenWhenFreed(1, { 10.12, 181, true, 0 });
    QVERIFY(first > 0);
    const int second = tightenWhenFreed(2, { 12.07, 203, true, 0 });
    QVERIFY(second > first);
    QVERIFY(waitForRunEnd());
    QCOMPARE(runEnd().value(QStringLiteral("doneOk")), QVariant(true));

    // Each action selected its program and freed the screwdriver for fastening, which was locked again after.
    using W = QuendoController::Write;
    const int program = QuendoController::c_programRegister;
    const int lock = QuendoController::c_lockRegister;
    QVERIFY2(inOrder(m_controller.writes(), { W { program, 1 }, W { lock, 2 }, W { lock, 1 }, W { program, 2 },
                                                W { lock, 2 }, W { lock, 1 } }),
        "program and lock writes out of order");
    QVERIFY(StationTest::waitUntil([&] { return m_controller.lockState() == 1; }, StationTest::c_eventuallyMs));

    // The database is renamed OK once the run closed, with both tightenings as the controller made them.
    const QString database = resultsFile(m_twoScrews, QStringLiteral("O"));
    QVERIFY2(StationTest::waitUntil([&] { return QFileInfo::exists(database); }, StationTest::c_eventuallyMs),
        qPrintable(database));
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 2);
    const QList<QPair<int, int>> expected { { 1012, 181 }, { 1207, 203 } };
    for (int i = 0; i < 2; ++i) {
        const QJsonObject event = events.at(i).toObject();
        QCOMPARE(event.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
        const QJsonObject data = event.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("convertedTorque")).toInt(), expected.at(i).first);
        QCOMPARE(data.value(QStringLiteral("snugTorqueAngle")).toInt(), expected.at(i).second);
        QCOMPARE(data.value(QStringLiteral("presetNo")).toInt(), i + 1);
    }

    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
    // The step was saved without a sequence type: it ran, and was recorded, as a sequential one.
    QCOMPARE(contents.value(QStringLiteral("modes")).toArray(), QJsonArray { QStringLiteral("SEQUENTIAL") });
    // The run values that start empty are empty texts, not NULL.
    const QJsonObject runValueTypes = contents.value(QStringLiteral("runValueTypes")).toObject();
    for (const char *name : { "POLLING_STATE", "COMMENT", "OUTPUT_STATE", "counterDetails", "JOB_DESCRIPTION" })
        QCOMPARE(runValueTypes.value(QLatin1String(name)).toString(), QStringLiteral("text"));

    // The CSV and the PDF report of the run, the PDF rendering to pages with something on them.
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("PDFGenerate")));
    const QString csv = QString(resultsFile(m_twoScrews, QStringLiteral("O"))).replace(QStringLiteral(".sqlite"), QStringLiteral(".csv"));
    QVERIFY2(StationTest::waitUntil([&] { return QFileInfo(csv).size() > 0; }, StationTest::c_eventuallyMs), qPrintable(csv));
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QByteArray lines = csvFile.readAll();
    QVERIFY2(lines.contains("1012") && lines.contains("1207"), lines.constData());
    QDir reports(m_station->bench().reportsSavePath());
    QVERIFY(StationTest::waitUntil([&] { return !reports.entryList({ QStringLiteral("*.pdf") }, QDir::Files).isEmpty(); },
        StationTest::c_eventuallyMs));
    const QString pdf = reports.filePath(reports.entryList({ QStringLiteral("*.pdf") }, QDir::Files).constFirst());
    QTemporaryDir pages;
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), pdf,
                                                 pages.filePath(QStringLiteral("page")) });
    QVERIFY(render.waitForFinished(20000));
    QCOMPARE(render.exitCode(), 0);
    const QStringList rendered = QDir(pages.path()).entryList({ QStringLiteral("page*.png") }, QDir::Files);
    QVERIFY(!rendered.isEmpty());
    for (const QString &name : rendered) {
        const QImage page(pages.filePath(name));
        QVERIFY(!page.isNull());
        bool marked = false;
        for (int y = 0; y < page.height() && !marked; ++y) {
            for (int x = 0; x < page.width() && !marked; ++x)
                marked = page.pixel(x, y) != page.pixel(0, 0);
        }
        QVERIFY2(marked, qPrintable(name));
    }

    // The controller's 10.12 N·m, the same in the database, the CSV file, the report and on the screen.
    const StationTest::TighteningTrail trail = m_station->trailOf(database);
    const QString mismatch
        = StationTest::trailMismatch(trail, QStringLiteral("1012"), QStringLiteral("Prog 1 - C 10.12Nm - A 181°"));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(m_station->actionInfos(),
        (QStringList { QStringLiteral("Prog 1 - C 10.12Nm - A 181°"), QStringLiteral("Prog 2 - C 12.07Nm - A 203°") }));
}

void TestTighteningRun::nokThenRetryIsCounted()
{
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("E2E2"), 1, QStringLiteral("retried"), c_serial));
    QList<int> counters { tightenWhenFreed(1, { 7.5, 95, false, 0 }) };
    QVERIFY(counters.constLast() > 0);
    // The retry runs the retry program, both directions free.
    QVERIFY(StationTest::waitUntil([&] { return m_controller.selectedProgram() == 5; }, StationTest::c_eventuallyMs));
    QVERIFY(StationTest::waitUntil([&] { return m_controller.lockState() == 0; }, StationTest::c_eventuallyMs));
    counters.append(tightenWhenFreed(5, { 10.4, 180, true, 0 }));
    QVERIFY(counters.constLast() > 0);
    counters.append(tightenWhenFreed(2, { 12.0, 200, true, 0 }));
    QVERIFY(counters.constLast() > 0);
    QVERIFY(waitForRunEnd());
    QCOMPARE(runEnd().value(QStringLiteral("doneOk")), QVariant(true));

    const QString database = resultsFile(m_retried, QStringLiteral("O"));
    QVERIFY(StationTest::waitUntil([&] { return QFileInfo::exists(database); }, StationTest::c_eventuallyMs));
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("NOK"));
    QCOMPARE(events.at(1).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    QCOMPARE(events.at(2).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("action")), events.at(1).toObject().value(QStringLiteral("action")));
    QCOMPARE(events.at(1).toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("presetNo")).toInt(), 5);
    // Each event is the controller's own tightening, by its counter.
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject data = events.at(i).toObject().value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("eventCountNo")).toInt(), counters.at(i));
    }
    // The retried action used its one retry, and both actions are done.
    const QJsonArray actions = contents.value(QStringLiteral("actions")).toArray();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("DONE"));
    QCOMPARE(actions.at(0).toObject().value(QStringLiteral("retriesLeft")).toInt(), 0);
    QCOMPARE(actions.at(1).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("DONE"));
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
}

void TestTighteningRun::malformedRepliesAreErrors_data()
{
    StationTest::addMalformedReplyRows();
}

void TestTighteningRun::malformedRepliesAreErrors()
{
    // Once the screwdriver is free, every reading of the tightening result comes back malformed.
    QFETCH(int, fault);
    QFETCH(QString, logged);
    StationTest::LogCapture log;
    QSignalSpy toolsLost(m_sequencer.data(), &Sequencer::sigStepToolsConnectionChanged);
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("E2E1"), 1, QStringLiteral("two-screws"), c_serial));
    QVERIFY(StationTest::waitUntil(
        [&] { return m_controller.readyToTighten(m_requestsSeen, 1) >= 0; }, StationTest::c_eventuallyMs));
    const int served = m_controller.peer().faultsServed();
    m_controller.peer().setFault(Fault(fault), c_readHoldingRegisters, QuendoController::c_eventRegister, -1);
    QVERIFY(StationTest::waitUntil([&] { return m_controller.peer().faultsServed() > served; }, StationTest::c_eventuallyMs));
    QVERIFY(m_controller.tighten({ 10.0, 180, true, 0 }) > 0);

    // The driver refuses each answer and gives the link up; the run stops for its lost tool.
    QVERIFY2(StationTest::waitUntil([&] { return runPausedOrEnded(); }, StationTest::c_eventuallyMs),
        "the run neither ended nor paused");
    QVERIFY2(log.contains(logged), qPrintable(logged));
    QVERIFY(!toolsLost.isEmpty());
    QCOMPARE(okActions(), 0);

    QVERIFY(stopRun());
    QCOMPARE(runEnd().value(QStringLiteral("doneOk")), QVariant(false));
    QVERIFY(!QFileInfo::exists(resultsFile(m_twoScrews, QStringLiteral("O"))));
    const QJsonObject contents = recordedRun(m_twoScrews);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(contents.value(QStringLiteral("events")).toArray().size(), 0);
    const QJsonArray steps = contents.value(QStringLiteral("steps")).toArray();
    QVERIFY(!steps.isEmpty());
    QVERIFY(!steps.contains(QStringLiteral("OK")));
    m_controller.peer().setFault(Fault::None, 0);
    QVERIFY(m_station->waitUntilToolDown());
    QVERIFY(m_station->reconnect());
}

void TestTighteningRun::aControllerRefusalShowsTheOperatorWhy()
{
    // The station's texts, as the program has them.
    const StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(texts.isLoaded());
    // The controller refuses to select the action's program.
    m_controller.peer().setFault(Fault::ExceptionCode, c_writeSingleRegister, QuendoController::c_programRegister, -1);
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("E2E1"), 1, QStringLiteral("two-screws"), c_serial));

    // The action fails, and its line on the production screen says what the controller said.
    const QString shown
        = QStringLiteral("Tool not ready: The device answered with Modbus exception 4 (server device failure)");
    QVERIFY2(StationTest::waitUntil([&] { return !m_station->actionInfos().isEmpty(); }, StationTest::c_eventuallyMs),
        "no action ended");
    QCOMPARE(m_station->actionInfos().constFirst(), shown);
    QCOMPARE(okActions(), 0);
    // The screwdriver was never freed.
    QCOMPARE(m_controller.lockState(), 1);
    m_controller.peer().setFault(Fault::None, 0);
    QVERIFY(stopRun());
    QCOMPARE(runEnd().value(QStringLiteral("doneOk")), QVariant(false));
}

/*
 * A run whose sequence names the report template the station ships,
 * installed into the station's templates folder as the program installs
 * it: its PDF report holds the run's header (company, station, product,
 * serial number, operator, status), the units, one row per result with the
 * action's programs, the values and the verdict, and the company logo,
 * address and footer of the configuration.
 */
void TestTighteningRun::reportComesFromTheShippedTemplate()
{
    // The company as the report-template page stores it, and its logo.
    {
        QWriteLocker locker(&mainConfigurationLock());
        m_station->bench().configuration()->insert(QStringLiteral("templates"),
            QJsonObject { { QStringLiteral("company_logo"), QStringLiteral("logo.png") },
                { QStringLiteral("company_address"), QStringLiteral("Corvel Assembly\n12 Foundry Road") },
                { QStringLiteral("report_footer"), QStringLiteral("Keep this report for ten years") } });
    }
    const auto forgetCompany = qScopeGuard([this] {
        QWriteLocker locker(&mainConfigurationLock());
        m_station->bench().configuration()->remove(QStringLiteral("templates"));
    });
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(QColor(220, 30, 30));
    const QString logoFile = QDir(m_station->bench().rootPath()).filePath(QStringLiteral("logo.png"));
    QVERIFY(logo.save(logoFile));

    // The operator logged in, and what the application hands a launch: the station, the units, the logo.
    QVERIFY(QMetaObject::invokeMethod(m_sequencer.data(), "sltUserNameChanged", Q_ARG(QString, QStringLiteral("Olga"))));
    const QVariantMap launchParameters { { QStringLiteral("systemName"), QStringLiteral("ST-04") },
        { QStringLiteral("units"),
            QVariantList { QVariantMap { { QStringLiteral("Torque unit"), QStringLiteral("Nm") } },
                QVariantMap { { QStringLiteral("Distance unit"), QStringLiteral("mm") } } } },
        { QStringLiteral("company_logo"), logoFile } };
    StationTest::LogCapture log;
    bool found = false;
    m_station->bench().clearCommands();
    QVERIFY(m_sequencer->loadSequence(m_gearbox, c_serial, -1, launchParameters, false, false, found));
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceStarted")));
    QVERIFY(tightenWhenFreed(1, { 7.5, 95, false, 0 }) > 0);
    QVERIFY(tightenWhenFreed(5, { 10.42, 180, true, 0 }) > 0);
    QVERIFY(tightenWhenFreed(2, { 12.07, 203, true, 0 }) > 0);
    QVERIFY(waitForRunEnd());
    QCOMPARE(runEnd().value(QStringLiteral("doneOk")), QVariant(true));

    // The report of the run, and no failure to build it.
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("PDFGenerate")));
    const QDir reports(m_station->bench().reportsSavePath());
    const QStringList pattern { c_serial + QStringLiteral("_GEAR_*.pdf") };
    QVERIFY2(StationTest::waitUntil([&] { return !reports.entryList(pattern, QDir::Files).isEmpty(); },
                 StationTest::c_eventuallyMs),
        qPrintable(reports.entryList().join(QLatin1Char(' '))));
    const QString pdf = reports.filePath(reports.entryList(pattern, QDir::Files).constFirst());
    QVERIFY(StationTest::waitUntil([&] { return QFileInfo(pdf).size() > 0; }));
    QCOMPARE(log.count(QStringLiteral("Sequencer_Failure_to_build_PDF_report")), 0);
    // The report the run's end names to the plant (MQTT, the HTTP API) is the file made.
    QCOMPARE(QFileInfo(runEnd().value(QStringLiteral("reportFilename")).toString()).fileName(), QFileInfo(pdf).fileName());

    const QString text = pdfText(pdf);
    for (const QString &expected : QStringList {
             // The run's header: the company, the station, the product, the operator, the verdict.
             QStringLiteral("Corvel Assembly"), QStringLiteral("12 Foundry Road"), QStringLiteral("Tightening report"),
             QStringLiteral("Station: ST-04"), QStringLiteral("Result: OK"), QStringLiteral("Serial number: ") + c_serial,
             QStringLiteral("Product: gearbox-cover"), QStringLiteral("Sequence: gearbox-cover (GEAR, version 1)"),
             QStringLiteral("Operator: Olga"), QStringLiteral("Line: Line 1"),
             // The units of the run.
             QStringLiteral("Torque unit: Nm"), QStringLiteral("Distance unit: mm"),
             // Every result: the action's programs, the values the controller sent (the torque in N·m), the verdict.
             QStringLiteral("Screw-1"), QStringLiteral("Screw-2"), QStringLiteral("Program: 1, Retry program: 5, Retries: 1"),
             QStringLiteral("Program: 2, Retry program: 0, Retries: 0"), QStringLiteral("Torque: 7.50"),
             QStringLiteral("Torque: 10.42"), QStringLiteral("Torque: 12.07"),
             QStringLiteral("Angle: 203"), QStringLiteral("NOK"),
             // The footer of the configuration and the page numbers.
             QStringLiteral("Keep this report for ten years"), QStringLiteral("Page 1 / 1") })
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
    // The results in the order they were made: the NOK, its retry, the second screw.
    const int nok = text.indexOf(QStringLiteral("Torque: 7.50"));
    const int retry = text.indexOf(QStringLiteral("Torque: 10.42"));
    const int second = text.indexOf(QStringLiteral("Torque: 12.07"));
    QVERIFY2(nok < retry && retry < second, qPrintable(text));

    // The company logo in the top-left corner of the first page.
    const QImage page = firstPage(pdf, 50);
    QVERIFY(!page.isNull());
    const int mm = qRound(50 / 25.4);
    QVERIFY(reddish(page, QRect(10 * mm, 10 * mm, 40 * mm, 22 * mm)) > 100);
}

void TestTighteningRun::quickResumeTightensWhatIsLeft()
{
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("E2E1"), 1, QStringLiteral("two-screws"), c_serial));
    const int first = tightenWhenFreed(1, { 10.12, 181, true, 0 });
    QVERIFY(first > 0);
    BusCommandLog &results = m_station->bench().resultsManagerCommands();
    QVERIFY(results.waitFor(QStringLiteral("EndAction")));

    // The operator pauses and goes on at once: the step's instance is
    // still there, and must not fasten the first screw again.
    DGuiSequence *run = m_sequencer->currentSequence();
    QVERIFY(run);
    run->pause();
    QCOMPARE(run->getSequenceStatus(), QStringLiteral("paused"));
    run->resume();
    QCOMPARE(run->getSequenceStatus(), QStringLiteral("inProgress"));

    const int second = tightenWhenFreed(2, { 12.07, 203, true, 0 });
    QVERIFY2(second > first, "the second screw was not freed after the resume");
    QVERIFY(waitForRunEnd());
    QCOMPARE(runEnd().value(QStringLiteral("doneOk")), QVariant(true));
    QCOMPARE(results.count(QStringLiteral("StepResumed")), 1);

    const QList<quint16> programs = m_controller.writesTo(QuendoController::c_programRegister);
    QCOMPARE(programs.count(1), 1);

    const QString database = resultsFile(m_twoScrews, QStringLiteral("O"));
    QVERIFY2(StationTest::waitUntil([&] { return QFileInfo::exists(database); }, StationTest::c_eventuallyMs),
        qPrintable(database));
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 2);
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject data = events.at(i).toObject().value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("presetNo")).toInt(), i + 1);
    }
    const QJsonArray actions = contents.value(QStringLiteral("actions")).toArray();
    QCOMPARE(actions.size(), 2);
    for (const QJsonValue &action : actions)
        QCOMPARE(action.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("DONE"));
}

void TestTighteningRun::lostControllerFailsTheRun()
{
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("E2E1"), 1, QStringLiteral("two-screws"), c_serial));
    QVERIFY(tightenWhenFreed(1, { 10.12, 181, true, 0 }) > 0);
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("EndAction")));

    // The controller goes away after the first action: its sockets close, nothing answers any more.
    m_controller.stop();
    const pDElement tool = m_station->bench().manager().manager()->getElement(m_station->toolId());
    QVERIFY(tool);
    QVERIFY2(StationTest::waitUntil([&] { return runPausedOrEnded(); }, StationTest::c_eventuallyMs),
        "the run neither ended nor paused");

    QVERIFY(stopRun());
    QCOMPARE(runEnd().value(QStringLiteral("doneOk")), QVariant(false));
    QVERIFY(!QFileInfo::exists(resultsFile(m_twoScrews, QStringLiteral("O"))));
    // The first action's result stays in the run's database.
    const QJsonObject contents = recordedRun(m_twoScrews);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt(), 1012);
    // Only the first action ended OK; the second, cut off, is not done, and no step is OK.
    QCOMPARE(okActions(), 1);
    const QJsonArray actions = contents.value(QStringLiteral("actions")).toArray();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("DONE"));
    QVERIFY(actions.at(1).toObject().value(QStringLiteral("status")).toString() != QStringLiteral("DONE"));
    const QJsonArray steps = contents.value(QStringLiteral("steps")).toArray();
    QVERIFY(!steps.isEmpty());
    QVERIFY(!steps.contains(QStringLiteral("OK")));
}

QTEST_MAIN(TestTighteningRun)
#include "tst_tightening_run.moc"
