// Figures of a headless station on this machine: the bus, the results
// database, a tightening from the controller to the database, the status
// registers plant systems read, the start of the station program and a long
// soak of runs. The machine's own limits are measured in the same run, each
// limit's samples taken in turn with those of the rows set against it, and
// each station figure is printed beside the limit it stands against.

#include "bench_home.h"
#include "bench_tables.h"

#include <bus_relay.h>
#include <headless_station.h>
#include <process_station.h>
#include <test_support/free_ports.h>
#include <test_support/plugin_files.h>
#include <test_support/openprotocol/open_protocol_controller.h>
#include <controller_simulation/quendo_controller.h>
#include <station_chain.h>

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
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <modbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using Bench::Comparison;
using Bench::Row;
using Bench::Sampler;
using Bench::interleave;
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

//! CLOCK_MONOTONIC in nanoseconds, the clock QElapsedTimer and std::chrono::steady_clock read on Linux.
qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double msBetween(qint64 fromNs, qint64 toNs)
{
    return double(toNs - fromNs) / 1e6;
}

// --- the machine's own limits ---------------------------------------------

//! A queued call to an object on another thread and a queued call back: what every bus hop costs at least.
class QueuedEcho
{
public:
    QueuedEcho()
    {
        m_echo.moveToThread(&m_thread);
        m_thread.start();
    }
    ~QueuedEcho()
    {
        m_thread.quit();
        m_thread.wait();
    }

    static QString name() { return QStringLiteral("limit: queued-signal round trip between two threads"); }

