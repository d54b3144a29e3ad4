// The station program killed in the middle of a run, as a power cut would
// stop it, at the moments where something is being written: the run's
// database made, a step begun, a tightening under way, a result before and
// after its commit, the run's final status, its close, its CSV file, its PDF
// report, a copy to the share, the outputs made again at start, and the
// run's last event taken for a plant whose broker is out of reach. After each kill
// every SQLite file the station left passes PRAGMA integrity_check and
// holds every result committed before it; started again, the station
// continues the run where it stopped, or finishes the outputs of the run
// it had closed. A power cut takes more than a kill, what was written and
// not yet synced: the station's file calls during a run are recorded and
// replayed cut at every point where the disk's state changes.
#include "plant_events.h"
#include "process_station.h"
#include <test_support/pseudo_terminal.h>
#include <controller_simulation/quendo_controller.h>
#include "quendo_station_files.h"
#include "run_database.h"
#include <station/results/results_controller.h>
#include <station/shell/tests/process/test_users.h>

#include <test_support/closed_tcp_port.h>
#include <test_support/sanitizer_build.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>
#include <test_support/write_log/write_log_replay.h>

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using ControllerSimulation::QuendoController;
using StationTest::MosquittoBroker;
using StationTest::MosquittoSubscriber;
using StationTest::ProcessStation;
using StationTest::PseudoTerminal;
using StationTest::waitUntil;
namespace QuendoStation = StationTest::QuendoStation;

