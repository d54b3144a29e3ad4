#include "headless_station.h"
#include "run_database.h"

#include <sequencer/controller/lib_sequencer.h>
#include <station/common/d_notification_item.h>
#include <station/workplace/workspace/workspace.h>
#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <station/shell/station_shipped_data.h>
#include <test_support/free_ports.h>
#include <test_support/log_capture.h>
#include <test_support/openprotocol/open_protocol_controller.h>
#include <test_support/station_texts.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using StationTest::HeadlessStation;
using StationTest::LogCapture;
using StationTest::OpenProtocolController;

namespace {

const QString c_toolName = QStringLiteral("N1");
using Result = OpenProtocolController::Result;

//! A result of \a tighteningId, OK or not OK for a torque above its limit.
Result tightening(qint64 tighteningId, bool ok = true)
{
    Result result;
    result.tighteningId = tighteningId;
    result.tighteningStatus = ok ? 1 : 0;
    result.torqueStatus = ok ? 1 : 2;
    result.torque = ok ? 1234 : 1890;
    return result;
}

} // namespace

/*
 * Production runs of a headless station whose tightening step drives the
 * STANLEY nutrunner through the STANLEY device and the Open Protocol
 * driver, against the project's controller simulator made to behave as
 * real controllers do: it holds one result subscription per connection,
 * goes down for a while and comes back (in another revision of the
 * communication start), lacks the optional list and preset uploads,
 * does not hold a program, sends frames that do not fit their layout, and
 * sends several results, even alike, for one screw. Every result it is
 * acknowledged for is in the run's database or refused with a log line,
 * and the run goes on.
 */
class TestOpenProtocolRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void aControllerDownForAWhileIsReachedAgain_data();
    void aControllerDownForAWhileIsReachedAgain();
    void aNokAndItsRetrySentAlikeAreBothStored();
    void resultsSentTogetherAreStoredOrRefused();
    void aControllerWithoutTheOptionalUploadsTightens();
    void aProgramTheControllerDoesNotHoldIsNamed();
    void framesThatDoNotFitTheirLayoutAreRefused();
    void aNotOkTighteningKeepsItsCause();

private:
    //! Waits until the step enabled the spindle (one more MID 0043 than \a enablesSeen) with a subscription standing.
    bool waitUntilFreed(int enablesSeen);
    int enables() const { return m_controller.framesOf(43).size(); }
    bool push(const Result &result) { return m_controller.pushSubscribed(OpenProtocolController::resultFrame(result)); }
    bool waitForActionsEnded(int count);
    bool waitForRunEnd();
    //! Ends a run that waits for a rework, as its operator does.
    bool stopRun();
    //! The events the run of \a sequence for \a serial stored once \a count are in, oldest first.
    QJsonArray storedEvents(const QString &serial, const QString &sequence, int count);
    //! Whether the controller's last tool command is a disable (MID 0042).
    bool lastToolCommandLocks() const;

    OpenProtocolController m_controller;
    quint16 m_port = 0;
    QScopedPointer<HeadlessStation> m_station;
    QSharedPointer<Sequencer> m_sequencer;
    QString m_threeBolts;
    QString m_retried;
    QString m_oneBolt;
    QString m_program9;
    QString m_shippedReport;
};

