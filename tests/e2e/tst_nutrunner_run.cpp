#include "headless_station.h"
#include "run_database.h"

#include <sequencer/controller/lib_sequencer.h>
#include <test_support/openprotocol/open_protocol_controller.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using StationTest::HeadlessStation;
using StationTest::OpenProtocolController;

namespace {

const QString c_partSerial = QStringLiteral("PART0061");
const QString c_toolName = QStringLiteral("N1");
// One source, two programs: the nutrunner on the STANLEY device or on the generic Open Protocol one.
#ifdef STATION_OP_GENERIC_DEVICE
constexpr StationTest::OpenProtocolDevice c_device = StationTest::OpenProtocolDevice::Generic;
#else
constexpr StationTest::OpenProtocolDevice c_device = StationTest::OpenProtocolDevice::Stanley;
#endif

} // namespace

/*
 * A production run of a headless station whose tightening step drives the
 * STANLEY nutrunner through its controller device (the STANLEY one, or the
 * generic Open Protocol one) and the Open Protocol driver, the controller played on 127.0.0.1: once the step has
 * selected the job and enabled the spindle, the controller pushes its last tightening result (MID 0061, 12.34 N·m,
 * 190°), and the run's outputs hold it.
 */
class TestNutrunnerRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aPushedResultReachesEveryOutput();

private:
    QScopedPointer<HeadlessStation> m_station;
    OpenProtocolController m_controller;
    QString m_sequence;
};

void TestNutrunnerRun::initTestCase()
{
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    QVERIFY(m_controller.start());
    // The controller holds the jobs 1, 5 and 7 and the parameter sets 1, 4 and 5.
    m_controller.script(30, { OpenProtocolController::frame(31, "03010507") });
    m_controller.script(38, { OpenProtocolController::frame(5, "0038") });
    m_controller.script(18, { OpenProtocolController::frame(5, "0018") });
    m_controller.script(10, { OpenProtocolController::frame(11, "003001004005") });
    m_controller.script(12, { OpenProtocolController::parameterSetFixture() });
    m_controller.script(60, { OpenProtocolController::frame(5, "0060") });
    m_controller.script(63, { OpenProtocolController::frame(5, "0063") });
    m_controller.script(40, { OpenProtocolController::toolDataFixture() });
    m_controller.script(42, { OpenProtocolController::frame(5, "0042") });
    m_controller.script(43, { OpenProtocolController::frame(5, "0043") });

    m_station.reset(new HeadlessStation);
    const StationTest::ToolChain chain = StationTest::stanleyNutrunnerChain(m_controller.port(), c_toolName, c_device);
    QVERIFY(m_station->loadPlugins(chain.pluginTargets));
    QVERIFY(m_station->addChain(chain));
    m_sequence = m_station->saveTighteningSequence(
        QStringLiteral("OP1"), QStringLiteral("one-bolt"), { HeadlessStation::Action { 1, 0, 0 } });
    QVERIFY(!m_sequence.isEmpty());
}

void TestNutrunnerRun::cleanupTestCase()
{
    m_station.reset();
    StationTest::setReportTemplateSource(QString());
}

void TestNutrunnerRun::aPushedResultReachesEveryOutput()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    QVERIFY(m_station->launch(*sequencer, QStringLiteral("OP1"), 1, QStringLiteral("one-bolt"), c_partSerial));

    // The step selects the job (the STANLEY device) or the parameter set (the generic one),
    // subscribes to the results and enables the spindle.
    const int selection = c_device == StationTest::OpenProtocolDevice::Stanley ? 38 : 18;
    QVERIFY(StationTest::waitUntil(
        [&] {
            return !m_controller.framesOf(selection).isEmpty() && !m_controller.framesOf(60).isEmpty()
                && !m_controller.framesOf(43).isEmpty();
        },
        2 * StationTest::c_eventuallyMs));
    m_controller.push(OpenProtocolController::lastResultFixture());
    QVERIFY(m_station->bench().resultsManagerCommands().waitFor(
        QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(m_station->bench().resultsManagerCommands().last(QStringLiteral("SequenceEnded")).value("doneOk"),
        QVariant(true));

    const QString database = m_station->closedRunDatabase(c_partSerial, m_sequence);
    QVERIFY(!database.isEmpty());
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(contents.value(QStringLiteral("events")).toArray().size(), 1);

    // The controller's 001234 hundredths, the same in the database, the CSV file, the report and on the screen.
    const StationTest::TighteningTrail trail = m_station->trailOf(database);
    const QString summary = QStringLiteral("Prog 1 - C 12.34Nm - A 190°");
    const QString mismatch = StationTest::trailMismatch(trail, QStringLiteral("1234"), summary);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(trail.report.contains(QStringLiteral("snugTorqueAngle: 190")), qPrintable(trail.report));
    QCOMPARE(m_station->actionInfos(), QStringList { summary });

    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestNutrunnerRun)
#include "tst_nutrunner_run.moc"
