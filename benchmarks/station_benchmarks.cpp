// Figures of a headless station on this machine: the bus, the results
// database, a tightening from the controller to the database, the status
// registers plant systems read, the start of the station and a long soak of
// runs. The machine's own limits are measured in the same run, and each
// station figure is printed beside the limit it stands against.

#include "bench_home.h"
#include "bench_tables.h"

#include <bus_relay.h>
#include <headless_station.h>
#include <test_support/free_ports.h>
#include <test_support/plugin_files.h>
#include <test_support/openprotocol/open_protocol_controller.h>
#include <controller_simulation/quendo_controller.h>
#include <station_chain.h>
#include <station/workplace/workspace/workspace.h>

#include <comm/d_connection_manager.h>
#include <sequencer/run/d_gui_sequence.h>
#include <information_server/d_information_server.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <sequencer/controller/lib_sequencer.h>
#include <results_management/result_database_handler.h>
#include <information_server/results_server_worker.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <QProcess>
#include <QSignalSpy>

#include <modbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using Bench::Comparison;
using Bench::Row;
using Bench::median;
using Bench::p99;
using Bench::printComparisons;
using Bench::printTable;
using StationTest::HeadlessStation;
using ControllerSimulation::QuendoController;

namespace {

/*
 * Runs the event loop until \a condition holds, waking at once for every
 * event: the test helpers' waits take 10 ms slices, too coarse to time a
 * bus round trip. \a pollMs bounds how late a condition that no event
 * announces (a database row) is seen.
 */
bool spinUntil(const std::function<bool()> &condition, int timeoutMs, int pollMs = 5)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(pollMs);
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

//! One instruction from a bus endpoint to the device's thread and its reply.
Row busRoundTrip(HeadlessStation &station, int count)
{
    Row row { QStringLiteral("bus round trip (instruction to an element's thread, reply)"), {}, {} };
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto exchange = station.sendToDevice(QStringLiteral("init"));
        if (!spinUntil([&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }, 5000))
            break;
        row.milliseconds.append(elapsedMs(timer));
    }
    return row;
}

//! One read of ten registers from the driver's worker to the controller and back, over the bus.
Row modbusRead(HeadlessStation &station, int count)
{
    Row row { QStringLiteral("Modbus read of 10 registers over the bus (to the controller)"), {}, {} };
    const QVariantMap read { { QStringLiteral("registerType"), QStringLiteral("holdingRegisters") },
        { QStringLiteral("register"), QuendoController::c_eventRegister }, { QStringLiteral("dataSize"), 10 } };
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto exchange = station.sendToDriver(QStringLiteral("read"), read);
        if (!spinUntil([&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }, 5000))
            break;
        if (!exchange->errors.isEmpty() || !exchange->replies.first().contains(QStringLiteral("values"))) {
            row.note = QStringLiteral("read failed");
            break;
        }
        row.milliseconds.append(elapsedMs(timer));
    }
    return row;
}

//! Reads holding registers 0 to 4 of the status server once; false when no answer came.
bool readStatusRegisters(QModbusTcpClient &client, QVector<quint16> *values)
{
    QModbusReply *reply = client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 5), 1);
    if (!reply)
        return false;
    const bool answered = spinUntil([reply] { return reply->isFinished(); }, 5000);
    const bool ok = answered && reply->error() == QModbusDevice::NoError;
    if (ok && values)
        *values = reply->result().values();
    reply->deleteLater();
    return ok;
}

//! A plant system's client of the status registers, connected to 127.0.0.1:5000; null when none answers.
std::unique_ptr<QModbusTcpClient> connectStatusClient()
{
    auto client = std::make_unique<QModbusTcpClient>();
    client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.1"));
    client->setConnectionParameter(QModbusDevice::NetworkPortParameter, 5000);
    client->setNumberOfRetries(0);
    const bool connected = spinUntil([&] {
        if (client->state() == QModbusDevice::UnconnectedState)
            client->connectDevice();
        return client->state() == QModbusDevice::ConnectedState;
    }, 5000);
    return connected ? std::move(client) : nullptr;
}

//! One read of the status registers by a plant system (the information server on port 5000).
Row statusRead(QModbusTcpClient &client, int count)
{
    Row row { QStringLiteral("status request: Modbus read of registers 0-4 (info server)"), {}, {} };
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!readStatusRegisters(client, nullptr)) {
            row.note = QStringLiteral("read failed");
            break;
        }
        row.milliseconds.append(elapsedMs(timer));
    }
    return row;
}

//! A status update sent on the bus, until a plant system reads it in the registers.
Row statusUpdate(QModbusTcpClient &client, DMessenger &sender, int count)
{
    Row row { QStringLiteral("status update: bus command to the value read in the registers"), {}, {} };
    for (int i = 1; i <= count; ++i) {
        QElapsedTimer timer;
        timer.start();
        sender.sendACommand(DInformationServer::c_informationServerId, QStringLiteral("updateStatus"),
                            { { QStringLiteral("sequenceStatus"), 1 }, { QStringLiteral("currentStepIndex"), i } });
        QVector<quint16> values;
        const bool seen = spinUntil([&] { return readStatusRegisters(client, &values) && values.value(2) == i; },
                                    5000, 1);
        if (!seen) {
            row.note = QStringLiteral("update not seen");
            break;
        }
        row.milliseconds.append(elapsedMs(timer));
    }
    return row;
}

