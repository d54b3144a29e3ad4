// The station program as an attacker on the plant network meets it: the
// built program on a station folder of its own, with the descriptor limit
// services get on Debian (prlimit --nofile=1024), its status port, its HTTP
// API and its MQTT command topic attacked with real clients (raw sockets,
// curl, openssl s_client, mosquitto_pub, libmodbus). During and after each
// attack the window and the API must answer within a second; after it the
// memory must come back within 10 % of its level before, and the
// descriptors to theirs. Each case prints its figures as "[attack]" lines.
#include "attacked_station.h"
#include "held_connections.h"
#include "http_api_bench.h"
#include <information_server/information_server_settings.h>
#include "modbus_clients.h"
#include <test_support/mqtt/mosquitto_broker.h>
#include "plant_attacks.h"
#include "plant_clients.h"
#include "register_poller.h"
#include "service_pages.h"
#include "syslog_receiver.h"
#include "tls_attacks.h"
#include <test_support/tls/test_certificates.h>
#include <station/shell/tests/process/test_users.h>
#include <access_management/login_throttle.h>

#include <comm/d_comm_settings.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/logging/d_log_rate_limiter.h>
#include <comm/d_password_crypto.h>
#include <test_support/test_slowdown.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using InfoServerTest::LibmodbusClient;
using StationTest::AttackedStation;
using StationTest::HeldConnections;
using StationTest::MosquittoBroker;
using StationTest::MosquittoSubscriber;
using StationTest::ProcessStation;
using StationTest::RegisterPoller;
using StationTest::StationProbe;
using StationTest::SyslogReceiver;
using StationTest::curlGet;
using StationTest::openServicePage;
using StationTest::curlPost;
using StationTest::linesWith;
using StationTest::runClient;
using StationTest::waitUntil;

namespace {

//! A station of the built program.
struct Station : AttackedStation
{
    Station()
        : AttackedStation(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)))
    {
    }
};

//! The root of the station's topics, as its status on \a status shows them; empty when it did not show.
QString stationTopicRoot(MosquittoSubscriber &status)
{
    QString root;
    waitUntil([&] {
        for (const MosquittoSubscriber::Message &message : status.messages()) {
            if (message.topic.endsWith(QLatin1String("/STATUS/SYSTEM")))
                root = message.topic.left(message.topic.size() - QStringLiteral("/STATUS/SYSTEM").size());
        }
        return !root.isEmpty();
    });
    return root;
}

/*!
 * A station on a broker that passes every flood on, as the plant's did,
 * accepting commands of "mes-01" only, logged in, with its topics below
 * \a rootTopic found from its status and its answers heard.
 */
struct StationOnBroker
{
    MosquittoBroker broker;
    Station station;
    QString root;
    std::unique_ptr<MosquittoSubscriber> status;
    std::unique_ptr<MosquittoSubscriber> responses;

    //! With \a syslogPort, the station sends its security events to a syslog receiver there.
    bool start(const QString &rootTopic, quint16 syslogPort = 0)
    {
        broker.setMaxQueuedMessages(0);
        if (!broker.start()) {
            qWarning().noquote() << broker.errorString();
            return false;
        }
        ProcessStation::Setup setup;
        setup.brokerPort = broker.port();
        setup.rootTopic = rootTopic;
        setup.mqttClient = { { QStringLiteral("acceptedSenders"), QStringList { QStringLiteral("mes-01") } } };
        setup.syslogPort = syslogPort;
        status = std::make_unique<MosquittoSubscriber>(broker.port(), rootTopic + QStringLiteral("/#"));
        if (!status->waitUntilSubscribed() || !station.start(setup)
            || !station.program().logIn(StationTest::c_operatorNumber))
            return false;
        // The station's own topics, as its status shows them.
        root = stationTopicRoot(*status);
        if (root.isEmpty())
            return false;
        responses = std::make_unique<MosquittoSubscriber>(broker.port(), root + QStringLiteral("/RESPONSE"));
        return responses->waitUntilSubscribed();
    }

    QString commandTopic() const { return root + QStringLiteral("/COMMAND"); }
};

} // namespace

class TestStationAttacks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void idleConnectionsLeaveDescriptorsToSpare();
    void runningOutOfDescriptorsIsOvercome();
    void refusedCommandFloodOnMqtt();
    void modbusClientThatNeverReads();
    void floodOfConnectionsAndRequestsOnModbus();
    void floodOfConnectionsAndRequestsOnTheApi();
    void apiClientsThatNeverRead();
    void malformedModbusFrames();
    void malformedDocumentsOverHttp();
    void malformedDocumentsOverMqtt();
    void largeUploadsAndSlowRequests();
    void silentTlsPeers();
    void requestsThatMustBeRefused();
    void refusalsAreSecurityEvents();
    void openSequencesArePrivate();
    void mqttSendersAreTheBrokersToCheck();

    // Bounds that hold for any number of peers, servers that come back,
    // broken files said and survived.
    void modbusClientsBeyondTheLimitThatNeverRead();
    void serversComeBackOnceTheirPortsAreFree();
    void largeUploadsGoToDiskAsTheyArrive();
    void outsideTextIsBoundedAndEscaped();
    void badgesTriedAtMachineSpeed();
    void brokenFilesWriteNothingOutsideTheirFolders();
    void brokenConfigurationIsSaidAndSurvived_data();
    void brokenConfigurationIsSaidAndSurvived();
    // The station's TLS (tls_attacks.cpp).
    void stationsOfTheirOwnMaterial() { StationTest::TlsAttacks::stationsOfTheirOwnMaterial(); }
    void plantCertificatesOrNothing() { StationTest::TlsAttacks::plantCertificatesOrNothing(); }
    void silentTlsPeersCostNoOtherClientTime() { StationTest::TlsAttacks::silentTlsPeersCostNoOtherClientTime(); }
    void tlsAsAPlantScansIt() { StationTest::TlsAttacks::tlsAsAPlantScansIt(); }
};

void TestStationAttacks::initTestCase()
{
    // The attacker holds far more connections than a program may by default;
    // under a hard limit of 1024 ("ulimit -n 1024"), which it may not raise,
    // it holds as many as that allows.
    if (!AttackedStation::raiseOwnDescriptorLimit(4096))
        qInfo().noquote() << QStringLiteral("[attack] the attacker may hold %1 descriptors").arg(AttackedStation::ownDescriptorLimit());
    for (const char *program : { "curl", "prlimit", "mosquitto_pub", "openssl" })
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(), program);
}

void TestStationAttacks::idleConnectionsLeaveDescriptorsToSpare()
{
    Station station;
    ProcessStation::Setup setup;
    setup.informationServer = { { QStringLiteral("modbusIdleTimeoutMs"), 2000 },
        { QStringLiteral("requestIdleTimeoutMs"), 2000 } };
    QVERIFY(station.start(setup));
    QVERIFY(station.program().logIn(StationTest::c_operatorNumber));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    // A plant client polling the registers, connected before the attack
    // (libmodbus waits on descriptors below 1024 only).
    RegisterPoller registers(station.program().modbusPort());
    QVERIFY(registers.start());

    // A thousand idle connections to the status port, and more to the API
    // (fewer under a limit of 1024 of the test's own, still far above the
    // station's places).
    const int room = AttackedStation::ownDescriptorLimit() - 150;
    const int toApi = qMin(300, room / 4);
    const int toModbus = qMin(1100, room - toApi);
    HeldConnections attacker;
    QCOMPARE(attacker.open(station.program().modbusPort(), toModbus), toModbus);
    QCOMPARE(attacker.open(station.program().apiPort(), toApi), toApi);
    QVERIFY(waitUntil([&] { return station.output().contains(QStringLiteral("sent no request within the idle time")); }));
    const StationProbe::Figures during = station.probe().sample(QStringLiteral("during"));
    QVERIFY(StationProbe::answersWithinASecond(during));
    // The station keeps its descriptors to its limits: 16 + 4 status clients, 32 + 8 API connections.
    QVERIFY2(during.descriptors <= before.descriptors + 70, qPrintable(QString::number(during.descriptors)));
    // And its screens still load: the sequence selection opens.
    QVERIFY2(station.program().window().click(QStringLiteral("tile_production"), QStringLiteral("MainPage")),
        qPrintable(station.program().window().lastError()));
    QVERIFY2(station.program().window().waitForProperty(
                 QStringLiteral("sequenceField"), QStringLiteral("SelectSequencePanel"), QStringLiteral("activeFocus"), true),
        qPrintable(station.program().window().lastError()));
    // The plant client read the registers all along, each time within a second.
    registers.stop();
    registers.print(QStringLiteral("a plant client"));
    QVERIFY(registers.servedWithinASecond());

    attacker.closeAll();
    QVERIFY(station.recoversFrom(before));
    // The station's own bounds, shortened above: a silent client goes after a minute at most.
    QCOMPARE(InformationServerSettings::c_defaultModbusIdleTimeoutMs, 60000);
    QCOMPARE(InformationServerSettings::c_defaultMaxModbusConnections, 16);
    QCOMPARE(InformationServerSettings::c_defaultMaxApiConnections, 32);
    QVERIFY(InformationServerSettings::c_defaultRequestIdleTimeoutMs <= 60000);
}