namespace {

const QString c_sequenceId = QStringLiteral("KILL1");

// The screws of the run, on programs 1 and 2, as first tightened and as tightened again after the restart.
const QList<QuendoController::Tightening> c_firstTightenings { { 10.31, 170, true, 0 }, { 12.05, 95, true, 0 } };
const QList<QuendoController::Tightening> c_laterTightenings { { 10.44, 150, true, 0 }, { 12.2, 90, true, 0 } };
const QList<int> c_firstTorques { 1031, 1205 };
const QList<int> c_laterTorques { 1044, 1220 };

/*!
 * What the SQLite files at \a paths hold as a power cut left them, each
 * with its journal: a copy of both is opened (SQLite rolls an unfinished
 * transaction back from the journal, as the station does at its next
 * open) and read by python3's sqlite3. Per path: "check", the answer of
 * PRAGMA integrity_check, and for a results database "torques", the
 * "convertedTorque" of each event in order.
 */
QJsonObject leftDatabases(const QStringList &paths)
{
    QTemporaryDir copies;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral("-c"), QStringLiteral(R"(
import json, os, shutil, sqlite3, sys
out = {}
for index, path in enumerate(sys.argv[2:]):
    copy = os.path.join(sys.argv[1], '%d.sqlite' % index)
    shutil.copyfile(path, copy)
    for suffix in ('-journal', '-wal'):
        if os.path.exists(path + suffix):
            shutil.copyfile(path + suffix, copy + suffix)
    entry = {}
    try:
        db = sqlite3.connect(copy)
        entry['check'] = db.execute('PRAGMA integrity_check').fetchone()[0]
        tables = [t for (t,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
        if 'events' in tables:
            torques = []
            for (data,) in db.execute('SELECT json_data FROM events ORDER BY id'):
                results = json.loads(data) if data else []
                first = results[0] if isinstance(results, list) and results else {}
                torques.append(first.get('convertedTorque'))
            entry['torques'] = torques
        if 'outbox' in tables:
            entry['topics'] = [topic for (topic,) in db.execute('SELECT topic FROM outbox ORDER BY id')]
    except sqlite3.Error as error:
        entry['check'] = 'error: ' + str(error)
    out[path] = entry
print(json.dumps(out))
)"),
            copies.path() }
            + paths);
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning().noquote() << "python3:" << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QList<int> torquesOf(const QJsonObject &database)
{
    QList<int> torques;
    for (const QJsonValue &torque : database.value(QStringLiteral("torques")).toArray())
        torques.append(torque.toInt());
    return torques;
}

QString torquesText(const QList<int> &torques)
{
    QStringList texts;
    for (int torque : torques)
        texts << QString::number(torque);
    return texts.join(QLatin1Char(' '));
}

QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/*!
 * A station on a folder of its own with the Quendo screwdriver on its
 * controller and a scanner on a pseudo-terminal, and a sequence of two
 * screws, on programs 1 and 2; with \a brokerPort, linked to the plant's
 * MQTT broker on that port, below c_rootTopic.
 */
struct KilledStation
{
    static inline const QString c_rootTopic = QStringLiteral("plant/kills/ST-K");

    explicit KilledStation(bool mirroredToShare, quint16 brokerPort = 0)
        : program(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)))
        , ids(StationTest::ChainIds::create())
    {
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        program.keepOutputOnFailure(tag.isEmpty()
                ? QStringLiteral("ST-K")
                : QString(tag).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char('\'')));
        // Nothing but this station writes to its folders: started again, it
        // takes a run it closed a moment before for its own without waiting.
        program.setTimings({ { ResultsController::ClosedRunSettleTiming, 500 } });
        controller.setPreset(1, 10.0, 0);
        controller.setPreset(2, 12.0, 0);
        if (!controller.start() || !scanner.isValid())
            return;
        ProcessStation::Setup setup;
        setup.name = QStringLiteral("ST-K");
        setup.chainIds = { ids };
        setup.chains = { QuendoStation::chain(controller.port(), QuendoController::deviceConfiguration()) };
        setup.scannerDevice = scanner.slaveName();
        setup.mirroredToShare = mirroredToShare;
        setup.brokerPort = brokerPort;
        setup.rootTopic = c_rootTopic;
        prepared = program.prepare(setup)
            && !QuendoStation::saveTighteningSequence(program.sequencesPath(), program.templatesPath(), c_sequenceId,
                QStringLiteral("kills"), { { 1, 0, 0 }, { 2, 0, 0 } })
                    .isEmpty();
    }

    //! Logs the operator in, chooses the sequence and scans \a serial: the run starts.
    bool launch(const QString &serial)
    {
        if (!program.logIn(StationTest::c_operatorNumber) || !program.chooseSequence(c_sequenceId)) {
            qWarning().noquote() << "launch:" << program.window().lastError();
            return false;
        }
        requestsSeen = controller.peer().requests().size();
        return scanner.write(serial.toUtf8() + "\r\n");
    }

    /*!
     * Started again: logs in, chooses the sequence and scans \a serial,
     * which the station offers to continue; the continued run starts.
     */
    bool continueRun(const QString &serial)
    {
        StationTest::WindowDriver &window = program.window();
        if (!program.logIn(StationTest::c_operatorNumber) || !program.chooseSequence(c_sequenceId)) {
            qWarning().noquote() << "continue:" << window.lastError();
            return false;
        }
        // Scanned without a line end: the number stands in the field, nothing starts yet.
        if (!scanner.write(serial.toUtf8())
            || !window.waitForProperty(
                QStringLiteral("selectSequenceContent"), QString(), QStringLiteral("continueSequence"), true)) {
            qWarning().noquote() << "the run is not offered to continue:" << window.lastError();
            return false;
        }
        requestsSeen = controller.peer().requests().size();
        return window.click(QStringLiteral("startButton"), QStringLiteral("SelectSequencePanel"));
    }

    //! Waits until the station freed the screwdriver on \a program.
    bool waitUntilFreed(int programNumber)
    {
        int next = -1;
        if (!waitUntil([&] { return (next = controller.readyToTighten(requestsSeen, programNumber)) >= 0; },
                2 * StationTest::c_eventuallyMs)) {
            qWarning().noquote() << "the screwdriver was not freed on" << programNumber;
            return false;
        }
        requestsSeen = next;
        return true;
    }

    //! Waits until the screwdriver is freed on \a program, then tightens.
    bool tightenWhenFreed(int programNumber, const QuendoController::Tightening &result)
    {
        return waitUntilFreed(programNumber) && controller.tighten(result) > 0;
    }

    //! Waits for the program's end, which it brought about itself.
    bool waitForItsEnd()
    {
        if (!program.output().waitForEnd(2 * StationTest::c_eventuallyMs)) {
            qWarning().noquote() << "the station did not stop";
            return false;
        }
        program.window().disconnect();
        return true;
    }

    //! Every SQLite file below the station's folder.
    QStringList databases() const
    {
        QStringList found;
        for (const QString &file : program.files())
            if (file.endsWith(QLatin1String(".sqlite")))
                found << file;
        return found;
    }

    //! The files below \a folder whose name starts with \a serial.
    static QStringList filesOf(const QString &folder, const QString &serial)
    {
        return QDir(folder).entryList({ serial + QStringLiteral("*") }, QDir::Files, QDir::Name);
    }

    //! The run's results database of \a serial, with \a status once it closed; empty when none.
    QString runDatabase(const QString &serial, const QString &status = QStringLiteral("*")) const
    {
        const QStringList names
            = QDir(program.resultsFolder())
                  .entryList({ QStringLiteral("%1_%2_*_%3.sqlite").arg(serial, c_sequenceId, status) }, QDir::Files);
        return names.isEmpty() ? QString() : QDir(program.resultsFolder()).filePath(names.first());
    }

    QuendoController controller;
    PseudoTerminal scanner;
    ProcessStation program;
    StationTest::ChainIds ids;
    bool prepared = false;
    int requestsSeen = 0;
};

} // namespace