QByteArray tenStepSequence()
{
    QJsonArray steps;
    for (int s = 1; s <= 10; ++s) {
        QJsonArray actions;
        for (int a = 1; a <= 2; ++a)
            actions.append(QJsonObject { { "id", QStringLiteral("S%1A%2").arg(s).arg(a) }, { "label", QStringLiteral("Screw %1").arg(a) } });
        steps.append(QJsonObject { { "id", QStringLiteral("S%1").arg(s) }, { "type", "tightening" },
            { "label", QStringLiteral("Step %1").arg(s) }, { "info", "" }, { "reportTemplate", "" }, { "actions", actions } });
    }
    return QJsonDocument(steps).toJson(QJsonDocument::Compact);
}

EventRecord tighteningEvent(int i)
{
    const QJsonObject result { { "convertedTorque", 1000 + i }, { "snugTorqueAngle", 180 }, { "status", 1 },
        { "presetNo", 1 } };
    return EventRecord(true, QStringLiteral("operator"), QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
}

//! Recording into a results database: one tightening, and whole runs of ten steps of two tightenings.
QList<Row> resultsDatabase(int actions, int runs)
{
    Row perAction { QStringLiteral("results database: one recorded tightening (EndAction)"), {}, {} };
    Row perRun { QStringLiteral("results database: whole run of 10 steps (2 tightenings each)"), {}, {} };
    QTemporaryDir folder;
    const QByteArray sequence = tenStepSequence();
    const QList<PluginRecord> plugins { PluginRecord(QStringLiteral("tightening"), QStringLiteral("Tightening")) };
    {
        ResultDatabaseHandler handler(folder.filePath(QStringLiteral("actions.sqlite")), Database::CreateNew);
        handler.initializeDatabase(QStringLiteral("ST1"), plugins, {}, sequence, {});
        handler.beginStep(QStringLiteral("S1"));
        for (int i = 0; i < actions; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (!handler.endAction(QStringLiteral("S1A1"), 2, tighteningEvent(i), 0, QString()))
                break;
            perAction.milliseconds.append(elapsedMs(timer));
        }
        handler.closeDatabaseSync();
    }
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        ResultDatabaseHandler handler(folder.filePath(QStringLiteral("run%1.sqlite").arg(r)), Database::CreateNew);
        bool ok = handler.initializeDatabase(QStringLiteral("ST1"), plugins, {}, sequence, {});
        for (int s = 1; ok && s <= 10; ++s) {
            ok = handler.beginStep(QStringLiteral("S%1").arg(s));
            for (int a = 1; ok && a <= 2; ++a)
                ok = handler.endAction(QStringLiteral("S%1A%2").arg(s).arg(a), 2, tighteningEvent(a), 0, QString());
            ok = ok && handler.endStep(true);
        }
        ok = ok && handler.setSequenceStatus(ResultsDatabaseStatus::SequenceStatus::Done);
        handler.closeDatabaseSync();
        if (!ok)
            break;
        perRun.milliseconds.append(elapsedMs(timer));
    }
    return { perAction, perRun };
}

int eventRows(QSqlDatabase &database)
{
    QSqlQuery query(database);
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM events")) && query.next() ? query.value(0).toInt() : -1;
}

//! CLOCK_MONOTONIC in nanoseconds, the clock QElapsedTimer reads on Linux.
qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/*
 * Sees a run's new event rows when their commit ends, from a thread of its
 * own. The benchmark's main thread also runs the station's sequencer, which
 * is busy right after each result; a look from there came one to two
 * milliseconds after the commit, and the figure counted that as the
 * station's.
 *
 * It does not stand in the writer's way either. A query polled all the time
 * takes SQLite's shared lock, and a writer that meets it at its commit
 * sleeps in SQLite's busy handler for a millisecond or more. So the database
 * is queried only once the file change counter of its header (read without
 * a lock) has moved, and the reader gives way at once to a writer that holds
 * the file (no busy time, see the connection's options): a refused count is
 * tried again at the next look.
 */
class CommittedEvents
{
public:
    explicit CommittedEvents(const QString &path)
        : m_path(path)
        , m_thread([this] { watch(); })
    {
    }
    ~CommittedEvents()
    {
        m_stop = true;
        m_thread.join();
    }
    CommittedEvents(const CommittedEvents &) = delete;
    CommittedEvents &operator=(const CommittedEvents &) = delete;

    //! The committed event rows, read as soon as no writer holds the file; -1 if that took \a timeoutMs.
    int count(int timeoutMs)
    {
        m_counted = -1;
        m_request = Count;
        if (!waitUntilIdle(timeoutMs))
            return -1;
        return m_counted;
    }

    /*
     * Waits until a commit ends that leaves more than \a rows event rows,
     * and returns the milliseconds from \a timer's start to that moment;
     * -1 after \a timeoutMs.
     */
    double msUntilAbove(int rows, const QElapsedTimer &timer, int timeoutMs)
    {
        m_rows = rows;
        m_seenNs = -1;
        m_request = Above;
        if (!waitUntilIdle(timeoutMs))
            return -1;
        // The timer's clock and the watcher's are one: set the timer's
        // reading now back by the time since the watcher saw the row.
        return double(timer.nsecsElapsed() - (monotonicNs() - m_seenNs)) / 1e6;
    }

private:
    enum Request { Idle, Count, Above };

