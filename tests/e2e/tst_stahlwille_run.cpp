#include "headless_station.h"
#include "run_database.h"

#include <sequencer/controller/lib_sequencer.h>
#include <test_support/serial_link/serial_device_link.h>
#include <stahlwille_timings.h>
#include <test_support/wait_helpers.h>
#include <wrench_simulator.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

using StationTest::HeadlessStation;
using StationTest::SerialDeviceLink;

namespace {

const QUuid c_serialDriverId(QStringLiteral("{eb7283e6-7f4e-4168-b7dc-6e3d5d1cbe59}"));
const QUuid c_stahlwilleDeviceId(QStringLiteral("{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}"));
const QUuid c_stahlwilleToolId(QStringLiteral("{f6b55182-10b3-49d0-9ac8-c82e08611dd2}"));
const QString c_toolName = QStringLiteral("SW-T1");
const QString c_partSerial = QStringLiteral("PART0001");
const QByteArray c_wrenchSerial("SW1");
const QByteArray c_noNewSaved = c_wrenchSerial + "no new saved";

//! An entry of an element's "parameters" as the element file lists them.
QVariantMap parameter(const QString &id, const QVariant &value)
{
    return { { "id", id }, { "name", id }, { "value", value }, { "visibility", "public" } };
}

/*!
 * A result line of the wrench (15 fields) with the key \a key and the
 * verdict \a verdict: the wrench writes torques in thousandths of a
 * newton-metre, as it takes them in its program frames, and angles in
 * tenths of a degree. 12.34 N·m (target 12, tolerance 0.5), 35.2°.
 */
QByteArray resultLine(const QByteArray &key, const QByteArray &verdict)
{
    return "R1,12340,12000,500,-500,352,300,50,-50,x," + key + "," + verdict + ",Mode A,Click,NM";
}

} // namespace

/*
 * A production run of a headless station from the sequencer through the
 * tightening step, the Stahlwille tool, the Stahlwille device and the
 * serial driver to a wrench on a pseudo-terminal, and back into the run's
 * results database. The test plays the wrench and its operator: once the
 * station has set the program and freed the wrench, the wrench hands out
 * its tightening at the next poll.
 */
class TestStahlwilleRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aWrenchTighteningMakesAnOkRun();

private:
    //! The results database of the run of \a sequence, wherever it is and whatever its status.
    QString runDatabase(const QString &sequence) const;

    SerialDeviceLink m_link;
    std::unique_ptr<StahlwilleTest::WrenchSimulator> m_wrench;
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
    std::optional<StationTimings::Override> m_slowChecks;
};

void TestStahlwilleRun::initTestCase()
{
    // One connection query must be enough however slow the machine.
    m_slowChecks.emplace(
        StationTimings::Override::Entries { { StahlwilleDevice::Timings::checkInterval, StationTest::c_eventuallyMs } });
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins({ QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_stahlwille"),
        QStringLiteral("plgn_tool_stahlwille"), QStringLiteral("plgn_step_tightening") }));
    QVERIFY(m_link.start());
    m_wrench = std::make_unique<StahlwilleTest::WrenchSimulator>(m_link.terminal(), c_wrenchSerial);
    m_wrench->setAnswer("GDS", { c_noNewSaved });

    const QVariantMap presets { { "3",
        QVariantMap { { "targetTorque", 12 }, { "startTorque", 5 }, { "angle", 30 }, { "torqueTol", 1 },
            { "angleTol", 5 }, { "priority", "torque" } } } };
    // The station's element file lists each element's parameters; the device adds what its driver needs.
    const QString usbPath = m_link.driverParameters().value("parameters").toMap().value("usbPath").toString();
    const StationTest::ToolChain chain {
        { c_serialDriverId, QStringLiteral("Serial1"), { { "parameters", QVariantList { parameter("usbPath", usbPath) } } } },
        { c_stahlwilleDeviceId, QStringLiteral("Stahlwille1"), { { "presets", presets } } },
        { c_stahlwilleToolId, c_toolName,
            { { "parameters",
                QVariantList { parameter("serial", QString::fromLatin1(c_wrenchSerial)),
                    parameter("serialNumber", "SW-0042"), parameter("validityDate", "2027-12-31") } } } },
        { QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_stahlwille"),
            QStringLiteral("plgn_tool_stahlwille"), QStringLiteral("plgn_step_tightening") } };
    QVERIFY(m_station->addChain(chain));
    // The station's "init" made the wrench ready: checked through its serial, reset and locked.
    QVERIFY(m_wrench->received().startsWith("SW1BAT\rSW1DEL\rSW1LCK\r"));

    m_sequence = m_station->saveTighteningSequence(
        QStringLiteral("SW1"), QStringLiteral("one-wrench-screw"), { HeadlessStation::Action { 3, 0, 0 } });
    QVERIFY(!m_sequence.isEmpty());
}