class TestStationKills : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void killedDuringTheRun_data();
    void killedDuringTheRun();
    void killedAtTheRunsEnd_data();
    void killedAtTheRunsEnd();
    void killedDuringACopyToTheShare();
    void runWithoutAKillEndsWholeOnTheShare();
    void killedWithPlantEventsQueued();
    void aPowerCutAtAnyMomentLosesNothing();

private:
    /*!
     * Checks what the kill left: every SQLite file passes its integrity
     * check, and the run's database of \a serial holds \a committed, the
     * torques of the results committed before the kill.
     */
    void checkLeftFiles(const KilledStation &station, const QString &serial, const QList<int> &committed);
    //! Checks the closed run of \a serial: its database, CSV file and PDF report hold \a torques.
    void checkClosedRun(KilledStation &station, const QString &serial, const QList<int> &torques);
};

void TestStationKills::initTestCase()
{
    // The report shows each result's values, so that it can be checked against the database.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
}

void TestStationKills::cleanupTestCase()
{
    StationTest::setReportTemplateSource(QString());
}

void TestStationKills::checkLeftFiles(const KilledStation &station, const QString &serial, const QList<int> &committed)
{
    const QStringList databases = station.databases();
    const QString run = station.runDatabase(serial);
    QVERIFY2(!run.isEmpty(), qPrintable(station.program.files().join(QLatin1Char('\n'))));
    const QJsonObject left = leftDatabases(databases);
    QCOMPARE(left.size(), databases.size());
    for (const QString &database : databases)
        QVERIFY2(left.value(database).toObject().value(QStringLiteral("check")).toString() == QLatin1String("ok"),
            qPrintable(database + QStringLiteral(": ")
                + QString::fromUtf8(QJsonDocument(left.value(database).toObject()).toJson(QJsonDocument::Compact))));
    QCOMPARE(torquesText(torquesOf(left.value(run).toObject())), torquesText(committed));
}