    bool waitUntilIdle(int timeoutMs)
    {
        // The station's main-thread work goes on meanwhile: events are
        // handled as they come (a test wait that sleeps between its looks
        // would hold the sequencer up).
        const bool done = spinUntil([this] { return m_request == Idle; }, timeoutMs, 1);
        m_request = Idle;
        return done;
    }

    quint32 headerCounter(int file) const
    {
        unsigned char bytes[4] = {};
        if (file < 0 || ::pread(file, bytes, sizeof bytes, 24) != ssize_t(sizeof bytes))
            return 0;
        return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    }

    void watch()
    {
        // A connection is used on the thread that made it only.
        const QString name = QStringLiteral("bench-reader-%1").arg(quintptr(this));
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            database.setDatabaseName(m_path);
            database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
            const int file = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
            const bool opened = database.open();
            quint32 counter = headerCounter(file);
            while (!m_stop) {
                const Request request = m_request;
                if (request == Count && opened) {
                    const int events = eventRows(database);
                    if (events >= 0) {
                        counter = headerCounter(file);
                        m_counted = events;
                        m_request = Idle;
                    }
                } else if (request == Above && opened) {
                    // The counter moves while the commit writes the file; a
                    // count that gets through after it was made once that
                    // commit had let go of the file, so the moment just
                    // before the count is when the row was there at the
                    // latest. Whether the commit held the row, the count
                    // says; one that another commit overtook is not taken.
                    const quint32 now = headerCounter(file);
                    if (now != counter) {
                        const qint64 beforeNs = monotonicNs();
                        const int events = eventRows(database);
                        if (events >= 0 && headerCounter(file) == now) {
                            counter = now;
                            if (events > m_rows) {
                                m_seenNs = beforeNs;
                                m_request = Idle;
                            }
                        }
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            database.close();
            if (file >= 0)
                ::close(file);
        }
        QSqlDatabase::removeDatabase(name);
    }

    const QString m_path;
    std::atomic<bool> m_stop { false };
    std::atomic<Request> m_request { Idle };
    std::atomic<int> m_rows { 0 };
    std::atomic<int> m_counted { -1 };
    std::atomic<qint64> m_seenNs { -1 };
    std::thread m_thread;
};

//! The results database of the run that \a pattern names, once the run made it; empty if it never came.
QString waitForRunDatabase(HeadlessStation &station, const QString &pattern)
{
    QString path;
    StationTest::waitUntil([&] {
        for (const QString &folder : { station.bench().resultsLoadPath(), station.bench().resultsSavePath() }) {
            const QStringList found = QDir(folder).entryList({ pattern }, QDir::Files);
            if (!found.isEmpty())
                path = QDir(folder).filePath(found.constFirst());
        }
        return !path.isEmpty();
    }, StationTest::c_eventuallyMs);
    return path;
}

/*
 * A run of \a tightenings actions on program 1 of the sequence \a id, for
 * the part \a serial, and for each action the time from its result to its
 * row in the run's results database. \a produce waits until the station
 * is ready for action \a i, starts \a timer and has the controller send
 * the result; false stops the run.
 */
Row resultsToRows(HeadlessStation &station, const QString &rowName, const QString &id, const QString &serial,
    int tightenings, const std::function<bool(int i, QElapsedTimer &timer)> &produce)
{
    Row row { rowName, {}, {} };
    QList<HeadlessStation::Action> actions;
    for (int i = 0; i < tightenings; ++i)
        actions.append({ 1, 0, 0 });
    const QString name = QStringLiteral("bench-run");
    if (station.saveTighteningSequence(id, name, actions).isEmpty()) {
        row.note = QStringLiteral("sequence not saved");
        return row;
    }
    QSharedPointer<Sequencer> sequencer = station.createSequencer();
    if (!sequencer || !station.launch(*sequencer, id, 1, name, serial)) {
        row.note = QStringLiteral("run not launched");
        return row;
    }
    const QString path = waitForRunDatabase(station, serial + QLatin1Char('_') + id + QStringLiteral("_*.sqlite"));
    if (path.isEmpty()) {
        row.note = QStringLiteral("results database not found");
    } else {
        CommittedEvents events(path);
        for (int i = 0; i < tightenings; ++i) {
            const int rows = events.count(StationTest::c_eventuallyMs);
            if (rows < 0)
                break;
            QElapsedTimer timer;
            if (!produce(i, timer))
                break;
            const double ms = events.msUntilAbove(rows, timer, StationTest::c_eventuallyMs);
            if (ms < 0)
                break;
            row.milliseconds.append(ms);
        }
        // A tightening that never reached the database must not pass for a shorter sample.
        if (row.milliseconds.size() < tightenings)
            row.note = QStringLiteral("stopped after %1 of %2").arg(row.milliseconds.size()).arg(tightenings);
    }
    if (sequencer->currentSequence())
        sequencer->abort();
    station.destroySequencer(sequencer);
    return row;
}

//! From the controller publishing a result to its row in the run's results database.
Row endToEnd(HeadlessStation &station, QuendoController &controller, int tightenings)
{
    int seen = controller.peer().requests().size();
    return resultsToRows(station, QStringLiteral("end to end: controller result to its row in the database"),
        QStringLiteral("BENCH"), QStringLiteral("SN0001"), tightenings, [&](int i, QElapsedTimer &timer) {
            // The station frees the screwdriver for each action, then reads results every 100 ms.
            int next = -1;
            if (!StationTest::waitUntil([&] { return (next = controller.readyToTighten(seen)) >= 0; },
                    StationTest::c_eventuallyMs))
                return false;
            seen = next;
            timer.start();
            return controller.tighten({ 10.0 + i * 0.01, 180, true, 0 }) >= 0;
        });
}

// --- a controller that pushes its results ---------------------------------

const QUuid c_openProtocolDriverPluginId(QStringLiteral("{cc46e68a-c11e-49e5-b378-66a1cae719fe}"));
const QUuid c_stanleyDevicePluginId(QStringLiteral("{a54fa3ad-c446-4f4b-bf52-fc0af81e9446}"));
const QUuid c_stanleyNutrunnerPluginId(QStringLiteral("{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}"));

QVariantMap elementParameter(const QString &id, const QVariant &value)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id }, { QStringLiteral("value"), value },
        { QStringLiteral("visibility"), QStringLiteral("public") } };
}

