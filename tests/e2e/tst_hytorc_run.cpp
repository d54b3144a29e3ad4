#include "headless_station.h"
#include "run_database.h"

#include <test_support/hytorc_peer/hytorc_tool_emulator.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using StationTest::HeadlessStation;
using StationTest::HytorcToolEmulator;
using StationTest::SerialDeviceLink;

namespace {

const QUuid c_serialDriverId(QStringLiteral("{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}"));
const QUuid c_hytorcDeviceId(QStringLiteral("{4b2d6999-ab8e-4a72-bfb0-c962b68e7bda}"));
const QUuid c_hytorcToolId(QStringLiteral("{258717e9-6fbb-4524-9657-5b7b2319d989}"));
const QString c_toolName = QStringLiteral("HY-T1");
const QString c_partSerial = QStringLiteral("PART0001");

//! An entry of an element's "parameters" as the element file lists them.
QVariantMap parameter(const QString &id, const QVariant &value)
{
    return { { "id", id }, { "name", id }, { "value", value }, { "visibility", "public" } };
}

QVariantMap firstReply(const QSharedPointer<StationTest::Exchange> &exchange)
{
    if (!StationTest::waitUntil([&] { return exchange->ended(); }) || exchange->replies.isEmpty())
        return {};
    return exchange->replies.first();
}

} // namespace

/*
 * A production run of a headless station from the sequencer through the
 * tightening step, the HYTORC tool, the HYTORC device and the serial
 * driver to the HYTORC tool emulator on a pseudo-terminal, and back into
 * the run's results database. The test plays the tool and its operator:
 * once the station has selected the action's job profile and freed the
 * tool, the tool sends its tightening event.
 *
 * The device has no Bluetooth address, so the tool's own start-up stops
 * at its address check and never reaches the Bluetooth programs; the test
 * switches the driver to the line as the connection would and has the
 * device list the tool's profiles.
 */
class TestHytorcRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aToolTighteningMakesAnOkRun();

private:
    QString runDatabase(const QString &sequence) const;

    SerialDeviceLink m_link;
    std::unique_ptr<HytorcToolEmulator> m_tool;
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
};

void TestHytorcRun::initTestCase()
{
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins({ QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_hytorc"),
        QStringLiteral("plgn_tool_hytorc"), QStringLiteral("plgn_step_tightening") }));
    QVERIFY(m_link.start());
    m_tool = std::make_unique<HytorcToolEmulator>(m_link.terminal());

    const QString usbPath = m_link.driverParameters().value("parameters").toMap().value("usbPath").toString();
    const StationTest::ToolChain chain {
        { c_serialDriverId, QStringLiteral("Serial1"), { { "parameters", QVariantList { parameter("usbPath", usbPath) } } } },
        { c_hytorcDeviceId, QStringLiteral("Hytorc1"), {} },
        { c_hytorcToolId, c_toolName,
            { { "parameters",
                QVariantList { parameter("serialNumber", "HY-0042"), parameter("validityDate", "2027-12-31") } } } },
        { QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_hytorc"), QStringLiteral("plgn_tool_hytorc"),
            QStringLiteral("plgn_step_tightening") } };
    QVERIFY(m_station->addChain(chain));

    // What the Bluetooth connection does once the tool is bound: the driver reopens raw, every listening fed.
    const QVariantMap changed = firstReply(m_station->sendToDriver(QStringLiteral("changeDevicePath"),
        { { "devicePath", m_link.terminal().slaveName() }, { "rawMode", true }, { "parallelListening", true } }));
    QCOMPARE(changed.value("results").toMap().value("doneOk"), QVariant(true));

    m_tool->setReply("GET JOBS PROFILE",
        { HytorcToolEmulator::replyPayload({ "GET JOBS PROFILE" }, { "P1,TQ,NM,10", "P2,TQ,NM,20", "P3,TQ,NM,12.5,30" }) });
    const QVariantMap listed = firstReply(m_station->sendToDevice(QStringLiteral("listProgram")));
    QCOMPARE(listed.value("cmd_success"), QVariant(true));
    QCOMPARE(listed.value("programList").toList().size(), 3);

    // Freeing and locking the tool are the device's Bluetooth-side commands.
    const QVariantMap unlocked = firstReply(m_station->sendToDevice(QStringLiteral("setLock"), { { "lock", false } }));
    QCOMPARE(unlocked.value("cmd_success"), QVariant(true));

    m_sequence = m_station->saveTighteningSequence(
        QStringLiteral("HY1"), QStringLiteral("one-hytorc-screw"), { HeadlessStation::Action { 3, 0, 0 } });
    QVERIFY(!m_sequence.isEmpty());
}