void TestStationKills::checkClosedRun(KilledStation &station, const QString &serial, const QList<int> &torques)
{
    const auto closed = [&] { return station.runDatabase(serial, QStringLiteral("O")); };
    QVERIFY2(waitUntil([&] { return !closed().isEmpty(); }, 2 * StationTest::c_eventuallyMs),
        qPrintable(station.program.files().join(QLatin1Char('\n'))));
    const QJsonObject run = leftDatabases({ closed() }).value(closed()).toObject();
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(torquesText(torquesOf(run)), torquesText(torques));
    // Its one pending database is gone: the run was continued in it, not begun again.
    QVERIFY2(station.runDatabase(serial, QStringLiteral("P")).isEmpty(),
        qPrintable(station.program.files().join(QLatin1Char('\n'))));

    // Its CSV file beside its database and its report, whole, and nothing else of the run beside them.
    const QString results = station.program.resultsFolder();
    const QString reports = station.program.reportsFolder();
    QString csv;
    QString report;
    QVERIFY2(waitUntil(
                 [&] {
                     csv.clear();
                     report.clear();
                     for (const QString &file : KilledStation::filesOf(results, serial))
                         if (file.endsWith(QLatin1String("_O.csv")))
                             csv = QDir(results).filePath(file);
                     for (const QString &file : KilledStation::filesOf(reports, serial))
                         if (file.endsWith(QLatin1String(".pdf")))
                             report = QDir(reports).filePath(file);
                     return !csv.isEmpty() && !report.isEmpty();
                 },
                 2 * StationTest::c_eventuallyMs),
        qPrintable(station.program.files().join(QLatin1Char('\n'))));
    const QString text = pdfText(report);
    for (int torque : torques)
        QVERIFY2(text.contains(QStringLiteral("convertedTorque: %1").arg(torque)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Status DONE")), qPrintable(text));
    const QString csvText = QString::fromUtf8(contents(csv));
    for (int torque : torques)
        QVERIFY2(csvText.contains(QString::number(torque)), qPrintable(csvText));
    QStringList runFiles { QFileInfo(closed()).fileName(), QFileInfo(csv).fileName() };
    runFiles.sort();
    QVERIFY2(KilledStation::filesOf(results, serial) == runFiles,
        qPrintable(KilledStation::filesOf(results, serial).join(QLatin1Char(' '))));
    QCOMPARE(KilledStation::filesOf(reports, serial), QStringList { QFileInfo(report).fileName() });
}

void TestStationKills::killedDuringTheRun_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("tightened");
    QTest::addColumn<int>("committed");
    QTest::addColumn<bool>("continued");
    // Its database's tables made, the sequence not yet recorded: no run is left to continue, a new one begins.
    QTest::newRow("the run's database being made") << "runDatabaseBeingMade" << 0 << 0 << false;
    // Its database made and the sequence recorded in it, before any step.
    QTest::newRow("the run's database made") << "runInitialized" << 0 << 0 << true;
    // Its first step's execution written, the actions planned in it not yet: neither is kept.
    QTest::newRow("the first step being begun") << "stepExecWritten" << 0 << 0 << true;
    // The test kills it once the screwdriver is free on the first screw.
    QTest::newRow("a tightening under way") << QString() << 0 << 0 << true;
    // The first screw's result written in its transaction, the commit not made: it is not kept.
    QTest::newRow("a result not yet committed") << "resultWritten" << 1 << 0 << true;
    // The first screw's result committed.
    QTest::newRow("a result committed") << "resultCommitted" << 1 << 1 << true;
    // Both screws done, the run's final status written, its database not renamed.
    QTest::newRow("the run's status written") << "runStatusWritten" << 2 << 2 << true;
}

void TestStationKills::killedDuringTheRun()
{
    QFETCH(QString, moment);
    QFETCH(int, tightened);
    QFETCH(int, committed);
    QFETCH(bool, continued);
    KilledStation station(false);
    QVERIFY(station.prepared);
    static int runs = 0;
    const QString serial = QStringLiteral("KILL-P-%1").arg(++runs);

    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), moment);
    QVERIFY(station.program.start());
    QVERIFY(station.launch(serial));
    for (int screw = 0; screw < tightened; ++screw)
        QVERIFY(station.tightenWhenFreed(screw + 1, c_firstTightenings.at(screw)));
    if (moment.isEmpty()) {
        QVERIFY(station.waitUntilFreed(tightened + 1));
        QVERIFY(waitUntil([&] { return !station.runDatabase(serial).isEmpty(); }));
        QVERIFY(station.program.kill());
    } else {
        QVERIFY(station.waitForItsEnd());
    }
    QVERIFY(!station.program.isRunning());
    if (continued) {
        checkLeftFiles(station, serial, c_firstTorques.mid(0, committed));
    } else {
        // Nothing of the run under a run's name; its work file holds no run.
        QVERIFY2(station.runDatabase(serial).isEmpty(), qPrintable(station.runDatabase(serial)));
        QVERIFY(leftDatabases(station.databases()).size() == station.databases().size());
    }
    if (QTest::currentTestFailed())
        return;

    // Started again, the station continues the run: only the screws not committed are asked.
    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), QString());
    QVERIFY(station.program.start());
    if (continued)
        QVERIFY(station.continueRun(serial));
    else
        QVERIFY(station.launch(serial));
    for (int screw = committed; screw < c_laterTightenings.size(); ++screw)
        QVERIFY(station.tightenWhenFreed(screw + 1, c_laterTightenings.at(screw)));
    checkClosedRun(station, serial, c_firstTorques.mid(0, committed) + c_laterTorques.mid(committed));
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

void TestStationKills::killedAtTheRunsEnd_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("momentAtRestart");
    // Closed, its database renamed done, before anything else was written.
    QTest::newRow("the run closed") << "databaseRenamed" << QString();
    // Its CSV file written, its report not.
    QTest::newRow("the CSV file written") << "csvWritten" << QString();
    // Its report's first page painted, the report's file not complete.
    QTest::newRow("the report being written") << "reportPagePrinted" << QString();
    // Closed without its outputs, then killed again while it makes them at start.
    QTest::newRow("the outputs made again at start") << "databaseRenamed"
                                                     << "csvWritten";
}