/*
 * A STANLEY nutrunner on its device on the Open Protocol driver, against
 * the controller simulator: the controller answers what the station asks
 * at start and at each action as a controller holding parameter set 1.
 */
bool addOpenProtocolNutrunner(HeadlessStation &station, StationTest::OpenProtocolController &controller)
{
    controller.script(40, { StationTest::OpenProtocolController::frame(41, StationTest::OpenProtocolController::toolDataFixture()) });
    controller.script(30, { StationTest::OpenProtocolController::frame(31, "0101") });
    controller.script(38, { StationTest::OpenProtocolController::frame(5, "0038") });
    controller.script(10, { StationTest::OpenProtocolController::frame(11, "001001") });
    // Parameter set 001: clockwise, torque 12.50 (hundredths), target angle 90.
    controller.script(12, { StationTest::OpenProtocolController::frame(13,
        "01001" "02Bench set                " "031" "0402" "05001000" "06001500" "07001250" "0800030" "0900090" "1000090") });
    controller.script(60, { StationTest::OpenProtocolController::frame(5, "0060") });
    controller.script(63, { StationTest::OpenProtocolController::frame(5, "0063") });
    const QStringList plugins { QStringLiteral("plgn_driver_open_protocol"), QStringLiteral("plgn_device_stanley"),
        QStringLiteral("plgn_tool_stanley"), QStringLiteral("plgn_step_tightening") };
    const StationTest::ToolChain chain {
        { c_openProtocolDriverPluginId, QStringLiteral("OpenProtocol1"),
            { { QStringLiteral("parameters"),
                QVariantList { elementParameter(QStringLiteral("host"), QStringLiteral("127.0.0.1")),
                    elementParameter(QStringLiteral("port"), controller.port()) } } } },
        { c_stanleyDevicePluginId, QStringLiteral("Stanley1"), {} },
        { c_stanleyNutrunnerPluginId, QStringLiteral("N1"),
            { { QStringLiteral("parameters"),
                QVariantList { elementParameter(QStringLiteral("serialNumber"), QStringLiteral("SN-1")),
                    elementParameter(QStringLiteral("validityDate"), QStringLiteral("2030-01-31")) } } } },
        plugins };
    return station.loadPlugins(plugins) && station.addChain(chain);
}

/*
 * From an Open Protocol controller pushing a result (MID 0061) to its row
 * in the run's results database: no poll stands between them, so the
 * figure is the station's own path, driver to database.
 */
Row openProtocolPush(HeadlessStation &station, StationTest::OpenProtocolController &controller, int tightenings)
{
    int enabled = 0;
    return resultsToRows(station, QStringLiteral("end to end: pushed Open Protocol result to its row"),
        QStringLiteral("PUSH"), QStringLiteral("SN0002"), tightenings, [&](int i, QElapsedTimer &timer) {
            // Each action enables the tool (MID 0043) and listens to the results (0060 without a 0063 after it).
            if (!StationTest::waitUntil([&] {
                    return controller.framesOf(43).size() > enabled
                        && controller.framesOf(60).size() > controller.framesOf(63).size();
                }, StationTest::c_eventuallyMs))
                return false;
            enabled = controller.framesOf(43).size();
            // Each result with a tightening id of its own, as a controller numbers them.
            QByteArray result = StationTest::OpenProtocolController::lastResultFixture();
            result.replace(result.size() - 10, 10, QByteArray::number(12345 + i).rightJustified(10, '0'));
            timer.start();
            controller.push(result);
            return true;
        });
}

/*
 * In a process of its own (one chain per headless station, one plug-in
 * manager per process): the pushed-result row, its milliseconds printed
 * on one line, or its note on the line after.
 */
int openProtocolPushChild(int tightenings)
{
    StationTest::OpenProtocolController controller;
    HeadlessStation station;
    if (!controller.start() || !addOpenProtocolNutrunner(station, controller))
        return 2;
    const Row row = openProtocolPush(station, controller, tightenings);
    QTextStream out(stdout);
    for (double ms : row.milliseconds)
        out << ms << ' ';
    out << '\n' << row.note << '\n';
    return 0;
}