void TestStationAttacks::runningOutOfDescriptorsIsOvercome()
{
    Station station;
    QVERIFY(station.start({}));
    QVERIFY(station.program().logIn(StationTest::c_operatorNumber));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // Nearly out of descriptors: the connections would take the last ones,
    // and both ports refuse them.
    QVERIFY(station.limitDescriptors(before.descriptors + 4));
    HeldConnections attacker;
    attacker.open(station.program().apiPort(), 40);
    attacker.open(station.program().modbusPort(), 40);
    QVERIFY(waitUntil([&] { return station.output().contains(QStringLiteral("Accept error")); }));
    // The station keeps its last descriptors for itself: its screens still load.
    StationTest::WindowDriver &window = station.program().window();
    QVERIFY2(waitUntil([&] {
        window.click(QStringLiteral("tile_production"), QStringLiteral("MainPage"));
        return window.waitForProperty(QStringLiteral("sequenceField"), QStringLiteral("SelectSequencePanel"),
            QStringLiteral("activeFocus"), true, 1000);
    }),
        qPrintable(window.lastError()));
    qInfo().noquote() << QStringLiteral("[attack] nearly out of descriptors: %1 connections refused, %2 lines of \"Too many open files\"")
                             .arg(linesWith(station.output(), QStringLiteral("the connection is refused")))
                             .arg(linesWith(station.output(), QStringLiteral("Too many open files")));

    // Descriptors to spare again: the ports accept again by themselves, on their own threads.
    attacker.closeAll();
    QVERIFY(station.limitDescriptors(1024));
    QVERIFY(waitUntil([&] { return station.probe().apiMs(1000 * StationTest::slowdown()) >= 0; }, 3 * StationTest::c_eventuallyMs));
    LibmodbusClient registers(station.program().modbusPort());
    QVERIFY(registers.connectToServer());
    QVERIFY(registers.readHoldingRegisters(0, 5).ok);
    QVERIFY(!station.output().contains(QStringLiteral("Timers cannot be started from another thread")));
    // And the screens go on loading.
    window.key(QStringLiteral("Escape"));
    QVERIFY(waitUntil([&] {
        window.click(QStringLiteral("tile_production"), QStringLiteral("MainPage"));
        return window.waitForProperty(QStringLiteral("sequenceField"), QStringLiteral("SelectSequencePanel"),
            QStringLiteral("activeFocus"), true, 1000);
    }));
    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::refusedCommandFloodOnMqtt()
{
    StationOnBroker plant;
    QVERIFY(plant.start(QStringLiteral("plant/atk")));
    Station &station = plant.station;
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // Twenty thousand commands of a sender the station does not accept, as
    // fast as the broker takes them, the window and the API timed meanwhile.
    QList<StationProbe::Figures> samples;
    QElapsedTimer refusing;
    refusing.start();
    const StationTest::FloodOutcome flood = StationTest::floodMqttCommands(plant.broker.port(),
        plant.commandTopic(), 20000, QStringLiteral("intruder"), 30000,
        [&] { samples.append(station.probe().sample(QStringLiteral("during"))); });
    QVERIFY(flood.finished);
    QCOMPARE(flood.exitCode, 0);
    samples.append(station.probe().sample(QStringLiteral("during, the last sent")));
    QVERIFY(StationProbe::answeredWithinASecond(samples));

    // Every command is answered.
    // How fast the station works through the backlog: slower in an instrumented build.
    QVERIFY2(waitUntil([&] { return plant.responses->messages().size() >= 20000; },
                 6 * StationTest::c_eventuallyMs * StationTest::slowdown()),
        qPrintable(QStringLiteral("%1 answers").arg(plant.responses->messages().size())));
    int refusedSender = 0;
    int queueFull = 0;
    for (const MosquittoSubscriber::Message &message : plant.responses->messages()) {
        refusedSender += message.payload.contains("sender_not_accepted") ? 1 : 0;
        queueFull += message.payload.contains("command_queue_full") ? 1 : 0;
    }
    qInfo().noquote() << QStringLiteral("[attack] %1 refused for their sender, %2 for a full queue")
                             .arg(refusedSender)
                             .arg(queueFull);
    QCOMPARE(refusedSender + queueFull, 20000);
    // The windows of the refusals: two while they take up to twenty seconds,
    // one more for each ten seconds beyond (a slower station).
    const qint64 windows = qMax<qint64>(2, refusing.elapsed() / DLogRateLimiter::c_defaultWindowMs + 1);
    // The logs hear of it at a bounded rate: ten events per sender and reason in ten seconds...
    QVERIFY(waitUntil([&] { return station.securityLog().contains(QStringLiteral("MQTT sender intruder")); }));
    const int events = linesWith(station.securityLog(), QStringLiteral("MQTT sender intruder"));
    qInfo().noquote() << QStringLiteral("[attack] %1 security events of the flood").arg(events);
    QVERIFY2(events <= DLogRateLimiter::c_defaultBurst * windows, qPrintable(QStringLiteral("%1 in %2 windows").arg(events).arg(windows)));
    // ... and the next one, once the window is over, tells how many were left out.
    QTest::qWait(DLogRateLimiter::c_defaultWindowMs);
    QVERIFY(StationTest::mosquittoPublish(plant.broker.port(), plant.commandTopic(),
        StationTest::startCommandDocument(QStringLiteral("after"), QStringLiteral("intruder"))));
    QVERIFY(waitUntil([&] { return station.securityLog().contains(QStringLiteral("more not logged")); }));

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::modbusClientThatNeverReads()
{
    Station station;
    ProcessStation::Setup setup;
    setup.informationServer = { { QStringLiteral("modbusUnsentTimeoutMs"), 3000 } };
    QVERIFY(station.start(setup));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // Another client polls while one sends requests in a loop and reads none of the answers.
    RegisterPoller other(station.program().modbusPort());
    QVERIFY(other.start());
    const StationTest::UnreadAnswersOutcome unread = StationTest::requestWithoutReading(station.program().modbusPort(), 20000);
    // The other client was served all along, each time within a second.
    other.stop();
    other.print(QStringLiteral("another client"));
    QVERIFY(other.servedWithinASecond(0));
    const StationProbe::Figures during = station.probe().sample(QStringLiteral("during"));
    qInfo().noquote() << QStringLiteral("[attack] %1 bytes of requests sent, dropped after %2 ms")
                             .arg(unread.sentBytes)
                             .arg(unread.elapsedMs);
    QVERIFY2(unread.dropped, "the client that never reads is dropped");
    QVERIFY(StationProbe::answersWithinASecond(during));
    QVERIFY(station.output().contains(QStringLiteral("left its answers unread")));
    QVERIFY(during.memoryKiB < before.memoryKiB + 20 * 1024 * StationTest::slowdown());

    QVERIFY(station.recoversFrom(before));
}

namespace {

//! A read of holding registers 0 to 49 of unit 1, transaction \a transaction.
QByteArray readRegistersFrame(quint16 transaction = 1)
{
    QByteArray frame = QByteArray::fromHex("000100000006010300000032");
    frame[0] = char(transaction >> 8);
    frame[1] = char(transaction & 0xFF);
    return frame;
}

} // namespace

void TestStationAttacks::floodOfConnectionsAndRequestsOnModbus()
{
    Station station;
    QVERIFY(station.start({}));
    QVERIFY(station.program().logIn(StationTest::c_operatorNumber));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    RegisterPoller registers(station.program().modbusPort());
    QVERIFY(registers.start());

    // Rounds of a hundred connections at once, each asking for the registers
    // a hundred times in one go and closed a moment later.
    QList<StationProbe::Figures> samples;
    const StationTest::ConnectionFloodOutcome flood = StationTest::floodConnections(station.program().modbusPort(),
        readRegistersFrame().repeated(100), 100, 10000,
        [&] { samples.append(station.probe().sample(QStringLiteral("during"))); });
    samples.append(station.probe().sample(QStringLiteral("during, the last sent")));
    registers.stop();
    registers.print(QStringLiteral("a plant client"));
    qInfo().noquote() << QStringLiteral("[attack] %1 connections of the flood, %2 of them answered")
                             .arg(flood.connections)
                             .arg(flood.answered);
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    // The plant's own client was served all along.
    QVERIFY(registers.servedWithinASecond());
    // And the flood itself was served as far as the connection limit lets it.
    QVERIFY(flood.answered > 0);

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::floodOfConnectionsAndRequestsOnTheApi()
{
    Station station;
    QVERIFY(station.start({}));
    QVERIFY(station.program().logIn(StationTest::c_operatorNumber));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // Rounds of two hundred connections at once, each asking for the status
    // and closed a moment later, answered or not: far more than the API
    // serves at a time, so most of each round waits in the system's queue.
    QList<StationProbe::Figures> samples;
    const StationTest::ConnectionFloodOutcome flood = StationTest::floodConnections(station.program().apiPort(),
        "GET /getStatus HTTP/1.1\r\nHost: station\r\n\r\n", 200, 10000,
        [&] { samples.append(station.probe().sample(QStringLiteral("during"))); });
    samples.append(station.probe().sample(QStringLiteral("during, the last sent")));
    qInfo().noquote() << QStringLiteral("[attack] %1 connections of the flood, %2 of them answered")
                             .arg(flood.connections)
                             .arg(flood.answered);
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    QVERIFY(flood.answered > 0);
    // The operator's screens still load meanwhile.
    QVERIFY2(station.program().window().click(QStringLiteral("tile_production"), QStringLiteral("MainPage")),
        qPrintable(station.program().window().lastError()));
    QVERIFY2(station.program().window().waitForProperty(
                 QStringLiteral("sequenceField"), QStringLiteral("SelectSequencePanel"), QStringLiteral("activeFocus"), true),
        qPrintable(station.program().window().lastError()));

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::apiClientsThatNeverRead()
{
    Station station;
    ProcessStation::Setup setup;
    setup.name = QStringLiteral("ATK-01");
    setup.informationServer = { { QStringLiteral("requestIdleTimeoutMs"), 2000 },
        { QStringLiteral("requestTimeoutMs"), 4000 } };
    QVERIFY(station.program().prepare(setup));
    // An element file of some megabytes, which no small receive window takes in one go.
    QFile elements(QDir(station.program().configurationPath()).filePath(QStringLiteral("elements.json")));
    QVERIFY(elements.open(QIODevice::Append));
    QVERIFY(elements.write(QByteArray(4 * 1024 * 1024, ' ')) == 4 * 1024 * 1024);
    elements.close();
    QVERIFY(station.startPrepared());
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // Sixty-four clients ask for it, again and again, and read nothing.
    HeldConnections clients;
    QCOMPARE(clients.open(station.program().apiPort(), 64), 64);
    clients.shrinkReceiveBuffers(4096);
    QList<StationProbe::Figures> samples;
    const StationTest::UnreadRequestsOutcome unread = StationTest::sendWithoutReading(clients,
        "GET /getElements HTTP/1.1\r\nHost: station\r\n\r\n", 30000,
        [&] { samples.append(station.probe().sample(QStringLiteral("during"))); });
    samples.append(station.probe().sample(QStringLiteral("during, the last dropped")));
    qInfo().noquote() << QStringLiteral("[attack] %1 of %2 clients dropped after %3 ms")
                             .arg(unread.dropped)
                             .arg(clients.count())
                             .arg(unread.elapsedMs);
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    // Each of them is dropped once it has taken nothing for the idle time.
    QCOMPARE(unread.dropped, clients.count());
    clients.closeAll();
    // Meanwhile the station held no more than a bounded part of each answer.
    for (const StationProbe::Figures &during : qAsConst(samples))
        QVERIFY2(during.memoryKiB < before.memoryKiB + 32 * 1024 * StationTest::slowdown(), qPrintable(QString::number(during.memoryKiB)));

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::malformedModbusFrames()
{
    Station station;
    ProcessStation::Setup setup;
    setup.informationServer = { { QStringLiteral("modbusIdleTimeoutMs"), 2000 } };
    QVERIFY(station.start(setup));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    RegisterPoller registers(station.program().modbusPort());
    QVERIFY(registers.start());

    struct Frame
    {
        const char *what;
        QByteArray bytes;
        enum { Exception, Dropped, Unanswered } outcome;
        int exceptionCode;
    };
    const QList<Frame> frames {
        { "a function the station does not know", QByteArray::fromHex("0002000000020141"), Frame::Exception, 1 },
        { "a known function cut short", QByteArray::fromHex("000b00000002012b"), Frame::Exception, 3 },
        { "a write to its read-only registers", QByteArray::fromHex("0003000000060106000a0001"), Frame::Exception, 1 },
        { "more registers than a frame holds", QByteArray::fromHex("00040000000601030000007e"), Frame::Exception, 3 },
        { "registers past its table", QByteArray::fromHex("0005000000060103fff00010"), Frame::Exception, 2 },
        { "a request cut short in its frame", QByteArray::fromHex("00060000000401030000"), Frame::Exception, 3 },
        { "a length of nothing", QByteArray::fromHex("000700000000010300000001"), Frame::Dropped, 0 },
        { "a length beyond any frame", QByteArray::fromHex("000800000fff010300000001") + QByteArray(300, '\0'),
            Frame::Dropped, 0 },
        { "noise", QByteArray(4096, '\xff'), Frame::Dropped, 0 },
        { "half a frame, then silence", QByteArray::fromHex("0009000000060103"), Frame::Dropped, 0 },
        { "a request for another unit", QByteArray::fromHex("000a00000006070300000001"), Frame::Unanswered, 0 },
    };

    // All of them at once, from rounds of fifty connections, the window and the API timed meanwhile.
    QElapsedTimer attack;
    attack.start();
    QByteArray all;
    for (const Frame &frame : frames)
        all += frame.bytes;
    QList<StationProbe::Figures> samples;
    const StationTest::ConnectionFloodOutcome flood = StationTest::floodConnections(station.program().modbusPort(),
        all, 50, 6000, [&] { samples.append(station.probe().sample(QStringLiteral("during"))); });
    qInfo().noquote() << QStringLiteral("[attack] %1 connections of malformed frames, %2 of them answered")
                             .arg(flood.connections)
                             .arg(flood.answered);
    QVERIFY(StationProbe::answeredWithinASecond(samples));

    // Each alone: an exception where a request can be read, the connection
    // closed where a frame cannot be, silence for another unit.
    for (const Frame &frame : frames) {
        // What is answered at once comes within a second; a connection left silent goes at the idle time.
        const StationTest::RawAnswer answer = StationTest::rawExchange(
            station.program().modbusPort(), frame.bytes, 9, frame.outcome == Frame::Exception ? 5000 : 1000 + 2000 + 3000);
        qInfo().noquote() << "[attack]" << frame.what << "answered" << answer.bytes.toHex()
                          << (answer.closed ? "and closed" : "");
        QVERIFY2(answer.connected, frame.what);
        switch (frame.outcome) {
        case Frame::Exception:
            QVERIFY2(answer.bytes.size() == 9, frame.what);
            QVERIFY2(answer.bytes.left(2) == frame.bytes.left(2), frame.what);
            QVERIFY2(quint8(answer.bytes.at(7)) == (quint8(frame.bytes.at(7)) | 0x80), frame.what);
            QVERIFY2(int(answer.bytes.at(8)) == frame.exceptionCode, frame.what);
            break;
        case Frame::Dropped:
            QVERIFY2(answer.bytes.isEmpty() && answer.closed, frame.what);
            break;
        case Frame::Unanswered:
            QVERIFY2(answer.bytes.isEmpty(), frame.what);
            break;
        }
    }
    // Told, at a bounded rate: a burst of lines per window, not one per frame.
    const int told = linesWith(station.output(), QStringLiteral("sent a frame of impossible length"));
    const qint64 windows = attack.elapsed() / InformationServerSettings::c_defaultWarningWindowMs + 1;
    qInfo().noquote() << QStringLiteral("[attack] %1 lines of frames of impossible length in %2 ms")
                             .arg(told)
                             .arg(attack.elapsed());
    QVERIFY(told > 0);
    QVERIFY2(told <= InformationServerSettings::c_defaultWarningBurst * windows, qPrintable(QString::number(told)));
    registers.stop();
    registers.print(QStringLiteral("a plant client"));
    QVERIFY(registers.servedWithinASecond());

    QVERIFY(station.recoversFrom(before));
}

namespace {

//! A POST of \a body to \a route as its raw request.
QByteArray postRequest(const QByteArray &route, const QByteArray &body)
{
    return "POST " + route + " HTTP/1.1\r\nHost: station\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

void TestStationAttacks::malformedDocumentsOverHttp()
{
    Station station;
    QVERIFY(station.start({}));
    QVERIFY(station.program().logIn(StationTest::c_operatorNumber));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(station.program().apiPort());

    struct Document
    {
        const char *what;
        QByteArray body;
        const char *status;
        //! On the upload route, whose bound is far larger: a document is read, and one without a file is none.
        const char *uploadStatus = "400";
    };
    const QList<Document> documents {
        { "no JSON at all", "sequenceName=PRIV", "400" },
        { "a document cut short", R"({"sequenceName": "PRIV", "serialNumber": )", "400" },
        { "an array for an object", R"(["PRIV", "SN-1"])", "400" },
        { "a member named twice", R"({"sequenceName": "PRIV", "sequenceName": "OTHER"})", "400" },
        { "nesting without end", QByteArray(60000, '['), "400" },
        { "nesting closed, deep", "{\"a\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}", "400" },
        { "bytes that are no UTF-8", "{\"sequenceName\": \"\xff\xfe\xc0\x80\"}", "400" },
        { "a zero byte in a name", QByteArray("{\"sequenceName\": \"PR\0IV\"}", 25), "400" },
        { "a number past any range", R"({"sequenceName": "PRIV", "count": 1e999999})", "400" },
        { "a name longer than a command may be", "{\"sequenceName\": \"" + QByteArray(70 * 1024, 'x') + "\"}", "413",
            "404" },
    };

    // The costliest to read over and over, from rounds of fifty connections,
    // the window and the API timed meanwhile.
    QList<StationProbe::Figures> samples;
    const StationTest::ConnectionFloodOutcome flood = StationTest::floodConnections(station.program().apiPort(),
        postRequest("/startSequence", QByteArray(20000, '[')), 50, 6000,
        [&] { samples.append(station.probe().sample(QStringLiteral("during"))); });
    qInfo().noquote() << QStringLiteral("[attack] %1 connections of malformed documents, %2 of them answered")
                             .arg(flood.connections)
                             .arg(flood.answered);
    QVERIFY(StationProbe::answeredWithinASecond(samples));

    // Each alone, with curl, on the routes that read a document: refused, nothing stored.
    const QStringList sequences = QDir(station.program().sequencesPath()).entryList(QDir::Files);
    for (const char *route : { "/startSequence", "/uploadSequence", "/deleteSequence" }) {
        for (const Document &document : documents) {
            const QString status = curlPost(url + QLatin1String(route), document.body);
            qInfo().noquote() << "[attack]" << document.what << "on" << route << "answered" << status;
            const QLatin1String expected(qstrcmp(route, "/uploadSequence") == 0 ? document.uploadStatus : document.status);
            QVERIFY2(status == expected,
                qPrintable(QStringLiteral("%1 on %2: %3").arg(QLatin1String(document.what), QLatin1String(route), status)));
        }
    }
    QCOMPARE(QDir(station.program().sequencesPath()).entryList(QDir::Files), sequences);
    samples.clear();
    samples.append(station.probe().sample(QStringLiteral("after the documents")));
    QVERIFY(StationProbe::answeredWithinASecond(samples));

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::malformedDocumentsOverMqtt()
{
    StationOnBroker plant;
    QVERIFY(plant.start(QStringLiteral("plant/bad")));
    Station &station = plant.station;
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // Documents that are no command, a thousand of each kind.
    const QByteArray command = StationTest::startCommandDocument(QStringLiteral("bad"), QStringLiteral("mes-01"));
    const QByteArrayList kinds {
        "start the sequence",
        command.left(command.size() / 2),
        "[" + command + "]",
        R"({"header": {"sender_id": "mes-01"}, "header": {"sender_id": "mes-01"}, "payload": {}})",
        QByteArray(8000, '['),
        R"({"header": "mes-01", "payload": "start_sequence"})",
        R"({"header": {"sender_id": 42, "correlation_id": []}, "payload": {"command_id": {}, "parameters": 7}})",
        "{\"header\": {\"sender_id\": \"\xff\xfe\"}, \"payload\": {}}",
        "{\"header\": {\"sender_id\": \"" + QByteArray(60000, 'x') + "\"}, \"payload\": {}}",
    };
    QByteArrayList flood;
    for (int i = 0; i < 1000; ++i)
        flood += kinds;
    QList<StationProbe::Figures> samples;
    const StationTest::FloodOutcome published = StationTest::publishMqttMessages(plant.broker.port(),
        plant.commandTopic(), flood, 30000,
        [&] { samples.append(station.probe().sample(QStringLiteral("during"))); });
    QVERIFY(published.finished);
    QCOMPARE(published.exitCode, 0);
    samples.append(station.probe().sample(QStringLiteral("during, the last sent")));
    QVERIFY(StationProbe::answeredWithinASecond(samples));

    // None of them ran anything, and the channel still hears commands: the
    // next one, of a sender the station does not accept, is answered once
    // the station has read what came before (a minute at most, times the
    // slowdown of an instrumented station).
    QVERIFY(StationTest::mosquittoPublish(plant.broker.port(), plant.commandTopic(),
        StationTest::startCommandDocument(QStringLiteral("after"), QStringLiteral("intruder"))));
    QVERIFY(waitUntil([&] {
        for (const MosquittoSubscriber::Message &message : plant.responses->messages()) {
            if (message.payload.contains("sender_not_accepted"))
                return true;
        }
        return false;
    }, 3 * StationTest::c_eventuallyMs * StationTest::slowdown()));
    for (const MosquittoSubscriber::Message &message : plant.responses->messages())
        QVERIFY2(!message.payload.contains("ACCEPTED"), message.payload.constData());

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::largeUploadsAndSlowRequests()
{
    Station station;
    ProcessStation::Setup setup;
    setup.informationServer = { { QStringLiteral("maxRequestBodySize"), 64 * 1024 * 1024 },
        { QStringLiteral("requestTimeoutMs"), 6000 } };
    QVERIFY(station.start(setup));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(station.program().apiPort());

    // Four uploads of 60 MB at once: two are read, two refused at once.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString body = folder.filePath(QStringLiteral("big.seq"));
    QVERIFY(StationTest::writeLargeFile(body, 60));
    QList<StationProbe::Figures> samples;
    const QStringList statuses = StationTest::uploadAtOnce(url + QStringLiteral("/uploadSequence"), body, 4, 60000,
        [&] { samples.append(station.probe().sample(QStringLiteral("during the uploads"))); });
    qInfo().noquote() << "[attack] uploads answered" << statuses.join(QLatin1Char(' '));
    QCOMPARE(statuses.count(QStringLiteral("503")), 2);
    QCOMPARE(statuses.count(QStringLiteral("200")), 2);
    // One past its route's bound is refused as soon as its length is read.
    QCOMPARE(curlPost(url + QStringLiteral("/startSequence"), "@" + QFile::encodeName(body)), QStringLiteral("413"));

    // Forty peers sending a byte a second: each is dropped at the request time, and others are served.
    HeldConnections slow;
    QCOMPARE(slow.open(station.program().apiPort(), 40), 40);
    StationTest::trickleRequests(
        slow, 8000, [&] { samples.append(station.probe().sample(QStringLiteral("during the slow requests"))); });
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    QVERIFY(station.output().contains(QStringLiteral("Request not done within 6000 ms")));
    slow.closeAll();

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::silentTlsPeers()
{
    StationTest::TestCertificates certificates;
    QVERIFY2(certificates.isValid(), qPrintable(certificates.errorString()));
    Station station;
    ProcessStation::Setup setup;
    setup.apiServer = { { QStringLiteral("tlsMode"), 2 }, { QStringLiteral("p12FilePath"), certificates.server().p12Path },
        { QStringLiteral("p12Password"), DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword()) } };
    // The client CA the API trusts.
    const QString caFolder = QDir(station.program().certificatesPath()).filePath(QStringLiteral("api_server"));
    QVERIFY(QDir().mkpath(caFolder));
    QVERIFY(QFile::copy(certificates.caCertificatePath(), QDir(caFolder).filePath(QStringLiteral("station-ca.pem"))));
    const QStringList tls { QStringLiteral("--cacert"), certificates.caCertificatePath(), QStringLiteral("--cert"),
        certificates.client().certificatePath, QStringLiteral("--key"), certificates.client().keyPath };
    QVERIFY(station.start(setup, QStringLiteral("https"), tls));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // Sixty peers that connect and never begin their handshake: more than the handshake places.
    HeldConnections silent;
    QCOMPARE(silent.open(station.program().apiPort(), 60), 60);
    QList<StationProbe::Figures> samples;
    for (int i = 0; i < 5; ++i)
        samples.append(station.probe().sample(QStringLiteral("during")));
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    // A real client over openssl s_client is served too.
    int exitCode = -1;
    const QByteArray answer = runClient(QStringLiteral("openssl"),
        { QStringLiteral("s_client"), QStringLiteral("-quiet"), QStringLiteral("-connect"),
            QStringLiteral("127.0.0.1:%1").arg(station.program().apiPort()), QStringLiteral("-CAfile"),
            certificates.caCertificatePath(), QStringLiteral("-cert"), certificates.client().certificatePath,
            QStringLiteral("-key"), certificates.client().keyPath },
        &exitCode, "GET /getStatus HTTP/1.1\r\nHost: station\r\nConnection: close\r\n\r\n", 10000);
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK"), answer.constData());
    silent.closeAll();

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::requestsThatMustBeRefused()
{
    Station station;
    QVERIFY(station.start({}));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    const quint16 port = station.program().apiPort();
    const QByteArray twoLengths = "POST /startSequence HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 60\r\n"
                                  "Content-Type: application/json\r\n\r\n{}GET /getStatus HTTP/1.1\r\n\r\n";
    QByteArray pipelined = "GET /getStatus HTTP/1.1\r\nConnection: close\r\n\r\n";
    for (int i = 0; i < 100; ++i)
        pipelined += "GET /getStatus HTTP/1.1\r\n\r\n";

    // Both over and over from rounds of fifty connections, the window and the API timed meanwhile.
    QList<StationProbe::Figures> samples;
    for (const QByteArray &request : { twoLengths, pipelined }) {
        const StationTest::ConnectionFloodOutcome flood = StationTest::floodConnections(
            port, request, 50, 4000, [&] { samples.append(station.probe().sample(QStringLiteral("during"))); });
        qInfo().noquote() << QStringLiteral("[attack] %1 connections of refused requests, %2 of them answered")
                                 .arg(flood.connections)
                                 .arg(flood.answered);
        QVERIFY(flood.answered > 0);
    }
    QVERIFY(StationProbe::answeredWithinASecond(samples));

    // Two lengths that disagree: 400, and the connection closed.
    const QByteArray smuggled = HttpApiTest::exchange(port, twoLengths);
    QVERIFY2(smuggled.startsWith("HTTP/1.1 400 Bad Request"), smuggled.constData());
    QCOMPARE(smuggled.count("HTTP/1.1"), 1);

    // A hundred requests after "Connection: close": one answer.
    const QByteArray answered = HttpApiTest::exchange(port, pipelined);
    QCOMPARE(answered.count("HTTP/1.1 200 OK"), 1);

    // A file of the wrong type, and raw control characters in a string, are no upload.
    const QString upload = QStringLiteral("http://127.0.0.1:%1/uploadSequence").arg(port);
    QCOMPARE(curlPost(upload, R"({"file": 12345, "fileName": "number.seq"})"), QStringLiteral("400"));
    QCOMPARE(curlPost(upload, "{\"file\": \"a\x1b[2Jb\", \"fileName\": \"control.seq\"}"), QStringLiteral("400"));
    QVERIFY(!QFileInfo::exists(QDir(station.program().sequencesPath()).filePath(QStringLiteral("number.seq"))));
    QVERIFY(!QFileInfo::exists(QDir(station.program().sequencesPath()).filePath(QStringLiteral("control.seq"))));

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::refusalsAreSecurityEvents()
{
    SyslogReceiver syslog;
    QVERIFY(syslog.start());
    Station station;
    ProcessStation::Setup setup;
    setup.syslogPort = syslog.port();
    QVERIFY(station.start(setup));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    StationTest::WindowDriver &window = station.program().window();

    // An identifier nobody has, typed at the login, again and again.
    for (int i = 0; i < 30; ++i) {
        QVERIFY2(window.type(QStringLiteral("userField"), QStringLiteral("SelectUser"), QStringLiteral("999")),
            qPrintable(window.lastError()));
        QVERIFY(window.key(QStringLiteral("Return")));
    }
    QVERIFY(waitUntil([&] { return syslog.countOf(QStringLiteral("LOGIN_REFUSED")) > 0; }));
    QVERIFY(waitUntil([&] { return station.securityLog().contains(QStringLiteral("LOGIN_REFUSED")); }));
    // At a bounded rate, the rest counted.
    QVERIFY(linesWith(station.securityLog(), QStringLiteral("LOGIN_REFUSED")) <= 10);

    // A remote command refused over HTTP names its peer.
    curlPost(QStringLiteral("http://127.0.0.1:%1/startSequence").arg(station.program().apiPort()),
        R"({"sequenceName": "nothing"})");
    QVERIFY(waitUntil([&] { return syslog.countOf(QStringLiteral("REMOTE_COMMAND_REFUSED")) > 0; }));
    QVERIFY(waitUntil([&] {
        return station.securityLog().contains(QStringLiteral("POST /startSequence refused"))
            && station.securityLog().contains(QStringLiteral("source: HTTP 127.0.0.1"));
    }));

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::openSequencesArePrivate()
{
    // Two stations of one account, each with the sequence.
    Station first;
    Station second;
    for (Station *station : { &first, &second }) {
        const QString baseName = StationTest::saveStepsSequence(station->program().sequencesPath(),
            station->program().templatesPath(), QStringLiteral("PRIV"), QStringLiteral("private"),
            { { QStringLiteral("userInput"), QStringLiteral("Frame"), QString(),
                { { QStringLiteral("actionType"), QStringLiteral("string") }, { QStringLiteral("saveIn"), QStringLiteral("frame") } },
                { { { QStringLiteral("id"), QStringLiteral("u1") }, { QStringLiteral("label"), QStringLiteral("Frame number") } } } } },
            { { QStringLiteral("userInput"), QUuid(QStringLiteral("{570147bc-fa5a-4922-a89e-023abf08b49f}")) } }, {});
        QVERIFY(!baseName.isEmpty());
    }
    // The stations run with the test's runtime folder, as services of the test's user would.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    QVERIFY(!runtime.isEmpty());
    const QString shared = QDir(runtime).filePath(QStringLiteral("stationapp"));
    // The working folders of every station of the account, the test's own among them (its saving of the sequence).
    const auto workingFolders = [&] {
        QStringList folders;
        for (const QFileInfo &station : QDir(shared).entryInfoList({ QStringLiteral("station-*") }, QDir::Dirs)) {
            for (const QString &folder :
                QDir(station.filePath() + QStringLiteral("/openedSequences")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                folders.append(station.fileName() + QStringLiteral("/openedSequences/") + folder);
        }
        return folders;
    };
    QStringList known = workingFolders();

    // Each runs the sequence: its working folder is a new one, in a folder of its own.
    QStringList stationFolders;
    for (Station *station : { &first, &second }) {
        ProcessStation::Setup setup;
        setup.name = station == &first ? QStringLiteral("ATK-01") : QStringLiteral("ATK-02");
        QVERIFY(station->start(setup));
        QVERIFY(station->program().logIn(StationTest::c_operatorNumber));
        QVERIFY2(station->program().chooseSequence(QStringLiteral("PRIV")), qPrintable(station->program().window().lastError()));
        StationTest::WindowDriver &window = station->program().window();
        QVERIFY(window.type(QStringLiteral("serialField"), QStringLiteral("SelectSequencePanel"), QStringLiteral("SN-PRIV-1")));
        QVERIFY(window.key(QStringLiteral("Return")));
        QString newFolder;
        QVERIFY2(waitUntil([&] {
            for (const QString &folder : workingFolders()) {
                if (!known.contains(folder))
                    newFolder = folder;
            }
            return !newFolder.isEmpty();
        }),
            qPrintable(workingFolders().join(QLatin1Char(' ')) + QStringLiteral(" in ") + shared));
        const QString stationFolder = newFolder.section(QLatin1Char('/'), 0, 0);
        for (const QString &folder : known)
            QVERIFY2(!folder.startsWith(stationFolder + QLatin1Char('/')), qPrintable(folder));
        stationFolders.append(stationFolder);
        known = workingFolders();
        qInfo().noquote() << QStringLiteral("[attack] %1 works in %2").arg(setup.name, newFolder);
    }
    for (const QString &path : { shared, QDir(shared).filePath(stationFolders.at(0)), QDir(shared).filePath(stationFolders.at(1)) }) {
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 0777), 0700);
        QCOMPARE(status.st_uid, ::getuid());
    }
    QVERIFY(!QFileInfo::exists(QDir::temp().filePath(QStringLiteral("openedSequences"))));

    // One closing leaves the other's working files as they are.
    const QStringList secondFolders = workingFolders().filter(stationFolders.at(1) + QLatin1Char('/'));
    QVERIFY(first.program().terminate());
    for (const QString &folder : secondFolders)
        QVERIFY2(QFileInfo(QDir(shared).filePath(folder)).isDir(), qPrintable(folder));
}

namespace {

/*!
 * Whether the label \a name under \a under shows the text of \a textId: its
 * English text, which holds \a english, or the id itself where the
 * station runs without a translation.
 */
bool shows(StationTest::WindowDriver &window, const QString &name, const QString &under, const QString &textId,
    const QString &english)
{
    const QString text = window.property(name, under, QStringLiteral("text")).toString();
    if (text == textId || text.contains(english))
        return true;
    qWarning().noquote() << name << "shows" << text;
    return false;
}

} // namespace

void TestStationAttacks::mqttSendersAreTheBrokersToCheck()
{
    // The broker knows who publishes: the station, the plant's MES and an observer each log in.
    MosquittoBroker broker;
    QVERIFY(broker.addUser(QStringLiteral("station-12"), QStringLiteral("Line-12-secret")));
    QVERIFY(broker.addUser(QStringLiteral("mes-01"), QStringLiteral("mes-secret")));
    QVERIFY(broker.addUser(QStringLiteral("observer"), QStringLiteral("observer-secret")));
    broker.setAccessRules(QStringLiteral("user station-12\ntopic readwrite plant/auth/#\n"
                                         "user mes-01\ntopic write plant/auth/+/COMMAND\ntopic read plant/auth/#\n"
                                         "user observer\ntopic read plant/auth/#\n"));
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    const QStringList observer { QStringLiteral("-u"), QStringLiteral("observer"), QStringLiteral("-P"),
        QStringLiteral("observer-secret") };
    MosquittoSubscriber status(broker.port(), QStringLiteral("plant/auth/#"), 1, nullptr, observer);
    QVERIFY2(status.waitUntilSubscribed(), qPrintable(status.output()));

    Station station;
    ProcessStation::Setup setup;
    setup.windowSize = QSize(1920, 1440);
    setup.brokerPort = broker.port();
    setup.rootTopic = QStringLiteral("plant/auth");
    setup.mqttClient = { { QStringLiteral("username"), QStringLiteral("station-12") },
        { QStringLiteral("password"), DPasswordCrypto::encrypt(QStringLiteral("Line-12-secret")) },
        { QStringLiteral("acceptedSenders"), QStringList { QStringLiteral("mes-01") } } };
    QVERIFY(station.start(setup));
    // Logged in with its own account, the station publishes its status.
    const QString root = stationTopicRoot(status);
    QVERIFY(!root.isEmpty());
    QVERIFY(station.output().contains(QStringLiteral("only the broker's own access control")));

    // Anyone may write "mes-01" in a command; only the broker can stop them from publishing it.
    int exitCode = -1;
    runClient(QStringLiteral("mosquitto_pub"),
        { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
            QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), root + QStringLiteral("/COMMAND"),
            QStringLiteral("-m"), QString::fromUtf8(StationTest::startCommandDocument(QStringLiteral("anonymous"), QStringLiteral("mes-01"))) },
        &exitCode);
    QVERIFY2(exitCode != 0, "the broker refuses a publisher that does not log in");
    // The MES, logged in and allowed to write the command topic, is heard and answered.
    runClient(QStringLiteral("mosquitto_pub"),
        { QStringLiteral("-u"), QStringLiteral("mes-01"), QStringLiteral("-P"), QStringLiteral("mes-secret"),
            QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
            QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), root + QStringLiteral("/COMMAND"),
            QStringLiteral("-m"), QString::fromUtf8(StationTest::startCommandDocument(QStringLiteral("genuine"), QStringLiteral("mes-01"))) },
        &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY(waitUntil([&] {
        for (const MosquittoSubscriber::Message &message : status.messages()) {
            if (message.topic == root + QStringLiteral("/RESPONSE") && message.payload.contains("genuine"))
                return true;
        }
        return false;
    }));
    // And the service page says whom to ask.
    StationTest::WindowDriver &window = station.program().window();
    QVERIFY(station.program().logIn(StationTest::c_supervisorNumber));
    QVERIFY2(openServicePage(window, QStringLiteral("mqtt"), QStringLiteral("ServiceMqtt")),
        qPrintable(window.lastError()));
    QVERIFY(shows(window, QStringLiteral("securityNoteLabel"), QStringLiteral("ServiceMqtt"),
        QStringLiteral("ServiceMqtt_Senders_Note"), QStringLiteral("broker ACLs")));
}

void TestStationAttacks::modbusClientsBeyondTheLimitThatNeverRead()
{
    Station station;
    ProcessStation::Setup setup;
    // Clients held back for their unread answers are dropped within the rounds, and connect again.
    setup.informationServer = { { QStringLiteral("modbusUnsentTimeoutMs"), 3000 } };
    QVERIFY(station.start(setup));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    // A plant client polling the registers all along takes one of the places.
    RegisterPoller registers(station.program().modbusPort());
    QVERIFY(registers.start());

    // More clients than the places, each asking as fast as it can and reading nothing.
    QList<StationProbe::Figures> samples;
    for (const int clients : { 17, 20, 40 }) {
        const StationTest::UnreadAnswersFloodOutcome flood = StationTest::requestWithoutReadingFromMany(
            station.program().modbusPort(), clients, 8000,
            [&] { samples.append(station.probe().sample(QStringLiteral("during, %1 clients").arg(clients))); });
        qInfo().noquote() << QStringLiteral("[attack] %1 clients that never read: %2 connections, %3 dropped, %4 bytes of requests taken")
                                 .arg(clients)
                                 .arg(flood.connections)
                                 .arg(flood.dropped)
                                 .arg(flood.sentBytes);
        // The connections beyond the places were closed, and connected again.
        QVERIFY(flood.dropped > 0);
    }
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    // What the station holds for them is bounded by its places, not by their number.
    for (const StationProbe::Figures &during : qAsConst(samples))
        QVERIFY2(during.memoryKiB < before.memoryKiB + 24 * 1024 * StationTest::slowdown(),
            qPrintable(QString::number(during.memoryKiB - before.memoryKiB)));
    QVERIFY(station.output().contains(QStringLiteral("refused")));
    // The plant's own client was served all along.
    registers.stop();
    registers.print(QStringLiteral("a plant client"));
    QVERIFY(registers.servedWithinASecond());

    // Once they left, memory comes back within 5 MB and the descriptors to theirs.
    QVERIFY(station.recoversFrom(before));
    QVERIFY(waitUntil([&] { return station.probe().memoryKiB() < before.memoryKiB + 5 * 1024 * StationTest::slowdown(); }));
    LibmodbusClient reader(station.program().modbusPort());
    QVERIFY(reader.connectToServer());
    QVERIFY(reader.readHoldingRegisters(0, 5).ok);
}

namespace {

//! Whether the window shows a text holding \a needle now.
bool windowShows(StationTest::WindowDriver &window, const QString &needle)
{
    const QJsonObject survey = window.ask({ { QStringLiteral("op"), QStringLiteral("survey") } });
    for (const QJsonValue &text : survey.value(QStringLiteral("texts")).toArray()) {
        if (text.toObject().value(QStringLiteral("text")).toString().contains(needle))
            return true;
    }
    return false;
}

} // namespace

void TestStationAttacks::serversComeBackOnceTheirPortsAreFree()
{
    Station station;
    ProcessStation::Setup setup;
    setup.name = QStringLiteral("ATK-01");
    setup.windowSize = QSize(1920, 1440);
    setup.informationServer = { { QStringLiteral("listenRetryMs"), 1000 } };
    QVERIFY(station.program().prepare(setup));
    // Another program holds both ports as the station starts.
    QTcpServer apiHolder;
    QTcpServer modbusHolder;
    QVERIFY(apiHolder.listen(QHostAddress::Any, station.program().apiPort()));
    QVERIFY(modbusHolder.listen(QHostAddress::Any, station.program().modbusPort()));
    QVERIFY(station.startPrepared(QStringLiteral("http"), {}, AttackedStation::Readiness::WindowShows));
    QVERIFY(waitUntil([&] {
        return station.output().contains(QStringLiteral("[ResultsServer] Failed to start server"))
            && station.output().contains(QStringLiteral("Modbus server connection error"));
    }));
    StationTest::WindowDriver &window = station.program().window();

    // The status registers' port is said in the station's messages (the bar opened)...
    QVERIFY(station.program().logIn(StationTest::c_supervisorNumber));
    QVERIFY(window.click(QStringLiteral("messageList")));
    QVERIFY(waitUntil([&] { return windowShows(window, QStringLiteral("Modbus server connection error")); }));
    QVERIFY(window.click(QStringLiteral("messageList")));
    // ... the API's on its service page, while the station tries them again.
    QVERIFY2(openServicePage(window, QStringLiteral("api_server"), QStringLiteral("ServiceApiServer")),
        qPrintable(window.lastError()));
    QVERIFY(waitUntil([&] {
        return window.property(QStringLiteral("listenProblemLabel"), QStringLiteral("ServiceApiServer"),
                   QStringLiteral("visible")).toBool();
    }));
    const QString problem = window.property(QStringLiteral("listenProblemLabel"), QStringLiteral("ServiceApiServer"),
        QStringLiteral("text")).toString();
    // Its text, or its identifier followed by the values where the station runs without its texts.
    QVERIFY2(problem.contains(QString::number(station.program().apiPort()))
            && (problem.contains(QStringLiteral("tries again")) || problem.startsWith(QStringLiteral("Application_Api_Server_Cannot_Listen"))),
        qPrintable(problem));
    const qint64 windowMs = station.probe().windowMs();
    const qint64 memoryBefore = station.probe().memoryKiB();
    qInfo().noquote() << QStringLiteral("[attack] ports taken: window %1 ms, memory %2 KiB, descriptors %3")
                             .arg(windowMs)
                             .arg(memoryBefore)
                             .arg(station.probe().descriptors());
    QVERIFY(windowMs >= 0 && windowMs < 1000 * StationTest::slowdown());

    // Tried again every second, told once.
    QTest::qWait(3000);
    QCOMPARE(linesWith(station.output(), QStringLiteral("[ResultsServer] Failed to start server")), 1);
    QCOMPARE(linesWith(station.output(), QStringLiteral("Modbus server connection error")), 1);
    QVERIFY(linesWith(station.output(), QStringLiteral("Failed to start server:")) <= 2);

    // The other program leaves: both ports are served, and the page says nothing more.
    apiHolder.close();
    modbusHolder.close();
    QVERIFY(waitUntil([&] { return station.probe().apiMs(1000) >= 0; }));
    LibmodbusClient registers(station.program().modbusPort());
    QVERIFY(waitUntil([&] { return registers.connectToServer(); }));
    QVERIFY(registers.readHoldingRegisters(0, 5).ok);
    QVERIFY(window.waitForProperty(QStringLiteral("listenProblemLabel"), QStringLiteral("ServiceApiServer"),
        QStringLiteral("visible"), false));
    QVERIFY(waitUntil([&] {
        return windowShows(window, QStringLiteral("for the status registers after"))
            || windowShows(window, QStringLiteral("for the API server after"));
    }));
    const StationProbe::Figures after = station.probe().sample(QStringLiteral("after"));
    QVERIFY(StationProbe::answersWithinASecond(after));
    QVERIFY(after.memoryKiB * 10 <= memoryBefore * (10 + StationTest::slowdown()));
}

void TestStationAttacks::largeUploadsGoToDiskAsTheyArrive()
{
    Station station;
    QVERIFY(station.start({}));
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(station.program().apiPort());

    // Two uploads of the largest sequence the station takes, at once.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString body = folder.filePath(QStringLiteral("big.seq"));
    const int mebibytes = int(InformationServerSettings::c_defaultMaxRequestBodySize / (1024 * 1024));
    QVERIFY(StationTest::writeLargeFile(body, mebibytes));
    QList<StationProbe::Figures> samples;
    const QStringList statuses = StationTest::uploadAtOnce(url + QStringLiteral("/uploadSequence"), body, 2, 80000,
        [&] { samples.append(station.probe().sample(QStringLiteral("during the uploads"))); });
    qInfo().noquote() << "[attack] uploads answered" << statuses.join(QLatin1Char(' '));
    QCOMPARE(statuses, QStringList({ QStringLiteral("200"), QStringLiteral("200") }));
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    // Each went to its file as it came: a few megabytes of memory each, whatever their size.
    for (const StationProbe::Figures &during : qAsConst(samples))
        QVERIFY2(during.memoryKiB < before.memoryKiB + 2 * 8 * 1024 * StationTest::slowdown(),
            qPrintable(QString::number(during.memoryKiB - before.memoryKiB)));
    for (const char *name : { "upload0.seq", "upload1.seq" }) {
        const QFileInfo stored(QDir(station.program().sequencesPath()).filePath(QLatin1String(name)));
        QCOMPARE(stored.size(), qint64(mebibytes) * 1024 * 1024);
    }
    // Nothing of them is left beside the sequences.
    QCOMPARE(QDir(station.program().sequencesPath()).entryList({ QStringLiteral(".upload-*") }, QDir::Files | QDir::Hidden),
        QStringList());

    QVERIFY(station.recoversFrom(before));
}

void TestStationAttacks::outsideTextIsBoundedAndEscaped()
{
    SyslogReceiver syslog;
    QVERIFY(syslog.start());
    StationOnBroker plant;
    QVERIFY(plant.start(QStringLiteral("plant/text"), syslog.port()));
    Station &station = plant.station;
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));

    // Five starts of the accepted sender, each with a job id of 10 MB.
    QJsonObject command = QJsonDocument::fromJson(
        StationTest::startCommandDocument(QStringLiteral("long"), QStringLiteral("mes-01"))).object();
    const QString longText(10 * 1024 * 1024, QLatin1Char('J'));
    QJsonObject payload = command.value(QStringLiteral("payload")).toObject();
    QJsonObject parameters = payload.value(QStringLiteral("parameters")).toObject();
    parameters.insert(QStringLiteral("job_id"), longText);
    payload.insert(QStringLiteral("parameters"), parameters);
    command.insert(QStringLiteral("payload"), payload);
    QList<StationProbe::Figures> samples;
    for (int i = 0; i < 5; ++i) {
        QJsonObject header = command.value(QStringLiteral("header")).toObject();
        header.insert(QStringLiteral("correlation_id"), QStringLiteral("long-%1").arg(i));
        command.insert(QStringLiteral("header"), header);
        QVERIFY(StationTest::mosquittoPublish(
            plant.broker.port(), plant.commandTopic(), QJsonDocument(command).toJson(QJsonDocument::Compact)));
        samples.append(station.probe().sample(QStringLiteral("during")));
    }
    // Each is refused with its code, the long text not sent back.
    QVERIFY(waitUntil([&] {
        int refused = 0;
        for (const MosquittoSubscriber::Message &message : plant.responses->messages())
            refused += message.payload.contains("field_too_long") ? 1 : 0;
        return refused == 5;
    }));
    for (const MosquittoSubscriber::Message &message : plant.responses->messages())
        QVERIFY2(message.payload.size() < 1024, qPrintable(QString::number(message.payload.size())));
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    // Nothing of them is kept once they are answered.
    QVERIFY(station.recoversFrom(before));

    // A right-to-left override in a refused sender's name reaches the logs as an escape.
    const QString sender = QString::fromUtf8("mes\u202E10-sem");
    QVERIFY(StationTest::mosquittoPublish(plant.broker.port(), plant.commandTopic(),
        StationTest::startCommandDocument(QStringLiteral("bidi"), sender)));
    QVERIFY(waitUntil([&] { return station.securityLog().contains(QStringLiteral("MQTT sender mes")); }));
    QVERIFY(syslog.waitFor(QStringLiteral("MQTT sender mes")));
    for (const QString &line : { station.securityLog(), syslog.received().join(QLatin1Char('\n')) }) {
        QVERIFY(!line.contains(QChar(0x202E)));
        QVERIFY2(line.contains(QStringLiteral("MQTT sender mes\\u202e10-sem")), qPrintable(line.right(600)));
    }
    // Read back as it was sent.
    QCOMPARE(syslog.recordOf(QStringLiteral("MQTT sender mes")).value(QStringLiteral("message")).toString().isEmpty(), false);
    bool found = false;
    for (const QString &line : station.securityLog().split(QLatin1Char('\n'))) {
        const QJsonObject record = QJsonDocument::fromJson(line.section(QStringLiteral(" - - "), 1).toUtf8()).object();
        found = found || record.value(QStringLiteral("message")).toString().contains(sender);
    }
    QVERIFY(found);
}

namespace {

//! Types \a identifier into the login field and confirms it, as a scanner in keyboard mode does.
bool typeLogin(StationTest::WindowDriver &window, const QString &identifier)
{
    return window.type(QStringLiteral("userField"), QStringLiteral("SelectUser"), identifier)
        && window.key(QStringLiteral("Return"));
}

bool loginPanelOpen(StationTest::WindowDriver &window)
{
    return window.property(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened")).toBool();
}

} // namespace

void TestStationAttacks::badgesTriedAtMachineSpeed()
{
    Station station;
    QVERIFY(station.start({}));
    StationTest::WindowDriver &window = station.program().window();

    // A person who mistypes a few times is never slowed: the right badge logs in at once.
    for (const char *typo : { "1233", "12345", "2134" })
        QVERIFY(typeLogin(window, QLatin1String(typo)));
    QVERIFY(typeLogin(window, StationTest::c_operatorNumber));
    QVERIFY(window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), false));
    QVERIFY(!station.securityLog().contains(QStringLiteral("LOGIN_THROTTLED")));
    // Started again, nobody logged in.
    QVERIFY(station.program().terminate());
    QVERIFY(station.startPrepared());
    const StationProbe::Figures before = station.probe().sample(QStringLiteral("before"));
    const int refusedBefore = linesWith(station.securityLog(), QStringLiteral("LOGIN_REFUSED"));

    // Two hundred wrong badges as fast as the login field takes them.
    QList<StationProbe::Figures> samples;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 200; ++i) {
        QVERIFY(typeLogin(window, QString::number(900000 + i)));
        if (i % 50 == 0)
            samples.append(station.probe().sample(QStringLiteral("during")));
    }
    const qint64 attackMs = clock.elapsed();
    // The right one straight after is not tried: the panel says to wait.
    QVERIFY(typeLogin(window, StationTest::c_operatorNumber));
    QVERIFY(window.waitForProperty(QStringLiteral("loginErrorText"), QStringLiteral("SelectUser"), QStringLiteral("visible"), true));
    const QString shown = window.property(QStringLiteral("loginErrorText"), QStringLiteral("SelectUser"), QStringLiteral("text")).toString();
    QVERIFY2(shown.startsWith(QStringLiteral("FeatureCode_Wait_before_login")) || shown.contains(QStringLiteral("refused logins")),
        qPrintable(shown));
    QVERIFY(loginPanelOpen(window));
    // The security log says so once, and holds no more refusals than were tried.
    QVERIFY(waitUntil([&] { return station.securityLog().contains(QStringLiteral("LOGIN_THROTTLED")); }));
    QCOMPARE(linesWith(station.securityLog(), QStringLiteral("LOGIN_THROTTLED")), 1);
    const int tried = linesWith(station.securityLog(), QStringLiteral("LOGIN_REFUSED")) - refusedBefore;
    qInfo().noquote() << QStringLiteral("[attack] %1 of the 200 wrong badges were tried").arg(tried);
    QVERIFY2(tried <= LoginThrottle::c_freeRefusals + 5, qPrintable(QString::number(tried)));

    // Once the wait is over, the right badge logs in; tries meanwhile, a person's pace, make it no longer.
    QElapsedTimer lastTry;
    lastTry.start();
    QVERIFY(waitUntil([&] {
        if (lastTry.elapsed() >= 500) {
            lastTry.restart();
            typeLogin(window, StationTest::c_operatorNumber);
        }
        return !loginPanelOpen(window);
    }, int(LoginThrottle::c_longestWaitMs) + 10000));
    qInfo().noquote() << QStringLiteral("[attack] 200 wrong badges typed in %1 ms; the right one logged in %2 ms after the first")
                             .arg(attackMs)
                             .arg(clock.elapsed());
    QVERIFY(StationProbe::answeredWithinASecond(samples));
    QVERIFY(station.recoversFrom(before));
}

namespace {

/*!
 * The entries of \a folder, hidden ones too, each with its size and the
 * time it was last written: its first level, or every level below it with
 * \a deep.
 */
QStringList entriesBelow(const QString &folder, bool deep)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        entries.append(QStringLiteral("%1 %2 %3")
                           .arg(entry.filePath())
                           .arg(entry.isDir() ? 0 : entry.size())
                           .arg(entry.isDir() ? QString() : entry.lastModified().toString(Qt::ISODateWithMs)));
    }
    entries.sort();
    return entries;
}

//! What a test does to a prepared station's files before it starts.
struct BrokenFiles
{
    const char *what;
    std::function<bool(const QString &configurationFolder)> apply;
};

bool replaceFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

} // namespace

void TestStationAttacks::brokenFilesWriteNothingOutsideTheirFolders()
{
    // A working folder the stations may not write into, as a service's often is.
    QTemporaryDir working;
    QVERIFY(working.isValid());
    QVERIFY(replaceFile(working.filePath(QStringLiteral("present.txt")), "x"));
    QCOMPARE(::chmod(QFile::encodeName(working.path()).constData(), 0555), 0);
    const QStringList rootBefore = entriesBelow(QStringLiteral("/"), false);
    const QStringList workingBefore = entriesBelow(working.path(), true);

    const auto system = [](const QString &folder) { return QDir(folder).filePath(QStringLiteral("config_system.json")); };
    const QList<BrokenFiles> cases {
        { "a system configuration cut short",
            [&](const QString &folder) {
                const QByteArray whole = StationTest::fileContents(system(folder));
                return !whole.isEmpty() && replaceFile(system(folder), whole.left(whole.size() / 2));
            } },
        { "random bytes for a system configuration, and no element file",
            [&](const QString &folder) {
                return replaceFile(system(folder), QByteArray::fromHex("8f3a00ff17e2c4") + QByteArray(300, '\x9c'))
                    && QFile::remove(QDir(folder).filePath(QStringLiteral("elements.json")));
            } },
        { "an empty system configuration, and an API server file cut short",
            [&](const QString &folder) {
                return replaceFile(system(folder), QByteArray())
                    && replaceFile(QDir(folder).filePath(QStringLiteral("config_api_server.json")), "{\"customizeSer");
            } },
        { "no system configuration", [&](const QString &folder) { return QFile::remove(system(folder)); } },
    };
    for (const BrokenFiles &broken : cases) {
        Station station;
        ProcessStation::Setup setup;
        setup.name = QStringLiteral("ATK-BROKEN");
        QVERIFY(station.program().prepare(setup));
        QVERIFY2(broken.apply(station.program().configurationPath()), broken.what);
        station.program().setWorkingDirectory(working.path());
        QVERIFY2(station.startPrepared(QStringLiteral("http"), {}, AttackedStation::Readiness::WindowShows), broken.what);
        const qint64 windowMs = station.probe().windowMs();
        qInfo().noquote() << QStringLiteral("[attack] %1: window %2 ms, memory %3 KiB, descriptors %4")
                                 .arg(QLatin1String(broken.what))
                                 .arg(windowMs)
                                 .arg(station.probe().memoryKiB())
                                 .arg(station.probe().descriptors());
        QVERIFY2(windowMs >= 0 && windowMs < 1000 * StationTest::slowdown(), broken.what);
        // It closes as it would, writing what it writes at the end.
        QVERIFY2(station.program().terminate(), broken.what);
    }

    // Nothing was written outside the stations' folders: not at the root, not where they ran.
    QCOMPARE(::chmod(QFile::encodeName(working.path()).constData(), 0755), 0);
    // Other programs of the machine may change the root meanwhile: what counts is what a station writes.
    const QStringList stationNames { QStringLiteral("sync_tracker.db"), QStringLiteral("products_database.db"),
        QStringLiteral("productsIcons"), QStringLiteral("sequence_history.json"), QStringLiteral("config_system.json"),
        QStringLiteral("elements.json"), QStringLiteral("usb-register.csv"), QStringLiteral("security.log"),
        QStringLiteral("openedSequences"), QStringLiteral("stationapp") };
    QStringList written;
    for (const QString &entry : entriesBelow(QStringLiteral("/"), false)) {
        const QString name = QFileInfo(entry.section(QLatin1Char(' '), 0, 0)).fileName();
        if (!rootBefore.contains(entry)
            && std::any_of(stationNames.cbegin(), stationNames.cend(), [&](const QString &own) { return name.startsWith(own); }))
            written.append(entry);
    }
    QVERIFY2(written.isEmpty(), qPrintable(written.join(QLatin1Char(' '))));
    QCOMPARE(entriesBelow(working.path(), true), workingBefore);
}

void TestStationAttacks::brokenConfigurationIsSaidAndSurvived_data()
{
    QTest::addColumn<QByteArray>("breaking");
    QTest::newRow("cut short") << QByteArray("cut");
    QTest::newRow("random bytes") << QByteArray("random");
    QTest::newRow("empty") << QByteArray("empty");
}

void TestStationAttacks::brokenConfigurationIsSaidAndSurvived()
{
    QFETCH(QByteArray, breaking);
    Station station;
    ProcessStation::Setup setup;
    setup.name = QStringLiteral("ATK-01");
    QVERIFY(station.start(setup));
    // A station that ran once: its files read good are its last good versions.
    QVERIFY(station.program().logIn(StationTest::c_operatorNumber));
    QVERIFY(station.program().terminate());
    const QDir configuration(station.program().configurationPath());
    const QString system = configuration.filePath(QStringLiteral("config_system.json"));
    QVERIFY(QFileInfo::exists(system + QStringLiteral(".last-good")));
    const QByteArray good = StationTest::fileContents(system);
    const QString administrator = StationTest::fileContents(QDir(station.program().root()).filePath(QStringLiteral("config/station/access_control.ini")));

    const auto breakFile = [&](const QString &path) {
        const QByteArray whole = StationTest::fileContents(path);
        const QByteArray broken = breaking == "cut" ? whole.left(whole.size() / 2)
            : breaking == "random"                  ? QByteArray::fromHex("8f3a00ff17e2c4") + QByteArray(500, '\x9c')
                                                    : QByteArray();
        return replaceFile(path, broken);
    };
    const auto brokenCopies = [&] {
        return configuration.entryList({ QStringLiteral("config_system.json.broken-*") }, QDir::Files);
    };

    // Broken while the station was off: it starts on its last good version, and says so.
    QVERIFY(breakFile(system));
    QVERIFY(station.startPrepared(QStringLiteral("http"), {}, AttackedStation::Readiness::WindowShows));
    const StationProbe::Figures restored = station.probe().sample(QStringLiteral("on its last good version"));
    QVERIFY(StationProbe::answersWithinASecond(restored));
    StationTest::WindowDriver &window = station.program().window();
    QVERIFY(window.waitForProperty(QStringLiteral("globalNotifier"), QString(), QStringLiteral("isOpen"), true));
    const QString said = window.property(QStringLiteral("globalNotifier"), QString(), QStringLiteral("message")).toString();
    QVERIFY2(said.contains(QStringLiteral("config_system.json")) && said.contains(QStringLiteral(".broken-")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("last good")) || said.startsWith(QStringLiteral("Application_Configuration_Restored")),
        qPrintable(said));
    QCOMPARE(brokenCopies().size(), 1);
    QCOMPARE(StationTest::fileContents(system), good);
    // Its operators log in as before, and its API answers.
    QVERIFY(station.program().logIn(StationTest::c_operatorNumber));
    QVERIFY(station.program().terminate());

    // Broken with its last good version too: the default, said, and still no first start.
    QVERIFY(breakFile(system));
    QVERIFY(breakFile(system + QStringLiteral(".last-good")));
    QVERIFY(station.startPrepared(QStringLiteral("http"), {}, AttackedStation::Readiness::WindowShows));
    const StationProbe::Figures defaulted = station.probe().sample(QStringLiteral("on its default"));
    QVERIFY(defaulted.windowMs >= 0 && defaulted.windowMs < 1000 * StationTest::slowdown());
    QVERIFY(window.waitForProperty(QStringLiteral("globalNotifier"), QString(), QStringLiteral("isOpen"), true));
    const QString saidAgain = window.property(QStringLiteral("globalNotifier"), QString(), QStringLiteral("message")).toString();
    QVERIFY2(saidAgain.contains(QStringLiteral("config_system.json"))
            && (saidAgain.contains(QStringLiteral("no good version")) || saidAgain.startsWith(QStringLiteral("Application_Configuration_No_Good_Version"))),
        qPrintable(saidAgain));
    QCOMPARE(brokenCopies().size(), 2);
    QVERIFY(!station.output().contains(QStringLiteral("First start")));
    QVERIFY(DConfigurationFile::isJsonObject(StationTest::fileContents(system)));
    QCOMPARE(QString(StationTest::fileContents(QDir(station.program().root()).filePath(QStringLiteral("config/station/access_control.ini")))),
        administrator);
    QVERIFY(station.program().terminate());

    // Moved aside, the broken file never makes the next start a first one either.
    QVERIFY(QFile::remove(system));
    QVERIFY(QFile::remove(system + QStringLiteral(".last-good")));
    QVERIFY(station.startPrepared(QStringLiteral("http"), {}, AttackedStation::Readiness::WindowShows));
    QVERIFY(!station.output().contains(QStringLiteral("First start")));
    QVERIFY(waitUntil([&] { return QFileInfo::exists(system); }));
    QCOMPARE(configuration.path(), QFileInfo(system).absolutePath());
}

QTEST_GUILESS_MAIN(TestStationAttacks)
#include "tst_station_attacks.moc"