void TestStationKills::killedAtTheRunsEnd()
{
    QFETCH(QString, moment);
    QFETCH(QString, momentAtRestart);
    KilledStation station(false);
    QVERIFY(station.prepared);
    static int runs = 0;
    const QString serial = QStringLiteral("KILL-E-%1").arg(++runs);

    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), moment);
    QVERIFY(station.program.start());
    QVERIFY(station.launch(serial));
    for (int screw = 0; screw < c_firstTightenings.size(); ++screw)
        QVERIFY(station.tightenWhenFreed(screw + 1, c_firstTightenings.at(screw)));
    QVERIFY(station.waitForItsEnd());
    checkLeftFiles(station, serial, c_firstTorques);
    QVERIFY(!station.runDatabase(serial, QStringLiteral("O")).isEmpty());
    // No report stands under the report's name: a half-written one would be taken for the run's.
    for (const QString &file : KilledStation::filesOf(station.program.reportsFolder(), serial))
        QVERIFY2(!file.endsWith(QLatin1String(".pdf")), qPrintable(file));

    if (!momentAtRestart.isEmpty()) {
        // Killed again while it finishes the run's outputs at start.
        station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), momentAtRestart);
        QVERIFY(station.program.start());
        QVERIFY(station.waitForItsEnd());
        checkLeftFiles(station, serial, c_firstTorques);
    }

    // Started again, the station makes what the closed run lacks.
    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), QString());
    QVERIFY(station.program.start());
    checkClosedRun(station, serial, c_firstTorques);
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

void TestStationKills::killedDuringACopyToTheShare()
{
    KilledStation station(true);
    QVERIFY(station.prepared);
    const QString serial = QStringLiteral("KILL-S-1");

    // The first copy to the share is the run's database, once made: the station stops in its middle.
    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), QStringLiteral("shareCopyWritten"));
    QVERIFY(station.program.start());
    QVERIFY(station.launch(serial));
    QVERIFY(station.waitForItsEnd());
    const QString share = QDir(station.program.shareFolder()).filePath(QStringLiteral("database"));
    QVERIFY2(
        !KilledStation::filesOf(share, serial).isEmpty(), qPrintable(station.program.files().join(QLatin1Char('\n'))));
    // The station's own files are sound; the copy on the share is whatever the copy had written.
    {
        QStringList local = station.databases();
        local.erase(std::remove_if(local.begin(), local.end(),
                        [&](const QString &path) { return path.startsWith(station.program.shareFolder()); }),
            local.end());
        const QJsonObject left = leftDatabases(local);
        for (const QString &database : local)
            QVERIFY2(left.value(database).toObject().value(QStringLiteral("check")).toString() == QLatin1String("ok"),
                qPrintable(database));
    }

    // Started again, the run is continued and closed, and the share ends with its whole files.
    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), QString());
    QVERIFY(station.program.start());
    QVERIFY(station.continueRun(serial));
    for (int screw = 0; screw < c_laterTightenings.size(); ++screw)
        QVERIFY(station.tightenWhenFreed(screw + 1, c_laterTightenings.at(screw)));
    checkClosedRun(station, serial, c_laterTorques);
    const QString reports = QDir(station.program.shareFolder()).filePath(QStringLiteral("pdf"));
    // The share holds the run's files and nothing else of it: the CSV file and the report each equal to the
    // station's own where the station keeps it, the database read back below.
    const auto mirrored = [&](const QString &localFolder, const QString &shareFolder, int expected) {
        const QStringList names = KilledStation::filesOf(shareFolder, serial);
        if (names.size() != expected)
            return false;
        for (const QString &name : names) {
            const QString local = QDir(localFolder).filePath(name);
            if (!name.endsWith(QLatin1String(".sqlite")) && QFileInfo::exists(local)
                && contents(local) != contents(QDir(shareFolder).filePath(name)))
                return false;
        }
        return true;
    };
    const auto listing = [&] {
        QStringList lines;
        for (const QString &folder :
            { station.program.resultsFolder(), share, station.program.reportsFolder(), reports })
            for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
                lines << QStringLiteral("%1 %2").arg(file.absoluteFilePath()).arg(file.size());
        return lines.join(QLatin1Char('\n'));
    };
    QVERIFY2(waitUntil(
                 [&] {
                     return mirrored(station.program.resultsFolder(), share, 2)
                         && mirrored(station.program.reportsFolder(), reports, 1);
                 },
                 2 * StationTest::c_eventuallyMs),
        qPrintable(listing()));
    // Its database on the share is whole and current: every result of the continued run is in it.
    const QString copy = QDir(share).filePath(QFileInfo(station.runDatabase(serial, QStringLiteral("O"))).fileName());
    QJsonObject shared;
    QVERIFY2(waitUntil(
                 [&] {
                     shared = leftDatabases({ copy }).value(copy).toObject();
                     return shared.value(QStringLiteral("check")).toString() == QLatin1String("ok")
                         && torquesText(torquesOf(shared)) == torquesText(c_laterTorques);
                 },
                 2 * StationTest::c_eventuallyMs),
        qPrintable(listing() + QLatin1Char('\n')
            + QString::fromUtf8(QJsonDocument(shared).toJson(QJsonDocument::Compact))));
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