void TestOpenProtocolRun::initTestCase()
{
    // The operator's texts as the program has them.
    QVERIFY(StationTest::installStationTexts(QStringLiteral("en_GB")));
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    m_port = StationTest::freeStationPort();
    QVERIFY(m_port != 0);
    QVERIFY(m_controller.start(m_port));
    m_controller.setSubscriptionsHeld(true);
    // The controller holds the jobs 1, 5 and 7 and the parameter sets 1, 4 and 5.
    m_controller.script(30, { OpenProtocolController::frame(31, "03010507") });
    m_controller.script(38, { OpenProtocolController::frame(5, "0038") });
    m_controller.script(10, { OpenProtocolController::frame(11, "003001004005") });
    m_controller.script(12, { OpenProtocolController::parameterSetFixture() });
    m_controller.script(40, { OpenProtocolController::toolDataFixture() });

    m_station.reset(new HeadlessStation);
    const StationTest::ToolChain chain = StationTest::stanleyNutrunnerChain(m_port, c_toolName);
    QVERIFY(m_station->loadPlugins(chain.pluginTargets));
    QVERIFY(m_station->addChain(chain));
    using Action = HeadlessStation::Action;
    // The report the station ships, as a plant prints it; given while the templates folder holds none.
    const QString templates = m_station->bench().templatesPath();
    QCOMPARE(StationShippedData().installDefaultTemplate(templates), QStringLiteral("default_report.lrxml"));
    StationTest::setReportTemplateSource(QDir(templates).filePath(QStringLiteral("default_report.lrxml")));
    m_shippedReport = m_station->saveTighteningSequence(QStringLiteral("OPN"), QStringLiteral("nok-bolt"), { Action { 1, 0, 0 } });
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    m_threeBolts = m_station->saveTighteningSequence(
        QStringLiteral("OP3"), QStringLiteral("three-bolts"), { Action { 1, 0, 0 }, Action { 1, 0, 0 }, Action { 1, 0, 0 } });
    m_retried = m_station->saveTighteningSequence(
        QStringLiteral("OP4"), QStringLiteral("retried-bolt"), { Action { 1, 1, 1 }, Action { 1, 0, 0 } });
    m_oneBolt = m_station->saveTighteningSequence(QStringLiteral("OP1"), QStringLiteral("one-bolt"), { Action { 1, 0, 0 } });
    m_program9 = m_station->saveTighteningSequence(QStringLiteral("OP9"), QStringLiteral("job-nine"), { Action { 9, 0, 0 } });
    for (const QString &sequence : { m_threeBolts, m_retried, m_oneBolt, m_program9, m_shippedReport })
        QVERIFY(!sequence.isEmpty());
}

void TestOpenProtocolRun::init()
{
    m_controller.clearFrames();
    m_sequencer = m_station->createSequencer();
    QVERIFY(m_sequencer);
}

void TestOpenProtocolRun::cleanup()
{
    if (m_sequencer && m_sequencer->currentSequence())
        m_sequencer->abort();
    m_station->destroySequencer(m_sequencer);
    m_station->bench().clearResultsFolders();
}

void TestOpenProtocolRun::cleanupTestCase()
{
    m_station.reset();
    StationTest::setReportTemplateSource(QString());
}

bool TestOpenProtocolRun::waitUntilFreed(int enablesSeen)
{
    return StationTest::waitUntil(
        [&] { return enables() > enablesSeen && m_controller.isSubscribed(); }, 2 * StationTest::c_eventuallyMs);
}

bool TestOpenProtocolRun::waitForActionsEnded(int count)
{
    return m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("EndAction"), count,
        StationTest::c_eventuallyMs);
}

bool TestOpenProtocolRun::waitForRunEnd()
{
    return m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceEnded"), 1,
        StationTest::c_eventuallyMs);
}

bool TestOpenProtocolRun::stopRun()
{
    if (m_station->bench().resultsManagerCommands().count(QStringLiteral("SequenceEnded")) == 0) {
        m_sequencer->sltRequestSequenceStop(QStringLiteral("e2e"));
        m_sequencer->setNokComment(QStringLiteral("stopped by the test"));
    }
    return waitForRunEnd();
}

QJsonArray TestOpenProtocolRun::storedEvents(const QString &serial, const QString &sequence, int count)
{
    const QStringList folders { m_station->bench().resultsLoadPath(), m_station->bench().resultsSavePath() };
    const QJsonObject contents = StationTest::waitForRunRecords(
        [&] { return StationTest::findRunDatabase(folders, serial, sequence); },
        [count](const QJsonObject &run) { return run.value(QStringLiteral("events")).toArray().size() >= count; },
        StationTest::c_eventuallyMs);
    return contents.value(QStringLiteral("events")).toArray();
}

bool TestOpenProtocolRun::lastToolCommandLocks() const
{
    const QList<OpenProtocolController::Frame> frames = m_controller.frames();
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        if (it->mid == 42 || it->mid == 43)
            return it->mid == 42;
    }
    return false;
}