Row openProtocolPushRow(int tightenings)
{
    Row row { QStringLiteral("end to end: pushed Open Protocol result to its row"), {}, {} };
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--open-protocol-child"), QString::number(tightenings) });
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        row.note = QStringLiteral("child failed (%1)").arg(child.exitCode());
        return row;
    }
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &word : lines.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        row.milliseconds.append(word.toDouble());
    row.note = lines.value(1);
    return row;
}

/*
 * A status request to the station's HTTP API as a plant system makes it:
 * connect, GET /getStatus, read the reply until the station closes the
 * connection. The API worker runs on a thread of its own, as in the
 * station; plain HTTP on a loopback port.
 */
Row statusRequest(int count)
{
    Row row { QStringLiteral("HTTP status request (connect, GET /getStatus, reply, close)"), {}, {} };
    QTemporaryDir services;
    const quint16 port = StationTest::freeStationPort();
    if (!services.isValid() || port == 0) {
        row.note = QStringLiteral("no port");
        return row;
    }
    QFile service(services.filePath(QStringLiteral("config_api_server.json")));
    const QJsonObject plain { { "customizeService", true }, { "tlsMode", 0 }, { "port", port } };
    if (!service.open(QIODevice::WriteOnly) || service.write(QJsonDocument(plain).toJson()) <= 0) {
        row.note = QStringLiteral("no service file");
        return row;
    }
    service.close();
    DConnectionManager::instance()->setConfigurationBasePath(services.path());

    QThread thread;
    auto *worker = new ResultsServer({ { QStringLiteral("appName"), QStringLiteral("Bench") },
                                         { QStringLiteral("version"), QStringLiteral("1.0") } },
        false, nullptr);
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    bool ready = false;
    QObject::connect(worker, &ResultsServer::sigServerReady, [&ready] { ready = true; });
    thread.start();
    QMetaObject::invokeMethod(worker, &ResultsServer::sltStartServer, Qt::QueuedConnection);

    const QByteArray request("GET /getStatus HTTP/1.1\r\nHost: station\r\n\r\n");
    if (!spinUntil([&] { return ready; }, 5000)) {
        row.note = QStringLiteral("server not ready");
    } else {
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTcpSocket socket;
            QByteArray reply;
            QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
            QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (!spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000)
                || !reply.startsWith("HTTP/1.1 200 OK") || !reply.endsWith("{\"appName\":\"Bench\",\"version\":\"1.0\"}")) {
                row.note = QStringLiteral("request failed");
                break;
            }
            row.milliseconds.append(elapsedMs(timer));
        }
    }
    thread.quit();
    thread.wait();
    return row;
}


// --- the machine's own limits ---------------------------------------------