void TestStationKills::runWithoutAKillEndsWholeOnTheShare()
{
    KilledStation station(true);
    QVERIFY(station.prepared);
    const QString serial = QStringLiteral("KILL-S-0");
    QVERIFY(station.program.start());
    QVERIFY(station.launch(serial));
    for (int screw = 0; screw < c_firstTightenings.size(); ++screw)
        QVERIFY(station.tightenWhenFreed(screw + 1, c_firstTightenings.at(screw)));
    checkClosedRun(station, serial, c_firstTorques);

    // The run's database reaches the share whole and current: with every result, under its final name.
    const QString share = QDir(station.program.shareFolder()).filePath(QStringLiteral("database"));
    const QString copy = QDir(share).filePath(QFileInfo(station.runDatabase(serial, QStringLiteral("O"))).fileName());
    QJsonObject shared;
    QVERIFY2(waitUntil(
                 [&] {
                     if (!QFileInfo::exists(copy))
                         return false;
                     shared = leftDatabases({ copy }).value(copy).toObject();
                     return shared.value(QStringLiteral("check")).toString() == QLatin1String("ok")
                         && torquesText(torquesOf(shared)) == torquesText(c_firstTorques);
                 },
                 2 * StationTest::c_eventuallyMs),
        qPrintable(QDir(share).entryList(QDir::Files).join(QLatin1Char(' ')) + QLatin1Char('\n')
            + QString::fromUtf8(QJsonDocument(shared).toJson(QJsonDocument::Compact))));
    QVERIFY2(KilledStation::filesOf(share, serial).filter(QStringLiteral("_P.")).isEmpty(),
        qPrintable(KilledStation::filesOf(share, serial).join(QLatin1Char(' '))));
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

// The plant's broker is out of reach for the whole run, and the station is
// killed right after it took the run's last event for the plant: started
// again with the broker back, it sends every event of the run, in order.
void TestStationKills::killedWithPlantEventsQueued()
{
    MosquittoBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    // Its port known, the broker goes before the station starts.
    broker.stop();
    KilledStation station(false, broker.port());
    QVERIFY(station.prepared);
    const QString serial = QStringLiteral("KILL-M-1");

    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), QStringLiteral("runDataQueued"));
    QVERIFY(station.program.start());
    QVERIFY(station.launch(serial));
    for (int screw = 0; screw < c_firstTightenings.size(); ++screw)
        QVERIFY(station.tightenWhenFreed(screw + 1, c_firstTightenings.at(screw)));
    QVERIFY(station.waitForItsEnd());

    // The broker back, a plant system listening, the station started again.
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    MosquittoSubscriber plant(broker.port(), KilledStation::c_rootTopic + QStringLiteral("/#"));
    QVERIFY2(plant.waitUntilSubscribed(), qPrintable(plant.output()));
    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), QString());
    QVERIFY(station.program.start());
    const QStringList expected = StationTest::PlantEvents::ofOneStepRun(2);
    StationTest::PlantEvents events;
    QVERIFY2(events.waitFor(plant, expected.size()), qPrintable(events.topics.join(QLatin1Char(' ')) + plant.output()));
    QCOMPARE(events.topics, expected);
    QCOMPARE(events.torques, (QStringList { QStringLiteral("1031"), QStringLiteral("1205") }));
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
    broker.stop();
}