    bool sample(double &ms)
    {
        bool returned = false;
        QElapsedTimer timer;
        timer.start();
        QObject *back = &m_back;
        QMetaObject::invokeMethod(&m_echo, [back, &returned] {
            QMetaObject::invokeMethod(back, [&returned] { returned = true; }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
        if (!spinUntil([&] { return returned; }, 5000))
            return false;
        ms = elapsedMs(timer);
        return true;
    }

private:
    QThread m_thread;
    QObject m_echo;
    QObject m_back;
};

//! One byte to an echoing peer on 127.0.0.1 and back, with Nagle off on both sides.
class TcpEcho
{
public:
    TcpEcho()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        const int listener = m_listener;
        m_echo = std::thread([listener] {
            const int peer = ::accept(listener, nullptr, nullptr);
            if (peer < 0)
                return;
            const int one = 1;
            ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            char byte = 0;
            while (::recv(peer, &byte, 1, 0) == 1 && ::send(peer, &byte, 1, 0) == 1) {
            }
            ::close(peer);
        });
        m_client = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_client >= 0 && ::connect(m_client, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
            const int one = 1;
            ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            m_connected = true;
        }
    }
    ~TcpEcho()
    {
        if (m_client >= 0)
            ::close(m_client);
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        if (m_echo.joinable())
            m_echo.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    TcpEcho(const TcpEcho &) = delete;
    TcpEcho &operator=(const TcpEcho &) = delete;

    static QString name() { return QStringLiteral("limit: loopback TCP round trip (1 byte, echoed)"); }
    bool isConnected() const { return m_connected; }

    bool sample(double &ms)
    {
        if (!m_connected)
            return false;
        char byte = 'x';
        QElapsedTimer timer;
        timer.start();
        if (::send(m_client, &byte, 1, 0) != 1 || ::recv(m_client, &byte, 1, MSG_WAITALL) != 1)
            return false;
        ms = elapsedMs(timer);
        return true;
    }

private:
    int m_listener = -1;
    int m_client = -1;
    bool m_connected = false;
    std::thread m_echo;
};

/*
 * One row inserted and committed in a new SQLite file opened as the results
 * database opens its files (Qt's driver, SQLite's own journal and
 * synchronous modes, which the database keeps); modes() says which.
 */
class SqliteCommits
{
public:
    explicit SqliteCommits(const QString &connection)
        : m_connection(connection)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        database.setDatabaseName(m_folder.filePath(QStringLiteral("limit.sqlite")));
        if (!database.open())
            return;
        QSqlQuery query(database);
        if (!query.exec(QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY, data TEXT)")))
            return;
        QString journal;
        QString synchronous;
        if (query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next())
            journal = query.value(0).toString();
        if (query.exec(QStringLiteral("PRAGMA synchronous")) && query.next())
            synchronous = query.value(0).toString();
        m_modes = QStringLiteral("journal %1, synchronous %2").arg(journal, synchronous);
        m_insert = std::make_unique<QSqlQuery>(database);
        m_ready = m_insert->prepare(QStringLiteral("INSERT INTO events (data) VALUES (?)"));
    }
    ~SqliteCommits()
    {
        m_insert.reset();
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    static QString name() { return QStringLiteral("limit: one SQLite insert and commit"); }
    QString modes() const { return m_modes; }

    bool sample(double &ms)
    {
        if (!m_ready)
            return false;
        QElapsedTimer timer;
        timer.start();
        m_insert->addBindValue(QStringLiteral("{\"convertedTorque\":%1,\"status\":1}").arg(1000 + ++m_count));
        if (!m_insert->exec())
            return false;
        ms = elapsedMs(timer);
        return true;
    }

private:
    QTemporaryDir m_folder;
    const QString m_connection;
    std::unique_ptr<QSqlQuery> m_insert;
    QString m_modes;
    bool m_ready = false;
    int m_count = 0;
};

//! libmodbus's own client reading ten registers of a server made as the controller's.
class LibmodbusReads
{
public:
    LibmodbusReads()
    {
        // The controller's peer serves one client at a time and the driver
        // holds it: a second controller of the same make answers libmodbus.
        if (!m_server.start())
            return;
        m_context = modbus_new_tcp("127.0.0.1", m_server.port());
        m_connected = m_context && modbus_connect(m_context) == 0;
    }
    ~LibmodbusReads()
    {
        if (m_context) {
            if (m_connected)
                modbus_close(m_context);
            modbus_free(m_context);
        }
        m_server.stop();
    }
    LibmodbusReads(const LibmodbusReads &) = delete;
    LibmodbusReads &operator=(const LibmodbusReads &) = delete;

    static QString name() { return QStringLiteral("limit: libmodbus modbus_read_registers, 10 registers (same server)"); }

    bool sample(double &ms)
    {
        if (!m_connected)
            return false;
        uint16_t values[QuendoController::c_eventSize] = {};
        QElapsedTimer timer;
        timer.start();
        if (modbus_read_registers(m_context, QuendoController::c_eventRegister, 10, values) != 10)
            return false;
        ms = elapsedMs(timer);
        return true;
    }

private:
    QuendoController m_server;
    modbus_t *m_context = nullptr;
    bool m_connected = false;
};

// --- the bus -------------------------------------------------------------

//! One instruction from a bus endpoint to the device's thread and its reply.
bool busRoundTrip(HeadlessStation &station, double &ms)
{
    QElapsedTimer timer;
    timer.start();
    const auto exchange = station.sendToDevice(QStringLiteral("init"));
    if (!spinUntil([&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }, 5000)
        || !exchange->errors.isEmpty())
        return false;
    ms = elapsedMs(timer);
    return true;
}

const QString c_busRoundTrip = QStringLiteral("bus round trip (instruction to an element's thread, reply)");

//! One read of ten registers from the driver's worker to the controller and back, over the bus.
bool modbusRead(HeadlessStation &station, double &ms)
{
    static const QVariantMap read { { QStringLiteral("registerType"), QStringLiteral("holdingRegisters") },
        { QStringLiteral("register"), QuendoController::c_eventRegister }, { QStringLiteral("dataSize"), 10 } };
    QElapsedTimer timer;
    timer.start();
    const auto exchange = station.sendToDriver(QStringLiteral("read"), read);
    if (!spinUntil([&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }, 5000))
        return false;
    if (!exchange->errors.isEmpty() || !exchange->replies.first().contains(QStringLiteral("values")))
        return false;
    ms = elapsedMs(timer);
    return true;
}

const QString c_modbusRead = QStringLiteral("Modbus read of 10 registers over the bus (to the controller)");

/*!
 * The bus, and a read over it, in turn with the limits they stand on: the
 * queued round trip, the bus round trip and libmodbus's own read, \a rounds
 * times. Their aims go to \a comparisons.
 */
QList<Row> busRows(HeadlessStation &station, int rounds, QList<Comparison> &comparisons)
{
    QueuedEcho queued;
    LibmodbusReads libmodbus;
    Row queuedRow { QueuedEcho::name(), {}, {} };
    Row busRow { c_busRoundTrip, {}, {} };
    Row libmodbusRow { LibmodbusReads::name(), {}, {} };
    Row readRow { c_modbusRead, {}, {} };
    interleave({ { &queuedRow, [&](double &ms) { return queued.sample(ms); } },
                   { &busRow, [&](double &ms) { return busRoundTrip(station, ms); } },
                   { &libmodbusRow, [&](double &ms) { return libmodbus.sample(ms); } },
                   { &readRow, [&](double &ms) { return modbusRead(station, ms); } } },
        rounds);
    comparisons.append({ QStringLiteral("bus round trip / queued-signal round trip, median"), median(busRow),
        median(queuedRow), QStringLiteral("<= 5") });
    comparisons.append({ QStringLiteral("Modbus read over the bus / (bus round trip + 1.5 x libmodbus read), median"),
        median(readRow), median(busRow) + 1.5 * median(libmodbusRow), QStringLiteral("<= 0.8") });
    return { queuedRow, busRow, libmodbusRow, readRow };
}

// --- the status registers and the HTTP API --------------------------------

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

//! A plant system's client of the status registers, connected to 127.0.0.1:\a port; null when none answers.
std::unique_ptr<QModbusTcpClient> connectStatusClient(quint16 port)
{
    auto client = std::make_unique<QModbusTcpClient>();
    client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.1"));
    client->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    client->setNumberOfRetries(0);
    const bool connected = spinUntil([&] {
        if (client->state() == QModbusDevice::UnconnectedState)
            client->connectDevice();
        return client->state() == QModbusDevice::ConnectedState;
    }, 5000);
    return connected ? std::move(client) : nullptr;
}

const QString c_statusRead = QStringLiteral("status request: Modbus read of registers 0-4 (info server)");
const QString c_statusUpdate = QStringLiteral("status update: bus command to the value read in the registers");

//! One read of the status registers by a plant system (the information server's Modbus port).
bool statusRead(QModbusTcpClient &client, double &ms)
{
    QElapsedTimer timer;
    timer.start();
    if (!readStatusRegisters(client, nullptr))
        return false;
    ms = elapsedMs(timer);
    return true;
}

//! A status update sent on the bus, until a plant system reads it in the registers.
bool statusUpdate(QModbusTcpClient &client, DMessenger &sender, int step, double &ms)
{
    QElapsedTimer timer;
    timer.start();
    sender.sendACommand(DInformationServer::c_informationServerId, QStringLiteral("updateStatus"),
                        { { QStringLiteral("sequenceStatus"), 1 }, { QStringLiteral("currentStepIndex"), step } });
    QVector<quint16> values;
    if (!spinUntil([&] { return readStatusRegisters(client, &values) && values.value(2) == step; }, 5000, 1))
        return false;
    ms = elapsedMs(timer);
    return true;
}

/*
 * The station's HTTP API on a thread of its own, as in the station, plain
 * HTTP on a loopback port; each sample is a status request as a plant
 * system makes it: connect, GET /getStatus, read the reply until the
 * station closes the connection.
 */
class HttpStatusServer
{
public:
    HttpStatusServer()
    {
        m_port = StationTest::freeStationPort();
        if (!m_services.isValid() || m_port == 0) {
            m_note = QStringLiteral("no port");
            return;
        }
        QFile service(m_services.filePath(QStringLiteral("config_api_server.json")));
        const QJsonObject plain { { "customizeService", true }, { "tlsMode", 0 }, { "port", m_port } };
        if (!service.open(QIODevice::WriteOnly) || service.write(QJsonDocument(plain).toJson()) <= 0) {
            m_note = QStringLiteral("no service file");
            return;
        }
        service.close();
        DConnectionManager::instance()->setConfigurationBasePath(m_services.path());
        auto *worker = new ResultsServer({ { QStringLiteral("appName"), QStringLiteral("Bench") },
                                             { QStringLiteral("version"), QStringLiteral("1.0") } },
            false, nullptr);
        worker->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
        bool ready = false;
        QObject::connect(worker, &ResultsServer::sigServerReady, [&ready] { ready = true; });
        m_thread.start();
        QMetaObject::invokeMethod(worker, &ResultsServer::sltStartServer, Qt::QueuedConnection);
        m_ready = spinUntil([&] { return ready; }, 5000);
        if (!m_ready)
            m_note = QStringLiteral("server not ready");
    }
    ~HttpStatusServer()
    {
        m_thread.quit();
        m_thread.wait();
    }

    static QString name() { return QStringLiteral("HTTP status request (connect, GET /getStatus, reply, close)"); }
    QString note() const { return m_note; }

    bool sample(double &ms)
    {
        if (!m_ready)
            return false;
        static const QByteArray request("GET /getStatus HTTP/1.1\r\nHost: station\r\n\r\n");
        QElapsedTimer timer;
        timer.start();
        QTcpSocket socket;
        QByteArray reply;
        QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (!spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000)
            || !reply.startsWith("HTTP/1.1 200 OK") || !reply.endsWith("{\"appName\":\"Bench\",\"version\":\"1.0\"}"))
            return false;
        ms = elapsedMs(timer);
        return true;
    }

private:
    QTemporaryDir m_services;
    quint16 m_port = 0;
    QThread m_thread;
    bool m_ready = false;
    QString m_note;
};

// --- the results database -------------------------------------------------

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

const QList<PluginRecord> &tighteningPlugins()
{
    static const QList<PluginRecord> plugins { PluginRecord(QStringLiteral("tightening"), QStringLiteral("Tightening")) };
    return plugins;
}

//! SQLite's file change counter of \a path (the header's bytes 24 to 27): one more for every committed write.
quint32 changeCounterOf(const QString &path)
{
    unsigned char bytes[4] = {};
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool read = file >= 0 && ::pread(file, bytes, sizeof bytes, 24) == ssize_t(sizeof bytes);
    if (file >= 0)
        ::close(file);
    return read ? quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3] : 0;
}

//! Tightenings recorded into one run's results database, one action's end each.
class TighteningRecorder
{
public:
    explicit TighteningRecorder(const QString &path)
        : m_handler(path, Database::CreateNew)
    {
        m_ready = m_handler.initializeDatabase(QStringLiteral("ST1"), tighteningPlugins(), {}, tenStepSequence(), {})
            && m_handler.beginStep(QStringLiteral("S1"));
    }
    ~TighteningRecorder() { m_handler.closeDatabaseSync(); }

    bool sample(double &ms)
    {
        if (!m_ready)
            return false;
        QElapsedTimer timer;
        timer.start();
        if (!m_handler.endAction(QStringLiteral("S1A1"), 2, tighteningEvent(m_count++), 0, QString()))
            return false;
        ms = elapsedMs(timer);
        return true;
    }

private:
    ResultDatabaseHandler m_handler;
    bool m_ready = false;
    int m_count = 0;
};

/*
 * A whole run of ten steps of two tightenings each into a database of its
 * own, from its creation to its close; \a commits gets how many commits it
 * made (its file change counter).
 */
bool wholeRun(const QString &path, double &ms, quint32 *commits)
{
    QElapsedTimer timer;
    timer.start();
    {
        ResultDatabaseHandler handler(path, Database::CreateNew);
        bool ok = handler.initializeDatabase(QStringLiteral("ST1"), tighteningPlugins(), {}, tenStepSequence(), {});
        for (int s = 1; ok && s <= 10; ++s) {
            ok = handler.beginStep(QStringLiteral("S%1").arg(s));
            for (int a = 1; ok && a <= 2; ++a)
                ok = handler.endAction(QStringLiteral("S%1A%2").arg(s).arg(a), 2, tighteningEvent(a), 0, QString());
            ok = ok && handler.endStep(true);
        }
        ok = ok && handler.setSequenceStatus(ResultsDatabaseStatus::SequenceStatus::Done);
        handler.closeDatabaseSync();
        if (!ok)
            return false;
    }
    ms = elapsedMs(timer);
    *commits = changeCounterOf(path);
    return true;
}

const QString c_recordedTightening = QStringLiteral("results database: one recorded tightening (EndAction)");
const QString c_wholeRun = QStringLiteral("results database: whole run of 10 steps (2 tightenings each)");

/*
 * The cost of recording one tightening in runs of 10, 100, 1,000 and 10,000
 * results, each run a database of its own. The runs grow together, their
 * results spread evenly over the same rounds, so that each run's figures
 * cover the same moments of the machine: the largest run does not stand
 * for a later, busier minute.
 */
QList<Row> recordingGrowth(const QVector<int> &sizes)
{
    QTemporaryDir folder;
    QList<Row> rows;
    std::vector<std::unique_ptr<TighteningRecorder>> runs;
    int rounds = 0;
    for (int size : sizes) {
        rows.append({ QStringLiteral("results database: recorded tightening, run of %L1 results").arg(size), {}, {} });
        runs.push_back(std::make_unique<TighteningRecorder>(folder.filePath(QStringLiteral("run-%1.sqlite").arg(size))));
        rounds = std::max(rounds, size);
    }
    QVector<bool> failed(sizes.size(), false);
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < sizes.size(); ++i) {
            const qint64 size = sizes.at(i);
            if (failed.at(i) || (round + 1) * size / rounds == round * size / rounds)
                continue;
            double ms = 0;
            if (runs[size_t(i)]->sample(ms)) {
                rows[i].milliseconds.append(ms);
            } else {
                failed[i] = true;
                rows[i].note = QStringLiteral("stopped after %1").arg(rows[i].milliseconds.size());
            }
        }
    }
    return rows;
}

