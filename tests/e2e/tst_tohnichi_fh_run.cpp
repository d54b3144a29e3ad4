#include "headless_station.h"
#include "run_database.h"

#include <sequencer/controller/lib_sequencer.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QtTest>

using StationTest::HeadlessStation;

namespace {

const QString c_serial = QStringLiteral("SN0043");
const QUuid c_mfhPlugin(QStringLiteral("{d922a011-b2ce-452f-9f8f-c53ddc181615}"));
const QUuid c_fhToolPlugin(QStringLiteral("{7036c10a-3f58-4087-b765-cb8f0fb8af60}"));

} // namespace

/*
 * A production run of a headless station whose tightening step drives the
 * Tohnichi FH click wrench on its MFH receiver on the serial driver, the
 * receiver played by the test on a pseudo-terminal. The wrench's line
 * carries its verdict only; the torque of an OK click is the wrench's
 * break point, set on the tool as a decimal number.
 */
class TestTohnichiFhRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aClickAtTheBreakPointReachesEveryOutput();

private:
    //! Whether the tool has freed the wrench.
    bool freed() const;

    QScopedPointer<HeadlessStation> m_station;
    StationTest::SerialDeviceLink m_link;
    QString m_sequence;
};

void TestTohnichiFhRun::initTestCase()
{
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    m_station.reset(new HeadlessStation);
    const StationTest::ToolChain chain {
        { StationTest::SerialDeviceLink::driverPluginId(), QStringLiteral("SER1"), m_link.elementSettings() },
        { c_mfhPlugin, QStringLiteral("MFH1"), {} },
        { c_fhToolPlugin, QStringLiteral("FH1"),
            { { "parameters",
                QVariantMap { { "serial", "WR-07" }, { "serialNumber", "TW-8" }, { "3digit_id_ok", "101" },
                    { "3digit_id_nok", "102" }, { "breakPoint", 12.34 } } } } },
        { QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_tohnichi_mfh"),
            QStringLiteral("plgn_tool_tohnichi_fh"), QStringLiteral("plgn_step_tightening") },
    };
    QVERIFY(m_station->loadPlugins(chain.pluginTargets));
    QVERIFY(m_link.start());
    QVERIFY(m_station->addChain(chain));
    m_sequence = m_station->saveTighteningSequence(
        QStringLiteral("TOH2"), QStringLiteral("one-click"), { HeadlessStation::Action { 1, 0, 0 } });
    QVERIFY(!m_sequence.isEmpty());
}

void TestTohnichiFhRun::cleanupTestCase()
{
    m_station.reset();
    StationTest::setReportTemplateSource(QString());
}

bool TestTohnichiFhRun::freed() const
{
    DAbstractPlugin *tool = m_station->bench().manager().instanceOf(m_station->toolId());
    if (!tool)
        return false;
    bool free = false;
    // The tool's state lives on its own thread.
    QMetaObject::invokeMethod(
        tool, [&] { free = !tool->getProperty(QStringLiteral("lock"), true).toBool(); }, Qt::BlockingQueuedConnection);
    return free;
}

void TestTohnichiFhRun::aClickAtTheBreakPointReachesEveryOutput()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("TOH2"), 1, QStringLiteral("one-click"), c_serial));
    QVERIFY(StationTest::waitUntil([&] { return freed(); }, StationTest::c_eventuallyMs));
    // A click the driver has not heard yet is clicked again; the step takes one.
    QVERIFY(m_link.probeUntil("H,101,WR-07\r\n",
        [&] { return m_station->bench().resultsManagerCommands().count(QStringLiteral("EndAction")) >= 1; }));
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(
        QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));

    const QString database = m_station->closedRunDatabase(c_serial, m_sequence);
    QVERIFY(!database.isEmpty());
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(contents.value(QStringLiteral("events")).toArray().size(), 1);

    // The break point 12.34 N·m: 1234 hundredths in the database, the CSV file and the report, 12.34 on the screen.
    const StationTest::TighteningTrail trail = m_station->trailOf(database);
    const QString summary = QStringLiteral("Status: OK,  Break point: 12.34Nm");
    const QString mismatch = StationTest::trailMismatch(trail, QStringLiteral("1234"), summary);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(m_station->actionInfos(), QStringList { summary });

    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestTohnichiFhRun)
#include "tst_tohnichi_fh_run.moc"