namespace {

//! What a power cut left at one cut of the record, and what the station had done by then.
struct Cut
{
    int calls = 0;
    QString folder;
    QStringList moments;
};

//! The files of \a folder (recursively) whose name matches \a pattern.
QStringList filesBelow(const QString &folder, const QString &pattern)
{
    QStringList found;
    QDirIterator walk(folder, { pattern }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext())
        found << walk.next();
    found.sort();
    return found;
}

//! Whether \a bytes are one whole JSON document.
bool isWholeJson(const QByteArray &bytes)
{
    QJsonParseError error;
    QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace

/*
 * The station's file calls during a whole run are recorded (the write
 * recorder, loaded into the program) and replayed cut after every call
 * that put something on the disk and after every moment the station
 * reached, keeping at each cut only what had been synced: what a power
 * cut then leaves. At every cut each SQLite file passes its integrity
 * check, the run's database holds every result committed before it (under
 * its run's name once the run was made, its closed name once it was
 * closed), the CSV file and the PDF report stand whole once they were
 * written, the run's data for the plant is kept once it was taken, and
 * every configuration file is whole.
 */
void TestStationKills::aPowerCutAtAnyMomentLosesNothing()
{
    if (StationTest::c_addressSanitizer)
        QSKIP("the write recorder stands in front of the C library's file calls, which the sanitizer's runtime takes");
    // The plant's broker out of reach: the run's data for the plant stays in the outbox.
    StationTest::ClosedTcpPort broker;
    QVERIFY(broker.port() != 0);
    KilledStation station(false, broker.port());
    QVERIFY(station.prepared);
    const QString serial = QStringLiteral("CUT-1");
    const QString root = QFileInfo(station.program.root()).canonicalFilePath();
    QTemporaryDir records;
    QVERIFY(records.isValid());
    const QString logs = QDir(QFileInfo(station.program.resultsFolder()).path()).filePath(QStringLiteral("../logs"));
    const QStringList skipped { QDir(root).filePath(QStringLiteral("program")), QDir(root).filePath(QStringLiteral("cache")),
        QDir::cleanPath(logs) };
    const QString log = records.filePath(QStringLiteral("writes.log"));
    const QString moments = records.filePath(QStringLiteral("moments"));
    StationTest::WriteLogReplay replay;
    QVERIFY2(replay.takeInitialState(root, skipped), qPrintable(replay.errorString()));
    const QMap<QString, QString> recording = StationTest::WriteLogReplay::recorderEnvironment(root, skipped, log, moments);
    for (auto it = recording.cbegin(); it != recording.cend(); ++it)
        station.program.setEnvironment(it.key(), it.value());

    QVERIFY(station.program.start());
    QVERIFY(station.launch(serial));
    for (int screw = 0; screw < c_firstTightenings.size(); ++screw)
        QVERIFY(station.tightenWhenFreed(screw + 1, c_firstTightenings.at(screw)));
    QVERIFY2(waitUntil([&] { return contents(moments).contains("runDataQueued"); }, 2 * StationTest::c_eventuallyMs),
        qPrintable(QString::fromUtf8(contents(moments))));
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));