// --- results to their rows ------------------------------------------------

/*
 * Sees a run's new event rows when their commit ends, from a thread of its
 * own. The benchmark's main thread also runs the station's sequencer, which
 * is busy right after each result; a look from there came one to two
 * milliseconds after the commit, and the figure counted that as the
 * station's.
 *
 * A commit of the results database (its journal deleted, SQLite's default)
 * ends when the journal is removed: the watcher is woken by that removal
 * (inotify), takes the moment at once, and only then counts the rows, so
 * that neither a polling interval nor the count itself is added to the
 * figure. It does not stand in the writer's way either: a query polled all
 * the time would take SQLite's shared lock, and a writer that meets it at
 * its commit sleeps in SQLite's busy handler for a millisecond or more.
 * The reader queries only after a commit ended, and gives way at once to a
 * writer that holds the file (no busy time, see the connection's options):
 * a refused count is tried again after the next commit.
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
        // reading now back by the time since the commit ended.
        return double(timer.nsecsElapsed() - (monotonicNs() - m_seenNs)) / 1e6;
    }

    /*
     * How long the transaction that brought the rows of the last
     * msUntilAbove() took, from its first statement's read of the file to
     * its journal removed: the record's insert and commit as the disk gave
     * that very record. -1 when unknown.
     */
    double lastCommitMs() const { return m_commitNs < 0 ? -1 : double(m_commitNs) / 1e6; }

    /*
     * Waits until no transaction writes the file and none ended for
     * \a idleMs: the records that followed the last result (its run's
     * time, the counters, the next action's start) are done, so that the
     * next result is not queued behind them. False after \a timeoutMs.
     */
    bool waitUntilQuiet(int idleMs, int timeoutMs)
    {
        return spinUntil([&] {
            return !m_writing && monotonicNs() - m_lastEndedNs >= qint64(idleMs) * 1000000;
        }, timeoutMs, 1);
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

    static int eventRows(QSqlDatabase &database)
    {
        QSqlQuery query(database);
        return query.exec(QStringLiteral("SELECT COUNT(*) FROM events")) && query.next() ? query.value(0).toInt() : -1;
    }

    /*
     * The station's transactions on the file, as the watcher sees them
     * (monotonic nanoseconds): a transaction's first statement reads the
     * file's header, its first change makes the journal, its commit ends
     * when the journal is removed.
     */
    struct Commit
    {
        //! The station's last read of the file while no transaction wrote; 0 since a commit ended.
        qint64 readNs = 0;
        qint64 beganNs = 0;
        qint64 endedNs = 0;
        bool open = false;
        //! How long the transaction that ended last took; -1 when its beginning was not seen.
        qint64 lastNs = -1;
    };

    /*
     * Reads what the file and its folder told (the moment taken as soon as
     * the watcher woke, before it reads what woke it); reads of the file
     * are the station's unless \a ownReads. True when a commit ended.
     */
    bool followJournal(int notify, int fileWatch, const QByteArray &journal, Commit &commit, bool ownReads)
    {
        pollfd ready { notify, POLLIN, 0 };
        if (::poll(&ready, 1, ownReads ? 0 : 1) <= 0)
            return false;
        const qint64 now = monotonicNs();
        alignas(inotify_event) char buffer[4096];
        bool ended = false;
        ssize_t length = 0;
        while ((length = ::read(notify, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event)) + event->len;
                if (event->wd == fileWatch) {
                    if ((event->mask & IN_ACCESS) && !commit.open && !ownReads && commit.readNs == 0)
                        commit.readNs = now;
                    continue;
                }
                if (event->len == 0 || journal != event->name)
                    continue;
                if (event->mask & IN_CREATE) {
                    commit.beganNs = commit.readNs > 0 ? commit.readNs : now;
                    commit.open = true;
                    m_writing = true;
                }
                if (event->mask & IN_DELETE) {
                    commit.lastNs = commit.open ? now - commit.beganNs : -1;
                    commit.endedNs = now;
                    commit.open = false;
                    m_writing = false;
                    m_lastEndedNs = now;
                    commit.readNs = 0;
                    ended = true;
                }
            }
        }
        return ended;
    }

    void watch()
    {
        // A connection is used on the thread that made it only.
        const QString name = QStringLiteral("bench-reader-%1").arg(quintptr(this));
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            database.setDatabaseName(m_path);
            database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
            const bool opened = database.open();
            const QFileInfo file(m_path);
            const QByteArray journal = QFile::encodeName(file.fileName() + QStringLiteral("-journal"));
            const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            const bool watched = notify >= 0
                && ::inotify_add_watch(notify, QFile::encodeName(file.absolutePath()).constData(), IN_CREATE | IN_DELETE) >= 0;
            const int fileWatch = watched ? ::inotify_add_watch(notify, QFile::encodeName(m_path).constData(), IN_ACCESS) : -1;
            Commit commit;
            bool counted = true;
            // The watcher's own reads of the file are no transaction's beginning.
            const auto countRows = [&] {
                const int events = eventRows(database);
                if (watched && followJournal(notify, fileWatch, journal, commit, true))
                    counted = false;
                return events;
            };
            while (!m_stop) {
                if (watched && followJournal(notify, fileWatch, journal, commit, false))
                    counted = false;
                const Request request = m_request;
                if (request == Count && opened) {
                    const int events = countRows();
                    if (events >= 0) {
                        m_counted = events;
                        counted = true;
                        m_request = Idle;
                    }
                } else if (request == Above && opened && !counted) {
                    // The rows are counted after the commit that ended last;
                    // a count refused by the next commit waits for its end.
                    const qint64 endedNs = commit.endedNs;
                    const qint64 lastNs = commit.lastNs;
                    const int events = countRows();
                    counted = events >= 0 && commit.endedNs == endedNs;
                    if (events > m_rows) {
                        m_seenNs = endedNs;
                        m_commitNs = lastNs;
                        m_request = Idle;
                    }
                }
            }
            database.close();
            if (notify >= 0)
                ::close(notify);
        }
        QSqlDatabase::removeDatabase(name);
    }

    const QString m_path;
    std::atomic<bool> m_stop { false };
    std::atomic<Request> m_request { Idle };
    std::atomic<int> m_rows { 0 };
    std::atomic<int> m_counted { -1 };
    std::atomic<qint64> m_seenNs { -1 };
    std::atomic<qint64> m_commitNs { -1 };
    std::atomic<bool> m_writing { false };
    std::atomic<qint64> m_lastEndedNs { 0 };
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
 * the result; false stops the run. \a afterRow, called once each row is
 * in with its milliseconds and how long that row's own insert and commit
 * took (-1 when unknown, see CommittedEvents::lastCommitMs()), takes the
 * samples of the limits set against the row, at the same moment of the
 * run.
 */