//! A queued call to an object on another thread and a queued call back: what every bus hop costs at least.
Row queuedRoundTrip(int count)
{
    Row row { QStringLiteral("limit: queued-signal round trip between two threads"), {}, {} };
    QThread thread;
    QObject echo;
    echo.moveToThread(&thread);
    thread.start();
    QObject back;
    for (int i = 0; i < count; ++i) {
        bool returned = false;
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(&echo, [&back, &returned] {
            QMetaObject::invokeMethod(&back, [&returned] { returned = true; }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
        if (!spinUntil([&] { return returned; }, 5000))
            break;
        row.milliseconds.append(elapsedMs(timer));
    }
    thread.quit();
    thread.wait();
    return row;
}

//! One byte to an echoing peer on 127.0.0.1 and back, with Nagle off on both sides.
Row tcpRoundTrip(int count)
{
    Row row { QStringLiteral("limit: loopback TCP round trip (1 byte, echoed)"), {}, {} };
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        row.note = QStringLiteral("no port");
        return row;
    }
    const int one = 1;
    std::thread echo([listener, one] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0)
            return;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        char byte = 0;
        while (::recv(peer, &byte, 1, 0) == 1 && ::send(peer, &byte, 1, 0) == 1) {
        }
        ::close(peer);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (client >= 0 && ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        char byte = 'x';
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (::send(client, &byte, 1, 0) != 1 || ::recv(client, &byte, 1, MSG_WAITALL) != 1)
                break;
            row.milliseconds.append(elapsedMs(timer));
        }
    } else {
        row.note = QStringLiteral("no connection");
    }
    if (client >= 0)
        ::close(client);
    ::shutdown(listener, SHUT_RDWR);
    echo.join();
    ::close(listener);
    return row;
}

/*
 * One row inserted and committed in a new SQLite file opened as the results
 * database opens its files (Qt's driver, SQLite's own journal and
 * synchronous modes, which the database keeps); the note says which.
 */
Row sqliteCommit(int count)
{
    Row row { QStringLiteral("limit: one SQLite insert and commit"), {}, {} };
    QTemporaryDir folder;
    const QString connection = QStringLiteral("bench-limit");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(folder.filePath(QStringLiteral("limit.sqlite")));
        QSqlQuery query(database);
        if (!database.open() || !query.exec(QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY, data TEXT)"))) {
            row.note = QStringLiteral("no database");
        } else {
            QSqlQuery modes(database);
            QString journal;
            QString synchronous;
            if (modes.exec(QStringLiteral("PRAGMA journal_mode")) && modes.next())
                journal = modes.value(0).toString();
            if (modes.exec(QStringLiteral("PRAGMA synchronous")) && modes.next())
                synchronous = modes.value(0).toString();
            row.note = QStringLiteral("journal %1, synchronous %2").arg(journal, synchronous);
            query.prepare(QStringLiteral("INSERT INTO events (data) VALUES (?)"));
            for (int i = 0; i < count; ++i) {
                QElapsedTimer timer;
                timer.start();
                query.addBindValue(QStringLiteral("{\"convertedTorque\":%1,\"status\":1}").arg(1000 + i));
                if (!query.exec())
                    break;
                row.milliseconds.append(elapsedMs(timer));
            }
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return row;
}

//! libmodbus's own client reading ten registers of a server made as the controller's.
Row libmodbusRead(int count)
{
    Row row { QStringLiteral("libmodbus modbus_read_registers, 10 registers (same server)"), {}, {} };
    // The controller's peer serves one client at a time and the driver holds
    // it: a second controller of the same make answers libmodbus.
    QuendoController server;
    if (!server.start()) {
        row.note = QStringLiteral("no server");
        return row;
    }
    modbus_t *context = modbus_new_tcp("127.0.0.1", server.port());
    if (!context || modbus_connect(context) != 0) {
        row.note = QStringLiteral("no connection");
    } else {
        uint16_t values[QuendoController::c_eventSize] = {};
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (modbus_read_registers(context, QuendoController::c_eventRegister, 10, values) != 10) {
                row.note = QStringLiteral("read failed");
                break;
            }
            row.milliseconds.append(elapsedMs(timer));
        }
        modbus_close(context);
    }
    if (context)
        modbus_free(context);
    server.stop();
    return row;
}

// --- start-up, soak, loaded bus -----------------------------------------

//! Every plug-in the station ships, by target.
QStringList productionPluginTargets()
{
    return { QStringLiteral("plgn_driver_modbus"), QStringLiteral("plgn_driver_serial"), QStringLiteral("plgn_driver_tcp"),
        QStringLiteral("plgn_driver_gpio"), QStringLiteral("plgn_driver_open_protocol"),
        QStringLiteral("plgn_device_quendo"), QStringLiteral("plgn_device_stanley"),
        QStringLiteral("plgn_device_open_protocol"), QStringLiteral("plgn_tool_velmar_quendo"),
        QStringLiteral("plgn_tool_stanley"), QStringLiteral("plgn_tool_stanley_riveter"),
        QStringLiteral("plgn_tool_multispindle"), QStringLiteral("plgn_step_tightening") };
}

/*
 * In a process of its own (the plug-in manager is one per process): every
 * built plug-in loaded, then the station's default element file
 * initialised by a workspace until it reports. Prints the milliseconds
 * since the process started and the workspace's verdict.
 */
int startUpChild(const QElapsedTimer &sinceStart)
{
    HeadlessStation station;
    if (!station.loadPlugins(productionPluginTargets()))
        return 2;
    const QString elements = station.elementsFilePath();
    QFile::remove(elements);
    if (!QFile::copy(
            StationTest::sourcePath(QStringLiteral("applications/station/resources/default/elements.json")), elements))
        return 3;
    QFile::setPermissions(elements, QFile::ReadOwner | QFile::WriteOwner);
    Workspace workspace(nullptr, station.bench().configuration());
    QSignalSpy done(&workspace, &Workspace::sigInitToolsDone);
    if (!workspace.initialize(elements) || !spinUntil([&] { return !done.isEmpty(); }, 30000))
        return 4;
    const double ms = elapsedMs(sinceStart);
    QTextStream(stdout) << ms << ' ' << (done.first().first().toBool() ? "ready" : "not-ready") << '\n';
    return 0;
}

Row startUp(int count)
{
    Row row { QStringLiteral("start-up: every built plug-in loaded, default workspace initialised"), {}, {} };
    for (int i = 0; i < count; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--start-up") });
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            row.note = QStringLiteral("child failed (%1)").arg(child.exitCode());
            break;
        }
        const QStringList words = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
        row.milliseconds.append(words.value(0).toDouble());
        row.note = QStringLiteral("workspace %1").arg(words.value(1));
    }
    return row;
}

struct ProcessCounts
{
    double residentMiB = 0;
    int descriptors = 0;
    int threads = 0;
};

ProcessCounts processCounts()
{
    ProcessCounts counts;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                counts.residentMiB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    counts.descriptors = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
    counts.threads = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return counts;
}

/*
 * Whole runs back to back, each with its own sequencer, one tightening
 * and its results database, as a production shift makes them. The process
 * is counted after run \a runs / 10 and after the last run: resident
 * memory, open file descriptors, threads.
 */