void TestStahlwilleRun::cleanupTestCase()
{
    StationTest::setReportTemplateSource(QString());
    m_station.reset();
    m_slowChecks.reset();
}

QString TestStahlwilleRun::runDatabase(const QString &sequence) const
{
    return StationTest::findRunDatabase(
        { m_station->bench().resultsLoadPath(), m_station->bench().resultsSavePath() }, c_partSerial, sequence);
}

void TestStahlwilleRun::aWrenchTighteningMakesAnOkRun()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    m_wrench->clearReceived();
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("SW1"), 1, QStringLiteral("one-wrench-screw"), c_partSerial));

    // The step sets the action's program and frees the wrench, and the tool's listening polls it.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<QByteArray> frames = m_wrench->frames();
        return frames.contains("SW1UCK") && frames.mid(frames.indexOf("SW1UCK")).contains("SW1GDS");
    }));
    const QList<QByteArray> frames = m_wrench->frames();
    QVERIFY(std::any_of(frames.cbegin(), frames.cend(), [](const QByteArray &frame) { return frame.startsWith("SW1STA,"); }));

    // The operator tightens: the wrench hands out the result at the next poll.
    m_wrench->setAnswer("GDS", { resultLine("3001", "ok") });
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(
        QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    m_wrench->setAnswer("GDS", { c_noNewSaved });
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    // Locked again once the action was done.
    QVERIFY(StationTest::waitUntil([&] {
        const QList<QByteArray> after = m_wrench->frames();
        return after.lastIndexOf("SW1LCK") > after.indexOf("SW1UCK");
    }));

    // The run's database holds the wrench's tightening as the tool relayed it.
    QJsonObject contents;
    QVERIFY(StationTest::waitUntil([&] {
        const QString database = runDatabase(m_sequence);
        contents = database.isEmpty() ? QJsonObject() : StationTest::inspectRunDatabase(database);
        return !contents.value(QStringLiteral("steps")).toArray().isEmpty();
    }));
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    const QJsonObject event = events.first().toObject();
    QCOMPARE(event.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    const QJsonObject data = event.value(QStringLiteral("data")).toObject();
    QCOMPARE(data.value(QStringLiteral("presetNo")).toInt(), 3);
    QCOMPARE(data.value(QStringLiteral("timestamp")).toInt(), 3001);
    QCOMPARE(data.value(QStringLiteral("eventStatus")).toString(), QStringLiteral("OK"));
    QCOMPARE(data.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("SW-0042"));
    QCOMPARE(data.value(QStringLiteral("toolName")).toString(), c_toolName);
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
    const QJsonArray actions = contents.value(QStringLiteral("actions")).toArray();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().toObject().value(QStringLiteral("status")).toString(), QStringLiteral("DONE"));

    // The one torque, in hundredths of a newton-metre wherever a number is
    // kept, in newton-metres wherever a person reads it: the same in the
    // database, the CSV file, the report and on the production screen.
    const QString database = runDatabase(m_sequence);
    QVERIFY(database.endsWith(QLatin1String("_O.sqlite")));
    const StationTest::TighteningTrail trail = m_station->trailOf(database);
    const QString summary = QStringLiteral("Prog 3 - C 12.34Nm - A 35.2°");
    const QString mismatch = StationTest::trailMismatch(trail, QStringLiteral("1234"), summary);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(trail.report.contains(QStringLiteral("abstract: ") + summary), qPrintable(trail.report));
    QCOMPARE(m_station->actionInfos(), QStringList { summary });

    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestStahlwilleRun)
#include "tst_stahlwille_run.moc"