Row resultsToRows(HeadlessStation &station, const QString &rowName, const QString &id, const QString &serial,
    int tightenings, const std::function<bool(int i, QElapsedTimer &timer, CommittedEvents &events)> &produce,
    const std::function<void(int i, double ms, double commitMs)> &afterRow = {})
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
            if (!produce(i, timer, events))
                break;
            const double ms = events.msUntilAbove(rows, timer, StationTest::c_eventuallyMs);
            if (ms < 0)
                break;
            row.milliseconds.append(ms);
            if (afterRow)
                afterRow(i, ms, events.lastCommitMs());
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

//! How long the run's database must have been left alone before a result is made.
constexpr int c_quietMs = 20;

const QString c_polledResult = QStringLiteral("end to end: controller result to its row in the database");
const QString c_pollPeriod = QStringLiteral("the station's poll period of the result block, measured");
const QString c_ownCommit = QStringLiteral("the result's own insert and commit (first read to journal removed)");
const QString c_polledLimit = QStringLiteral("polled result's limit: its poll period + its own insert and commit");
const QString c_polledRatio = QStringLiteral("polled result / (its period + its record + 5 ms), each result");
//! What the station's own path may add to a polled result's period and record.
constexpr double c_polledAllowanceMs = 5.0;

/*
 * From the controller publishing a result to its row in the run's results
 * database; with each result, the poll period that it waited in (the time
 * between the station's read of the result block just before the result
 * and the read that took it) and its own insert and commit; per result,
 * the two added, what the result could not be faster than; and each
 * result's time against that sum and the path's 5 ms, one ratio each.
 */