QList<Row> soak(HeadlessStation &station, QuendoController &controller, int runs)
{
    Row row { QStringLiteral("soak: one headless run (launch, one tightening, end)"), {}, {} };
    Row memory { QStringLiteral("soak: resident memory growth, last run against run 1/10"), {}, {} };
    const QString name = QStringLiteral("bench-soak");
    if (station.saveTighteningSequence(QStringLiteral("SOAK"), name, { { 1, 0, 0 } }).isEmpty()) {
        row.note = QStringLiteral("sequence not saved");
        return { row };
    }
    const int early = std::max(1, runs / 10);
    ProcessCounts atEarly;
    ProcessCounts atEnd;
    auto &ended = station.bench().resultsManagerCommands();
    for (int r = 1; r <= runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        ended.clear();
        int seen = controller.peer().requests().size();
        QSharedPointer<Sequencer> sequencer = station.createSequencer();
        bool ok = sequencer && station.launch(*sequencer, QStringLiteral("SOAK"), 1, name, QStringLiteral("SN%1").arg(r));
        int next = -1;
        ok = ok && StationTest::waitUntil([&] { return (next = controller.readyToTighten(seen)) >= 0; }, StationTest::c_eventuallyMs);
        ok = ok && controller.tighten({ 10.0, 180, true, 0 }) >= 0;
        ok = ok && spinUntil([&] { return ended.count(QStringLiteral("SequenceEnded")) > 0; }, StationTest::c_eventuallyMs);
        if (sequencer && sequencer->currentSequence())
            sequencer->abort();
        if (sequencer)
            station.destroySequencer(sequencer);
        station.bench().clearResultsFolders();
        controller.peer().clearRequests();
        // What the bench itself recorded of the run's instances is not the station's memory.
        station.bench().manager().log().clear();
        if (!ok) {
            row.note = QStringLiteral("run %1 did not end").arg(r);
            break;
        }
        row.milliseconds.append(elapsedMs(timer));
        if (r == early)
            atEarly = processCounts();
        if (r == runs)
            atEnd = processCounts();
    }
    if (row.milliseconds.size() == runs) {
        memory.note = QStringLiteral("RSS %1 MiB after run %2, %3 MiB after run %4 (%5 %); fds %6 -> %7; threads %8 -> %9")
                          .arg(atEarly.residentMiB, 0, 'f', 1).arg(early).arg(atEnd.residentMiB, 0, 'f', 1).arg(runs)
                          .arg(100.0 * (atEnd.residentMiB - atEarly.residentMiB) / atEarly.residentMiB, 0, 'f', 2)
                          .arg(atEarly.descriptors).arg(atEnd.descriptors).arg(atEarly.threads).arg(atEnd.threads);
    }
    return { row, memory };
}

/*
 * More plug-in instances on their own threads, none of them concerned by
 * the round trip measured: each message must still wake its destination
 * only.
 */
bool addIdleInstances(int count)
{
    DPluginsManager *manager = StationTest::pluginsManagerOnThread();
    int created = 0;
    QObject here;
    QObject::connect(manager, &DPluginsManager::sigPluginInstanceCreated, &here, [&created] { ++created; });
    for (int i = 0; i < count; ++i)
        QMetaObject::invokeMethod(manager, "sltCreatePluginInstance", Qt::QueuedConnection,
            Q_ARG(QUuid, HeadlessStation::c_toolPluginId), Q_ARG(QUuid, QUuid::createUuid()));
    return spinUntil([&] { return created >= count; }, 30000);
}

