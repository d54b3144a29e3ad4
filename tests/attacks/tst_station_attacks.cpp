// The station program as an attacker on the plant network meets it: the
// built program on a station folder of its own, with the descriptor limit
// services get on Debian (prlimit --nofile=1024), its status port, its HTTP
// API and its MQTT command topic attacked with real clients (raw sockets,
// curl, openssl s_client, mosquitto_pub, libmodbus). During and after each
// attack the window and the API must answer within a second; after it the
// memory must come back within 10 % of its level before, and the
// descriptors to theirs. Each case prints its figures as "[attack]" lines.
#include "modbus_clients.h"
#include "information_server_settings.h"
#include "mosquitto_broker.h"
#include "process_station.h"
#include "station_probe.h"
#include "test_certificates.h"
#include "test_users.h"

#include <d_comm_settings.h>
#include <d_log_rate_limiter.h>
#include <d_password_crypto.h>
#include <wait_helpers.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using InfoServerTest::LibmodbusClient;
using InfoServerTest::ModbusAnswer;
using StationTest::MosquittoBroker;
using StationTest::MosquittoSubscriber;
using StationTest::ProcessStation;
using StationTest::StationProbe;
using StationTest::waitUntil;

namespace {

//! Raw TCP connections of the attacker, closed when it goes.
class RawConnections
{
public:
    ~RawConnections() { closeAll(); }

    //! Starts \a count connections to 127.0.0.1:\a port from \a source without waiting; how many were started.
    int open(quint16 port, int count, const char *source = "127.0.0.1")
    {
        int started = 0;
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                break;
            sockaddr_in local {};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, source, &local.sin_addr);
            ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
                ::close(fd);
                continue;
            }
            m_fds.append(fd);
            ++started;
        }
        return started;
    }
    //! Writes \a bytes on every connection that takes them now.
    void writeAll(const QByteArray &bytes)
    {
        for (int fd : qAsConst(m_fds))
            ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    int count() const { return m_fds.size(); }
    int at(int i) const { return m_fds.at(i); }
    void closeAll()
    {
        for (int fd : qAsConst(m_fds))
            ::close(fd);
        m_fds.clear();
    }

private:
    QList<int> m_fds;
};

/*!
 * A plant client that reads the registers every 100 ms on a thread of its
 * own, as a supervisory system polls, and keeps the worst time an answer took.
 */
class RegisterPoller
{
public:
    explicit RegisterPoller(quint16 port)
        : m_client(port)
    {
    }
    ~RegisterPoller() { stop(); }

