// The station program run by an operator's system: a run launched through
// the application's launch handshake, the way a remote command launches
// it, on the real plug-ins against a Quendo controller on 127.0.0.1; the
// run's results database; and a SIGTERM in the middle of a run.
#include <controller_simulation/quendo_controller.h>
#include "quendo_station_files.h"
#include "run_database.h"
#include <station/shell/tests/process/station_folder.h>

#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

using StationTest::ProgramOutput;
using ControllerSimulation::QuendoController;
using StationTest::StationFolder;
namespace QuendoStation = StationTest::QuendoStation;

namespace {

const QString c_serial = QStringLiteral("SNPROC0001");
const QString c_ready = QStringLiteral("harness: ready to launch");
const QString c_valid = QStringLiteral("harness: launch valid");
const QString c_started = QStringLiteral("harness: sequence started");
const QString c_refused = QStringLiteral("harness: launch invalid");

/*!
 * The harness program on a station of its own: the built plug-ins in its
 * plug-in folder and its configuration in folders the development file
 * names, an element file with the Quendo chain on the test's controller,
 * and the sequence to launch in the station's internal storage.
 */
class LaunchStation
{
public:
    LaunchStation()
        : m_folder(StationTest::buildPath(QStringLiteral(HARNESS_FILE)))
    {
    }

    bool prepare(quint16 controllerPort, const QList<QuendoStation::TighteningAction> &actions)
    {
        if (!m_folder.isValid())
            return false;
        const QJsonObject development {
            { QStringLiteral("configDirPath"), configurationPath() },
            { QStringLiteral("pluginsPaths"), QJsonArray { pluginsPath() } },
        };
        m_baseName = QuendoStation::saveTighteningSequence(internalStoragePath(QStringLiteral("sequences")),
            internalStoragePath(QStringLiteral("templates")), QStringLiteral("PRC1"), QStringLiteral("process-run"),
            actions);
        m_folder.setEnvironment(QStringLiteral("STATION_HARNESS_SEQUENCE"), m_baseName);
        m_folder.setEnvironment(QStringLiteral("STATION_HARNESS_SERIAL"), c_serial);
        const QuendoStation::ChainIds chain = QuendoStation::ChainIds::create();
        m_folder.setEnvironment(QStringLiteral("STATION_HARNESS_TOOL_ID"), chain.tool.toString());
        return !m_baseName.isEmpty()
            && m_folder.writeBesideProgram(QStringLiteral("_isdevapp.json"), QJsonDocument(development).toJson())
            && StationTest::copyPluginFiles(QuendoStation::pluginTargets(), pluginsPath())
            && QuendoStation::writeElementsFile(QDir(configurationPath()).filePath(QStringLiteral("elements.json")),
                chain, controllerPort, QuendoController::deviceConfiguration());
    }

    ~LaunchStation()
    {
        // A failure's message is too short for the program's output: it is
        // kept beside the test's build, one file per test function.
        if (m_output && QTest::currentTestFailed()) {
            const QString log = QDir(StationTest::buildPath(QStringLiteral(STATION_TEST_BUILD_FOLDER)))
                                    .filePath(QStringLiteral("tst_station_launch-%1.log")
                                                  .arg(QString::fromLatin1(QTest::currentTestFunction())));
            StationTest::writeFile(log, m_output->text().toUtf8());
            qWarning().noquote() << "the program's output is in" << log;
        }
        if (m_program) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
    }

    /*!
     * Starts the harness, waits until its tool is ready, takes the count of
     * \a controller's requests into \a requestsBeforeRun, lets the harness
     * request the launch and waits until the run the station starts on the
     * valid answer began its first step; false when the launch was refused
     * or the run did not start. The program's output then goes into the
     * test's log, as a failure's message is too short for it.
     */
    bool startRun(QuendoController &controller, int *requestsBeforeRun)
    {
        m_program = m_folder.start({});
        m_output = std::make_unique<ProgramOutput>(*m_program);
        StationTest::waitUntil([this] { return m_output->contains(c_ready) || !m_output->isRunning(); },
            2 * StationTest::c_eventuallyMs);
        if (m_output->contains(c_ready)) {
            // What the station asked of the controller so far came before the run.
            *requestsBeforeRun = controller.peer().requests().size();
            m_program->write("launch\n");
            StationTest::waitUntil(
                [this] { return m_output->contains(c_started) || m_output->contains(c_refused) || !m_output->isRunning(); },
                2 * StationTest::c_eventuallyMs);
            if (m_output->contains(c_valid) && m_output->contains(c_started))
                return true;
        }
        qWarning().noquote() << m_output->text();
        return false;
    }

    QProcess &program() const { return *m_program; }
    ProgramOutput &output() const { return *m_output; }

    //! The run's results database, wherever the station keeps it; with \a status once it closed.
    QString runDatabase(const QString &status = QStringLiteral("*")) const
    {
        const QString pattern = QStringLiteral("%1_%2_%3.sqlite").arg(c_serial, m_baseName.section(QLatin1Char('_'), 0, 2), status);
        const QStringList found = StationTest::filesNamed(m_folder.root(), pattern);
        return found.value(0);
    }

    QStringList securityLogs() const
    {
        return StationTest::filesNamed(m_folder.dataHome(), QStringLiteral("security.log"));
    }