QList<Row> endToEnd(HeadlessStation &station, QuendoController &controller, int tightenings)
{
    Row period { c_pollPeriod, {}, {} };
    Row commits { c_ownCommit, {}, {} };
    Row limit { c_polledLimit, {}, {} };
    Row ratios { c_polledRatio, {}, QStringLiteral("a ratio, not milliseconds") };
    int seen = controller.peer().requests().size();
    qint64 readBeforeNs = 0;
    int readsBefore = 0;
    int periodsLeftOut = 0;
    Row results = resultsToRows(station, c_polledResult, QStringLiteral("BENCH"), QStringLiteral("SN0001"), tightenings,
        [&](int i, QElapsedTimer &timer, CommittedEvents &events) {
            // The station frees the screwdriver for each action, then reads results every 100 ms.
            int next = -1;
            if (!StationTest::waitUntil([&] { return (next = controller.readyToTighten(seen)) >= 0; },
                    StationTest::c_eventuallyMs)
                || !events.waitUntilQuiet(c_quietMs, StationTest::c_eventuallyMs))
                return false;
            seen = next;
            readBeforeNs = controller.lastEventBlockReadNs();
            readsBefore = controller.eventBlockReads();
            timer.start();
            return controller.tighten({ 10.0 + i * 0.01, 180, true, 0 }) >= 0;
        },
        [&](int, double resultMs, double commitMs) {
            if (commitMs >= 0)
                commits.milliseconds.append(commitMs);
            // Only when the read that took the result is the next one after
            // the read before it, and the last one still.
            if (controller.eventBlockReads() != readsBefore + 1) {
                ++periodsLeftOut;
                return;
            }
            const double ms = msBetween(readBeforeNs, controller.lastEventBlockReadNs());
            period.milliseconds.append(ms);
            if (commitMs >= 0) {
                limit.milliseconds.append(ms + commitMs);
                ratios.milliseconds.append(resultMs / (ms + commitMs + c_polledAllowanceMs));
            }
        });
    if (periodsLeftOut > 0)
        period.note = QStringLiteral("%1 left out (another read came before the row)").arg(periodsLeftOut);
    return { results, period, commits, limit, ratios };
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

const QString c_pushedResult = QStringLiteral("end to end: pushed Open Protocol result to its row");
const QString c_pushedParts = QStringLiteral("pushed result's parts: TCP + 3 bus round trips + its own insert and commit");
const QString c_pushedRatio = QStringLiteral("pushed result / its parts, each result");
//! The bus round trips the pushed result's path is worth: five relayed messages from the driver to the results.
constexpr int c_pushedPathBusRoundTrips = 3;
//! From the tool's start over to the controller's result, an operator's trigger as quick as a hand can be.
constexpr int c_pushedTriggerDelayMs = 30;

/*
 * From an Open Protocol controller pushing a result (MID 0061) to its row
 * in the run's results database: no poll stands between them, so the
 * figure is the station's own path, driver to database. Its parts are
 * measured with each result, in the same process: the loopback TCP round
 * trip (the controller's write to the driver's read), a bus round trip
 * (the result goes through five relayed messages, driver, device, tool,
 * step, the sequencer's step, to the results manager: some three round
 * trips' worth) and the result's own insert and commit, as the disk gave
 * it; their sum, per result, and each result's time against that sum,
 * one ratio each. One SQLite insert and commit in a file of its own is
 * measured beside them.
 */
QList<Row> openProtocolPush(HeadlessStation &station, StationTest::OpenProtocolController &controller, int tightenings)
{
    int enabled = 0;
    int presets = controller.framesOf(12).size();
    TcpEcho tcp;
    SqliteCommits commits(QStringLiteral("bench-push-limit"));
    Row tcpRow { TcpEcho::name(), {}, {} };
    Row busRow { c_busRoundTrip, {}, {} };
    Row ownCommitRow { c_ownCommit, {}, {} };
    Row commitRow { SqliteCommits::name(), {}, commits.modes() };
    Row partsRow { c_pushedParts, {}, {} };
    Row ratiosRow { c_pushedRatio, {}, QStringLiteral("a ratio, not milliseconds") };
    const QList<Sampler> parts { { &tcpRow, [&](double &ms) { return tcp.sample(ms); } },
        { &busRow, [&](double &ms) { return busRoundTrip(station, ms); } },
        { &commitRow, [&](double &ms) { return commits.sample(ms); } } };
    const Row pushed = resultsToRows(station, c_pushedResult, QStringLiteral("PUSH"), QStringLiteral("SN0002"),
        tightenings,
        [&](int i, QElapsedTimer &timer, CommittedEvents &events) {
            // Each action enables the tool (MID 0043), listens to the
            // results (0060 without a 0063 after it) and, once enabled, reads
            // its parameter set (0012): the tool's start is over then.
            if (!StationTest::waitUntil([&] {
                    return controller.framesOf(43).size() > enabled && controller.framesOf(12).size() > presets
                        && controller.framesOf(60).size() > controller.framesOf(63).size();
                }, StationTest::c_eventuallyMs))
                return false;
            enabled = controller.framesOf(43).size();
            presets = controller.framesOf(12).size();
            // An operator tightens a moment after the tool is free, not
            // while the station still hears the answers of its start.
            spinUntil([] { return false; }, c_pushedTriggerDelayMs, 1);
            if (!events.waitUntilQuiet(c_quietMs, StationTest::c_eventuallyMs))
                return false;
            // Each result with a tightening id of its own, as a controller numbers them.
            QByteArray result = StationTest::OpenProtocolController::lastResultFixture();
            result.replace(result.size() - 10, 10, QByteArray::number(12345 + i).rightJustified(10, '0'));
            timer.start();
            controller.push(result);
            return true;
        },
        [&](int, double resultMs, double commitMs) {
            const int before = busRow.milliseconds.size();
            interleave(parts, 1);
            if (commitMs < 0 || tcpRow.milliseconds.isEmpty() || busRow.milliseconds.size() == before)
                return;
            ownCommitRow.milliseconds.append(commitMs);
            const double sum = tcpRow.milliseconds.last() + c_pushedPathBusRoundTrips * busRow.milliseconds.last() + commitMs;
            partsRow.milliseconds.append(sum);
            ratiosRow.milliseconds.append(resultMs / sum);
        });
    return { pushed, partsRow, ratiosRow, tcpRow, busRow, ownCommitRow, commitRow };
}

/*
 * In a process of its own (one chain per headless station, one plug-in
 * manager per process): the pushed-result row and its parts, one line
 * each, "name<TAB>note<TAB>milliseconds…".
 */
int openProtocolPushChild(int tightenings)
{
    StationTest::OpenProtocolController controller;
    // Its frames go out at once, as the loopback round trip they stand on does.
    controller.setLowDelay(true);
    HeadlessStation station;
    if (!controller.start() || !addOpenProtocolNutrunner(station, controller))
        return 2;
    QTextStream out(stdout);
    for (const Row &row : openProtocolPush(station, controller, tightenings)) {
        out << row.name << '\t' << row.note << '\t';
        for (double ms : row.milliseconds)
            out << ms << ' ';
        out << '\n';
    }
    return 0;
}

//! The rows of openProtocolPushChild(), each named "… (pushed run)" but the pushed result's own.
QList<Row> openProtocolPushRows(int tightenings)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--open-protocol-child"), QString::number(tightenings) });
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return { { c_pushedResult, {}, QStringLiteral("child failed (%1)").arg(child.exitCode()) } };
    QList<Row> rows;
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        Row row { fields.value(0), {}, fields.value(1) };
        if (row.name != c_pushedResult)
            row.name += QStringLiteral(" (pushed run)");
        for (const QString &word : fields.value(2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            row.milliseconds.append(word.toDouble());
        rows.append(row);
    }
    return rows;
}

// --- start-up -------------------------------------------------------------

const QString c_startUp = QStringLiteral("start-up: station program started to its login page drawn");
const QString c_bareWindow = QStringLiteral("limit: a bare Qt Quick window started to its first frame");

/*
 * In a process of its own: a Qt Quick window holding one rectangle, drawn
 * as the station draws (offscreen, the software back-end). Prints the
 * monotonic moment of its first frame, in nanoseconds.
 */
int bareWindowChild()
{
    QQuickWindow window;
    window.resize(1280, 800);
    auto *rectangle = new QQuickItem(window.contentItem());
    rectangle->setSize(QSizeF(640, 400));
    qint64 firstFrameNs = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        if (firstFrameNs == 0)
            firstFrameNs = monotonicNs();
    }, Qt::DirectConnection);
    window.show();
    if (!spinUntil([&] { return firstFrameNs != 0; }, 30000, 1))
        return 2;
    QTextStream(stdout) << firstFrameNs << '\n';
    return 0;
}