void TestOpenProtocolRun::aControllerDownForAWhileIsReachedAgain_data()
{
    QTest::addColumn<int>("downMs");
    QTest::addColumn<QList<int>>("revisionsBack");
    // A controller that reboots: its port refuses connections for 10 s.
    QTest::newRow("down 10 s") << 10000 << QList<int>();
    // One that comes back after an update speaking revision 6 only (error 98 to the others).
    QTest::newRow("back in revision 6") << 3000 << QList<int> { 6 };
}

void TestOpenProtocolRun::aControllerDownForAWhileIsReachedAgain()
{
    QFETCH(int, downMs);
    QFETCH(QList<int>, revisionsBack);
    const QString serial = QStringLiteral("PART-DOWN-%1").arg(downMs);
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("OP3"), 1, QStringLiteral("three-bolts"), serial));
    QVERIFY(waitUntilFreed(0));
    QVERIFY(push(tightening(101)));
    QVERIFY(waitForActionsEnded(1));
    QVERIFY(waitUntilFreed(1));

    // The controller goes while the station waits for the second bolt.
    m_controller.stop();
    QElapsedTimer down;
    down.start();
    // The device's status item says that the station tries to connect it.
    DNotificationItem *item = nullptr;
    for (const QSharedPointer<DNotificationItem> &entry : m_station->workspace()->notificationsModel()->m_items) {
        if (entry && entry->objectId() == m_station->deviceId())
            item = entry.data();
    }
    QVERIFY(item);
    QVERIFY(StationTest::waitUntil([&] { return !item->isConnected(); }, StationTest::c_eventuallyMs));
    QVERIFY2(StationTest::waitUntil([&] { return item->itemInfo() == QLatin1String("trying to connect"); },
                 StationTest::c_eventuallyMs),
        qPrintable(item->itemInfo()));
    StationTest::waitUntil([&] { return down.elapsed() >= downMs; }, downMs + 1000);
    QCOMPARE(item->itemInfo(), QStringLiteral("trying to connect"));
    const int accepted = m_controller.acceptedClients();
    m_controller.setStartRevisions(revisionsBack, 98);
    QVERIFY(m_controller.start(m_port));
    QVERIFY2(StationTest::waitUntil([&] { return m_controller.acceptedClients() > accepted; }, 2 * StationTest::c_eventuallyMs),
        "the station did not try the controller again");

    // Back, the step goes on: the subscription made again, the spindle enabled for the second bolt.
    const int before = enables();
    QVERIFY2(waitUntilFreed(before), "the run did not go on once the controller was back");
    if (!revisionsBack.isEmpty())
        QCOMPARE(m_controller.framesOf(1).constLast().revision, 6);
    QTRY_VERIFY_WITH_TIMEOUT(item->isConnected() && item->itemInfo().isEmpty(), StationTest::c_eventuallyMs);
    QVERIFY(push(tightening(102)));
    QVERIFY(waitForActionsEnded(2));
    QVERIFY(waitUntilFreed(before + 1));
    QVERIFY(push(tightening(103)));
    QVERIFY(waitForRunEnd());
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    m_controller.setStartRevisions({});

    // Three tightenings, three numbers that never repeat, each with the controller's own id.
    const QJsonArray events = storedEvents(serial, m_threeBolts, 3);
    QCOMPARE(events.size(), 3);
    qint64 previous = -1;
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject data = events.at(i).toObject().value(QStringLiteral("data")).toObject();
        const qint64 count = data.value(QStringLiteral("eventCountNo")).toVariant().toLongLong();
        QVERIFY2(count > previous, qPrintable(QString::number(count)));
        previous = count;
        QCOMPARE(data.value(QStringLiteral("tighteningId")).toInt(), 101 + i);
    }
}

void TestOpenProtocolRun::aNokAndItsRetrySentAlikeAreBothStored()
{
    LogCapture log;
    const QString serial = QStringLiteral("PART-RETRY");
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("OP4"), 1, QStringLiteral("retried-bolt"), serial));
    QVERIFY(waitUntilFreed(0));
    // A controller that sends the retry's result as it sent the first one, to the byte.
    QVERIFY(push(tightening(0, false)));
    QVERIFY(waitUntilFreed(1));
    QVERIFY(push(tightening(0, false)));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(62).size(), 2, StationTest::c_eventuallyMs);

    // Both are stored, the retry used up, and the tool is not left free after the result it was freed for.
    const QJsonArray events = storedEvents(serial, m_retried, 2);
    QCOMPARE(events.size(), 2);
    for (const QJsonValue &event : events)
        QCOMPARE(event.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("NOK"));
    QVERIFY(StationTest::waitUntil([&] { return lastToolCommandLocks(); }, StationTest::c_eventuallyMs));
    QVERIFY(stopRun());
}

