#include "headless_station.h"
#include "run_database.h"

#include <haitor_emulator.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using HaitorTest::HaitorEmulator;
using StationTest::HeadlessStation;
using StationTest::SerialDeviceLink;

namespace {

const QUuid c_haitorDeviceId(QStringLiteral("{b3b68306-268a-4bce-b400-9f7c133e4cef}"));
const QUuid c_norbarToolId(QStringLiteral("{0b4346b0-40e8-4b15-bf9a-52189d73900e}"));
const QString c_toolName = QStringLiteral("NB-T1");
const QString c_partSerial = QStringLiteral("PART0001");
const QByteArray c_reading = "RE:F:12.5,C,OK,35,OK,4,OK\r\n";

//! An entry of an element's "parameters" as the element file lists them.
QVariantMap parameter(const QString &id, const QVariant &value)
{
    return { { "id", id }, { "name", id }, { "value", value }, { "visibility", "public" } };
}

} // namespace

/*
 * A production run of a headless station from the sequencer through the
 * tightening step, the Norbar tool, the Haitor device and the serial
 * driver to a Norbar wrench behind its radio module on a pseudo-terminal
 * (the emulator of the Haitor device's tests), and back into the run's
 * results database. The station's "init" brings the wrench up through the
 * device: serial number, radio connection, program list, start-up
 * dialogue, keep-alive. The test then plays the operator's tightening.
 */
class TestNorbarRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aWrenchReadingMakesAnOkRun();

private:
    //! The results database of the run of \a sequence, wherever it is and whatever its status.
    QString runDatabase(const QString &sequence) const;

    SerialDeviceLink m_link;
    std::unique_ptr<HaitorEmulator> m_wrench;
    QScopedPointer<HeadlessStation> m_station;
    QString m_sequence;
};

void TestNorbarRun::initTestCase()
{
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins({ QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_haitor"),
        QStringLiteral("plgn_tool_norbar"), QStringLiteral("plgn_step_tightening") }));
    QVERIFY(m_link.start());
    m_wrench = std::make_unique<HaitorEmulator>(m_link.terminal());
    m_wrench->addModule("A1:B2:C3:D4:E5:F6", "SN123", "-61");
    m_wrench->setPrograms({ "OK:UNT0,TRQ25,ANG30,NUM1", "OK:UNT0,TRQ40,ANG0,NUM1" });

    const QString usbPath = m_link.driverParameters().value("parameters").toMap().value("usbPath").toString();
    const StationTest::ToolChain chain {
        { SerialDeviceLink::driverPluginId(), QStringLiteral("Serial1"),
            { { "parameters", QVariantList { parameter("usbPath", usbPath) } } } },
        { c_haitorDeviceId, QStringLiteral("Haitor1"), { { "parameters", QVariantList { parameter("serialId", "SN123") } } } },
        { c_norbarToolId, c_toolName,
            { { "parameters",
                QVariantList { parameter("serialNumber", "NB-0042"), parameter("validityDate", "2027-12-31") } } } },
        { QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_haitor"), QStringLiteral("plgn_tool_norbar"),
            QStringLiteral("plgn_step_tightening") } };
    QVERIFY(m_station->addChain(chain));
    // The station's "init" brought the wrench up: connected over the radio, programs read, set up.
    const QByteArrayList initLines { "ATS", "ATH", "ATD A1B2C3D4E5F6", "IDLE", "TR:C", "TR:N", "TR:C", "TR:N", "TR:C",
        "DT:1", "SC:TL:2", "RE:1" };
    QVERIFY(m_wrench->waitForLines(initLines.size()));
    QCOMPARE(m_wrench->lines().mid(0, initLines.size()), initLines);

    // A Haitor station's driver hands every listening the whole link.
    auto parallel = m_station->sendToDriver(QStringLiteral("setParallelListening"),
        { { QStringLiteral("parallelListening"), true } });
    QVERIFY(StationTest::waitUntil([&] { return !parallel->replies.isEmpty(); }));

    m_sequence = m_station->saveTighteningSequence(
        QStringLiteral("NB1"), QStringLiteral("one-norbar-screw"), { HeadlessStation::Action { 1, 0, 0 } });
    QVERIFY(!m_sequence.isEmpty());
}

void TestNorbarRun::cleanupTestCase()
{
    m_station.reset();
    StationTest::setReportTemplateSource(QString());
}

QString TestNorbarRun::runDatabase(const QString &sequence) const
{
    const QString run
        = c_partSerial + QLatin1Char('_') + sequence.section(QLatin1Char('_'), 0, 2) + QStringLiteral("_*.sqlite");
    for (const QString &folder : { m_station->bench().resultsLoadPath(), m_station->bench().resultsSavePath() }) {
        const QStringList found = QDir(folder).entryList({ run }, QDir::Files);
        if (!found.isEmpty())
            return QDir(folder).filePath(found.constFirst());
    }
    return QString();
}

void TestNorbarRun::aWrenchReadingMakesAnOkRun()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    const int before = m_wrench->lines().size();
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("NB1"), 1, QStringLiteral("one-norbar-screw"), c_partSerial));

    // The step selects program 1 on the wrench (current after the listing was 2).
    QVERIFY(StationTest::waitUntil([&] { return m_wrench->lines().mid(before).contains("TR:C"); }));
    QCOMPARE(m_wrench->lines().mid(before, 2), (QByteArrayList { "IDLE", "TR:C" }));

    // The operator tightens. The tool's listening opens after the program is set, out of sight of the
    // wrench: the reading is given again each time the driver has taken it, until the run has ended.
    QVERIFY(m_link.probeUntil(c_reading, [&] {
        return m_station->bench().resultsManagerCommands().count(QStringLiteral("SequenceEnded")) > 0;
    }));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));
    // Locked again once the action was done.
    QVERIFY(StationTest::waitUntil([&] { return m_wrench->lines().mid(before + 2).contains("DT:1"); }));

    // The run's database holds the wrench's reading as the tool judged it.
    // Read once the run is closed: until then its last results may still be on their way to the file.
    const QString database = m_station->closedRunDatabase(c_partSerial, m_sequence);
    QVERIFY(!database.isEmpty());
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QVERIFY(!events.isEmpty());
    for (const QJsonValue &value : events) {
        const QJsonObject event = value.toObject();
        QCOMPARE(event.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
        const QJsonObject data = event.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("presetNo")).toInt(), 1);
        QCOMPARE(data.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("NB-0042"));
        QCOMPARE(data.value(QStringLiteral("toolName")).toString(), c_toolName);
    }
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });
    const QJsonArray actions = contents.value(QStringLiteral("actions")).toArray();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().toObject().value(QStringLiteral("status")).toString(), QStringLiteral("DONE"));
    // The reading given again and again is one tightening: it has the wrench's one number.
    QCOMPARE(events.size(), 1);

    // The wrench's 12.5 N·m, the same in the database, the CSV file, the report and on the screen.
    const StationTest::TighteningTrail trail = m_station->trailOf(runDatabase(m_sequence));
    const QString summary = QStringLiteral("Prog 1 - C 12.5Nm - A 35°");
    const QString mismatch = StationTest::trailMismatch(trail, QStringLiteral("1250"), summary);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(trail.report.contains(QStringLiteral("abstract: ") + summary), qPrintable(trail.report));
    QCOMPARE(m_station->actionInfos(), QStringList { summary });

    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestNorbarRun)
#include "tst_norbar_run.moc"
