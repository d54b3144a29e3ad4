#include "headless_station.h"
#include "malformed_replies.h"
#include "quendo_controller.h"
#include "run_database.h"

#include <d_gui_sequence.h>
#include <d_plugins_manager.h>
#include <lib_sequencer.h>
#include <log_capture.h>
#include <wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using StationTest::BusCommandLog;
using StationTest::HeadlessStation;
using StationTest::QuendoController;
using Fault = StationTest::ModbusTcpPeer::Fault;

namespace {

const QString c_serial = QStringLiteral("SN0001");
constexpr quint8 c_readHoldingRegisters = 3;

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
};

void TestTighteningRun::initTestCase()
{
    m_controller.setPreset(1, 10.0, 0);
    m_controller.setPreset(2, 12.0, 0);
    m_controller.setPreset(5, 10.5, 0);
    QVERIFY(m_controller.start());
    // The report shows each result's values, as a plant's template does.
    StationTest::useRunReportTemplate(StationTest::valuesReportTemplate());
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins());
    QVERIFY(m_station->addQuendoScrewdriver(m_controller.port(), QuendoController::deviceConfiguration()));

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
    StationTest::useRunReportTemplate(StationTest::defaultRunReportTemplate());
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
    QVERIFY(m_station->reconnect());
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