    QVERIFY2(replay.load(log), qPrintable(replay.errorString()));
    QVERIFY2(replay.unsupported().isEmpty(), qPrintable(replay.unsupported().join(QLatin1Char('\n'))));
    // The record is the whole of what the station did to its files: replayed to its end, it is the folder left.
    replay.advanceTo(replay.operations().size());
    QVERIFY2(replay.errorString().isEmpty(), qPrintable(replay.errorString()));
    const QStringList differences = replay.differencesFrom(root);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));

    const QString results = QDir(root).relativeFilePath(station.program.resultsFolder());
    const QString reports = QDir(root).relativeFilePath(station.program.reportsFolder());
    const QString closedDatabase = QFileInfo(station.runDatabase(serial, QStringLiteral("O"))).fileName();
    QVERIFY(!closedDatabase.isEmpty());
    const QStringList csvNames = KilledStation::filesOf(station.program.resultsFolder(), serial).filter(QStringLiteral(".csv"));
    const QStringList reportNames = KilledStation::filesOf(station.program.reportsFolder(), serial);
    QCOMPARE(csvNames.size(), 1);
    QCOMPARE(reportNames.size(), 1);
    const QByteArray csv = contents(QDir(station.program.resultsFolder()).filePath(csvNames.first()));
    const QByteArray report = contents(QDir(station.program.reportsFolder()).filePath(reportNames.first()));
    QVERIFY(!csv.isEmpty() && !report.isEmpty());

    // What each cut leaves, in a folder of its own.
    QTemporaryDir cuts;
    QVERIFY(cuts.isValid());
    QList<Cut> left;
    QStringList databases;
    for (const int calls : replay.cutsThatMatter()) {
        replay.advanceTo(calls);
        Cut cut { calls, cuts.filePath(QString::number(calls)), replay.momentsBefore(calls) };
        QVERIFY2(replay.writeCutState(cut.folder), qPrintable(cut.folder));
        databases << filesBelow(cut.folder, QStringLiteral("*.sqlite"));
        left << cut;
    }
    QVERIFY(left.size() > 20);
    QVERIFY(left.last().moments.contains(QStringLiteral("runDataQueued")));
    const QJsonObject read = leftDatabases(databases);
    QCOMPARE(read.size(), databases.size());

    for (const Cut &cut : qAsConst(left)) {
        const auto why = [&](const QString &what) {
            return qPrintable(QStringLiteral("after call %1 of %2, moments %3: %4")
                                  .arg(cut.calls)
                                  .arg(replay.operations().size())
                                  .arg(cut.moments.join(QLatin1Char(' ')), what));
        };
        for (const QString &database : filesBelow(cut.folder, QStringLiteral("*.sqlite"))) {
            const QString check = read.value(database).toObject().value(QStringLiteral("check")).toString();
            QVERIFY2(check == QLatin1String("ok"), why(database + QStringLiteral(": ") + check));
        }
        for (const QString &file : filesBelow(cut.folder, QStringLiteral("*.json")) + filesBelow(cut.folder, QStringLiteral("*.last-good")))
            QVERIFY2(isWholeJson(contents(file)), why(QStringLiteral("half a configuration file: ") + file));

        // The run's database, under its run's name from the moment the run was made.
        const QDir resultsLeft(QDir(cut.folder).filePath(results));
        const QStringList runs = resultsLeft.entryList({ serial + QStringLiteral("_*.sqlite") }, QDir::Files);
        if (!cut.moments.contains(QStringLiteral("runInitialized"))) {
            QVERIFY2(runs.size() <= 1, why(runs.join(QLatin1Char(' '))));
            continue;
        }
        QVERIFY2(runs.size() == 1, why(QStringLiteral("the run's databases: ") + runs.join(QLatin1Char(' '))));
        const QList<int> torques = torquesOf(read.value(resultsLeft.filePath(runs.first())).toObject());
        const int committed = cut.moments.count(QStringLiteral("resultCommitted"));
        QVERIFY2(torques.mid(0, committed) == c_firstTorques.mid(0, committed) && torques.size() >= committed
                && c_firstTorques.mid(0, torques.size()) == torques,
            why(QStringLiteral("results %1 of %2 committed").arg(torquesText(torques)).arg(committed)));
        if (cut.moments.contains(QStringLiteral("databaseRenamed")))
            QVERIFY2(runs.first() == closedDatabase, why(QStringLiteral("the run closed as ") + runs.first()));

        // Its outputs, whole in their place once written.
        const QByteArray csvLeft = contents(resultsLeft.filePath(csvNames.first()));
        if (cut.moments.contains(QStringLiteral("csvWritten")))
            QVERIFY2(csvLeft == csv, why(QStringLiteral("the CSV file holds %1 bytes of %2").arg(csvLeft.size()).arg(csv.size())));
        const QByteArray reportLeft = contents(QDir(QDir(cut.folder).filePath(reports)).filePath(reportNames.first()));
        if (cut.moments.contains(QStringLiteral("reportWritten")))
            QVERIFY2(reportLeft == report,
                why(QStringLiteral("the report holds %1 bytes of %2").arg(reportLeft.size()).arg(report.size())));
        else
            QVERIFY2(reportLeft.isEmpty() || reportLeft == report, why(QStringLiteral("half a report")));

        // The run's data for the plant, kept once taken: in the outbox's table or in its journal.
        if (cut.moments.contains(QStringLiteral("runDataQueued"))) {
            bool kept = false;
            for (const QString &outbox : filesBelow(cut.folder, QStringLiteral("mqtt_outbox.sqlite"))) {
                for (const QJsonValue &topic : read.value(outbox).toObject().value(QStringLiteral("topics")).toArray())
                    kept = kept || topic.toString().endsWith(QLatin1String("/DATA/SEQUENCE"));
                const QString dataTopic = QStringLiteral("/DATA/SEQUENCE");
                QByteArray utf16;
                for (const QChar character : dataTopic)
                    utf16 += char(character.unicode() >> 8) + QByteArray(1, char(character.unicode() & 0xff));
                kept = kept || contents(outbox + QStringLiteral(".pending")).contains(utf16);
            }
            QVERIFY2(kept, why(QStringLiteral("the run's data for the plant is lost")));
        }
    }
    qInfo() << replay.operations().size() << "calls recorded," << left.size() << "cuts replayed";
}

QTEST_GUILESS_MAIN(TestStationKills)
#include "tst_station_kills.moc"
