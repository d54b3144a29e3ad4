#include "headless_station.h"
#include "run_database.h"

#include <sequencer/controller/lib_sequencer.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/log_capture.h>
#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QtTest>

using StationTest::HeadlessStation;

namespace {

const QString c_serial = QStringLiteral("SN0043");
const QUuid c_ezTesterDevicePlugin(QStringLiteral("{022e20c5-5578-49c1-b6f6-8af66c395ed1}"));
const QUuid c_ezTesterToolPlugin(QStringLiteral("{95a076e0-ab9b-44ef-96eb-5c12ceee25fa}"));
// More than 30 bytes, so the device hands it on, yet no result line: the tool logs it.
const QByteArray c_probe("EZTESTER PROBE, NO RESULT LINE HERE\r\n");
const QString c_probeLogged = QStringLiteral("ERROR: listen EZ tester data frame does not match expected format");

//! A result line of the tester as it prints it on its serial output.
QByteArray resultLine(const QByteArray &counter, const QByteArray &torque)
{
    return counter + "  " + torque + " N.m = 0.42  10:15 28Dec26\r\n";
}

} // namespace

/*
 * A production run of a headless station whose tightening step drives the
 * EzTester tool on its EzTester device on the serial driver, the tester
 * played by the test on a pseudo-terminal: once the station has freed the
 * tool on each program, the tester prints its result line, and the run's
 * results database holds both results as the tool judged them against the
 * device's presets.
 */
class TestEzTesterRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void twoResultsInsideTheirPresetsMakeAnOkRun();

private:
    //! Whether the tool is free on the virtual preset \a program.
    bool freedOn(uint program) const;
    //! Waits until the tool is free on \a program and listening down to the port, then prints \a line.
    bool printWhenFreed(uint program, int count, const QByteArray &line);
    int endedActions() const;

    QScopedPointer<HeadlessStation> m_station;
    StationTest::SerialDeviceLink m_link;
    QSharedPointer<Sequencer> m_sequencer;
    QString m_sequence;
};

void TestEzTesterRun::initTestCase()
{
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    m_station.reset(new HeadlessStation);
    const StationTest::ToolChain chain {
        { StationTest::SerialDeviceLink::driverPluginId(), QStringLiteral("SER1"), m_link.elementSettings() },
        // The tester's presets, in whole torque units, live on the device.
        { c_ezTesterDevicePlugin, QStringLiteral("EZD1"),
            { { "presets",
                QVariantMap { { "2", QVariantMap { { "torqueMin", 10 }, { "torqueMax", 13 } } },
                    { "3", QVariantMap { { "torqueMin", 20 }, { "torqueMax", 25 } } } } } } },
        { c_ezTesterToolPlugin, QStringLiteral("EZ1"), { { "parameters", QVariantMap { { "serialNumber", "EZ-7" } } } } },
        { QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_eztester"),
            QStringLiteral("plgn_tool_eztester"), QStringLiteral("plgn_step_tightening") },
    };
    QVERIFY(m_station->loadPlugins(chain.pluginTargets));
    QVERIFY(m_link.start());
    QVERIFY(m_station->addChain(chain));
    m_sequence = m_station->saveTighteningSequence(QStringLiteral("EZT1"), QStringLiteral("two-results"),
        { HeadlessStation::Action { 2, 0, 0 }, HeadlessStation::Action { 3, 0, 0 } });
    QVERIFY(!m_sequence.isEmpty());
    m_sequencer = m_station->createSequencer();
    QVERIFY(m_sequencer);
}

void TestEzTesterRun::cleanupTestCase()
{
    if (m_sequencer && m_sequencer->currentSequence())
        m_sequencer->abort();
    if (m_sequencer)
        m_station->destroySequencer(m_sequencer);
    m_station.reset();
    StationTest::setReportTemplateSource(QString());
}

bool TestEzTesterRun::freedOn(uint program) const
{
    DAbstractPlugin *tool = m_station->bench().manager().instanceOf(m_station->toolId());
    if (!tool)
        return false;
    bool freed = false;
    // The tool's state lives on its own thread.
    QMetaObject::invokeMethod(tool,
        [&] {
            freed = !tool->getProperty(QStringLiteral("lock"), true).toBool()
                && tool->getProperty(QStringLiteral("virtualPresetNo")).toUInt() == program;
        },
        Qt::BlockingQueuedConnection);
    return freed;
}

int TestEzTesterRun::endedActions() const
{
    return m_station->bench().resultsManagerCommands().count(QStringLiteral("EndAction"));
}

bool TestEzTesterRun::printWhenFreed(uint program, int count, const QByteArray &line)
{
    if (!StationTest::waitUntil([&] { return freedOn(program); }, StationTest::c_eventuallyMs))
        return false;
    // A line the driver hands to no listener is lost: the probe, which makes no
    // result, is printed until the tool has heard one.
    StationTest::LogCapture log;
    if (!m_link.probeUntil(c_probe, [&] { return log.contains(c_probeLogged); }))
        return false;
    // The result line is printed once: the tester has no tag to tell a repeat.
    return m_link.terminal().write(line)
        && StationTest::waitUntil([&] { return endedActions() >= count; }, StationTest::c_eventuallyMs);
}

void TestEzTesterRun::twoResultsInsideTheirPresetsMakeAnOkRun()
{
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("EZT1"), 1, QStringLiteral("two-results"), c_serial));
    // 12.34 N·m, as the tester prints it.
    QVERIFY(printWhenFreed(2, 1, resultLine("0001", "12.34")));
    QVERIFY(printWhenFreed(3, 2, resultLine("0002", "25.00")));

    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceEnded"), 1,
        StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));

    // The run's database, renamed OK once the run closed, holds both results as the tool judged them.
    const QStringList parts = m_sequence.split(QLatin1Char('_'));
    const QString database = QDir(m_station->bench().resultsSavePath())
                                 .filePath(QStringLiteral("%1_%2_%3_%4_O.sqlite")
                                               .arg(c_serial, parts.value(0), parts.value(1), parts.value(2)));
    QVERIFY2(StationTest::waitUntil([&] { return QFileInfo::exists(database); }, StationTest::c_eventuallyMs),
        qPrintable(database));
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 2);
    const QList<QPair<int, int>> expected { { 1234, 2 }, { 2500, 3 } };
    for (int i = 0; i < 2; ++i) {
        const QJsonObject event = events.at(i).toObject();
        QCOMPARE(event.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
        const QJsonObject data = event.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("convertedTorque")).toDouble(), double(expected.at(i).first));
        QCOMPARE(data.value(QStringLiteral("presetNo")).toInt(), expected.at(i).second);
        QCOMPARE(data.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("EZ-7"));
    }
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });

    // The first result's torque, the same in the database, the CSV file, the report and on the screen.
    const StationTest::TighteningTrail trail = m_station->trailOf(database);
    const QString mismatch
        = StationTest::trailMismatch(trail, QStringLiteral("1234"), QStringLiteral("Prog 2 - C 12.34Nm - A 0°"));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(trail.report.contains(QStringLiteral("unit: N.m")), qPrintable(trail.report));
    QCOMPARE(m_station->actionInfos(),
        (QStringList { QStringLiteral("Prog 2 - C 12.34Nm - A 0°"), QStringLiteral("Prog 3 - C 25Nm - A 0°") }));
}

QTEST_MAIN(TestEzTesterRun)
#include "tst_eztester_run.moc"