//! The bare window's process from its start to its first frame.
bool bareWindow(double &ms)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    child.setProcessEnvironment(environment);
    const qint64 startNs = monotonicNs();
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--bare-window") });
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return false;
    const qint64 frameNs = child.readAllStandardOutput().trimmed().toLongLong();
    if (frameNs <= startNs)
        return false;
    ms = msBetween(startNs, frameNs);
    return true;
}

/*
 * The station program (stationapp) on a station folder of its own, from
 * the moment it is started to the first frame that shows its login panel
 * open: the page the operator first sees, not a window mapped before its
 * page was drawn. Its UI automation channel notes that frame.
 */
bool stationStartUp(const QString &executable, double &ms, QString *note)
{
    StationTest::ProcessStation program(executable, StationTest::StationFolder::ProgramFiles::Linked);
    StationTest::ProcessStation::Setup setup;
    setup.name = QStringLiteral("BENCH");
    if (!program.prepare(setup)) {
        *note = QStringLiteral("station folder not written");
        return false;
    }
    const qint64 startNs = monotonicNs();
    if (!program.start()) {
        *note = QStringLiteral("program did not start");
        return false;
    }
    QJsonValue page;
    spinUntil([&] {
        page = program.window().ask({ { QStringLiteral("op"), QStringLiteral("start") } }).value(QStringLiteral("firstPage"));
        return page.isDouble();
    }, StationTest::c_eventuallyMs, 20);
    program.terminate();
    if (!page.isDouble()) {
        *note = QStringLiteral("login page never drawn");
        return false;
    }
    ms = msBetween(startNs, qint64(page.toDouble()));
    return true;
}

// --- soak, loaded bus -----------------------------------------------------

struct ProcessCounts
{
    double residentMiB = 0;
    double privateMiB = 0;
    //! What the allocator holds for the program, to the byte: the heap's growth without its pages' rounding.
    double heapBytes = 0;
    int descriptors = 0;
    int threads = 0;
};

//! A "Key:   1234 kB" line's figure in MiB.
double kibLineMiB(const QByteArray &line)
{
    return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
}

ProcessCounts processCounts()
{
    ProcessCounts counts;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                counts.residentMiB = kibLineMiB(line);
        }
    }
    // What the process wrote and holds alone: its heap, stacks and data. A
    // library's clean pages turn private whenever the last other process
    // that maps them ends, which is not the station's growth.
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (rollup.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Private_Dirty:"))
                counts.privateMiB += kibLineMiB(line);
        }
    }
    const struct mallinfo2 heap = mallinfo2();
    counts.heapBytes = double(heap.uordblks) + double(heap.hblkhd);
    counts.descriptors = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
    counts.threads = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return counts;
}

const QString c_soakRun = QStringLiteral("soak: one headless run (launch, one tightening, end)");

//! The soak's figures: its runs, and the process counted after run runs/10 and after the last.
struct Soak
{
    Row runs { c_soakRun, {}, {} };
    ProcessCounts early;
    ProcessCounts end;
    int earlyRun = 0;
    bool complete = false;
};

/*
 * Whole runs back to back, each with its own sequencer, one tightening
 * and its results database, as a production shift makes them. The process
 * is counted after run \a runs / 10 and after the last run: resident and
 * private memory, open file descriptors, threads.
 */
Soak soak(HeadlessStation &station, QuendoController &controller, int runs)
{
    Soak result;
    const QString name = QStringLiteral("bench-soak");
    if (station.saveTighteningSequence(QStringLiteral("SOAK"), name, { { 1, 0, 0 } }).isEmpty()) {
        result.runs.note = QStringLiteral("sequence not saved");
        return result;
    }
    result.earlyRun = std::max(1, runs / 10);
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
            result.runs.note = QStringLiteral("run %1 did not end").arg(r);
            return result;
        }
        result.runs.milliseconds.append(elapsedMs(timer));
        if (r == result.earlyRun)
            result.early = processCounts();
        if (r == runs)
            result.end = processCounts();
    }
    result.complete = true;
    return result;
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

//! The median of the first and of the last tenth of \a row's samples.
QPair<double, double> tenths(const Row &row)
{
    const int tenth = std::max(1, int(row.milliseconds.size()) / 10);
    return { Bench::percentile(row.milliseconds.mid(0, tenth), 0.5),
        Bench::percentile(row.milliseconds.mid(row.milliseconds.size() - tenth), 0.5) };
}

/*!
 * The soak's note and aims: a production shift makes the same run again
 * and again, so the station is set against itself, early and at the end.
 */