void TestOpenProtocolRun::resultsSentTogetherAreStoredOrRefused()
{
    LogCapture log;
    const QString serial = QStringLiteral("PART-BURST");
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("OP3"), 1, QStringLiteral("three-bolts"), serial));
    QVERIFY(waitUntilFreed(0));
    // Three results in one write for the first bolt.
    QByteArray frames;
    for (const qint64 id : { 301, 302, 303 })
        frames += OpenProtocolController::resultFrame(tightening(id)) + '\0';
    m_controller.writeRaw(frames);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(62).size(), 3, StationTest::c_eventuallyMs);
    QVERIFY(waitForActionsEnded(1));
    // The first is the bolt's; each other one is refused in the log, by the controller's id.
    QVERIFY(StationTest::waitUntil(
        [&] { return log.count(QStringLiteral("WARNING: A result of the tool is not stored")) == 2; },
        StationTest::c_eventuallyMs));
    for (const char *id : { "tighteningId = 302", "tighteningId = 303" })
        QCOMPARE(log.count(QLatin1String(id)), 1);

    // The tool was locked after the bolt's result, and freed again for the next bolt only.
    QVERIFY(waitUntilFreed(1));
    QCOMPARE(m_controller.framesOf(42).size(), 1);
    QVERIFY(push(tightening(304)));
    QVERIFY(waitForActionsEnded(2));
    QVERIFY(waitUntilFreed(2));
    QVERIFY(push(tightening(305)));
    QVERIFY(waitForRunEnd());
    const QJsonArray events = storedEvents(serial, m_threeBolts, 3);
    QList<int> ids;
    for (const QJsonValue &event : events)
        ids.append(event.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("tighteningId")).toInt());
    QCOMPARE(ids, (QList<int> { 301, 304, 305 }));
}

void TestOpenProtocolRun::aControllerWithoutTheOptionalUploadsTightens()
{
    // The job list and the parameter set uploads are optional: this controller answers "unknown MID".
    for (const int mid : { 30, 10, 12 })
        m_controller.setUnknown(mid);
    const QString serial = QStringLiteral("PART-NOLIST");
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("OP1"), 1, QStringLiteral("one-bolt"), serial));
    QVERIFY2(waitUntilFreed(0), "the tool was not freed");
    // The job is selected directly, and the controller's acceptance decides.
    QCOMPARE(m_controller.framesOf(38).size(), 1);
    QCOMPARE(m_controller.framesOf(38).first().data, QByteArray("01"));
    QVERIFY(lastToolCommandLocks() == false);
    QVERIFY(push(tightening(401)));
    QVERIFY(waitForRunEnd());
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    QCOMPARE(storedEvents(serial, m_oneBolt, 1).size(), 1);
    for (const int mid : { 30, 10, 12 })
        m_controller.setUnknown(mid, false);
}

void TestOpenProtocolRun::aProgramTheControllerDoesNotHoldIsNamed()
{
    LogCapture log;
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("OP9"), 1, QStringLiteral("job-nine"), QStringLiteral("PART-9")));
    // The action fails, its line saying which program the controller lacks; the spindle was never freed.
    QVERIFY2(StationTest::waitUntil([&] { return !m_station->actionInfos().isEmpty(); }, StationTest::c_eventuallyMs),
        "no action ended");
    QCOMPARE(m_station->actionInfos().constFirst(), QStringLiteral("Tool not ready: the controller does not hold program 9"));
    QCOMPARE(log.count(QStringLiteral("ERROR: The controller does not hold program 9 (it holds: 1, 5, 7)")), 1);
    QCOMPARE(m_controller.framesOf(38).size(), 0);
    QCOMPARE(m_controller.framesOf(43).size(), 0);
    QVERIFY(stopRun());
}