//! How many soak runs: "--soak-runs N", else STATION_BENCH_SOAK_RUNS, else 2,000.
int soakRuns(const QStringList &arguments)
{
    const int option = arguments.indexOf(QStringLiteral("--soak-runs"));
    bool ok = false;
    int runs = option >= 0 ? arguments.value(option + 1).toInt(&ok) : qEnvironmentVariableIntValue("STATION_BENCH_SOAK_RUNS", &ok);
    return ok && runs >= 0 ? runs : 2000;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QTemporaryDir home;
    if (!Bench::useHomeOfItsOwn(home))
        return 1;
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication application(argc, argv);
    // Only the table goes to the terminal, unless STATION_BENCH_LOG asks for the station's log too.
    if (!qEnvironmentVariableIsSet("STATION_BENCH_LOG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QStringList arguments = application.arguments();
    if (arguments.contains(QStringLiteral("--start-up")))
        return startUpChild(sinceStart);
    const int pushChild = arguments.indexOf(QStringLiteral("--open-protocol-child"));
    if (pushChild >= 0)
        return openProtocolPushChild(arguments.value(pushChild + 1).toInt());
    const int pushOnly = arguments.indexOf(QStringLiteral("--open-protocol-only"));
    if (pushOnly >= 0) {
        printTable({ openProtocolPushRow(arguments.value(pushOnly + 1).toInt()) });
        return 0;
    }

    // For a profiler: the station started, then only one row, as many times as asked.
    const QList<QPair<QString, std::function<QList<Row>(HeadlessStation &, QuendoController &, int)>>> profiled {
        { QStringLiteral("--reads-only"),
            [](HeadlessStation &station, QuendoController &, int n) { return QList<Row> { modbusRead(station, n) }; } },
        { QStringLiteral("--end-to-end-only"),
            [](HeadlessStation &station, QuendoController &controller, int n) {
                return QList<Row> { endToEnd(station, controller, n) };
            } },
        { QStringLiteral("--soak-only"), &soak },
    };
    for (const auto &mode : profiled) {
        const int option = arguments.indexOf(mode.first);
        if (option < 0)
            continue;
        QuendoController controller;
        controller.setPreset(1, 10.0, 0);
        HeadlessStation station;
        if (!controller.start() || !station.loadPlugins()
            || !station.addQuendoScrewdriver(controller.port(), QuendoController::deviceConfiguration()))
            return 1;
        printTable(mode.second(station, controller, arguments.value(option + 1).toInt()));
        controller.stop();
        return 0;
    }

    QList<Row> rows;
    QList<Comparison> comparisons;
    const Row queued = queuedRoundTrip(2000);
    const Row tcp = tcpRoundTrip(2000);
    const Row commit = sqliteCommit(500);
    const Row libmodbus = libmodbusRead(1000);
    rows << queued << tcp << commit << libmodbus;

    const Row started = startUp(3);
    rows.append(started);
    comparisons.append({ QStringLiteral("start-up, median (ms; target < 1500 ms)"), median(started), 1500.0,
        QStringLiteral("< 1") });

    QuendoController controller;
    controller.setPreset(1, 10.0, 0);
    if (!controller.start()) {
        QTextStream(stderr) << "The controller could not listen on 127.0.0.1.\n";
        return 1;
    }

    // Station start: the plug-ins loaded and the three elements initialised, connected and ready.
    QElapsedTimer start;
    start.start();
    HeadlessStation station;
    const bool loaded = station.loadPlugins();
    const double loadMs = elapsedMs(start);
    const bool ready = loaded && station.addQuendoScrewdriver(controller.port(), QuendoController::deviceConfiguration());
    const double readyMs = elapsedMs(start);
    rows.append({ QStringLiteral("station start: plug-ins loaded"), loaded ? QVector<double> { loadMs } : QVector<double>(), {} });
    rows.append({ QStringLiteral("station start: driver, device and tool initialised and ready"),
        ready ? QVector<double> { readyMs } : QVector<double>(), ready ? QString() : QStringLiteral("failed") });

    if (ready) {
        const Row bus = busRoundTrip(station, 1000);
        const Row read = modbusRead(station, 1000);
        const QList<Row> database = resultsDatabase(500, 20);
        const Row endToEndRow = endToEnd(station, controller, 200);
        rows << bus << read << database << endToEndRow;
        comparisons.append({ QStringLiteral("bus round trip / queued-signal round trip, median"), median(bus), median(queued),
            QStringLiteral("<= 5") });
        comparisons.append({ QStringLiteral("Modbus read over the bus / (bus round trip + 1.5 x libmodbus read), median"),
            median(read), median(bus) + 1.5 * median(libmodbus), QStringLiteral("<= 1") });
        comparisons.append({ QStringLiteral("libmodbus read / loopback TCP round trip, median"), median(libmodbus), median(tcp),
            QStringLiteral("-") });
        comparisons.append({ QStringLiteral("recorded tightening / SQLite insert and commit, median"), median(database.first()),
            median(commit), QStringLiteral("<= 2") });
        // The device reads its events every 100 ms: a result waits up to one period for the read.
        comparisons.append({ QStringLiteral("controller result to its row, p99 / (poll period 100 ms + 5 ms)"), p99(endToEndRow),
            105.0, QStringLiteral("<= 1") });
        const Row pushed = openProtocolPushRow(200);
        rows << pushed;
        comparisons.append({ QStringLiteral("pushed Open Protocol result to its row, p99 / 5 ms"), p99(pushed), 5.0,
            QStringLiteral("<= 1") });

        // The status registers, as the application publishes them.
        DInformationServer informationServer(QVariantMap {});
        const auto sender = DMessenger::createAndInitMessenger(QStringLiteral("StatusSender"), QUuid::createUuid());
        const auto client = connectStatusClient();
        if (client && sender && sender->connectToManager()) {
            const Row status = statusRead(*client, 1000);
            rows << status << statusUpdate(*client, *sender, 200);
            comparisons.append({ QStringLiteral("status read (Qt Modbus client) / loopback TCP round trip, median"),
                median(status), median(tcp), QStringLiteral("-") });
        } else {
            rows.append({ QStringLiteral("status request: Modbus read of registers 0-4 (info server)"), {},
                          QStringLiteral("port 5000 not served") });
        }
    }
    const Row http = statusRequest(1000);
    rows.append(http);
    comparisons.append({ QStringLiteral("HTTP status request / loopback TCP round trip, median"), median(http), median(tcp),
        QStringLiteral("-") });

    if (ready) {
        const int runs = soakRuns(arguments);
        if (runs > 0) {
            const QList<Row> soaked = soak(station, controller, runs);
            rows << soaked;
        }
        // The station's three instances and two idle ones, then sixty in all.
        Row atFive { QStringLiteral("bus round trip with 5 plug-in instances loaded"), {}, QStringLiteral("instances not made") };
        if (addIdleInstances(2)) {
            atFive = busRoundTrip(station, 1000);
            atFive.name = QStringLiteral("bus round trip with 5 plug-in instances loaded");
        }
        Row atSixty { QStringLiteral("bus round trip with 60 plug-in instances loaded"), {}, QStringLiteral("instances not made") };
        if (addIdleInstances(55)) {
            atSixty = busRoundTrip(station, 1000);
            atSixty.name = QStringLiteral("bus round trip with 60 plug-in instances loaded");
        }
        rows << atFive << atSixty;
        comparisons.append({ QStringLiteral("bus round trip, 60 instances / 5 instances, median"), median(atSixty), median(atFive),
            QStringLiteral("<= 1.2") });
    }
    printTable(rows);
    printComparisons(comparisons);
    controller.stop();
    return ready ? 0 : 1;
}