void TestHytorcRun::cleanupTestCase()
{
    StationTest::setReportTemplateSource(QString());
    m_station.reset();
}

QString TestHytorcRun::runDatabase(const QString &sequence) const
{
    return StationTest::findRunDatabase(
        { m_station->bench().resultsLoadPath(), m_station->bench().resultsSavePath() }, c_partSerial, sequence);
}

void TestHytorcRun::aToolTighteningMakesAnOkRun()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    m_tool->clear();
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("HY1"), 1, QStringLiteral("one-hytorc-screw"), c_partSerial));

    // The step selects the action's profile on the tool, then frees the tool.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<HytorcToolEmulator::Frame> commands = m_tool->commandFrames();
        return commands.size() >= 2;
    }));
    const QList<HytorcToolEmulator::Frame> commands = m_tool->commandFrames();
    QCOMPARE(commands.at(0).payload, QByteArray("SET JOBS PROFILE\r\nP3,TQ,NM,12.5,30,0,RH\r\n"));
    QVERIFY(commands.at(1).payload.startsWith("SET FLAGS OPEN_PROTOCOL"));
    // Both answers were acknowledged.
    QVERIFY(m_tool->waitForAcks(2));
    // Once the tool is free, the tool plug-in's listening opens. A probe
    // message too short to be a record is sent until a listening
    // acknowledges it; then the operator tightens, and the tool sends its
    // event once.
    int acksBefore = -1;
    QVERIFY(StationTest::waitUntil([&] {
        const int acks = m_tool->ackFrames().size();
        if (acksBefore >= 0 && acks > acksBefore)
            return true;
        if (m_link.terminal().unreadBytes() == 0) {
            acksBefore = acks;
            m_tool->sendEvent("SET EVENT LOG,probe\r\n");
        }
        return false;
    }));
    QVERIFY(m_tool->sendEvent("SET EVENT LOG2026-12-28,10:11:12,4,J3,P3,TQ,x,y,31,z,NM,T,w,OK,12.5\r\n"));
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(
        QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));

    // Read once the run is closed: until then its last results may still be on their way to the file.
    const QString database = m_station->closedRunDatabase(c_partSerial, m_sequence);
    QVERIFY(!database.isEmpty());
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    const QJsonObject recorded = events.first().toObject();
    QCOMPARE(recorded.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    const QJsonObject data = recorded.value(QStringLiteral("data")).toObject();
    QCOMPARE(data.value(QStringLiteral("presetNo")).toInt(), 3);
    QCOMPARE(data.value(QStringLiteral("progId")).toInt(), 3);
    QCOMPARE(data.value(QStringLiteral("convertedTorque")).toInt(), 1250);
    QCOMPARE(data.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("HY-0042"));
    QCOMPARE(data.value(QStringLiteral("toolName")).toString(), c_toolName);
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });

    // The tool's 12.5 N·m, the same in the database, the CSV file, the report and on the screen.
    const StationTest::TighteningTrail trail = m_station->trailOf(runDatabase(m_sequence));
    const QString summary = QStringLiteral("Prog 3 - C 12.5Nm - A 31°");
    const QString mismatch = StationTest::trailMismatch(trail, QStringLiteral("1250"), summary);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(trail.report.contains(QStringLiteral("abstract: ") + summary), qPrintable(trail.report));
    QCOMPARE(m_station->actionInfos(), QStringList { summary });

    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestHytorcRun)
#include "tst_hytorc_run.moc"