QList<Comparison> soakComparisons(Soak &soaked, int runs)
{
    if (!soaked.complete)
        return {};
    soaked.runs.note = QStringLiteral("after run %1 and %2: heap in use %11 -> %12 MiB, private dirty %3 -> %4 MiB, "
                                      "resident %5 -> %6 MiB, fds %7 -> %8, threads %9 -> %10")
                           .arg(soaked.earlyRun).arg(runs)
                           .arg(soaked.early.privateMiB, 0, 'f', 1).arg(soaked.end.privateMiB, 0, 'f', 1)
                           .arg(soaked.early.residentMiB, 0, 'f', 1).arg(soaked.end.residentMiB, 0, 'f', 1)
                           .arg(soaked.early.descriptors).arg(soaked.end.descriptors)
                           .arg(soaked.early.threads).arg(soaked.end.threads)
                           .arg(soaked.early.heapBytes / 1048576.0, 0, 'f', 2)
                           .arg(soaked.end.heapBytes / 1048576.0, 0, 'f', 2);
    const QPair<double, double> runTenths = tenths(soaked.runs);
    const int laterRuns = std::max(1, runs - soaked.earlyRun);
    return {
        { QStringLiteral("soak run, last tenth / first tenth, median"), runTenths.second, runTenths.first,
            QStringLiteral("<= 1.1") },
        // Per run, so that a short soak catches what a long one would. The
        // bounded tables (the last 200 ignored replies, the allocator's
        // per-thread caches) fill in the first few hundred runs: some
        // hundred bytes a run in a soak of 300, fewer in a longer one; a
        // record and a timer held per run for the acknowledgement time-out
        // were some 2,500.
        { QStringLiteral("soak: heap in use, growth per run after run 1/10, bytes / 1 KiB"),
            (soaked.end.heapBytes - soaked.early.heapBytes) / laterRuns, 1024.0, QStringLiteral("<= 1") },
        { QStringLiteral("soak: private dirty memory after the last run / after run 1/10"), soaked.end.privateMiB,
            soaked.early.privateMiB, QStringLiteral("<= 1.02") },
        { QStringLiteral("soak: file descriptors after the last run / after run 1/10"), double(soaked.end.descriptors),
            double(soaked.early.descriptors), QStringLiteral("<= 1") },
        { QStringLiteral("soak: threads after the last run / after run 1/10"), double(soaked.end.threads),
            double(soaked.early.threads), QStringLiteral("<= 1") },
    };
}

