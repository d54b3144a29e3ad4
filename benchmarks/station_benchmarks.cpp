// Figures of a headless station on this machine: the bus, the results
// database, a tightening from the controller to the database, the status
// registers plant systems read, and the start of the station. Prints one
// table.

#include <headless_station.h>
#include <quendo_controller.h>

#include <d_connection_manager.h>
#include <d_gui_sequence.h>
#include <d_information_server.h>
#include <d_messenger.h>
#include <lib_sequencer.h>
#include <result_database_handler.h>
#include <results_server_worker.h>
#include <wait_helpers.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <functional>

#include <algorithm>
#include <cmath>

using StationTest::HeadlessStation;
using StationTest::QuendoController;

namespace {

struct Row
{
    QString name;
    QVector<double> milliseconds;
    QString note;
};

double percentile(QVector<double> values, double fraction)
{
    if (values.isEmpty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const int index = std::min(int(values.size()) - 1, int(std::ceil(fraction * values.size())) - 1);
    return values.at(std::max(0, index));
}

void printTable(const QList<Row> &rows)
{
    QTextStream out(stdout);
    const auto cell = [](double value) {
        return std::isnan(value) ? QStringLiteral("-") : QString::number(value, 'f', 3);
    };
    out << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
               .arg(QStringLiteral("measurement"), -62)
               .arg(QStringLiteral("n"), 5)
               .arg(QStringLiteral("median ms"), 11)
               .arg(QStringLiteral("p99 ms"), 11)
               .arg(QStringLiteral("note"));
    out << "|" << QString(64, QLatin1Char('-')) << "|" << QString(7, QLatin1Char('-')) << "|"
        << QString(13, QLatin1Char('-')) << "|" << QString(13, QLatin1Char('-')) << "|------|\n";
    for (const Row &row : rows) {
        out << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                   .arg(row.name, -62)
                   .arg(row.milliseconds.size(), 5)
                   .arg(cell(percentile(row.milliseconds, 0.5)), 11)
                   .arg(cell(percentile(row.milliseconds, 0.99)), 11)
                   .arg(row.note);
    }
    out.flush();
}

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

//! From the controller publishing a result to its row in the run's results database.
Row endToEnd(HeadlessStation &station, QuendoController &controller, int tightenings)
{
    Row row { QStringLiteral("end to end: controller result to its row in the database"), {}, {} };
    QList<HeadlessStation::Action> actions;
    for (int i = 0; i < tightenings; ++i)
        actions.append({ 1, 0, 0 });
    const QString name = QStringLiteral("bench-run");
    if (station.saveTighteningSequence(QStringLiteral("BENCH"), name, actions).isEmpty()) {
        row.note = QStringLiteral("sequence not saved");
        return row;
    }
    QSharedPointer<Sequencer> sequencer = station.createSequencer();
    if (!sequencer || !station.launch(*sequencer, QStringLiteral("BENCH"), 1, name, QStringLiteral("SN0001"))) {
        row.note = QStringLiteral("run not launched");
        return row;
    }
    QString path;
    StationTest::waitUntil([&] {
        for (const QString &folder : { station.bench().resultsLoadPath(), station.bench().resultsSavePath() }) {
            const QStringList found = QDir(folder).entryList({ QStringLiteral("SN0001_BENCH_*.sqlite") }, QDir::Files);
            if (!found.isEmpty())
                path = QDir(folder).filePath(found.constFirst());
        }
        return !path.isEmpty();
    }, StationTest::c_eventuallyMs);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-reader"));
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (path.isEmpty() || !database.open()) {
            row.note = QStringLiteral("results database not found");
        } else {
            int seen = controller.peer().requests().size();
            for (int i = 0; i < tightenings; ++i) {
                const int rows = eventRows(database);
                // The station frees the screwdriver for each action, then reads results every 100 ms.
                int next = -1;
                if (!StationTest::waitUntil([&] { return (next = controller.readyToTighten(seen)) >= 0; },
                        StationTest::c_eventuallyMs))
                    break;
                seen = next;
                QElapsedTimer timer;
                timer.start();
                if (controller.tighten({ 10.0 + i * 0.01, 180, true, 0 }) < 0)
                    break;
                if (!spinUntil([&] { return eventRows(database) > rows; }, StationTest::c_eventuallyMs, 1))
                    break;
                row.milliseconds.append(elapsedMs(timer));
            }
            database.close();
            // A tightening that never reached the database must not pass for a shorter sample.
            if (row.milliseconds.size() < tightenings)
                row.note = QStringLiteral("stopped after %1 of %2").arg(row.milliseconds.size()).arg(tightenings);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-reader"));
    if (sequencer->currentSequence())
        sequencer->abort();
    station.destroySequencer(sequencer);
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
    QTcpServer probe;
    if (!services.isValid() || !probe.listen(QHostAddress::LocalHost, 0)) {
        row.note = QStringLiteral("no port");
        return row;
    }
    const quint16 port = probe.serverPort();
    probe.close();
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

} // namespace

int main(int argc, char *argv[])
{
    // A home of its own, as the tests have: the station's settings and files never touch the user's.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" }) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        qputenv(variable, folder.toLocal8Bit());
    }
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication application(argc, argv);
    // Only the table goes to the terminal.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    QList<Row> rows;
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
        rows.append(busRoundTrip(station, 1000));
        rows.append(modbusRead(station, 1000));
        rows.append(resultsDatabase(500, 20));
        rows.append(endToEnd(station, controller, 200));

        // The status registers, as the application publishes them.
        DInformationServer informationServer(QVariantMap {});
        const auto sender = DMessenger::createAndInitMessenger(QStringLiteral("StatusSender"), QUuid::createUuid());
        const auto client = connectStatusClient();
        if (client && sender && sender->connectToManager()) {
            rows.append(statusRead(*client, 1000));
            rows.append(statusUpdate(*client, *sender, 200));
        } else {
            rows.append({ QStringLiteral("status request: Modbus read of registers 0-4 (info server)"), {},
                          QStringLiteral("port 5000 not served") });
        }
    }
    rows.append(statusRequest(1000));
    printTable(rows);
    controller.stop();
    return ready ? 0 : 1;
}