    bool start()
    {
        if (!m_client.connectToServer())
            return false;
        m_thread = std::thread([this] {
            while (!m_stop) {
                QElapsedTimer clock;
                clock.start();
                const bool ok = m_client.readHoldingRegisters(0, 5).ok;
                const qint64 elapsed = clock.elapsed();
                ++m_reads;
                if (!ok)
                    ++m_failures;
                qint64 worst = m_worstMs;
                while (elapsed > worst && !m_worstMs.compare_exchange_weak(worst, elapsed)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        return true;
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int reads() const { return m_reads; }
    int failures() const { return m_failures; }
    qint64 worstMs() const { return m_worstMs; }

private:
    LibmodbusClient m_client;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_reads { 0 };
    std::atomic<int> m_failures { 0 };
    std::atomic<qint64> m_worstMs { 0 };
};

//! Runs \a program with \a arguments to its end; its standard output, and its exit code in \a exitCode.
QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr,
    const QByteArray &input = QByteArray(), int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

//! Sets the descriptor limit of the process \a pid with the prlimit command.
bool limitDescriptors(qint64 pid, int soft, int hard = 1024)
{
    int exitCode = -1;
    run(QStringLiteral("prlimit"),
        { QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--nofile=%1:%2").arg(soft).arg(hard) },
        &exitCode);
    return exitCode == 0;
}

//! The number of lines of \a text that hold \a needle.
int linesWith(const QString &text, const QString &needle)
{
    int count = 0;
    for (const QStringRef &line : text.splitRef(QLatin1Char('\n')))
        count += line.contains(needle) ? 1 : 0;
    return count;
}

//! The datagrams a syslog server on 127.0.0.1 received.
class SyslogReceiver
{
public:
    bool start() { return m_socket.bind(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_socket.localPort(); }
    QStringList received()
    {
        while (m_socket.hasPendingDatagrams()) {
            QByteArray datagram(int(m_socket.pendingDatagramSize()), '\0');
            m_socket.readDatagram(datagram.data(), datagram.size());
            m_received.append(QString::fromUtf8(datagram));
        }
        return m_received;
    }
    int countOf(const QString &text)
    {
        int count = 0;
        for (const QString &line : received())
            count += line.contains(text) ? 1 : 0;
        return count;
    }

private:
    QUdpSocket m_socket;
    QStringList m_received;
};

/*!
 * One station of the test, its limits shortened where a case says so, with
 * the probe of its figures.
 */
struct AttackedStation
{
    AttackedStation()
        : program(QStringLiteral(STATIONAPP_PATH))
    {
        program.keepOutputOnFailure(QString::fromLatin1(QTest::currentTestFunction()));
    }

    //! Writes the station's files and starts it under the limit of 1024 descriptors; false when it did not come up.
    bool start(ProcessStation::Setup setup, const QString &scheme = QStringLiteral("http"),
        const QStringList &curlArguments = {})
    {
        if (setup.name.isEmpty())
            setup.name = QStringLiteral("ATK-01");
        if (!program.prepare(setup) || !program.start())
            return false;
        if (!program.window().waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true,
                2 * StationTest::c_eventuallyMs))
            return false;
        if (!limitDescriptors(program.processId(), 1024))
            return false;
        probe = std::make_unique<StationProbe>(
            program, QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(program.apiPort()), curlArguments);
        // Ready once the API answers.
        return waitUntil([&] { return probe->apiMs() >= 0; }, 2 * StationTest::c_eventuallyMs);
    }

    QString output() { return program.output().text(); }

    //! The station's security log file, read whole.
    QString securityLog() const
    {
        for (const QString &file : program.files()) {
            if (QFileInfo(file).fileName() == QLatin1String("security.log"))
                return QString::fromUtf8(StationTest::fileContents(file));
        }
        return QString();
    }

    ProcessStation program;
    std::unique_ptr<StationProbe> probe;
};

//! Whether the figures show a station that answers within a second; prints why not.
bool answers(const StationProbe::Figures &figures)
{
    if (StationProbe::answersWithinASecond(figures))
        return true;
    qWarning().noquote() << QStringLiteral("window %1 ms, API %2 ms").arg(figures.windowMs).arg(figures.apiMs);
    return false;
}

//! A remote command document of \a sender.
QByteArray commandDocument(const QString &correlationId, const QString &sender)
{
    const QJsonObject document {
        { QStringLiteral("header"),
            QJsonObject { { QStringLiteral("correlation_id"), correlationId }, { QStringLiteral("sender_id"), sender } } },
        { QStringLiteral("payload"),
            QJsonObject { { QStringLiteral("command_id"), QStringLiteral("start_sequence") },
                { QStringLiteral("parameters"),
                    QJsonObject { { QStringLiteral("job_id"), QStringLiteral("JOB") },
                        { QStringLiteral("serial_no"), QStringLiteral("SN-%1").arg(correlationId) } } } } },
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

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
    void largeUploadsAndSlowRequests();
    void silentTlsPeers();
    void requestsThatMustBeRefused();
    void refusalsAreSecurityEvents();
    void openSequencesArePrivate();
    void builtInCertificatesAreNamedAndReplaced();
    void mqttSendersAreTheBrokersToCheck();
};

void TestStationAttacks::initTestCase()
{
    // The attacker holds far more connections than a program may by default.
    rlimit limit {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    QVERIFY2(limit.rlim_cur >= 4096, "the test needs 4096 descriptors of its own");
    for (const char *program : { "curl", "prlimit", "mosquitto_pub", "openssl" })
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(), program);
}

void TestStationAttacks::idleConnectionsLeaveDescriptorsToSpare()
{
    AttackedStation station;
    ProcessStation::Setup setup;
    setup.informationServer = { { QStringLiteral("modbusIdleTimeoutMs"), 2000 },
        { QStringLiteral("requestIdleTimeoutMs"), 2000 } };
    QVERIFY(station.start(setup));
    QVERIFY(station.program.logIn(StationTest::c_operatorNumber));
    const StationProbe::Figures before = station.probe->sample(QStringLiteral("before"));
    // A plant client polling the registers, connected before the attack
    // (libmodbus waits on descriptors below 1024 only).
    RegisterPoller registers(station.program.modbusPort());
    QVERIFY(registers.start());

    // A thousand idle connections to the status port, and more to the API.
    RawConnections attacker;
    QCOMPARE(attacker.open(station.program.modbusPort(), 1100), 1100);
    QCOMPARE(attacker.open(station.program.apiPort(), 300), 300);
    QVERIFY(waitUntil([&] { return station.output().contains(QStringLiteral("sent no request within the idle time")); }));
    const StationProbe::Figures during = station.probe->sample(QStringLiteral("during"));
    QVERIFY(answers(during));
    // The station keeps its descriptors to its limits: 16 + 4 status clients, 32 + 8 API connections.
    QVERIFY2(during.descriptors <= before.descriptors + 70, qPrintable(QString::number(during.descriptors)));
    // And its screens still load: the sequence selection opens.
    QVERIFY2(station.program.window().click(QStringLiteral("tile_production"), QStringLiteral("MainPage")),
        qPrintable(station.program.window().lastError()));
    QVERIFY2(station.program.window().waitForProperty(
                 QStringLiteral("sequenceField"), QStringLiteral("SelectSequencePanel"), QStringLiteral("activeFocus"), true),
        qPrintable(station.program.window().lastError()));
    // The plant client read the registers all along, each time within a second.
    registers.stop();
    qInfo().noquote() << QStringLiteral("[attack] %1 register reads, %2 failed, the slowest %3 ms")
                             .arg(registers.reads())
                             .arg(registers.failures())
                             .arg(registers.worstMs());
    QVERIFY(registers.reads() > 10);
    QCOMPARE(registers.failures(), 0);
    QVERIFY(registers.worstMs() < 1000);

    attacker.closeAll();
    StationProbe::Figures after;
    QVERIFY(station.probe->waitForRecovery(before, &after));
    QVERIFY(answers(after));
    // The station's own bounds, shortened above: a silent client goes after a minute at most.
    QCOMPARE(InformationServerSettings::c_defaultModbusIdleTimeoutMs, 60000);
    QCOMPARE(InformationServerSettings::c_defaultMaxModbusConnections, 16);
    QCOMPARE(InformationServerSettings::c_defaultMaxApiConnections, 32);
    QVERIFY(InformationServerSettings::c_defaultRequestIdleTimeoutMs <= 60000);
}

void TestStationAttacks::runningOutOfDescriptorsIsOvercome()
{
    AttackedStation station;
    QVERIFY(station.start({}));
    QVERIFY(station.program.logIn(StationTest::c_operatorNumber));
    const StationProbe::Figures before = station.probe->sample(QStringLiteral("before"));

    // Nearly out of descriptors: a few connections take the last ones, and
    // accepting fails on both ports.
    QVERIFY(limitDescriptors(station.program.processId(), before.descriptors + 4));
    RawConnections attacker;
    attacker.open(station.program.apiPort(), 40);
    attacker.open(station.program.modbusPort(), 40);
    QVERIFY(waitUntil([&] { return station.output().contains(QStringLiteral("Accept error")); }));
    // The screens want descriptors too: the sequence selection may not load now.
    station.program.window().click(QStringLiteral("tile_production"), QStringLiteral("MainPage"));
    const bool openedWhileOut = station.program.window().waitForProperty(QStringLiteral("sequenceField"),
        QStringLiteral("SelectSequencePanel"), QStringLiteral("activeFocus"), true, 2000);
    qInfo().noquote() << QStringLiteral("[attack] out of descriptors: the sequence selection %1, %2 lines of \"Too many open files\"")
                             .arg(openedWhileOut ? QStringLiteral("opened") : QStringLiteral("did not open"))
                             .arg(linesWith(station.output(), QStringLiteral("Too many open files")));

    // Descriptors to spare again: the ports accept again by themselves, on their own threads.
    attacker.closeAll();
    QVERIFY(limitDescriptors(station.program.processId(), 1024));
    QVERIFY(waitUntil([&] { return station.probe->apiMs(1000) >= 0; }, 3 * StationTest::c_eventuallyMs));
    LibmodbusClient registers(station.program.modbusPort());
    QVERIFY(registers.connectToServer());
    QVERIFY(registers.readHoldingRegisters(0, 5).ok);
    QVERIFY(!station.output().contains(QStringLiteral("Timers cannot be started from another thread")));
    // And a screen that could not load loads when asked again.
    StationTest::WindowDriver &window = station.program.window();
    window.key(QStringLiteral("Escape"));
    QVERIFY(waitUntil([&] {
        window.click(QStringLiteral("tile_production"), QStringLiteral("MainPage"));
        return window.waitForProperty(QStringLiteral("sequenceField"), QStringLiteral("SelectSequencePanel"),
            QStringLiteral("activeFocus"), true, 1000);
    }));
    StationProbe::Figures after;
    QVERIFY(station.probe->waitForRecovery(before, &after));
    QVERIFY(answers(after));
}

void TestStationAttacks::refusedCommandFloodOnMqtt()
{
    // A broker that passes the whole flood on, as the plant's did.
    MosquittoBroker broker;
    broker.setMaxQueuedMessages(0);
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    AttackedStation station;
    ProcessStation::Setup setup;
    setup.brokerPort = broker.port();
    setup.rootTopic = QStringLiteral("plant/atk");
    setup.mqttClient = { { QStringLiteral("acceptedSenders"), QStringList { QStringLiteral("mes-01") } } };
    MosquittoSubscriber status(broker.port(), QStringLiteral("plant/atk/#"));
    QVERIFY(status.waitUntilSubscribed());
    QVERIFY(station.start(setup));
    QVERIFY(station.program.logIn(StationTest::c_operatorNumber));
    // The station's own topics, as its status shows them.
    QString root;
    QVERIFY(waitUntil([&] {
        for (const MosquittoSubscriber::Message &message : status.messages()) {
            if (message.topic.endsWith(QLatin1String("/STATUS/SYSTEM")))
                root = message.topic.left(message.topic.size() - QStringLiteral("/STATUS/SYSTEM").size());
        }
        return !root.isEmpty();
    }));
    MosquittoSubscriber responses(broker.port(), root + QStringLiteral("/RESPONSE"));
    QVERIFY(responses.waitUntilSubscribed());
    const StationProbe::Figures before = station.probe->sample(QStringLiteral("before"));

    // Twenty thousand commands of a sender the station does not accept, as fast as the broker takes them.
    QByteArray flood;
    for (int i = 0; i < 20000; ++i)
        flood += commandDocument(QStringLiteral("f%1").arg(i), QStringLiteral("intruder")) + '\n';
    QProcess publisher;
    publisher.start(QStringLiteral("mosquitto_pub"),
        { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
            QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), root + QStringLiteral("/COMMAND"),
            QStringLiteral("-l") });
    QVERIFY(publisher.waitForStarted());
    publisher.write(flood);
    publisher.closeWriteChannel();
    // The window and the API are timed while it lasts; the event loop
    // meanwhile takes what the broker and the subscribers write.
    QList<StationProbe::Figures> samples;
    QElapsedTimer flooding;
    flooding.start();
    while (publisher.state() != QProcess::NotRunning && flooding.elapsed() < 30000) {
        samples.append(station.probe->sample(QStringLiteral("during")));
        QTest::qWait(200);
    }
    QCOMPARE(publisher.state(), QProcess::NotRunning);
    QCOMPARE(publisher.exitCode(), 0);
    samples.append(station.probe->sample(QStringLiteral("during, the last sent")));
    for (const StationProbe::Figures &figures : qAsConst(samples))
        QVERIFY(answers(figures));

    // Every command is answered, those beyond the queue at once.
    QVERIFY(waitUntil([&] { return responses.messages().size() >= 20000; }, 6 * StationTest::c_eventuallyMs));
    int refusedSender = 0;
    int queueFull = 0;
    for (const MosquittoSubscriber::Message &message : responses.messages()) {
        refusedSender += message.payload.contains("sender_not_accepted") ? 1 : 0;
        queueFull += message.payload.contains("command_queue_full") ? 1 : 0;
    }
    qInfo().noquote() << QStringLiteral("[attack] %1 refused for their sender, %2 for a full queue")
                             .arg(refusedSender)
                             .arg(queueFull);
    QCOMPARE(refusedSender + queueFull, 20000);
    // The logs hear of it at a bounded rate: ten events per sender and reason in ten seconds...
    QVERIFY(waitUntil([&] { return station.securityLog().contains(QStringLiteral("MQTT sender intruder")); }));
    const int events = linesWith(station.securityLog(), QStringLiteral("MQTT sender intruder"));
    qInfo().noquote() << QStringLiteral("[attack] %1 security events of the flood").arg(events);
    QVERIFY2(events <= 20, qPrintable(QString::number(events)));
    // ... and the next one, once the window is over, tells how many were left out.
    QTest::qWait(DLogRateLimiter::c_defaultWindowMs);
    QVERIFY(StationTest::mosquittoPublish(broker.port(), root + QStringLiteral("/COMMAND"),
        commandDocument(QStringLiteral("after"), QStringLiteral("intruder"))));
    QVERIFY(waitUntil([&] { return station.securityLog().contains(QStringLiteral("more not logged")); }));

    StationProbe::Figures after;
    QVERIFY(station.probe->waitForRecovery(before, &after));
    QVERIFY(answers(after));
}

void TestStationAttacks::modbusClientThatNeverReads()
{
    AttackedStation station;
    ProcessStation::Setup setup;
    setup.informationServer = { { QStringLiteral("modbusUnsentTimeoutMs"), 3000 } };
    QVERIFY(station.start(setup));
    const StationProbe::Figures before = station.probe->sample(QStringLiteral("before"));

    // Requests in a loop, none of the answers read, on a small receive window.
    RawConnections attacker;
    QCOMPARE(attacker.open(station.program.modbusPort(), 1), 1);
    const int fd = attacker.at(0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    QVERIFY(waitUntil([&] {
        pollfd ready { fd, POLLOUT, 0 };
        return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT);
    }));
    // Read of holding registers 0 to 49, 12 bytes asking for 107 bytes of answer.
    const QByteArray request = QByteArray::fromHex("000100000006010300000032");
    QByteArray burst;
    for (int i = 0; i < 1000; ++i)
        burst += request;
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    bool dropped = false;
    // Another client polls meanwhile.
    RegisterPoller other(station.program.modbusPort());
    QVERIFY(other.start());
    while (!dropped && clock.elapsed() < 20000) {
        const ssize_t n = ::send(fd, burst.constData(), size_t(burst.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            dropped = true;
        pollfd hung { fd, POLLRDHUP, 0 };
        if (::poll(&hung, 1, 0) == 1 && (hung.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            dropped = true;
        QTest::qWait(50);
    }
    // The other client was served all along, each time within a second.
    other.stop();
    qInfo().noquote() << QStringLiteral("[attack] %1 register reads of another client, %2 failed, the slowest %3 ms")
                             .arg(other.reads())
                             .arg(other.failures())
                             .arg(other.worstMs());
    QCOMPARE(other.failures(), 0);
    QVERIFY(other.worstMs() < 1000);
    const StationProbe::Figures during = station.probe->sample(QStringLiteral("during"));
    qInfo().noquote() << QStringLiteral("[attack] %1 bytes of requests sent, dropped after %2 ms").arg(sent).arg(clock.elapsed());
    QVERIFY2(dropped, "the client that never reads is dropped");
    QVERIFY(answers(during));
    QVERIFY(station.output().contains(QStringLiteral("left its answers unread")));
    QVERIFY(during.memoryKiB < before.memoryKiB + 20 * 1024);

    attacker.closeAll();
    StationProbe::Figures after;
    QVERIFY(station.probe->waitForRecovery(before, &after));
    QVERIFY(answers(after));
}

void TestStationAttacks::largeUploadsAndSlowRequests()
{
    AttackedStation station;
    ProcessStation::Setup setup;
    setup.informationServer = { { QStringLiteral("maxRequestBodySize"), 64 * 1024 * 1024 },
        { QStringLiteral("requestTimeoutMs"), 6000 } };
    QVERIFY(station.start(setup));
    const StationProbe::Figures before = station.probe->sample(QStringLiteral("before"));
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(station.program.apiPort());

    // Four uploads of 60 MB at once: two are read, two refused at once.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString body = folder.filePath(QStringLiteral("big.seq"));
    QFile file(body);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray block(1024 * 1024, 'x');
    for (int i = 0; i < 60; ++i)
        QCOMPARE(file.write(block), qint64(block.size()));
    file.close();
    std::vector<std::unique_ptr<QProcess>> uploads;
    for (int i = 0; i < 4; ++i) {
        uploads.emplace_back(new QProcess);
        uploads.back()->start(QStringLiteral("curl"),
            { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
                QStringLiteral("--write-out"), QStringLiteral("%{http_code}"), QStringLiteral("--limit-rate"),
                QStringLiteral("40M"), QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream"),
                QStringLiteral("-H"), QStringLiteral("Content-Disposition: attachment; filename=\"big%1.seq\"").arg(i),
                QStringLiteral("--data-binary"), QStringLiteral("@") + body, url + QStringLiteral("/uploadSequence") });
    }
    QList<StationProbe::Figures> samples;
    for (int i = 0; i < 3; ++i)
        samples.append(station.probe->sample(QStringLiteral("during the uploads")));
    QStringList statuses;
    for (auto &upload : uploads) {
        QVERIFY(upload->waitForFinished(60000));
        statuses.append(QString::fromLatin1(upload->readAllStandardOutput()));
    }
    statuses.sort();
    qInfo().noquote() << "[attack] uploads answered" << statuses.join(QLatin1Char(' '));
    QCOMPARE(statuses.count(QStringLiteral("503")), 2);
    QCOMPARE(statuses.count(QStringLiteral("200")), 2);
    // One past its route's bound is refused as soon as its length is read.
    int exitCode = -1;
    QCOMPARE(run(QStringLiteral("curl"),
                 { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
                     QStringLiteral("--write-out"), QStringLiteral("%{http_code}"), QStringLiteral("-H"),
                     QStringLiteral("Content-Type: application/json"), QStringLiteral("--data-binary"),
                     QStringLiteral("@") + body, url + QStringLiteral("/startSequence") },
                 &exitCode),
        QByteArray("413"));

    // Forty peers sending a byte a second: each is dropped at the request time, and others are served.
    RawConnections slow;
    slow.open(station.program.apiPort(), 40);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 8000) {
        slow.writeAll("G");
        samples.append(station.probe->sample(QStringLiteral("during the slow requests")));
        QTest::qWait(1000);
    }
    for (const StationProbe::Figures &figures : qAsConst(samples))
        QVERIFY(answers(figures));
    QVERIFY(station.output().contains(QStringLiteral("Request not done within 6000 ms")));
    slow.closeAll();

    StationProbe::Figures after;
    QVERIFY(station.probe->waitForRecovery(before, &after));
    QVERIFY(answers(after));
}

void TestStationAttacks::silentTlsPeers()
{
    StationTest::TestCertificates certificates;
    QVERIFY2(certificates.isValid(), qPrintable(certificates.errorString()));
    AttackedStation station;
    ProcessStation::Setup setup;
    setup.apiServer = { { QStringLiteral("tlsMode"), 2 }, { QStringLiteral("p12FilePath"), certificates.server().p12Path },
        { QStringLiteral("p12Password"), DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword()) } };
    // The client CA the API trusts.
    const QString caFolder = QDir(station.program.configurationPath()).filePath(QStringLiteral("../certificates/api_server"));
    QVERIFY(QDir().mkpath(caFolder));
    QVERIFY(QFile::copy(certificates.caCertificatePath(), QDir(caFolder).filePath(QStringLiteral("station-ca.pem"))));
    const QStringList tls { QStringLiteral("--cacert"), certificates.caCertificatePath(), QStringLiteral("--cert"),
        certificates.client().certificatePath, QStringLiteral("--key"), certificates.client().keyPath };
    QVERIFY(station.start(setup, QStringLiteral("https"), tls));
    const StationProbe::Figures before = station.probe->sample(QStringLiteral("before"));

    // Sixty peers that connect and never begin their handshake: more than the handshake places.
    RawConnections silent;
    QCOMPARE(silent.open(station.program.apiPort(), 60), 60);
    QList<StationProbe::Figures> samples;
    for (int i = 0; i < 5; ++i)
        samples.append(station.probe->sample(QStringLiteral("during")));
    for (const StationProbe::Figures &figures : qAsConst(samples))
        QVERIFY(answers(figures));
    // A real client over openssl s_client is served too.
    int exitCode = -1;
    const QByteArray answer = run(QStringLiteral("openssl"),
        { QStringLiteral("s_client"), QStringLiteral("-quiet"), QStringLiteral("-connect"),
            QStringLiteral("127.0.0.1:%1").arg(station.program.apiPort()), QStringLiteral("-CAfile"),
            certificates.caCertificatePath(), QStringLiteral("-cert"), certificates.client().certificatePath,
            QStringLiteral("-key"), certificates.client().keyPath },
        &exitCode, "GET /getStatus HTTP/1.1\r\nHost: station\r\nConnection: close\r\n\r\n", 10000);
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK"), answer.constData());
    silent.closeAll();

    StationProbe::Figures after;
    QVERIFY(station.probe->waitForRecovery(before, &after));
    QVERIFY(answers(after));
}

void TestStationAttacks::requestsThatMustBeRefused()
{
    AttackedStation station;
    QVERIFY(station.start({}));
    const StationProbe::Figures before = station.probe->sample(QStringLiteral("before"));
    const quint16 port = station.program.apiPort();
    const auto raw = [port](const QByteArray &request) {
        return run(QStringLiteral("python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import socket, sys\n"
                               "peer = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=10)\n"
                               "peer.sendall(sys.stdin.buffer.read())\n"
                               "reply = b''\n"
                               "while True:\n"
                               "    chunk = peer.recv(65536)\n"
                               "    if not chunk:\n"
                               "        break\n"
                               "    reply += chunk\n"
                               "sys.stdout.buffer.write(reply)\n"),
                QString::number(port) },
            nullptr, request);
    };

    // Two lengths that disagree: 400, and the connection closed.
    const QByteArray smuggled = raw("POST /startSequence HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 60\r\n"
                                    "Content-Type: application/json\r\n\r\n{}GET /getStatus HTTP/1.1\r\n\r\n");
    QVERIFY2(smuggled.startsWith("HTTP/1.1 400 Bad Request"), smuggled.constData());
    QCOMPARE(smuggled.count("HTTP/1.1"), 1);

    // A hundred requests after "Connection: close": one answer.
    QByteArray pipelined = "GET /getStatus HTTP/1.1\r\nConnection: close\r\n\r\n";
    for (int i = 0; i < 100; ++i)
        pipelined += "GET /getStatus HTTP/1.1\r\n\r\n";
    const QByteArray answered = raw(pipelined);
    QCOMPARE(answered.count("HTTP/1.1 200 OK"), 1);

    // A file of the wrong type, and raw control characters in a string, are no upload.
    const auto curlPost = [port](const QByteArray &json) {
        return run(QStringLiteral("curl"),
            { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
                QStringLiteral("--write-out"), QStringLiteral("%{http_code}"), QStringLiteral("-H"),
                QStringLiteral("Content-Type: application/json"), QStringLiteral("--data-binary"), QStringLiteral("@-"),
                QStringLiteral("http://127.0.0.1:%1/uploadSequence").arg(port) },
            nullptr, json);
    };
    QCOMPARE(curlPost(R"({"file": 12345, "fileName": "number.seq"})"), QByteArray("400"));
    QCOMPARE(curlPost("{\"file\": \"a\x1b[2Jb\", \"fileName\": \"control.seq\"}"), QByteArray("400"));
    QVERIFY(!QFileInfo::exists(QDir(station.program.sequencesPath()).filePath(QStringLiteral("number.seq"))));
    QVERIFY(!QFileInfo::exists(QDir(station.program.sequencesPath()).filePath(QStringLiteral("control.seq"))));

    StationProbe::Figures after;
    QVERIFY(station.probe->waitForRecovery(before, &after));
    QVERIFY(answers(after));
}

void TestStationAttacks::refusalsAreSecurityEvents()
{
    SyslogReceiver syslog;
    QVERIFY(syslog.start());
    AttackedStation station;
    ProcessStation::Setup setup;
    setup.syslogPort = syslog.port();
    QVERIFY(station.start(setup));
    const StationProbe::Figures before = station.probe->sample(QStringLiteral("before"));
    StationTest::WindowDriver &window = station.program.window();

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
    int exitCode = -1;
    run(QStringLiteral("curl"),
        { QStringLiteral("--silent"), QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
            QStringLiteral("--data"), QStringLiteral("{\"sequenceName\": \"nothing\"}"),
            QStringLiteral("http://127.0.0.1:%1/startSequence").arg(station.program.apiPort()) },
        &exitCode);
    QVERIFY(waitUntil([&] { return syslog.countOf(QStringLiteral("REMOTE_COMMAND_REFUSED")) > 0; }));
    QVERIFY(waitUntil([&] {
        return station.securityLog().contains(QStringLiteral("POST /startSequence refused"))
            && station.securityLog().contains(QStringLiteral("source: HTTP 127.0.0.1"));
    }));

    StationProbe::Figures after;
    QVERIFY(station.probe->waitForRecovery(before, &after));
    QVERIFY(answers(after));
}

void TestStationAttacks::openSequencesArePrivate()
{
    AttackedStation station;
    const QString baseName = StationTest::saveStepsSequence(station.program.sequencesPath(),
        station.program.templatesPath(), QStringLiteral("PRIV"), QStringLiteral("private"),
        { { QStringLiteral("userInput"), QStringLiteral("Frame"), QString(),
            { { QStringLiteral("actionType"), QStringLiteral("string") }, { QStringLiteral("saveIn"), QStringLiteral("frame") } },
            { { { QStringLiteral("id"), QStringLiteral("u1") }, { QStringLiteral("label"), QStringLiteral("Frame number") } } } } },
        { { QStringLiteral("userInput"), QUuid(QStringLiteral("{570147bc-fa5a-4922-a89e-023abf08b49f}")) } }, {});
    QVERIFY(!baseName.isEmpty());
    // The station runs with the test's runtime folder, as a service of the test's user would.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    QVERIFY(!runtime.isEmpty());
    const QString opened = QDir(runtime).filePath(QStringLiteral("stationapp/openedSequences"));
    // What the test's own saving of the sequence left there goes first.
    QVERIFY(QDir(opened).removeRecursively());
    const QStringList ownFolders;
    QVERIFY(station.start({}));
    QVERIFY(station.program.logIn(StationTest::c_operatorNumber));
    QVERIFY2(station.program.chooseSequence(QStringLiteral("PRIV")), qPrintable(station.program.window().lastError()));
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY(window.type(QStringLiteral("serialField"), QStringLiteral("SelectSequencePanel"), QStringLiteral("SN-PRIV-1")));
    QVERIFY(window.key(QStringLiteral("Return")));

    // The run's working folder of the sequence is a new one there.
    QVERIFY2(waitUntil([&] { return QDir(opened).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > ownFolders.size(); }),
        qPrintable(QDir(opened).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(QLatin1Char(' ')) + QStringLiteral(" / ")
            + ownFolders.join(QLatin1Char(' ')) + QStringLiteral(" in ") + opened));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(QDir(runtime).filePath(QStringLiteral("stationapp"))).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 0777), 0700);
    QCOMPARE(status.st_uid, ::getuid());
    QVERIFY(!QFileInfo::exists(QDir::temp().filePath(QStringLiteral("openedSequences"))));
}

namespace {

//! Opens the page of \a serviceId on the configuration's Services tab; the page's object name is \a page.
bool openServicePage(StationTest::WindowDriver &window, const QString &serviceId, const QString &page)
{
    if (!window.click(QStringLiteral("configButton")))
        return false;
    // The screen slides in: a click lands once it stands.
    const auto clickUntilShown = [&](const QString &name, const QString &shown) {
        return waitUntil([&] { return window.click(name) && window.waitForItem(shown, QString(), 500); });
    };
    return clickUntilShown(QStringLiteral("configurationTab_services"), QStringLiteral("ConfigurationServices"))
        && clickUntilShown(QStringLiteral("serviceTab_") + serviceId, page);
}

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

//! curl's HTTP status for GET /getStatus at \a url with \a arguments, or its exit code as "exit <n>".
QString curlStatus(const QString &url, const QStringList &arguments)
{
    int exitCode = -1;
    const QByteArray status = run(QStringLiteral("curl"),
        QStringList { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
            QStringLiteral("--write-out"), QStringLiteral("%{http_code}"), QStringLiteral("--max-time"),
            QStringLiteral("10") }
            + arguments + QStringList { url + QStringLiteral("/getStatus") },
        &exitCode);
    return exitCode == 0 ? QString::fromLatin1(status) : QStringLiteral("exit %1").arg(exitCode);
}

} // namespace

void TestStationAttacks::builtInCertificatesAreNamedAndReplaced()
{
    // Every copy of the program carries the built-in material: this test's own copy of the library too.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString builtInPackage = folder.filePath(QStringLiteral("editor.p12"));
    QVERIFY(QFile::copy(QStringLiteral(":/certificates/editor_cert.p12"), builtInPackage));
    const QString builtInPassword = DCommSettings::station().editorCertificatePassword();

    AttackedStation station;
    ProcessStation::Setup setup;
    // Room for every tab of the configuration.
    setup.windowSize = QSize(1920, 1440);
    setup.name = QStringLiteral("ATK-01");
    // The API as it is delivered: mutual TLS on the built-in material, port 8080.
    setup.apiServer = { { QStringLiteral("customizeService"), false } };
    QVERIFY(station.program.prepare(setup));
    const QString url = QStringLiteral("https://127.0.0.1:8080");
    const QStringList anyCopy { QStringLiteral("--insecure"), QStringLiteral("--cert-type"), QStringLiteral("P12"),
        QStringLiteral("--cert"), builtInPackage + QLatin1Char(':') + builtInPassword };
    QVERIFY(station.program.start());
    QVERIFY(station.program.window().waitForProperty(
        QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true, 2 * StationTest::c_eventuallyMs));
    QVERIFY(waitUntil([&] { return curlStatus(url, anyCopy) == QLatin1String("200"); }));
    // The station says so while it lasts.
    QVERIFY(station.output().contains(QStringLiteral("The API server runs on the built-in certificates")));
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY(station.program.logIn(StationTest::c_supervisorNumber));
    QVERIFY2(openServicePage(window, QStringLiteral("api_server"), QStringLiteral("ServiceApiServer")),
        qPrintable(window.lastError()));
    QVERIFY(shows(window, QStringLiteral("securityNoticeLabel"), QStringLiteral("ServiceApiServer"),
        QStringLiteral("ServiceItemBase_Notice_Built_In"), QStringLiteral("built-in certificates")));

    // The station's own material, in one step from the page.
    const QString exportFolder = folder.filePath(QStringLiteral("export"));
    QVERIFY(window.type(QStringLiteral("exportFolderField"), QStringLiteral("ServiceStationCertificates"), exportFolder));
    QVERIFY(window.type(QStringLiteral("exportPasswordField"), QStringLiteral("ServiceStationCertificates"),
        QStringLiteral("plant-client-1")));
    QVERIFY(window.click(QStringLiteral("makeOwnCertificatesButton"), QStringLiteral("ServiceStationCertificates")));
    QVERIFY2(window.waitForProperty(QStringLiteral("stationCertificatesOutcome"), QStringLiteral("ServiceStationCertificates"),
                 QStringLiteral("isSuccess"), true),
        qPrintable(window.property(QStringLiteral("stationCertificatesOutcome"), QString(), QStringLiteral("text")).toString()));
    for (const char *file : { "station-ca.crt", "client.p12", "client.crt" })
        QVERIFY2(QFileInfo::exists(QDir(exportFolder).filePath(QString::fromLatin1(file))), file);

    // Started again, the station lets in the clients of its own CA, and no copy of the program.
    QVERIFY(station.program.terminate());
    QVERIFY(station.program.start());
    const QStringList ownClient { QStringLiteral("--cacert"), QDir(exportFolder).filePath(QStringLiteral("station-ca.crt")),
        QStringLiteral("--cert-type"), QStringLiteral("P12"), QStringLiteral("--cert"),
        QDir(exportFolder).filePath(QStringLiteral("client.p12")) + QStringLiteral(":plant-client-1") };
    QVERIFY(waitUntil([&] { return curlStatus(QStringLiteral("https://localhost:8080"), ownClient) == QLatin1String("200"); },
        2 * StationTest::c_eventuallyMs));
    QVERIFY(curlStatus(url, anyCopy) != QLatin1String("200"));
    QVERIFY(!station.output().contains(QStringLiteral("The API server runs on the built-in certificates")));
    QVERIFY(station.securityLog().contains(QStringLiteral("CERTIFICATES_CHANGED")));
}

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

    AttackedStation station;
    ProcessStation::Setup setup;
    setup.windowSize = QSize(1920, 1440);
    setup.brokerPort = broker.port();
    setup.rootTopic = QStringLiteral("plant/auth");
    setup.mqttClient = { { QStringLiteral("username"), QStringLiteral("station-12") },
        { QStringLiteral("password"), DPasswordCrypto::encrypt(QStringLiteral("Line-12-secret")) },
        { QStringLiteral("acceptedSenders"), QStringList { QStringLiteral("mes-01") } } };
    QVERIFY(station.start(setup));
    // Logged in with its own account, the station publishes its status.
    QString root;
    QVERIFY(waitUntil([&] {
        for (const MosquittoSubscriber::Message &message : status.messages()) {
            if (message.topic.endsWith(QLatin1String("/STATUS/SYSTEM")))
                root = message.topic.left(message.topic.size() - QStringLiteral("/STATUS/SYSTEM").size());
        }
        return !root.isEmpty();
    }));
    QVERIFY(station.output().contains(QStringLiteral("only the broker's own access control")));

    // Anyone may write "mes-01" in a command; only the broker can stop them from publishing it.
    int exitCode = -1;
    run(QStringLiteral("mosquitto_pub"),
        { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
            QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), root + QStringLiteral("/COMMAND"),
            QStringLiteral("-m"), QString::fromUtf8(commandDocument(QStringLiteral("anonymous"), QStringLiteral("mes-01"))) },
        &exitCode);
    QVERIFY2(exitCode != 0, "the broker refuses a publisher that does not log in");
    // The MES, logged in and allowed to write the command topic, is heard and answered.
    run(QStringLiteral("mosquitto_pub"),
        { QStringLiteral("-u"), QStringLiteral("mes-01"), QStringLiteral("-P"), QStringLiteral("mes-secret"),
            QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
            QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), root + QStringLiteral("/COMMAND"),
            QStringLiteral("-m"), QString::fromUtf8(commandDocument(QStringLiteral("genuine"), QStringLiteral("mes-01"))) },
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
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY(station.program.logIn(StationTest::c_supervisorNumber));
    QVERIFY2(openServicePage(window, QStringLiteral("mqtt"), QStringLiteral("ServiceMqtt")),
        qPrintable(window.lastError()));
    QVERIFY(shows(window, QStringLiteral("securityNoteLabel"), QStringLiteral("ServiceMqtt"),
        QStringLiteral("ServiceMqtt_Senders_Note"), QStringLiteral("broker ACLs")));
}

QTEST_GUILESS_MAIN(TestStationAttacks)
#include "tst_station_attacks.moc"