    QString baseName() const { return m_baseName; }
    //! Every results database below the station's folder, for a failure's message.
    QString databasesFound() const
    {
        return StationTest::filesNamed(m_folder.root(), QStringLiteral("*.sqlite")).join(QLatin1Char('\n'));
    }

private:
    QString configurationPath() const { return m_folder.path(QStringLiteral("station/configuration")); }
    /*!
     * A folder of the station's internal storage, below the program's
     * writable data location (organisation "Velmar", program "stationapp"),
     * where its default configuration keeps sequences and templates.
     */
    QString internalStoragePath(const QString &folder) const
    {
        return QDir(m_folder.dataHome()).filePath(QStringLiteral("Velmar/stationapp/media/internal_storage/") + folder);
    }
    QString pluginsPath() const { return m_folder.path(QStringLiteral("plugins")); }

    StationFolder m_folder;
    QString m_baseName;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<ProgramOutput> m_output;
};

/*!
 * What the run's database holds once \a done says so, read at most every
 * half second: each look is a python3 process.
 */
QJsonObject waitForRecords(const LaunchStation &station, const std::function<bool(const QJsonObject &)> &done)
{
    QJsonObject contents;
    QElapsedTimer sinceLastLook;
    StationTest::waitUntil([&] {
        if (sinceLastLook.isValid() && sinceLastLook.elapsed() < 500)
            return false;
        sinceLastLook.start();
        const QString database = station.runDatabase();
        contents = database.isEmpty() ? QJsonObject() : StationTest::inspectRunDatabase(database);
        return done(contents);
    });
    return contents;
}

} // namespace

class TestStationLaunch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void remoteLaunchRunsToItsEnd();
    void terminationMidRunKeepsTheResults();

private:
    //! Waits until the station freed the screwdriver on \a program; then tightens. The new counter, -1 on failure.
    int tightenWhenFreed(int program, const QuendoController::Tightening &result);

    QuendoController m_controller;
    int m_requestsSeen = 0;
};

void TestStationLaunch::init()
{
    m_controller.setPreset(1, 10.0, 0);
    m_controller.setPreset(2, 12.0, 0);
    QVERIFY(m_controller.start());
}

void TestStationLaunch::cleanup()
{
    m_controller.stop();
}

int TestStationLaunch::tightenWhenFreed(int program, const QuendoController::Tightening &result)
{
    int next = -1;
    if (!StationTest::waitUntil([&] { return (next = m_controller.readyToTighten(m_requestsSeen, program)) >= 0; }))
        return -1;
    m_requestsSeen = next;
    return m_controller.tighten(result);
}

void TestStationLaunch::remoteLaunchRunsToItsEnd()
{
    LaunchStation station;
    QVERIFY(station.prepare(m_controller.port(), { { 1, 0, 0 } }));
    QVERIFY(station.startRun(m_controller, &m_requestsSeen));
    ProgramOutput &output = station.output();
    QProcess *program = &station.program();
    QVERIFY(output.contains(QStringLiteral("harness: launch valid %1").arg(station.baseName())));

    QVERIFY2(tightenWhenFreed(1, { 10.12, 181, true, 0 }) > 0, qPrintable(output.text()));

    // The database is renamed OK once the run closed.
    QString database;
    if (!StationTest::waitUntil([&] { return !(database = station.runDatabase(QStringLiteral("O"))).isEmpty(); }))
        qWarning().noquote() << output.text();
    QVERIFY2(!database.isEmpty(), qPrintable(QStringLiteral("no closed run database among:\n") + station.databasesFound()));
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    const QJsonObject result = events.at(0).toObject().value(QStringLiteral("data")).toObject();
    QCOMPARE(result.value(QStringLiteral("convertedTorque")).toInt(), 1012);
    QCOMPARE(result.value(QStringLiteral("snugTorqueAngle")).toInt(), 181);
    QCOMPARE(contents.value(QStringLiteral("steps")).toArray(), QJsonArray { QStringLiteral("OK") });

    program->terminate();
    QVERIFY2(output.waitForEnd(), qPrintable(output.text()));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void TestStationLaunch::terminationMidRunKeepsTheResults()
{
    LaunchStation station;
    QVERIFY(station.prepare(m_controller.port(), { { 1, 0, 0 }, { 2, 0, 0 } }));
    QVERIFY(station.startRun(m_controller, &m_requestsSeen));
    ProgramOutput &output = station.output();
    QProcess *program = &station.program();
    QVERIFY2(tightenWhenFreed(1, { 10.12, 181, true, 0 }) > 0, qPrintable(output.text()));

    // The first result is recorded; the second screw waits for the operator.
    const auto firstRecorded = [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 1;
    };
    QVERIFY2(firstRecorded(waitForRecords(station, firstRecorded)),
        qPrintable(QStringLiteral("the first result is not recorded in:\n") + station.databasesFound()));

    QCOMPARE(::kill(static_cast<pid_t>(program->processId()), SIGTERM), 0);
    QVERIFY2(output.waitForEnd(), "the program did not end on SIGTERM");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    const QStringList securityLogs = station.securityLogs();
    QCOMPARE(securityLogs.size(), 1);
    QCOMPARE(StationTest::fileContents(securityLogs.constFirst()).count("\"message\":\"Quit application\""), 1);

    const QString database = station.runDatabase();
    QVERIFY(!database.isEmpty());
    const QJsonObject contents = StationTest::inspectRunDatabase(database);
    QCOMPARE(contents.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt(),
        1012);
}

QTEST_GUILESS_MAIN(TestStationLaunch)
#include "tst_station_launch.moc"
