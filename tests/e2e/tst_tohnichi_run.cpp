#include "headless_station.h"
#include "run_database.h"

#include <sequencer/controller/lib_sequencer.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/serial_link/serial_device_link.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QtTest>

using StationTest::HeadlessStation;

namespace {

const QString c_serial = QStringLiteral("SN0042");
const QUuid c_mfdPlugin(QStringLiteral("{b06e4dad-4aaf-44d9-b28f-3ecdcc92e588}"));
const QUuid c_fdToolPlugin(QStringLiteral("{096728da-2b76-4df7-8f77-e0a4585135cb}"));

//! A torque-only click of the wrench WR-01, told apart from others by its tag.
QByteArray click(const QByteArray &torque, const QByteArray &tag)
{
    return "FDD,01," + torque + ",N.m,WR-01,x," + tag + "\r\n";
}

} // namespace

/*
 * A production run of a headless station whose tightening step drives the
 * Tohnichi FD wrench tool on its MFD receiver on the serial driver, the
 * receiver played by the test on a pseudo-terminal: the test clicks the
 * wrench once the station has freed it, reads the verdict the wrench is
 * shown, and finds the run in its results database.
 */
class TestTohnichiRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void twoClicksInsideTheirPresetsMakeAnOkRun();

private:
    //! Whether the tool has freed the wrench on the virtual preset \a program.
    bool freedOn(uint program) const;
    //! Waits until the wrench is freed on \a program, then clicks \a line until the step took result \a count.
    bool clickWhenFreed(uint program, int count, const QByteArray &line);
    int endedActions() const;
    QByteArray readWritten(int size);

    QScopedPointer<HeadlessStation> m_station;
    StationTest::SerialDeviceLink m_link;
    QSharedPointer<Sequencer> m_sequencer;
    QString m_sequence;
};

void TestTohnichiRun::initTestCase()
{
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    m_station.reset(new HeadlessStation);
    const StationTest::ToolChain chain {
        { StationTest::SerialDeviceLink::driverPluginId(), QStringLiteral("SER1"), m_link.elementSettings() },
        { c_mfdPlugin, QStringLiteral("MFD1"),
            // The element file keeps the presets in a section of their own.
            { { "presets",
                QVariantMap { { "2", QVariantMap { { "torqueMin", 10 }, { "torqueMax", 12 } } },
                    { "3", QVariantMap { { "torqueMin", 20 }, { "torqueMax", 25 } } } } } } },
        { c_fdToolPlugin, QStringLiteral("FD1"),
            { { "parameters", QVariantMap { { "serial", "WR-01" }, { "serialNumber", "TW-7" } } } } },
        { QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_device_tohnichi_mfd"),
            QStringLiteral("plgn_tool_tohnichi_fd"), QStringLiteral("plgn_step_tightening") },
    };
    QVERIFY(m_station->loadPlugins(chain.pluginTargets));
    QVERIFY(m_link.start());
    QVERIFY(m_station->addChain(chain));
    m_sequence = m_station->saveTighteningSequence(QStringLiteral("TOH1"), QStringLiteral("two-clicks"),
        { HeadlessStation::Action { 2, 0, 0 }, HeadlessStation::Action { 3, 0, 0 } });
    QVERIFY(!m_sequence.isEmpty());
    m_sequencer = m_station->createSequencer();
    QVERIFY(m_sequencer);
}

void TestTohnichiRun::cleanupTestCase()
{
    if (m_sequencer && m_sequencer->currentSequence())
        m_sequencer->abort();
    if (m_sequencer)
        m_station->destroySequencer(m_sequencer);
    m_station.reset();
    StationTest::setReportTemplateSource(QString());
}

bool TestTohnichiRun::freedOn(uint program) const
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

int TestTohnichiRun::endedActions() const
{
    return m_station->bench().resultsManagerCommands().count(QStringLiteral("EndAction"));
}

bool TestTohnichiRun::clickWhenFreed(uint program, int count, const QByteArray &line)
{
    if (!StationTest::waitUntil([&] { return freedOn(program); }, StationTest::c_eventuallyMs))
        return false;
    // A click the driver has not heard yet is clicked again: the tag makes it one result.
    return m_link.probeUntil(line, [&] { return endedActions() >= count; });
}

QByteArray TestTohnichiRun::readWritten(int size)
{
    QByteArray written;
    StationTest::waitUntil([&] {
        written += m_link.terminal().readAvailable();
        return written.size() >= size;
    });
    return written + m_link.terminal().readAvailable();
}

void TestTohnichiRun::twoClicksInsideTheirPresetsMakeAnOkRun()
{
    QVERIFY(m_station->launch(*m_sequencer, QStringLiteral("TOH1"), 1, QStringLiteral("two-clicks"), c_serial));
    // 10.12 N·m: 1012 hundredths, where 10.12 × 100.0 falls just short of 1012.
    QVERIFY(clickWhenFreed(2, 1, click("10.12", "0001")));
    QCOMPARE(readWritten(9), QByteArray("AT168,0\r\n"));
    QVERIFY(clickWhenFreed(3, 2, click("22.5", "0002")));
    QCOMPARE(readWritten(9), QByteArray("AT168,0\r\n"));

    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(QStringLiteral("SequenceEnded"), 1,
        StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));

    // The run's database, renamed OK once the run closed, holds both clicks as the tool judged them.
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
    const QList<QPair<int, int>> expected { { 1012, 2 }, { 2250, 3 } };
    for (int i = 0; i < 2; ++i) {
        const QJsonObject event = events.at(i).toObject();
        QCOMPARE(event.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
        const QJsonObject data = event.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("convertedTorque")).toInt(), expected.at(i).first);
        QCOMPARE(data.value(QStringLiteral("presetNo")).toInt(), expected.at(i).second);
    }
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });

    // The first click's torque, the same in the database, the CSV file, the report and on the screen.
    const StationTest::TighteningTrail trail = m_station->trailOf(database);
    const QString mismatch
        = StationTest::trailMismatch(trail, QStringLiteral("1012"), QStringLiteral("Prog 2 - C 10.12Nm - A 0°"));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(trail.report.contains(QStringLiteral("range: 10 - 12")), qPrintable(trail.report));
    QCOMPARE(m_station->actionInfos(),
        (QStringList { QStringLiteral("Prog 2 - C 10.12Nm - A 0°"), QStringLiteral("Prog 3 - C 22.5Nm - A 0°") }));
}

QTEST_MAIN(TestTohnichiRun)
#include "tst_tohnichi_run.moc"