//! The value of option \a name ("--soak-runs N"), else of the variable \a variable, else \a fallback.
int countOption(const QStringList &arguments, const QString &name, const char *variable, int fallback)
{
    const int option = arguments.indexOf(name);
    bool ok = false;
    const int value = option >= 0 ? arguments.value(option + 1).toInt(&ok)
                                  : (variable ? qEnvironmentVariableIntValue(variable, &ok) : 0);
    return ok && value >= 0 ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!Bench::useHomeOfItsOwn(home))
        return 1;
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication application(argc, argv);
    // Only the table goes to the terminal, unless STATION_BENCH_LOG asks for the station's log too.
    if (!qEnvironmentVariableIsSet("STATION_BENCH_LOG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QStringList arguments = application.arguments();
    if (arguments.contains(QStringLiteral("--bare-window")))
        return bareWindowChild();
    const int pushChild = arguments.indexOf(QStringLiteral("--open-protocol-child"));
    if (pushChild >= 0)
        return openProtocolPushChild(arguments.value(pushChild + 1).toInt());
    const int pushOnly = arguments.indexOf(QStringLiteral("--open-protocol-only"));
    if (pushOnly >= 0) {
        printTable(openProtocolPushRows(arguments.value(pushOnly + 1).toInt()));
        return 0;
    }
    const int growthOnly = arguments.indexOf(QStringLiteral("--growth-only"));
    if (growthOnly >= 0) {
        const int largest = std::max(10, arguments.value(growthOnly + 1).toInt());
        QVector<int> sizes;
        for (int size = 10; size <= largest; size *= 10)
            sizes.append(size);
        printTable(recordingGrowth(sizes));
        return 0;
    }

    // For a profiler: the station started, then only one row, as many times as asked, and its aims.
    QList<Comparison> profiledComparisons;
    const QList<QPair<QString, std::function<QList<Row>(HeadlessStation &, QuendoController &, int)>>> profiled {
        { QStringLiteral("--reads-only"),
            [](HeadlessStation &station, QuendoController &, int n) {
                Row row { c_modbusRead, {}, {} };
                interleave({ { &row, [&](double &ms) { return modbusRead(station, ms); } } }, n);
                return QList<Row> { row };
            } },
        { QStringLiteral("--bus-only"),
            [&profiledComparisons](HeadlessStation &station, QuendoController &, int n) {
                return busRows(station, n, profiledComparisons);
            } },
        { QStringLiteral("--end-to-end-only"),
            [](HeadlessStation &station, QuendoController &controller, int n) { return endToEnd(station, controller, n); } },
        { QStringLiteral("--soak-only"),
            [&profiledComparisons](HeadlessStation &station, QuendoController &controller, int n) {
                Soak soaked = soak(station, controller, n);
                profiledComparisons = soakComparisons(soaked, n);
                return QList<Row> { soaked.runs };
            } },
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
        if (!profiledComparisons.isEmpty())
            printComparisons(profiledComparisons);
        controller.stop();
        return 0;
    }

    const int soakRuns = countOption(arguments, QStringLiteral("--soak-runs"), "STATION_BENCH_SOAK_RUNS", 2000);
    const int startUps = countOption(arguments, QStringLiteral("--start-ups"), nullptr, 5);
    QList<Row> rows;
    QList<Comparison> comparisons;

    // The station program's start, against a bare Qt Quick program's, in turn.
    {
        Row startUp { c_startUp, {}, {} };
        Row bare { c_bareWindow, {}, {} };
        const QString executable = StationTest::buildPath(QStringLiteral(STATIONAPP_FILE));
        interleave({ { &bare, &bareWindow },
                       { &startUp, [&](double &ms) { return stationStartUp(executable, ms, &startUp.note); } } },
            startUps);
        rows << bare << startUp;
        // The 1.5 s the station promises, on a machine where a bare window takes 50 ms.
        comparisons.append({ QStringLiteral("start-up to the login page drawn / bare Qt Quick window, median"),
            median(startUp), median(bare), QStringLiteral("<= 30") });
        comparisons.append({ QStringLiteral("start-up to the login page drawn, median / 1500 ms"), median(startUp), 1500.0,
            QStringLiteral("<= 1") });
    }

    QuendoController controller;
    controller.setPreset(1, 10.0, 0);
    if (!controller.start()) {
        QTextStream(stderr) << "The controller could not listen on 127.0.0.1.\n";
        return 1;
    }
    HeadlessStation station;
    if (!station.loadPlugins() || !station.addQuendoScrewdriver(controller.port(), QuendoController::deviceConfiguration())) {
        QTextStream(stderr) << "The station's Quendo chain did not come up.\n";
        return 1;
    }

    // The bus, and a read over it, in turn with the limits they stand on.
    rows << busRows(station, 1000, comparisons);

    // Recording, in turn with one insert and commit.
    {
        QTemporaryDir folder;
        SqliteCommits commits(QStringLiteral("bench-limit"));
        TighteningRecorder recorder(folder.filePath(QStringLiteral("actions.sqlite")));
        Row commitRow { SqliteCommits::name(), {}, commits.modes() };
        Row tighteningRow { c_recordedTightening, {}, {} };
        interleave({ { &commitRow, [&](double &ms) { return commits.sample(ms); } },
                       { &tighteningRow, [&](double &ms) { return recorder.sample(ms); } } },
            500);
        Row runCommitRow { SqliteCommits::name() + QStringLiteral(" (whole runs)"), {}, commits.modes() };
        Row runRow { c_wholeRun, {}, {} };
        quint32 runCommits = 0;
        int run = 0;
        interleave({ { &runCommitRow, [&](double &ms) { return commits.sample(ms); } },
                       { &runRow,
                           [&](double &ms) {
                               return wholeRun(folder.filePath(QStringLiteral("run%1.sqlite").arg(run++)), ms, &runCommits);
                           } } },
            100);
        runRow.note = QStringLiteral("%1 commits a run").arg(runCommits);
        rows << commitRow << tighteningRow << runCommitRow << runRow;
        comparisons.append({ QStringLiteral("recorded tightening / SQLite insert and commit, median"), median(tighteningRow),
            median(commitRow), QStringLiteral("<= 2") });
        // A run's time is the sum of its commits, so it stands against their mean, tail included.
        comparisons.append({ QStringLiteral("whole run, median / (its commits x SQLite insert and commit, mean)"),
            median(runRow), runCommits * Bench::mean(runCommitRow), QStringLiteral("<= 2") });
    }

    // What one tightening costs as a run grows.
    {
        const QList<Row> growth = recordingGrowth({ 10, 100, 1000, 10000 });
        rows << growth;
        comparisons.append({ QStringLiteral("recorded tightening, run of 10,000 / run of 10, median"), median(growth.last()),
            median(growth.first()), QStringLiteral("<= 1.2") });
    }

    // A polled result to its row, against the poll period it waited in.
    {
        const QList<Row> polled = endToEnd(station, controller, 200);
        rows << polled;
        // Each result against its own period and record: the p99 of those ratios.
        comparisons.append({ QStringLiteral("polled result to its row / (its poll period + its record + 5 ms), p99"),
            p99(polled.at(4)), 1.0, QStringLiteral("<= 1") });
        comparisons.append({ QStringLiteral("measured poll period / configured 100 ms, median"), median(polled.at(1)), 100.0,
            QStringLiteral("<= 1.02") });
    }

    // A pushed result to its row, against its parts measured between the results.
    {
        const QList<Row> pushed = openProtocolPushRows(200);
        rows << pushed;
        if (pushed.size() > 2) {
            // Each result against its own parts, measured with it: the p99 of those ratios.
            comparisons.append({ QStringLiteral("pushed result to its row / (TCP + 3 x bus + its record), p99"),
                p99(pushed.at(2)), 1.0, QStringLiteral("<= 1.5") });
        }
    }

    // The status registers, as the application publishes them.
    {
        // On a port of its own: another station of this machine may serve 5000.
        const quint16 statusPort = StationTest::freeStationPort();
        DInformationServer informationServer(QVariantMap { { QStringLiteral("modbusPort"), statusPort } });
        const auto sender = DMessenger::createAndInitMessenger(QStringLiteral("StatusSender"), QUuid::createUuid());
        const auto client = connectStatusClient(statusPort);
        if (client && sender && sender->connectToManager()) {
            TcpEcho tcp;
            Row tcpRow { TcpEcho::name() + QStringLiteral(" (status reads)"), {}, {} };
            Row readRow { c_statusRead, {}, {} };
            interleave({ { &tcpRow, [&](double &ms) { return tcp.sample(ms); } },
                           { &readRow, [&](double &ms) { return statusRead(*client, ms); } } },
                1000);
            Row busRow { c_busRoundTrip + QStringLiteral(" (status updates)"), {}, {} };
            Row readRow2 { c_statusRead + QStringLiteral(" (status updates)"), {}, {} };
            Row updateRow { c_statusUpdate, {}, {} };
            int step = 0;
            interleave({ { &busRow, [&](double &ms) { return busRoundTrip(station, ms); } },
                           { &readRow2, [&](double &ms) { return statusRead(*client, ms); } },
                           { &updateRow, [&](double &ms) { return statusUpdate(*client, *sender, ++step, ms); } } },
                200);
            rows << tcpRow << readRow << busRow << readRow2 << updateRow;
            comparisons.append({ QStringLiteral("status read (Qt Modbus client) / loopback TCP round trip, median"),
                median(readRow), median(tcpRow), QStringLiteral("<= 3") });
            comparisons.append({ QStringLiteral("status update / (bus round trip + status read), median"), median(updateRow),
                median(busRow) + median(readRow2), QStringLiteral("<= 2") });
        } else {
            rows.append({ c_statusRead, {}, QStringLiteral("port %1 not served").arg(statusPort) });
        }
    }

    // The HTTP API, in turn with the loopback round trip.
    {
        TcpEcho tcp;
        HttpStatusServer http;
        Row tcpRow { TcpEcho::name() + QStringLiteral(" (HTTP requests)"), {}, {} };
        Row httpRow { HttpStatusServer::name(), {}, http.note() };
        interleave({ { &tcpRow, [&](double &ms) { return tcp.sample(ms); } },
                       { &httpRow, [&](double &ms) { return http.sample(ms); } } },
            1000);
        rows << tcpRow << httpRow;
        comparisons.append({ QStringLiteral("HTTP status request / loopback TCP round trip, median"), median(httpRow),
            median(tcpRow), QStringLiteral("<= 10") });
    }

    // A production shift: whole runs back to back, the process counted early and at the end.
    if (soakRuns > 0) {
        Soak soaked = soak(station, controller, soakRuns);
        comparisons << soakComparisons(soaked, soakRuns);
        rows << soaked.runs;
    }

    // The station's three instances and two idle ones, then sixty in all, each in turn with the queued round trip.
    {
        QueuedEcho queued;
        Row queuedAtFive { QueuedEcho::name() + QStringLiteral(" (5 instances)"), {}, {} };
        Row atFive { QStringLiteral("bus round trip with 5 plug-in instances loaded"), {}, {} };
        Row queuedAtSixty { QueuedEcho::name() + QStringLiteral(" (60 instances)"), {}, {} };
        Row atSixty { QStringLiteral("bus round trip with 60 plug-in instances loaded"), {}, {} };
        if (addIdleInstances(2)) {
            interleave({ { &queuedAtFive, [&](double &ms) { return queued.sample(ms); } },
                           { &atFive, [&](double &ms) { return busRoundTrip(station, ms); } } },
                1000);
        } else {
            atFive.note = QStringLiteral("instances not made");
        }
        if (addIdleInstances(55)) {
            interleave({ { &queuedAtSixty, [&](double &ms) { return queued.sample(ms); } },
                           { &atSixty, [&](double &ms) { return busRoundTrip(station, ms); } } },
                1000);
        } else {
            atSixty.note = QStringLiteral("instances not made");
        }
        rows << queuedAtFive << atFive << queuedAtSixty << atSixty;
        comparisons.append({ QStringLiteral("bus / queued round trip, 60 instances against 5, median"),
            median(atSixty) / median(queuedAtSixty), median(atFive) / median(queuedAtFive), QStringLiteral("<= 1.2") });
    }

    printTable(rows);
    printComparisons(comparisons);
    controller.stop();
    return 0;
}