void TestOpenProtocolRun::framesThatDoNotFitTheirLayoutAreRefused()
{
    LogCapture log;
    // A job list whose entries are no numbers: the job is selected directly.
    m_controller.script(30, { OpenProtocolController::frame(31, "03xx0507") });
    const QString serial = QStringLiteral("PART-GARBLED");
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("OP1"), 1, QStringLiteral("one-bolt"), serial));
    QVERIFY(waitUntilFreed(0));
    QCOMPARE(m_controller.framesOf(38).size(), 1);

    // A result of 37 bytes: no torque, no angle, no verdict. It is acknowledged, logged with its bytes, not stored.
    const QByteArray cut = OpenProtocolController::frame(61, OpenProtocolController::resultFrame(tightening(501)).mid(20, 17), 1, 1);
    QVERIFY(m_controller.pushSubscribed(cut));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller.framesOf(62).size(), 1, StationTest::c_eventuallyMs);
    QVERIFY(StationTest::waitUntil(
        [&] { return log.count(QStringLiteral("does not fit the layout of that MID and is refused")) >= 2; },
        StationTest::c_eventuallyMs));
    QVERIFY(log.contains(QString::fromLatin1(cut.left(11))));
    // The action's line says that the controller's answer could not be read, and the action waits on.
    DGuiSequence *run = m_sequencer->currentSequence();
    QVERIFY(run);
    QTRY_COMPARE_WITH_TIMEOUT(run->getCurrentStep()->getActions()->m_items.value(0)->getProperty(QStringLiteral("info")),
        QStringLiteral("The controller's answer could not be read"), StationTest::c_eventuallyMs);
    QCOMPARE(m_station->bench().resultsManagerCommands().count(QStringLiteral("EndAction")), 0);

    // The tightening again, read this time, ends the run.
    QVERIFY(push(tightening(502)));
    QVERIFY(waitForRunEnd());
    const QJsonArray events = storedEvents(serial, m_oneBolt, 1);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("tighteningId")).toInt(),
        502);
    m_controller.script(30, { OpenProtocolController::frame(31, "03010507") });
}

void TestOpenProtocolRun::aNotOkTighteningKeepsItsCause()
{
    const QString serial = QStringLiteral("PART-NOK");
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("OPN"), 1, QStringLiteral("nok-bolt"), serial));
    QVERIFY(waitUntilFreed(0));
    Result result = tightening(601, false);
    result.timeStamp = "2026-05-06:07:08:09";
    QVERIFY(push(result));
    QVERIFY(waitForActionsEnded(1));

    // What the controller said of it is stored beside its values.
    const QJsonArray events = storedEvents(serial, m_shippedReport, 1);
    QCOMPARE(events.size(), 1);
    const QJsonObject data = events.first().toObject().value(QStringLiteral("data")).toObject();
    QCOMPARE(data.value(QStringLiteral("tighteningId")).toInt(), 601);
    QCOMPARE(data.value(QStringLiteral("controllerTime")).toString(), QStringLiteral("2026-05-06:07:08:09"));
    QCOMPARE(data.value(QStringLiteral("torqueStatus")).toInt(), 2);
    QCOMPARE(data.value(QStringLiteral("angleStatus")).toInt(), 1);
    QCOMPARE(data.value(QStringLiteral("nokCause")).toString(), QStringLiteral("Torque high"));
    QCOMPARE(data.value(QStringLiteral("convertedTorque")).toInt(), 1890);
    // The production screen says why.
    QCOMPARE(m_station->actionInfos(), QStringList { QStringLiteral("Prog 1 - C 18.9 Nm - A 190° - Torque high") });
    QVERIFY(StationTest::waitUntil([&] { return lastToolCommandLocks(); }, StationTest::c_eventuallyMs));

    // The report says why too.
    QVERIFY(stopRun());
    QString database;
    QVERIFY(StationTest::waitUntil([&] {
        database = StationTest::findRunDatabase({ m_station->bench().resultsSavePath() }, serial, m_shippedReport);
        return !database.isEmpty() && QFileInfo::exists(m_station->reportOf(database));
    }, StationTest::c_eventuallyMs));
    const QString report = StationTest::pdfText(m_station->reportOf(database)).simplified();
    QVERIFY2(report.contains(QStringLiteral("NOK cause: Torque high")), qPrintable(report));
}

QTEST_MAIN(TestOpenProtocolRun)
#include "tst_open_protocol_run.moc"
