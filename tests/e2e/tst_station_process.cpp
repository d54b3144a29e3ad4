// The whole station as its users meet it: the built program started as a
// process on a station folder of its own, offscreen, driven through its
// window by object names; its tool chain against the Quendo controller
// peer, its scanner on a pseudo-terminal, and what the plant reads of it:
// the status registers (libmodbus), the HTTP routes (curl), the production
// events (mosquitto broker and mosquitto_sub) and the security events (a
// syslog receiver on UDP).
#include "event_loop_watch.h"
#include "modbus_clients.h"
#include "plant_events.h"
#include <test_support/mqtt/mosquitto_broker.h>
#include <test_support/openprotocol/open_protocol_controller.h>
#include "process_station.h"
#include <test_support/pseudo_terminal.h>
#include <controller_simulation/quendo_controller.h>
#include "quendo_station_files.h"
#include "run_database.h"
#include "syslog_receiver.h"
#include <station/results/results_controller.h>
#include <station/shell/tests/process/test_users.h>
#include "unanswering_network.h"

#include <test_support/barcode_decoding.h>
#include <test_support/cups/cups_server.h>
#include <test_support/free_ports.h>
#include <test_support/sanitizer_build.h>
#include <test_support/test_slowdown.h>

#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

using InfoServerTest::LibmodbusClient;
using InfoServerTest::ModbusAnswer;
using StationTest::MosquittoBroker;
using StationTest::MosquittoSubscriber;
using StationTest::OpenProtocolController;
using StationTest::ProcessStation;
using StationTest::PseudoTerminal;
using ControllerSimulation::QuendoController;
using StationTest::SequenceStep;
using StationTest::SyslogReceiver;
using StationTest::csvRows;
using StationTest::firstMatching;
using StationTest::pdfText;
using StationTest::waitUntil;
namespace QuendoStation = StationTest::QuendoStation;

namespace {

const QUuid c_userInputPluginId(QStringLiteral("{570147bc-fa5a-4922-a89e-023abf08b49f}"));
const QUuid c_labelPrintPluginId(QStringLiteral("{8c764d35-74d2-4dde-b3c6-2db4c82b3664}"));
const QString c_productionPage = QStringLiteral("ProductionPage");

// The STANLEY nutrunner on its device on the Open Protocol driver.
const QUuid &c_stanleyNutrunnerId = StationTest::c_stanleyNutrunnerPluginId;
const QString c_nutrunnerName = QStringLiteral("N1");

//! The nutrunner's chain to the controller on 127.0.0.1:\a port.
StationTest::ToolChain nutrunnerChain(quint16 port)
{
    return StationTest::stanleyNutrunnerChain(port, c_nutrunnerName);
}

// The GPIO tool on the board's GPIO driver: the door's switch on pin 17.
const QUuid c_gpioDriverId(QStringLiteral("{d387a4f6-109d-4dda-831b-10bd179398b4}"));
const QUuid c_gpioToolId(QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"));
const QUuid c_gpioStepPluginId(QStringLiteral("{67bee246-30d4-440f-a74d-eb9a84b1f757}"));
const QString c_gpioToolName = QStringLiteral("IO1");
constexpr int c_doorPin = 17;

QVariantMap channelSettings(const QString &id, const QVariantMap &values)
{
    QVariantList list;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        list.append(QVariantMap { { QStringLiteral("id"), it.key() }, { QStringLiteral("value"), it.value() } });
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id }, { QStringLiteral("visibility"), QStringLiteral("public") },
        { QStringLiteral("value"), list } };
}

//! The GPIO tool's chain: its channel "door" on the driver's input DI1, pin 17.
StationTest::ToolChain gpioChain()
{
    const QVariantMap driver { { QStringLiteral("channels"),
        QVariantList { channelSettings(QStringLiteral("DI1"),
            { { QStringLiteral("register"), QString::number(c_doorPin) }, { QStringLiteral("direction"), QStringLiteral("input") },
                { QStringLiteral("type"), QStringLiteral("digitalInput") }, { QStringLiteral("inverted"), false } }) } } };
    const QVariantMap tool { { QStringLiteral("channels"),
                                 QVariantList { channelSettings(QStringLiteral("door"),
                                     { { QStringLiteral("direction"), QStringLiteral("in") },
                                         { QStringLiteral("type"), QStringLiteral("digitalOutput") } }) } },
        { QStringLiteral("links"),
            QVariantList { QVariantMap { { QStringLiteral("channels"),
                QVariantList { QVariantMap { { QStringLiteral("id"), QStringLiteral("DI1") },
                    { QStringLiteral("value"), QStringLiteral("door") } } } } } } } };
    return { { c_gpioDriverId, QStringLiteral("GPIO"), driver }, { QUuid(), QString(), {} },
        { c_gpioToolId, c_gpioToolName, tool },
        { QStringLiteral("plgn_driver_gpio"), QStringLiteral("plgn_tool_gpio"), QStringLiteral("plgn_step_gpio") } };
}

//! A GPIO file tree of the system's layout: "export" and the door's pin, open (0).
bool makeGpioTree(const QString &base)
{
    const QDir pin(QDir(base).filePath(QStringLiteral("gpio%1").arg(c_doorPin)));
    return QDir().mkpath(pin.path()) && StationTest::writeFile(QDir(base).filePath(QStringLiteral("export")), QByteArray())
        && StationTest::writeFile(pin.filePath(QStringLiteral("direction")), "in\n")
        && StationTest::writeFile(pin.filePath(QStringLiteral("edge")), "both\n")
        && StationTest::writeFile(pin.filePath(QStringLiteral("value")), "0\n");
}


//! What the station's log says of each attempt to connect a device that failed.
const QString c_refusedAttempt = QStringLiteral("could not be connected: trying again");

// The status registers' codes.
constexpr quint16 c_running = 1;
constexpr quint16 c_userInputType = 1;
constexpr quint16 c_digitalInputType = 7;
constexpr quint16 c_stepOk = 2;

//! The answer of curl to GET \a route on 127.0.0.1:\a port, as JSON; empty when curl failed.
QJsonObject curlGet(quint16 port, const QString &route)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), { QStringLiteral("--silent"), QStringLiteral("--show-error"),
                                           QStringLiteral("--max-time"), QStringLiteral("10"),
                                           QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(route) });
    if (!curl.waitForFinished(15000) || curl.exitCode() != 0) {
        curl.kill();
        curl.waitForFinished(1000);
        qWarning() << "curl" << route << curl.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(curl.readAllStandardOutput()).object();
}

//! The symbols zbarimg reads on the first page of the label file \a path, drawn by pdftoppm.
QStringList labelSymbols(const QString &path)
{
    QTemporaryDir pages;
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                  QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
                                                  pages.filePath(QStringLiteral("label")) });
    if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0) {
        pdftoppm.kill();
        pdftoppm.waitForFinished(1000);
        return {};
    }
    return StationTest::decodeBarcodes(pages.filePath(QStringLiteral("label.png")));
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! The answer of curl to POST \a body (JSON) to \a route on 127.0.0.1:\a port: its status, 0 when curl failed.
int curlPost(quint16 port, const QString &route, const QJsonObject &body)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), { QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
                                           QStringLiteral("--write-out"), QStringLiteral("%{http_code}"),
                                           QStringLiteral("--max-time"), QStringLiteral("10"),
                                           QStringLiteral("--header"), QStringLiteral("Content-Type: application/json"),
                                           QStringLiteral("--data"), QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)),
                                           QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(route) });
    if (!curl.waitForFinished(15000)) {
        curl.kill();
        curl.waitForFinished(1000);
        return 0;
    }
    return curl.readAllStandardOutput().trimmed().toInt();
}

/*!
 * One station of the test: its program on a folder of its own, with the
 * Quendo chain on a controller of its own and a scanner on a
 * pseudo-terminal.
 */
struct Station
{
    explicit Station(const QString &stationName)
        : name(stationName)
        , program(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)))
        , ids(StationTest::ChainIds::create())
    {
        program.keepOutputOnFailure(stationName);
    }

    /*!
     * Starts the controllers and writes the station's files; with
     * \a withNutrunner, the STANLEY nutrunner on its Open Protocol
     * controller beside the Quendo screwdriver.
     */
    bool prepare(quint16 brokerPort, quint16 syslogPort, const QString &sharedResults = QString(),
        bool withNutrunner = false)
    {
        controller.setPreset(1, 10.0, 0);
        controller.setPreset(2, 12.0, 0);
        if (controllerAway) {
            controllerPort = StationTest::freeStationPort();
            if (controllerPort == 0)
                return false;
        } else {
            if (!controller.start())
                return false;
            controllerPort = controller.port();
        }
        if (!scanner.isValid())
            return false;
        ProcessStation::Setup setup;
        setup.name = name;
        setup.chainIds = { ids };
        setup.chains = { QuendoStation::chain(controllerPort, QuendoController::deviceConfiguration()) };
        if (withNutrunner) {
            nutrunner = std::make_unique<OpenProtocolController>();
            // A port of its own, that it takes again when it comes back after a restart.
            nutrunnerPort = StationTest::freeStationPort();
            if (nutrunnerPort == 0 || !nutrunner->start(nutrunnerPort))
                return false;
            // The controller holds the jobs 1, 5 and 7 and the parameter sets 1, 4 and 5.
            nutrunner->script(30, { OpenProtocolController::frame(31, "03010507") });
            nutrunner->script(38, { OpenProtocolController::frame(5, "0038") });
            nutrunner->script(10, { OpenProtocolController::frame(11, "003001004005") });
            nutrunner->script(12, { OpenProtocolController::parameterSetFixture() });
            nutrunner->script(60, { OpenProtocolController::frame(5, "0060") });
            nutrunner->script(63, { OpenProtocolController::frame(5, "0063") });
            // The tool's data, and the spindle disabled and enabled on demand.
            nutrunner->script(40, { OpenProtocolController::toolDataFixture() });
            nutrunner->script(42, { OpenProtocolController::frame(5, "0042") });
            nutrunner->script(43, { OpenProtocolController::frame(5, "0043") });
            nutrunnerIds = StationTest::ChainIds::create();
            setup.chainIds.append(nutrunnerIds);
            setup.chains.append(nutrunnerChain(nutrunner->port()));
            // And the door's switch on the board's GPIO.
            gpioTree = std::make_unique<QTemporaryDir>();
            if (!gpioTree->isValid() || !makeGpioTree(gpioTree->path()))
                return false;
            setup.gpioBasePath = gpioTree->path();
            setup.chainIds.append(StationTest::ChainIds::create());
            setup.chains.append(gpioChain());
        }
        setup.brokerPort = brokerPort;
        setup.shippedData = shippedData;
        setup.rootTopic = rootTopic();
        setup.mqttSenders = mqttSenders;
        setup.syslogPort = syslogPort;
        setup.syslogHost = syslogHost;
        setup.syslogOverTcp = syslogOverTcp;
        setup.scannerDevice = scanner.slaveName();
        setup.sharedResultsFolder = sharedResults;
        return program.prepare(setup);
    }

    QString rootTopic() const { return QStringLiteral("plant/line-1/") + name; }

    /*!
     * Saves the sequence \a id: one tightening step on T1 with one screw
     * per program of \a programs, then, when \a withOperatorSteps, an input
     * step ("Frame number" into "frame") and a label print of the serial
     * number as a QR code.
     */
    QString saveSequence(const QString &id, const QList<int> &programs, bool withOperatorSteps)
    {
        QList<StationTest::TighteningAction> screws;
        for (int program : programs)
            screws.append({ program, 0, 0 });
        QList<SequenceStep> steps { { QStringLiteral("tightening"), QStringLiteral("Screwing"), QuendoStation::c_toolName,
            {}, {}, screws } };
        // The nutrunner's bolt, on job 1.
        if (nutrunner) {
            steps.append({ QStringLiteral("tightening"), QStringLiteral("Bolting"), c_nutrunnerName, {}, {}, { { 1, 0, 0 } } });
            // The door closed: a high level on the GPIO tool's "door".
            steps.append({ QStringLiteral("digitalInput"), QStringLiteral("Door"), c_gpioToolName,
                { { QStringLiteral("saveIn"), QStringLiteral("doorLevel") }, { QStringLiteral("nonBlocking"), false } },
                { { { QStringLiteral("id"), QStringLiteral("d1") }, { QStringLiteral("label"), QStringLiteral("Door closed") },
                    { QStringLiteral("role"), QStringLiteral("tool") }, { QStringLiteral("channel"), QStringLiteral("door") },
                    { QStringLiteral("condition"), QStringLiteral("HL") } } } });
        }
        if (withOperatorSteps) {
            steps.append({ QStringLiteral("userInput"), QStringLiteral("Frame"), QString(),
                { { QStringLiteral("actionType"), QStringLiteral("string") }, { QStringLiteral("saveIn"), QStringLiteral("frame") } },
                { { { QStringLiteral("id"), QStringLiteral("u1") }, { QStringLiteral("label"), QStringLiteral("Frame number") } } } });
            const auto layer = [](const QString &type, const QRect &rect) {
                return QVariantMap { { QStringLiteral("type"), type }, { QStringLiteral("value"), QStringLiteral("{{SERIAL_NUMBER}}") },
                    { QStringLiteral("name"), QString() }, { QStringLiteral("param1"), QStringLiteral("Helvetica,40,50,0,0,0,1") },
                    { QStringLiteral("x"), rect.x() }, { QStringLiteral("y"), rect.y() },
                    { QStringLiteral("width"), rect.width() }, { QStringLiteral("height"), rect.height() } };
            };
            const QVariantMap label { { QStringLiteral("width"), 1181 }, { QStringLiteral("height"), 590 },
                { QStringLiteral("dpi"), 300 }, { QStringLiteral("printer"), QStringLiteral("default") },
                { QStringLiteral("layers"),
                    QVariantList { layer(QStringLiteral("text"), QRect(600, 50, 550, 100)),
                        layer(QStringLiteral("qrcode"), QRect(50, 50, 400, 400)) } } };
            // The editor keeps a label step's description and actions as JSON texts.
            const QJsonArray labelActions { QJsonObject { { QStringLiteral("id"), QStringLiteral("l1") },
                { QStringLiteral("label"), QStringLiteral("Label") } } };
            steps.append({ QStringLiteral("labelPrint"), QStringLiteral("Label"), QString(),
                { { QStringLiteral("labelParameters"), QString::fromUtf8(QJsonDocument::fromVariant(label).toJson()) },
                    { QStringLiteral("actions"), QString::fromUtf8(QJsonDocument(labelActions).toJson()) } },
                {} });
        }
        const QMap<QString, QUuid> stepPlugins { { QStringLiteral("tightening"), StationTest::c_tighteningStepPluginId },
            { QStringLiteral("userInput"), c_userInputPluginId }, { QStringLiteral("labelPrint"), c_labelPrintPluginId },
            { QStringLiteral("digitalInput"), c_gpioStepPluginId } };
        return StationTest::saveStepsSequence(program.sequencesPath(), program.templatesPath(), id,
            QStringLiteral("day"), steps, stepPlugins,
            { { QuendoStation::c_toolName, QuendoStation::c_toolPluginId }, { c_nutrunnerName, c_stanleyNutrunnerId },
                { c_gpioToolName, c_gpioToolId } });
    }

    //! Scans \a serial on the scanner; the station takes it into the focused field.
    bool scan(const QString &serial) { return scanner.write(serial.toUtf8() + "\r\n"); }

    /*!
     * Scans \a serial for the next product of \a sequenceId on the
     * selection panel the last run left, choosing the sequence again where
     * the panel closed.
     */
    bool scanNextProduct(const QString &sequenceId, const QString &serial)
    {
        StationTest::WindowDriver &window = program.window();
        if (!window.waitForProperty(QStringLiteral("serialField"), QStringLiteral("SelectSequencePanel"),
                QStringLiteral("activeFocus"), true, 3000)
            && !program.chooseSequence(sequenceId)) {
            qWarning().noquote() << "sequence choice:" << window.lastError();
            return false;
        }
        requestsSeen = controller.peer().requests().size();
        return scan(serial);
    }

    //! Waits until the station freed the screwdriver on \a program, then tightens; the new counter, -1 on failure.
    int tightenWhenFreed(int program, const QuendoController::Tightening &result)
    {
        int next = -1;
        if (!waitUntil([&] { return (next = controller.readyToTighten(requestsSeen, program)) >= 0; },
                2 * StationTest::c_eventuallyMs)) {
            qWarning().noquote() << "the screwdriver was not freed on" << program << "-" << windowState();
            return -1;
        }
        requestsSeen = next;
        return controller.tighten(result);
    }

    //! What the window shows, for messages.
    QString windowState()
    {
        StationTest::WindowDriver &window = program.window();
        QStringList state;
        for (const QString &name : { QStringLiteral("loginPopup"), QStringLiteral("tilePopup"),
                 QStringLiteral("productionErrorPopup"), QStringLiteral("productionPagePopup") })
            state << QStringLiteral("%1.opened=%2").arg(name, window.property(name, QString(), QStringLiteral("opened")).toString());
        for (const QString &name : { QStringLiteral("serialField"), QStringLiteral("sequenceField") })
            state << QStringLiteral("%1.text=%2").arg(name, window.property(name, QString(), QStringLiteral("text")).toString());
        for (const QString &name : { QStringLiteral("ProductionPage"), QStringLiteral("SelectSequencePanel"),
                 QStringLiteral("MainPage"), QStringLiteral("userInputField") })
            state << QStringLiteral("%1.visible=%2").arg(name, window.property(name, QString(), QStringLiteral("visible")).toString());
        state << QStringLiteral("pageStack.currentPageName=")
                + window.property(QStringLiteral("RootPage"), QString(), QStringLiteral("currentPageName")).toString();
        state << QStringLiteral("errorText=")
                + window.property(QStringLiteral("productionErrorPopup"), QString(), QStringLiteral("messageText")).toString();
        state << QStringLiteral("controller requests=%1 lock=%2 program=%3")
                     .arg(controller.peer().requests().size())
                     .arg(controller.lockState())
                     .arg(controller.selectedProgram());
        return state.join(QStringLiteral(", "));
    }

    //! The run's results database of \a serial, with \a status once it closed.
    QString runDatabase(const QString &serial, const QString &sequenceId, const QString &status = QStringLiteral("*"))
    {
        return firstMatching(program.files(), QStringLiteral("%1_%2_*_%3.sqlite").arg(serial, sequenceId, status));
    }

    /*!
     * Waits until the nutrunner's step enabled the tool on its job and
     * subscribed to its results, then pushes a result of 12.34 N·m, 190°.
     */
    bool boltWhenEnabled()
    {
        const bool enabled = waitUntil([&] {
            return !nutrunner->framesOf(43).isEmpty() && !nutrunner->framesOf(60).isEmpty()
                && !nutrunner->framesOf(38).isEmpty();
        }, 2 * StationTest::c_eventuallyMs);
        if (!enabled) {
            QStringList mids;
            for (int mid = 1; mid < 100; ++mid)
                if (!nutrunner->framesOf(mid).isEmpty())
                    mids << QString::number(mid);
            qWarning().noquote() << "the nutrunner was not enabled; MIDs received:" << mids.join(QLatin1Char(' ')) << "-"
                                 << windowState();
            return false;
        }
        nutrunner->push(OpenProtocolController::lastResultFixture());
        return true;
    }

    QString name;
    //! The syslog server's name or address; 127.0.0.1 when empty.
    QString syslogHost;
    //! Whether the syslog lines go over TCP.
    bool syslogOverTcp = false;
    //! Whether the station reads what the build ships (its texts in English).
    bool shippedData = false;
    //! The plant systems whose MQTT commands the station runs.
    QStringList mqttSenders;
    /*!
     * Whether prepare() leaves the screwdriver's controller away: nothing
     * listens on its port (a free one) until the test starts it there.
     */
    bool controllerAway = false;
    QuendoController controller;
    //! The port the station's element file gives the screwdriver's controller.
    quint16 controllerPort = 0;
    std::unique_ptr<OpenProtocolController> nutrunner;
    quint16 nutrunnerPort = 0;
    StationTest::ChainIds nutrunnerIds;
    std::unique_ptr<QTemporaryDir> gpioTree;

    //! Closes the door: its pin reads high, the file replaced in one step as the system's is.
    bool closeDoor()
    {
        const QString value = QDir(gpioTree->path()).filePath(QStringLiteral("gpio%1/value").arg(c_doorPin));
        QSaveFile file(value);
        return file.open(QIODevice::WriteOnly) && file.write("1\n") == 2 && file.commit();
    }
    PseudoTerminal scanner;
    ProcessStation program;
    StationTest::ChainIds ids;
    int requestsSeen = 0;
};

/*!
 * Lets \a program, a station that a dead share holds, exit without the
 * instrumented build's leak check: that check stops each of the program's
 * threads at exit, and the thread left reading the share cannot stop until
 * the share answers. Nothing in other builds.
 */
void exitWithoutLeakCheck(ProcessStation &program)
{
    const QString sanitizerOptions = qEnvironmentVariable("ASAN_OPTIONS");
    if (StationTest::c_addressSanitizer && !sanitizerOptions.isEmpty())
        program.setEnvironment(QStringLiteral("ASAN_OPTIONS"), sanitizerOptions + QStringLiteral(":detect_leaks=0"));
}

/*!
 * Sends \a signalNumber to \a program and waits for its end, at most 10 s
 * (longer on a slowed-down build), its output then in \a output. Empty when
 * the program ended in time with exit code 0; else what went wrong.
 */
QString stopWithinTenSeconds(ProcessStation &program, int signalNumber, QString *output)
{
    QElapsedTimer clock;
    clock.start();
    if (::kill(static_cast<pid_t>(program.processId()), signalNumber) != 0)
        return QStringLiteral("the signal could not be sent");
    const int boundMs = 10000 * StationTest::slowdown();
    const bool ended = program.output().waitForEnd(boundMs);
    const qint64 elapsed = clock.elapsed();
    *output = program.output().text();
    if (!ended)
        return QStringLiteral("still running after %1 s:\n").arg(boundMs / 1000) + *output;
    if (!program.endedWell())
        return *output;
    qInfo() << "stopped in" << elapsed << "ms";
    return {};
}


//! What the run's database holds once \a done says so.
QJsonObject waitForRecords(const std::function<QString()> &database, const std::function<bool(const QJsonObject &)> &done)
{
    return StationTest::waitForRunRecords(database, done, 2 * StationTest::c_eventuallyMs);
}

QString payloadText(const MosquittoSubscriber::Message &message)
{
    return QString::fromUtf8(message.payload);
}

//! Whether \a subscriber received a message on a topic ending in \a topicEnd whose payload holds \a text.
bool received(const MosquittoSubscriber &subscriber, const QString &topicEnd, const QString &text = QString())
{
    const QList<MosquittoSubscriber::Message> messages = subscriber.messages();
    return std::any_of(messages.cbegin(), messages.cend(), [&](const MosquittoSubscriber::Message &message) {
        return message.topic.endsWith(topicEnd) && payloadText(message).contains(text);
    });
}

/*!
 * What \a program, ended, did not tell of its quit: empty when \a plant
 * read its "SHUTTING_DOWN" status and its security log holds the event
 * "Quit application" once; else what is missing.
 */
QString quitUntold(const MosquittoSubscriber &plant, const ProcessStation &program)
{
    if (!waitUntil([&] { return received(plant, QStringLiteral("/STATUS/SYSTEM"), QStringLiteral("SHUTTING_DOWN")); }))
        return QStringLiteral("no SHUTTING_DOWN status:\n") + plant.output();
    QByteArray events;
    for (const QString &file : program.files()) {
        if (file.endsWith(QLatin1String("/logs/security.log")))
            events = fileContents(file);
    }
    if (events.count("Quit application") != 1 || !events.contains("APPLICATION"))
        return QStringLiteral("not one \"Quit application\" event in the security log:\n") + QString::fromUtf8(events);
    return {};
}

//! The payload of the last message \a subscriber received on a topic ending in \a topicEnd; empty without one.
QJsonObject lastPayload(const MosquittoSubscriber &subscriber, const QString &topicEnd)
{
    const QList<MosquittoSubscriber::Message> messages = subscriber.messages();
    for (auto message = messages.crbegin(); message != messages.crend(); ++message)
        if (message->topic.endsWith(topicEnd))
            return QJsonDocument::fromJson(message->payload).object().value(QStringLiteral("payload")).toObject();
    return {};
}

/*!
 * A plant system sending the station's MQTT commands as \a sender about the
 * sequence \a job (its id, version and name) and reading their answers on
 * \a plant, which is subscribed to the station's topics.
 */
struct PlantCommands
{
    quint16 brokerPort;
    QString sender;
    QStringList job;
    const MosquittoSubscriber &plant;
    //! The station's topic root, "…/", as its status names it.
    QString stationTopic;

    //! Waits for the station's status, which names its topic root; with \a statusText, one that holds it.
    bool findStationTopic(const QString &statusText = QString())
    {
        return waitUntil([&] {
            for (const MosquittoSubscriber::Message &message : plant.messages())
                if (message.topic.endsWith(QLatin1String("/STATUS/SYSTEM"))
                    && (statusText.isEmpty() || payloadText(message).contains(statusText)))
                    stationTopic = message.topic.chopped(int(qstrlen("STATUS/SYSTEM")));
            return !stationTopic.isEmpty();
        }, 2 * StationTest::c_eventuallyMs);
    }

    //! Sends \a commandId for \a serial; the payload of its answer, empty when none came.
    QJsonObject send(const QString &commandId, const QString &correlationId, const QString &serial) const
    {
        const QJsonObject command { { QStringLiteral("header"),
                                        QJsonObject { { QStringLiteral("correlation_id"), correlationId },
                                            { QStringLiteral("sender_id"), sender } } },
            { QStringLiteral("payload"),
                QJsonObject { { QStringLiteral("command_id"), commandId },
                    { QStringLiteral("parameters"),
                        QJsonObject { { QStringLiteral("job_id"), job.at(0) }, { QStringLiteral("job_version"), job.at(1) },
                            { QStringLiteral("job_name"), job.at(2) }, { QStringLiteral("serial_no"), serial } } } } } };
        if (!StationTest::mosquittoPublish(brokerPort, stationTopic + QStringLiteral("COMMAND"),
                QJsonDocument(command).toJson(QJsonDocument::Compact)))
            return {};
        QJsonObject answer;
        waitUntil([&] {
            for (const MosquittoSubscriber::Message &message : plant.messages())
                if (message.topic == stationTopic + QStringLiteral("RESPONSE") && payloadText(message).contains(correlationId))
                    answer = QJsonDocument::fromJson(message.payload).object().value(QStringLiteral("payload")).toObject();
            return !answer.isEmpty();
        });
        return answer;
    }
};

} // namespace

namespace {

// A file listed as a PDF report at \a path; it is never read while its share answers.
bool writeReportFile(const QString &path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4 run report\n") > 0 && file.commit();
}

} // namespace

class TestStationProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void productionDayThroughTheWindow();
    void killedStationContinuesTheRun();
    void aStationStoppedDuringARunLeavesNoToolFree_data();
    void aStationStoppedDuringARunLeavesNoToolFree();
    void threeStationsOnOneBroker();
    void aRunWithoutReportNamesNone();
    void aFrozenPrintServerHoldsNoRunAtItsEnd();
    void runEventsOutliveABrokerRestart();
    void aStationStoppedAtItsRunsEndFinishesItsOutputs_data();
    void aStationStoppedAtItsRunsEndFinishesItsOutputs();
    void remoteStartsRunWithNobodyAtTheScreen();
    void aRestartAskedFromAfarNeverEndsARun();
    void userChangesReachSyslogWithTheNewUser();
    void theHeadersQuitTellsThePlantAndTheSecurityLog();
    void aQuitSignalTellsThePlantBeforeTheCleanUp_data();
    void aQuitSignalTellsThePlantBeforeTheCleanUp();
    void anOrderedStopEndsWhateverTheNetworkDoes_data();
    void anOrderedStopEndsWhateverTheNetworkDoes();
    void aReportsFolderThatDoesNotAnswerLeavesTheWindowFree();
    void aControllerDownForAWhileIsReachedAgain_data();
    void aControllerDownForAWhileIsReachedAgain();
    void aRunTakenUpAfterARestartNumbersItsResultsOn();
    void aControllerAwayAtTheStartIsReachedOnceItListens();

private:
    //! Logs the operator in, chooses \a sequenceId and scans \a serial: the run starts.
    bool launchThroughTheWindow(Station &station, const QString &sequenceId, const QString &serial);

    MosquittoBroker m_broker;
};

void TestStationProcess::initTestCase()
{
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
}

void TestStationProcess::cleanupTestCase()
{
    m_broker.stop();
    StationTest::setReportTemplateSource(QString());
}

bool TestStationProcess::launchThroughTheWindow(Station &station, const QString &sequenceId, const QString &serial)
{
    if (!station.program.logIn(StationTest::c_operatorNumber)) {
        qWarning().noquote() << "login:" << station.program.window().lastError();
        return false;
    }
    if (!station.program.chooseSequence(sequenceId)) {
        qWarning().noquote() << "sequence choice:" << station.program.window().lastError();
        return false;
    }
    // What the station asked of the controller so far came before the run.
    station.requestsSeen = station.controller.peer().requests().size();
    return station.scan(serial);
}

void TestStationProcess::productionDayThroughTheWindow()
{
    SyslogReceiver syslog;
    QVERIFY(syslog.start());
    Station station(QStringLiteral("ST-01"));
    QVERIFY(station.prepare(m_broker.port(), syslog.port(), QString(), true));
    const QString baseName = station.saveSequence(QStringLiteral("E2E1"), { 1 }, true);
    QVERIFY(!baseName.isEmpty());
    const QString serial = QStringLiteral("E2E-P-0001");

    MosquittoSubscriber events(m_broker.port(), station.rootTopic() + QStringLiteral("/#"));
    QVERIFY2(events.waitUntilSubscribed(), qPrintable(events.output()));

    QVERIFY(station.program.start());
    QVERIFY(launchThroughTheWindow(station, QStringLiteral("E2E1"), serial));
    // The security events reach the plant's syslog server: the login among them.
    QVERIFY2(syslog.waitFor(QStringLiteral("Olga")), qPrintable(syslog.received().join(QLatin1Char('\n'))));

    // The tightening step frees the screwdriver on its program; the operator tightens.
    QVERIFY2(station.tightenWhenFreed(1, { 10.12, 181, true, 0 }) > 0, qPrintable(station.program.output().text()));
    // The nutrunner's step selects its job and enables the spindle; the controller reports the bolt.
    QVERIFY(station.boltWhenEnabled());
    QCOMPARE(station.nutrunner->framesOf(38).constLast().data, QByteArray("01"));
    // The input step waits for the door (the registers show its type); the operator closes it.
    LibmodbusClient registers(station.program.modbusPort());
    QVERIFY(registers.connectToServer());
    QVERIFY(waitUntil([&] {
        const ModbusAnswer answer = registers.readHoldingRegisters(0, 5);
        return answer.ok && answer.values.size() == 5 && answer.values.at(0) == c_running
            && answer.values.at(3) == c_digitalInputType;
    }));
    QVERIFY(!station.program.window().waitForItem(QStringLiteral("userInputField"), c_productionPage, 0));
    QVERIFY(station.closeDoor());

    // The input step waits for the operator: the plant reads the run as it stands.
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY2(window.waitForItem(QStringLiteral("userInputField"), c_productionPage), qPrintable(window.lastError()));
    QList<quint16> values;
    QVERIFY(waitUntil([&] {
        const ModbusAnswer answer = registers.readHoldingRegisters(0, 5);
        values = answer.values;
        return answer.ok && values.size() == 5 && values.at(0) == c_running && values.at(3) == c_userInputType;
    }));
    QCOMPARE(values.at(4), c_stepOk);
    const QJsonObject status = curlGet(station.program.apiPort(), QStringLiteral("getStatus"));
    QCOMPARE(status.value(QStringLiteral("appName")).toString(), station.name);
    const QJsonObject sequenceStatus = curlGet(station.program.apiPort(), QStringLiteral("getSequenceStatus"));
    QCOMPARE(sequenceStatus.value(QStringLiteral("sequenceStatus")).toInt(), 1);

    QVERIFY2(window.type(QStringLiteral("userInputField"), c_productionPage, QStringLiteral("F-1234")), qPrintable(window.lastError() + station.windowState()));
    QVERIFY(window.key(QStringLiteral("Return")));

    // The run closes OK: its database, its CSV file and its PDF report.
    const auto closedDatabase = [&] { return station.runDatabase(serial, QStringLiteral("E2E1"), QStringLiteral("O")); };
    const QJsonObject run = waitForRecords(closedDatabase, [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("steps")).toArray().size() == 5;
    });
    if (run.isEmpty()) {
        for (const QString &file : station.program.files())
            if (!file.endsWith(QLatin1String(".qmlc")))
                qWarning().noquote() << file;
        qWarning().noquote() << station.windowState();
    }
    QVERIFY(!run.isEmpty());
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(run.value(QStringLiteral("steps")).toArray(),
        QJsonArray({ QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK"),
            QStringLiteral("OK") }));
    const QJsonArray runEvents = run.value(QStringLiteral("events")).toArray();
    QVERIFY(!runEvents.isEmpty());
    const QJsonObject tightening = runEvents.at(0).toObject();
    QCOMPARE(tightening.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    // What the controller sent: 10.12 N·m, 181°.
    QCOMPARE(tightening.value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt(), 1012);
    QCOMPARE(tightening.value(QStringLiteral("data")).toObject().value(QStringLiteral("snugTorqueAngle")).toInt(), 181);
    // What the Open Protocol controller sent: 12.34 N·m, 190°.
    QVERIFY(runEvents.size() >= 2);
    const QJsonObject bolt = runEvents.at(1).toObject();
    QCOMPARE(bolt.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    QCOMPARE(bolt.value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt(), 1234);
    QCOMPARE(bolt.value(QStringLiteral("data")).toObject().value(QStringLiteral("snugTorqueAngle")).toInt(), 190);

    QString csv;
    QVERIFY2(waitUntil([&] { return !(csv = firstMatching(station.program.files(), serial + QStringLiteral("*.csv"))).isEmpty(); }),
        qPrintable(station.program.files().join(QLatin1Char('\n'))));
    // One row per result: the controller's torque and angle, the operator's answer.
    const QList<QMap<QString, QString>> rows = csvRows(fileContents(csv));
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.at(0).value(QStringLiteral("step_type")), QStringLiteral("tightening"));
    QCOMPARE(rows.at(0).value(QStringLiteral("convertedTorque")), QStringLiteral("1012"));
    QCOMPARE(rows.at(0).value(QStringLiteral("snugTorqueAngle")), QStringLiteral("181"));
    QCOMPARE(rows.at(0).value(QStringLiteral("toolName")), QuendoStation::c_toolName);
    QCOMPARE(rows.at(0).value(QStringLiteral("user_id")), QStringLiteral("Olga"));
    QCOMPARE(rows.at(1).value(QStringLiteral("convertedTorque")), QStringLiteral("1234"));
    QCOMPARE(rows.at(1).value(QStringLiteral("toolName")), c_nutrunnerName);
    QCOMPARE(rows.at(2).value(QStringLiteral("step_type")), QStringLiteral("digitalInput"));
    QCOMPARE(rows.at(2).value(QStringLiteral("status")), QStringLiteral("OK"));
    QCOMPARE(rows.at(3).value(QStringLiteral("userInput")), QStringLiteral("F-1234"));
    QCOMPARE(rows.at(4).value(QStringLiteral("step_type")), QStringLiteral("labelPrint"));

    QString report;
    QVERIFY2(waitUntil([&] { return !(report = firstMatching(station.program.files(), serial + QStringLiteral("*.pdf"))).isEmpty(); }),
        qPrintable(station.program.files().join(QLatin1Char('\n'))));
    // The run's template prints the station, the run's status and each action.
    const QString reportText = pdfText(report);
    for (const QString &line : { QStringLiteral("Station ST-01"), QStringLiteral("Status DONE"),
             QStringLiteral("Action Screw-1"), QStringLiteral("Action Frame number"), QStringLiteral("Action Label") })
        QVERIFY2(reportText.contains(line), qPrintable(reportText));

    // The nutrunner's 12.34 N·m, the same in the database, the CSV file and the report.
    const StationTest::TighteningTrail trail
        = StationTest::tighteningTrail(run.isEmpty() ? QString() : closedDatabase(), csv, report);
    QVERIFY2(reportText.simplified().contains(QStringLiteral("convertedTorque: 1234")), qPrintable(reportText));
    QVERIFY2(reportText.simplified().contains(QStringLiteral("convertedTorque: 1012")), qPrintable(reportText));
    QCOMPARE(trail.stored, QStringLiteral("1012"));
    QCOMPARE(trail.summary, QStringLiteral("Prog 1 - C 10.12Nm - A 181°"));

    // The label: the serial number as text and as a QR code.
    QVERIFY(waitUntil([&] { return QFileInfo(station.program.labelFile()).size() > 0; }));
    const QStringList symbols = labelSymbols(station.program.labelFile());
    QVERIFY2(symbols.contains(QStringLiteral("QR-Code:") + serial), qPrintable(symbols.join(QLatin1Char(' '))));

    // The production events of the run, on the station's own topics.
    QVERIFY2(waitUntil([&] { return received(events, QStringLiteral("/STATUS/SEQUENCE"), QStringLiteral("DONE")); }),
        qPrintable(events.output()));
    bool serialSeen = false;
    for (const MosquittoSubscriber::Message &message : events.messages()) {
        QVERIFY2(message.topic.startsWith(station.rootTopic() + QLatin1Char('/')), qPrintable(message.topic));
        serialSeen = serialSeen || payloadText(message).contains(serial);
    }
    QVERIFY(serialSeen);
    // The run's files are named as they are: the database closed done, and the report that was made.
    QVERIFY2(waitUntil([&] { return !lastPayload(events, QStringLiteral("/DATA/SEQUENCE")).isEmpty(); }),
        qPrintable(events.output()));
    const QJsonObject sequenceData = lastPayload(events, QStringLiteral("/DATA/SEQUENCE"));
    QCOMPARE(
        sequenceData.value(QStringLiteral("database_filename")).toString(), QFileInfo(closedDatabase()).fileName());
    QCOMPARE(sequenceData.value(QStringLiteral("report_filename")).toString(), QFileInfo(report).fileName());
    // Each named in the folder configured for its role.
    const QString sequenceDataText = QString::fromUtf8(QJsonDocument(sequenceData).toJson(QJsonDocument::Compact));
    QVERIFY2(!sequenceData.value(QStringLiteral("report_path")).toString().isEmpty(), qPrintable(sequenceDataText));
    QVERIFY2(!sequenceData.value(QStringLiteral("database_path")).toString().isEmpty(), qPrintable(sequenceDataText));
    const QJsonObject check
        = curlGet(station.program.apiPort(), QStringLiteral("checkStatus?sequenceId=E2E1&serialNumber=") + serial);
    QCOMPARE(check.value(QStringLiteral("sequenceStatus")).toString(), QStringLiteral("O"));
    QCOMPARE(check.value(QStringLiteral("fileName")).toString(), QFileInfo(report).fileName());

    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

void TestStationProcess::killedStationContinuesTheRun()
{
    Station station(QStringLiteral("ST-04"));
    QVERIFY(station.prepare(m_broker.port(), 0));
    QVERIFY(!station.saveSequence(QStringLiteral("E2E4"), { 1, 2 }, false).isEmpty());
    const QString first = QStringLiteral("E2E-P-0401");
    const QString second = QStringLiteral("E2E-P-0402");
    const QString sequenceId = QStringLiteral("E2E4");

    // The first product, whole.
    QVERIFY(station.program.start());
    QVERIFY(launchThroughTheWindow(station, sequenceId, first));
    QVERIFY(station.tightenWhenFreed(1, { 10.12, 181, true, 0 }) > 0);
    QVERIFY(station.tightenWhenFreed(2, { 12.05, 95, true, 0 }) > 0);
    const auto firstClosed = [&] { return station.runDatabase(first, sequenceId, QStringLiteral("O")); };
    const auto twoResults = [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 2;
    };
    QVERIFY2(twoResults(waitForRecords(firstClosed, twoResults)), qPrintable(station.program.files().join(QLatin1Char('\n'))));
    QString firstCsv;
    QVERIFY(waitUntil([&] { return !(firstCsv = firstMatching(station.program.files(), first + QStringLiteral("*.csv"))).isEmpty(); }));
    const QByteArray firstCsvText = fileContents(firstCsv);

    // The second product: its first screw is recorded, then the power goes.
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY(station.scanNextProduct(sequenceId, second));
    QVERIFY(station.tightenWhenFreed(1, { 10.31, 170, true, 0 }) > 0);
    const auto secondRun = [&] { return station.runDatabase(second, sequenceId); };
    const auto oneResult = [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 1;
    };
    QVERIFY(oneResult(waitForRecords(secondRun, oneResult)));
    QVERIFY(station.program.kill());

    // The first product's files are whole; the second product's run is sound and holds its first screw.
    const QJsonObject firstRun = StationTest::inspectRunDatabase(firstClosed());
    QCOMPARE(firstRun.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(firstRun.value(QStringLiteral("events")).toArray().size(), 2);
    QCOMPARE(fileContents(firstCsv), firstCsvText);
    const QJsonObject interrupted = StationTest::inspectRunDatabase(secondRun());
    QCOMPARE(interrupted.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(interrupted.value(QStringLiteral("events")).toArray().size(), 1);
    QCOMPARE(interrupted.value(QStringLiteral("events")).toArray().at(0).toObject().value(QStringLiteral("data"))
                 .toObject().value(QStringLiteral("convertedTorque")).toInt(),
        1031);

    // Started again, the station offers to continue the second product where it stopped.
    QVERIFY(station.program.start());
    QVERIFY(station.program.logIn(StationTest::c_operatorNumber));
    QVERIFY2(station.program.chooseSequence(sequenceId), qPrintable(window.lastError()));
    // Scanned without a line end: the number stands in the field, nothing starts yet.
    QVERIFY(station.scanner.write(second.toUtf8()));
    QVERIFY2(window.waitForProperty(QStringLiteral("selectSequenceContent"), QString(), QStringLiteral("continueSequence"), true),
        qPrintable(window.lastError()));
    station.requestsSeen = station.controller.peer().requests().size();
    QVERIFY(window.click(QStringLiteral("startButton"), QStringLiteral("SelectSequencePanel")));
    // Only the second screw is left.
    QVERIFY(station.tightenWhenFreed(2, { 12.2, 90, true, 0 }) > 0);
    const auto secondClosed = [&] { return station.runDatabase(second, sequenceId, QStringLiteral("O")); };
    const QJsonObject continued = waitForRecords(secondClosed, twoResults);
    QCOMPARE(continued.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonArray events = continued.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt(), 1031);
    QCOMPARE(events.at(1).toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt(), 1220);

    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

void TestStationProcess::aStationStoppedDuringARunLeavesNoToolFree_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("a service manager's SIGTERM") << int(SIGTERM);
    QTest::newRow("a Ctrl+C") << int(SIGINT);
}

void TestStationProcess::aStationStoppedDuringARunLeavesNoToolFree()
{
    QFETCH(int, signalNumber);
    Station station(QStringLiteral("ST-05"));
    QVERIFY(station.prepare(m_broker.port(), 0));
    QVERIFY(!station.saveSequence(QStringLiteral("E2E5"), { 1 }, false).isEmpty());
    QVERIFY(station.program.start());
    QVERIFY(launchThroughTheWindow(station, QStringLiteral("E2E5"), QStringLiteral("E2E-P-0501")));

    // The run waits for its screw: the screwdriver is free to fasten.
    QVERIFY2(waitUntil([&] { return station.controller.readyToTighten(station.requestsSeen, 1) >= 0; },
                 2 * StationTest::c_eventuallyMs),
        qPrintable(station.windowState()));
    QVERIFY(station.controller.fasteningAllowed());
    station.controller.clearWrites();

    // The station is asked to stop: it locks the screwdriver before it lets its link go.
    QVERIFY2(station.program.stopBySignal(signalNumber), qPrintable(station.program.output().text().right(4000)));
    QCOMPARE(station.controller.lockState(), 1);
    QVERIFY(!station.controller.fasteningAllowed());
    const QList<quint16> locks = station.controller.writesTo(QuendoController::c_lockRegister);
    QVERIFY(!locks.isEmpty());
    for (quint16 lock : locks)
        QCOMPARE(lock, quint16(1));
}

void TestStationProcess::threeStationsOnOneBroker()
{
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    const QString sharedFolder = shared.filePath(QStringLiteral("line-1"));
    QVERIFY(QDir().mkpath(sharedFolder));
    const QString results = QDir(sharedFolder).filePath(QStringLiteral("database"));
    // One product passes the three stations, each with a sequence of its own.
    const QString serial = QStringLiteral("E2E-P-0500");
    const QStringList names { QStringLiteral("ST-51"), QStringLiteral("ST-52"), QStringLiteral("ST-53") };
    const QStringList sequences { QStringLiteral("E2E51"), QStringLiteral("E2E52"), QStringLiteral("E2E53") };

    MosquittoSubscriber plant(m_broker.port(), QStringLiteral("plant/line-1/#"));
    QVERIFY2(plant.waitUntilSubscribed(), qPrintable(plant.output()));

    std::vector<std::unique_ptr<Station>> stations;
    for (int i = 0; i < names.size(); ++i) {
        stations.push_back(std::make_unique<Station>(names.at(i)));
        Station &station = *stations.back();
        QVERIFY(station.prepare(m_broker.port(), 0, sharedFolder));
        QVERIFY(!station.saveSequence(sequences.at(i), { 1 }, false).isEmpty());
    }
    // All three run at once.
    for (const auto &station : stations)
        QVERIFY(station->program.start());
    for (int i = 0; i < int(stations.size()); ++i)
        QVERIFY(launchThroughTheWindow(*stations.at(i), sequences.at(i), serial));
    for (int i = 0; i < int(stations.size()); ++i)
        QVERIFY(stations.at(i)->tightenWhenFreed(1, { 10.1 + 0.1 * i, 100 + i, true, 0 }) > 0);

    const auto oneResult = [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 1;
    };
    QStringList databases;
    for (int i = 0; i < int(stations.size()); ++i) {
        const auto closed = [&] {
            return firstMatching(QDir(results).entryList(QDir::Files),
                QStringLiteral("%1_%2_*_O.sqlite").arg(serial, sequences.at(i)));
        };
        const QJsonObject run = waitForRecords([&] {
            const QString name = closed();
            return name.isEmpty() ? QString() : QDir(results).filePath(name);
        }, oneResult);
        if (run.isEmpty()) {
            for (const QString &file : stations.at(i)->program.files())
                if (file.contains(QLatin1String(".sqlite")))
                    qWarning().noquote() << file;
        }
        QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
        // Each database holds its own station's result.
        QCOMPARE(run.value(QStringLiteral("events")).toArray().at(0).toObject().value(QStringLiteral("data"))
                     .toObject().value(QStringLiteral("convertedTorque")).toInt(),
            1010 + 10 * i);
        databases.append(closed());
    }
    databases.removeDuplicates();
    QCOMPARE(databases.size(), 3);
    // And a report of each, side by side in the shared reports folder.
    const QDir reports(QDir(sharedFolder).filePath(QStringLiteral("pdf")));
    for (const QString &sequence : sequences)
        QVERIFY2(waitUntil([&] { return reports.entryList({ QStringLiteral("%1_%2_*.pdf").arg(serial, sequence) }, QDir::Files).size() == 1; }),
            qPrintable(reports.entryList(QDir::Files).join(QLatin1Char(' '))));

    // Each station is seen on its own topics, its run done.
    for (int i = 0; i < int(stations.size()); ++i) {
        const QString root = stations.at(i)->rootTopic() + QLatin1Char('/');
        QVERIFY2(waitUntil([&] {
            for (const MosquittoSubscriber::Message &message : plant.messages())
                if (message.topic.startsWith(root) && message.topic.endsWith(QLatin1String("/STATUS/SEQUENCE"))
                    && payloadText(message).contains(QStringLiteral("DONE")))
                    return true;
            return false;
        }),
            qPrintable(plant.output()));
        for (const MosquittoSubscriber::Message &message : plant.messages()) {
            if (!message.topic.startsWith(root))
                continue;
            // Nothing of another station's runs on this station's topics.
            for (int other = 0; other < sequences.size(); ++other)
                if (other != i)
                    QVERIFY2(!payloadText(message).contains(sequences.at(other)), qPrintable(message.topic));
        }
    }

    for (const auto &station : stations)
        QVERIFY2(station->program.terminate(), qPrintable(station->program.output().text()));
}

void TestStationProcess::aRunWithoutReportNamesNone()
{
    Station station(QStringLiteral("ST-08"));
    QVERIFY(station.prepare(m_broker.port(), 0));
    // A sequence without report template: its runs make no PDF.
    StationTest::setWithoutReportTemplate(true);
    const QString baseName = station.saveSequence(QStringLiteral("E2E8"), { 1 }, false);
    StationTest::setWithoutReportTemplate(false);
    QVERIFY(!baseName.isEmpty());
    const QString serial = QStringLiteral("E2E-P-0801");
    MosquittoSubscriber events(m_broker.port(), station.rootTopic() + QStringLiteral("/#"));
    QVERIFY2(events.waitUntilSubscribed(), qPrintable(events.output()));

    QVERIFY(station.program.start());
    QVERIFY(launchThroughTheWindow(station, QStringLiteral("E2E8"), serial));
    QVERIFY(station.tightenWhenFreed(1, { 10.5, 150, true, 0 }) > 0);

    // The plant is told of the database as it is named, closed done, and of no report.
    QVERIFY2(waitUntil([&] { return !lastPayload(events, QStringLiteral("/DATA/SEQUENCE")).isEmpty(); }),
        qPrintable(events.output()));
    const QJsonObject sequenceData = lastPayload(events, QStringLiteral("/DATA/SEQUENCE"));
    const QString database = station.runDatabase(serial, QStringLiteral("E2E8"), QStringLiteral("O"));
    QVERIFY2(!database.isEmpty(), qPrintable(station.program.files().join(QLatin1Char('\n'))));
    QCOMPARE(sequenceData.value(QStringLiteral("database_filename")).toString(), QFileInfo(database).fileName());
    const QString sequenceDataText = QString::fromUtf8(QJsonDocument(sequenceData).toJson(QJsonDocument::Compact));
    QVERIFY2(!sequenceData.value(QStringLiteral("database_path")).toString().isEmpty(), qPrintable(sequenceDataText));
    QVERIFY(sequenceData.contains(QStringLiteral("report_filename")));
    QCOMPARE(sequenceData.value(QStringLiteral("report_filename")).toString(), QString());
    QCOMPARE(sequenceData.value(QStringLiteral("report_path")).toString(), QString());
    QVERIFY(firstMatching(station.program.files(), serial + QStringLiteral("*.pdf")).isEmpty());

    // The run check names no report either, while its members stay.
    const QJsonObject check
        = curlGet(station.program.apiPort(), QStringLiteral("checkStatus?sequenceId=E2E8&serialNumber=") + serial);
    QCOMPARE(check.value(QStringLiteral("sequenceStatus")).toString(), QStringLiteral("O"));
    QVERIFY(check.contains(QStringLiteral("fileName")));
    QCOMPARE(check.value(QStringLiteral("fileName")).toString(), QString());
    QCOMPARE(check.value(QStringLiteral("filePath")).toString(), QString());

    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

// The print server that takes the paper copies of the reports freezes
// (SIGSTOP) while a run ends: the run closes with its database, CSV file
// and report whole, and the next product's run is under way, all while the
// server is still frozen; then the operator reads that the copy did not
// print, and the log keeps the command's own words.
void TestStationProcess::aFrozenPrintServerHoldsNoRunAtItsEnd()
{
    const QString unavailable = StationTest::CupsServer::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    StationTest::CupsServer cups;
    QVERIFY2(cups.start(), qPrintable(cups.errorString()));
    QVERIFY2(cups.addPdfQueue(QStringLiteral("Office")), qPrintable(cups.errorString()));

    Station station(QStringLiteral("ST-09"));
    station.shippedData = true;
    QVERIFY(station.prepare(m_broker.port(), 0));
    station.program.setEnvironment(QStringLiteral("CUPS_SERVER"), cups.serverAddress());
    // Long enough that both runs are well under way within it, on a loaded machine too.
    station.program.setTimings({ { "report.paperCopy.call", 15000 } });
    StationTest::setReportPrinter(QStringLiteral("Office"));
    const QString baseName = station.saveSequence(QStringLiteral("E2E9"), { 1 }, false);
    StationTest::setReportPrinter(QString());
    QVERIFY(!baseName.isEmpty());
    const QString sequenceId = QStringLiteral("E2E9");
    const QString first = QStringLiteral("E2E-P-0901");
    const QString second = QStringLiteral("E2E-P-0902");
    const QString copyFailed = QStringLiteral("CRITICAL: The paper copy of the report of %1 was not printed: "
                                              "The print system does not answer").arg(first);

    QVERIFY(station.program.start());
    QVERIFY(launchThroughTheWindow(station, sequenceId, first));
    QVERIFY(cups.freeze());
    QVERIFY(station.tightenWhenFreed(1, { 10.5, 150, true, 0 }) > 0);

    // The run closes with its outputs whole.
    const auto firstClosed = [&] { return station.runDatabase(first, sequenceId, QStringLiteral("O")); };
    const auto oneResult = [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 1;
    };
    const QJsonObject firstRun = waitForRecords(firstClosed, oneResult);
    QCOMPARE(firstRun.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QString report;
    QString csv;
    QVERIFY2(waitUntil([&] {
        report = firstMatching(station.program.files(), first + QStringLiteral("*.pdf"));
        csv = firstMatching(station.program.files(), first + QStringLiteral("*.csv"));
        return !report.isEmpty() && !csv.isEmpty();
    }),
        qPrintable(station.program.files().join(QLatin1Char('\n'))));
    QVERIFY2(pdfText(report).contains(QStringLiteral("convertedTorque: 1050")), qPrintable(pdfText(report)));
    QCOMPARE(csvRows(fileContents(csv)).size(), 1);

    // The next product's run starts and frees the screwdriver, the server still frozen.
    QVERIFY(station.scanNextProduct(sequenceId, second));
    QVERIFY(station.tightenWhenFreed(1, { 10.7, 140, true, 0 }) > 0);
    QVERIFY2(!station.program.output().contains(copyFailed), qPrintable(station.program.output().text()));

    // Once the call's bound has passed, the operator is told, and the log keeps lp's own words.
    QVERIFY2(station.program.output().waitFor(copyFailed, 15000 + 2 * StationTest::c_eventuallyMs),
        qPrintable(station.program.output().text()));
    QVERIFY2(station.program.output().contains(QStringLiteral("was not printed on printer Office : \"lp\"")),
        qPrintable(station.program.output().text()));
    QVERIFY(cups.thaw());
    const auto secondClosed = [&] { return station.runDatabase(second, sequenceId, QStringLiteral("O")); };
    QCOMPARE(waitForRecords(secondClosed, oneResult).value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

void TestStationProcess::runEventsOutliveABrokerRestart()
{
    // A broker of its own, which keeps its sessions across its restart.
    MosquittoBroker broker;
    broker.setPersistent(true);
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    Station station(QStringLiteral("ST-09"));
    QVERIFY(station.prepare(broker.port(), 0));
    QVERIFY(!station.saveSequence(QStringLiteral("E2E9"), { 1, 2 }, false).isEmpty());
    const QString serial = QStringLiteral("E2E-P-0901");
    const QString root = station.rootTopic() + QLatin1Char('/');
    // A plant system that comes back to the broker and is given what it missed.
    MosquittoSubscriber plant(broker.port(), root + QStringLiteral("#"), QStringLiteral("plant-st09"));
    QVERIFY2(plant.waitUntilSubscribed(), qPrintable(plant.output()));

    QVERIFY(station.program.start());
    QVERIFY(launchThroughTheWindow(station, QStringLiteral("E2E9"), serial));
    QVERIFY(station.tightenWhenFreed(1, { 10.4, 140, true, 0 }) > 0);
    QVERIFY2(waitUntil([&] { return !lastPayload(plant, QStringLiteral("/DATA/ACTION")).isEmpty(); }),
        qPrintable(plant.output()));

    // The broker goes in the middle of the run; the run goes on and ends.
    broker.stop();
    QVERIFY(station.tightenWhenFreed(2, { 12.3, 160, true, 0 }) > 0);
    const QString outbox = QDir(station.program.configurationPath()).filePath(QStringLiteral("mqtt_outbox.sqlite"));
    const auto outboxTopics = [&outbox] {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import sqlite3, sys\n"
                               "db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
                               "print('\\n'.join(t for (t,) in db.execute('SELECT topic FROM outbox ORDER BY id')))\n"),
                outbox });
        python.waitForFinished(20000);
        return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // What the broker could not take waits on disk, the run's data among it; then the power goes.
    QStringList kept;
    QVERIFY2(waitUntil(
                 [&] {
                     kept = outboxTopics();
                     return !kept.isEmpty() && kept.constLast().endsWith(QLatin1String("/DATA/SEQUENCE"));
                 },
                 2 * StationTest::c_eventuallyMs),
        qPrintable(kept.join(QLatin1Char(' '))));
    QVERIFY(station.program.kill());

    // The broker back, the station started again: the plant gets every event of the run, once each, in order.
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    QVERIFY(station.program.start());
    const QStringList expected = StationTest::PlantEvents::ofOneStepRun(2);
    StationTest::PlantEvents events;
    QVERIFY2(events.waitFor(plant, expected.size()), qPrintable(events.topics.join(QLatin1Char(' ')) + plant.output()));
    QCOMPARE(events.topics, expected);
    QCOMPARE(events.torques, (QStringList { QStringLiteral("1040"), QStringLiteral("1230") }));
    // Acknowledged, they left the station's disk.
    QVERIFY(waitUntil([&] { return outboxTopics().isEmpty(); }));

    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
    broker.stop();
}

void TestStationProcess::aStationStoppedAtItsRunsEndFinishesItsOutputs_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<bool>("csvBeforeRestart");
    // Closed, its database renamed done, before anything else was written.
    QTest::newRow("the database closed") << "databaseRenamed" << false;
    // Its CSV file written, its report not.
    QTest::newRow("the CSV file written") << "csvWritten" << true;
}

void TestStationProcess::aStationStoppedAtItsRunsEndFinishesItsOutputs()
{
    QFETCH(QString, moment);
    QFETCH(bool, csvBeforeRestart);
    Station station(QStringLiteral("ST-10"));
    QVERIFY(station.prepare(0, 0));
    QVERIFY(!station.saveSequence(QStringLiteral("E2E10"), { 1 }, false).isEmpty());
    const QString serial = QStringLiteral("E2E-P-1001");

    // The station stops dead at that moment of the run's end.
    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), moment);
    QVERIFY(station.program.start());
    QVERIFY(launchThroughTheWindow(station, QStringLiteral("E2E10"), serial));
    QVERIFY(station.tightenWhenFreed(1, { 10.6, 120, true, 0 }) > 0);
    QVERIFY2(station.program.output().waitForEnd(2 * StationTest::c_eventuallyMs),
        qPrintable(station.program.output().text()));
    QVERIFY(!station.program.isRunning());

    // Closed, every result in it, without its outputs.
    const QString database = station.runDatabase(serial, QStringLiteral("E2E10"), QStringLiteral("O"));
    QVERIFY2(!database.isEmpty(), qPrintable(station.program.files().join(QLatin1Char('\n'))));
    const QJsonObject closed = StationTest::inspectRunDatabase(database);
    QCOMPARE(closed.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(closed.value(QStringLiteral("events")).toArray().size(), 1);
    QCOMPARE(!firstMatching(station.program.files(), serial + QStringLiteral("*.csv")).isEmpty(), csvBeforeRestart);
    QVERIFY(firstMatching(station.program.files(), serial + QStringLiteral("*.pdf")).isEmpty());

    // Started again, the station makes what the closed run lacks; nothing
    // but this station writes to its folders, so it need not wait for the
    // run to be long closed.
    station.program.setEnvironment(QStringLiteral("STATION_STOP_AT"), QString());
    station.program.setTimings({ { ResultsController::ClosedRunSettleTiming, 500 } });
    QVERIFY(station.program.start());
    QString csv;
    QString report;
    QVERIFY2(waitUntil(
                 [&] {
                     csv = firstMatching(station.program.files(), serial + QStringLiteral("*_O.csv"));
                     report = firstMatching(station.program.files(), serial + QStringLiteral("*.pdf"));
                     return !csv.isEmpty() && !report.isEmpty();
                 },
                 2 * StationTest::c_eventuallyMs),
        qPrintable(station.program.files().join(QLatin1Char('\n'))));
    const StationTest::TighteningTrail trail = StationTest::tighteningTrail(database, csv, report);
    QCOMPARE(trail.csv, QStringLiteral("1060"));
    QVERIFY2(trail.report.contains(QStringLiteral("convertedTorque: 1060")), qPrintable(trail.report));
    QVERIFY2(trail.report.contains(QStringLiteral("Status DONE")), qPrintable(trail.report));
    // The plant's check and download name and give the report.
    const QJsonObject check
        = curlGet(station.program.apiPort(), QStringLiteral("checkStatus?sequenceId=E2E10&serialNumber=") + serial);
    QCOMPARE(check.value(QStringLiteral("fileName")).toString(), QFileInfo(report).fileName());
    QProcess download;
    download.start(QStringLiteral("curl"),
        { QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--max-time"), QStringLiteral("10"),
            QStringLiteral("http://127.0.0.1:%1/getResultfile?sequenceId=E2E10&serialNumber=%2")
                .arg(station.program.apiPort())
                .arg(serial) });
    QVERIFY(download.waitForFinished(15000));
    QCOMPARE(download.exitCode(), 0);
    QVERIFY(download.readAllStandardOutput().startsWith("%PDF"));

    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

// A plant system starts runs while nobody is logged in at the station:
// one through MQTT with its serial number, one through the HTTP API, which
// names only the sequence and leaves the serial number to the station. The
// login panel stays open over the runs, and neither is held: each frees the
// screwdriver, records its tightening and closes OK with no operator named.
void TestStationProcess::remoteStartsRunWithNobodyAtTheScreen()
{
    Station station(QStringLiteral("ST-06"));
    const QString sender = QStringLiteral("MES-1");
    station.mqttSenders = QStringList { sender };
    QVERIFY(station.prepare(m_broker.port(), 0));
    const QString baseName = station.saveSequence(QStringLiteral("E2E6"), { 1 }, false);
    QVERIFY(!baseName.isEmpty());
    const QStringList job = baseName.split(QLatin1Char('_'));
    QVERIFY(job.size() >= 3);
    MosquittoSubscriber plant(m_broker.port(), station.rootTopic() + QStringLiteral("/#"));
    QVERIFY2(plant.waitUntilSubscribed(), qPrintable(plant.output()));

    QVERIFY(station.program.start());
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY2(window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true,
                 2 * StationTest::c_eventuallyMs),
        qPrintable(window.lastError()));
    // The station's status tells the plant where to send its commands, and that nobody is logged in.
    PlantCommands commands { m_broker.port(), sender, job, plant, QString() };
    QVERIFY2(commands.findStationTopic(QStringLiteral("NOT_LOGGED")), qPrintable(plant.output()));
    // Its workspace is up: the station talks to its screwdriver's controller.
    QVERIFY2(waitUntil([&] { return !station.controller.peer().requests().isEmpty(); }, 2 * StationTest::c_eventuallyMs),
        qPrintable(station.windowState()));
    station.requestsSeen = station.controller.peer().requests().size();

    // MQTT: the plant's command, answered as accepted; the run goes on its
    // own. A station still starting may answer that it is not ready yet:
    // the plant asks again a moment later, as a plant system does.
    const QString serial = QStringLiteral("E2E-P-0601");
    QJsonObject answer;
    for (int attempt = 0; attempt < 20; ++attempt) {
        answer = commands.send(QStringLiteral("start_sequence"), QStringLiteral("c-0601-%1").arg(attempt), serial);
        const QString reason = answer.value(QStringLiteral("error_message")).toString();
        if (reason != QLatin1String("sequencer_not_available") && reason != QLatin1String("halvo_busy"))
            break;
        QTest::qWait(250);
    }
    QVERIFY2(answer.value(QStringLiteral("status")).toString() == QStringLiteral("ACCEPTED"),
        qPrintable(QJsonDocument(answer).toJson() + plant.output()));
    QVERIFY2(station.tightenWhenFreed(1, { 10.2, 150, true, 0 }) > 0, qPrintable(station.windowState()));
    const auto oneResult = [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 1;
    };
    const QJsonObject mqttRun
        = waitForRecords([&] { return station.runDatabase(serial, QStringLiteral("E2E6"), QStringLiteral("O")); }, oneResult);
    QVERIFY2(oneResult(mqttRun), qPrintable(station.program.files().join(QLatin1Char('\n'))));
    QCOMPARE(mqttRun.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QString csv;
    QVERIFY(waitUntil([&] { return !(csv = firstMatching(station.program.files(), serial + QStringLiteral("*.csv"))).isEmpty(); }));
    const QList<QMap<QString, QString>> rows = csvRows(fileContents(csv));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).value(QStringLiteral("convertedTorque")), QStringLiteral("1020"));
    QCOMPARE(rows.at(0).value(QStringLiteral("user_id")), QString());
    // A popup is "opened" once its entering transition has run, which a
    // slow program may still be running when the run's files are there.
    QVERIFY2(window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true),
        qPrintable(window.lastError()));

    // The finished product asked for again: each refusal names its reason,
    // as the screen does, and no run starts.
    for (const auto &refused : { qMakePair(QStringLiteral("start_sequence"), QStringLiteral("serial_not_available")),
             qMakePair(QStringLiteral("continue_sequence"), QStringLiteral("sequence_finished")),
             qMakePair(QStringLiteral("reset_sequence"), QStringLiteral("sequence_finished")) }) {
        const QJsonObject payload = commands.send(refused.first, QStringLiteral("c-0601-") + refused.first, serial);
        const QByteArray shown = QJsonDocument(payload).toJson();
        QVERIFY2(payload.value(QStringLiteral("status")).toString() == QStringLiteral("FAILURE"), shown.constData());
        QVERIFY2(payload.value(QStringLiteral("error_message")).toString() == refused.second, shown.constData());
        QCOMPARE(payload.value(QStringLiteral("command_id")).toString(), QString());
    }

    // HTTP: the sequence alone; the station numbers the product itself.
    const QStringList before = station.program.files();
    QVERIFY(waitUntil([&] {
        return curlGet(station.program.apiPort(), QStringLiteral("getSequenceStatus"))
                   .value(QStringLiteral("sequenceStatus")).toInt() == 0;
    }));
    station.requestsSeen = station.controller.peer().requests().size();
    QCOMPARE(curlPost(station.program.apiPort(), QStringLiteral("startSequence"),
                 { { QStringLiteral("sequenceName"), baseName } }),
        200);
    QVERIFY2(station.tightenWhenFreed(1, { 10.4, 160, true, 0 }) > 0, qPrintable(station.windowState()));
    QString httpDatabase;
    const QJsonObject httpRun = waitForRecords(
        [&] {
            for (const QString &file : station.program.files())
                if (!before.contains(file) && QFileInfo(file).fileName().contains(QStringLiteral("_E2E6_"))
                    && file.endsWith(QLatin1String("_O.sqlite")))
                    return httpDatabase = file;
            return QString();
        },
        oneResult);
    QVERIFY2(oneResult(httpRun), qPrintable(station.program.files().join(QLatin1Char('\n'))));
    QCOMPARE(httpRun.value(QStringLiteral("events")).toArray().at(0).toObject().value(QStringLiteral("data"))
                 .toObject().value(QStringLiteral("convertedTorque")).toInt(),
        1040);
    QVERIFY2(!QFileInfo(httpDatabase).fileName().startsWith(serial), qPrintable(httpDatabase));
    QVERIFY2(window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true),
        qPrintable(window.lastError()));

    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

// The plant uploads an element file, which asks the station to restart.
// While the restart choice counts down, a remote start is refused as busy;
// once the choice is put off, a run starts, and an upload during the run
// leaves the restart to be asked when the main menu shows again: the run
// ends as runs end, and the station never restarted under it.
void TestStationProcess::aRestartAskedFromAfarNeverEndsARun()
{
    Station station(QStringLiteral("ST-12"));
    const QString sender = QStringLiteral("MES-12");
    station.mqttSenders = QStringList { sender };
    QVERIFY(station.prepare(m_broker.port(), 0));
    const QString baseName = station.saveSequence(QStringLiteral("E2E12"), { 1 }, false);
    QVERIFY(!baseName.isEmpty());
    const QStringList job = baseName.split(QLatin1Char('_'));
    QVERIFY(job.size() >= 3);
    MosquittoSubscriber plant(m_broker.port(), station.rootTopic() + QStringLiteral("/#"));
    QVERIFY2(plant.waitUntilSubscribed(), qPrintable(plant.output()));

    QVERIFY(station.program.start());
    const qint64 pid = station.program.processId();
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY2(station.program.logIn(StationTest::c_operatorNumber), qPrintable(window.lastError()));
    PlantCommands commands { m_broker.port(), sender, job, plant, QString() };
    QVERIFY2(commands.findStationTopic(), qPrintable(plant.output()));
    QVERIFY2(waitUntil([&] { return !station.controller.peer().requests().isEmpty(); }, 2 * StationTest::c_eventuallyMs),
        qPrintable(station.windowState()));
    station.requestsSeen = station.controller.peer().requests().size();

    int command = 0;
    const auto start = [&](const QString &serial) {
        return commands.send(QStringLiteral("start_sequence"), QStringLiteral("c-12-%1").arg(++command), serial);
    };
    const auto upload = [&](const QString &name) {
        return curlPost(station.program.apiPort(), QStringLiteral("uploadElements"),
            { { QStringLiteral("fileName"), name }, { QStringLiteral("file"), QStringLiteral("{\"elements\": []}") } });
    };
    const auto restartAsked = [&](bool asked) {
        return window.waitForProperty(QStringLiteral("restartPopup"), QString(), QStringLiteral("opened"), asked);
    };

    // At the main menu the upload asks for the restart; a start meanwhile is refused.
    QCOMPARE(upload(QStringLiteral("plant-1.cfg")), 200);
    QVERIFY2(restartAsked(true), qPrintable(window.lastError()));
    const QJsonObject refused = start(QStringLiteral("E2E-P-1201"));
    QCOMPARE(refused.value(QStringLiteral("status")).toString(), QStringLiteral("FAILURE"));
    QCOMPARE(refused.value(QStringLiteral("error_message")).toString(), QStringLiteral("halvo_busy"));
    QVERIFY(window.property(QStringLiteral("restartPopup"), QString(), QStringLiteral("opened")).toBool());

    // Put off, the restart no longer stands in the way of a run.
    QVERIFY2(window.click(QStringLiteral("choiceButton1"), QStringLiteral("restartPopupContent")),
        qPrintable(window.lastError()));
    QVERIFY2(restartAsked(false), qPrintable(window.lastError()));
    const QString serial = QStringLiteral("E2E-P-1202");
    QCOMPARE(start(serial).value(QStringLiteral("status")).toString(), QStringLiteral("ACCEPTED"));
    QVERIFY2(window.waitForItem(QStringLiteral("ProductionPage")), qPrintable(window.lastError()));

    // An upload during the run asks nothing while the run goes on: by the
    // time the run frees the screwdriver the upload's news has long been taken.
    QCOMPARE(upload(QStringLiteral("plant-2.cfg")), 200);
    int freed = -1;
    QVERIFY2(waitUntil([&] { return (freed = station.controller.readyToTighten(station.requestsSeen, 1)) >= 0; },
                 2 * StationTest::c_eventuallyMs),
        qPrintable(station.windowState()));
    QVERIFY(!window.property(QStringLiteral("restartPopup"), QString(), QStringLiteral("opened")).toBool());
    QVERIFY(window.property(QStringLiteral("ProductionPage"), QString(), QStringLiteral("visible")).toBool());
    station.requestsSeen = freed;
    QVERIFY(station.controller.tighten({ 10.1, 140, true, 0 }) > 0);
    const QJsonObject run = waitForRecords(
        [&] { return station.runDatabase(serial, QStringLiteral("E2E12"), QStringLiteral("O")); },
        [](const QJsonObject &contents) { return contents.value(QStringLiteral("events")).toArray().size() == 1; });
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    // Back at the main menu, the station asks again; it is the same process.
    QVERIFY2(restartAsked(true), qPrintable(window.lastError() + QLatin1Char(' ') + station.windowState()));
    QCOMPARE(station.program.processId(), pid);
    QVERIFY(station.program.isRunning());

    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

// The security events of the users who come and go at the screen reach
// the plant's syslog server, each naming the user, and the group, that it
// leaves logged in: the user logged in, the next one in place of the
// first, nobody after the logout.
void TestStationProcess::userChangesReachSyslogWithTheNewUser()
{
    SyslogReceiver syslog;
    QVERIFY(syslog.start());
    Station station(QStringLiteral("ST-07"));
    QVERIFY(station.prepare(0, syslog.port()));
    QVERIFY(station.program.start());
    StationTest::WindowDriver &window = station.program.window();

    QVERIFY2(station.program.logIn(StationTest::c_operatorNumber), qPrintable(window.lastError()));
    const QJsonObject olga = syslog.recordOf(QStringLiteral("Logged user changed to Olga"));
    QCOMPARE(olga.value(QStringLiteral("event_type")).toString(), QStringLiteral("USER_CHANGED"));
    QCOMPARE(olga.value(QStringLiteral("username")).toString(), QStringLiteral("Olga"));
    QCOMPARE(olga.value(QStringLiteral("group")).toString(), QStringLiteral("g-O"));
    QCOMPARE(olga.value(QStringLiteral("host")).toString(), station.name);

    // Another user takes the station from the header's user button.
    QVERIFY(window.click(QStringLiteral("userButton"), QStringLiteral("topHeader")));
    QVERIFY2(station.program.logIn(StationTest::c_supervisorNumber), qPrintable(window.lastError()));
    const QJsonObject fabien = syslog.recordOf(QStringLiteral("Logged user changed to Fabien"));
    QCOMPARE(fabien.value(QStringLiteral("username")).toString(), QStringLiteral("Fabien"));
    QCOMPARE(fabien.value(QStringLiteral("group")).toString(), QStringLiteral("g-F"));

    // And leaves it: the login panel's logout.
    QVERIFY(window.click(QStringLiteral("userButton"), QStringLiteral("topHeader")));
    QVERIFY2(window.waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"), true),
        qPrintable(window.lastError()));
    QVERIFY2(window.click(QStringLiteral("logoutButton"), QStringLiteral("SelectUser")), qPrintable(window.lastError()));
    const QJsonObject nobody = syslog.recordOf(QStringLiteral("Current user Fabien("));
    QVERIFY2(!nobody.isEmpty(), qPrintable(syslog.received().join(QLatin1Char('\n'))));
    QCOMPARE(nobody.value(QStringLiteral("message")).toString().endsWith(QLatin1String(") logout.")), true);
    QCOMPARE(nobody.value(QStringLiteral("username")).toString(), QString());
    QCOMPARE(nobody.value(QStringLiteral("group")).toString(), QString());

    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

// A supervisor quits the program from the header's power choice, leaving
// the machine running: the plant reads the station shutting down, the
// security log holds the quit once, and the program ends well.
void TestStationProcess::theHeadersQuitTellsThePlantAndTheSecurityLog()
{
    Station station(QStringLiteral("ST-08"));
    QVERIFY(station.prepare(m_broker.port(), 0));
    MosquittoSubscriber plant(m_broker.port(), station.rootTopic() + QStringLiteral("/#"));
    QVERIFY2(plant.waitUntilSubscribed(), qPrintable(plant.output()));
    QVERIFY(station.program.start());
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY2(station.program.logIn(StationTest::c_supervisorNumber), qPrintable(window.lastError()));
    QVERIFY2(waitUntil([&] { return received(plant, QStringLiteral("/STATUS/SYSTEM")); }, 2 * StationTest::c_eventuallyMs),
        qPrintable(plant.output()));

    QVERIFY2(window.click(QStringLiteral("powerButton"), QStringLiteral("topHeader")), qPrintable(window.lastError()));
    QVERIFY2(window.waitForProperty(QStringLiteral("powerPopup"), QString(), QStringLiteral("opened"), true),
        qPrintable(window.lastError()));
    QVERIFY2(window.waitForProperty(QStringLiteral("choiceButton1"), QStringLiteral("powerPopupContent"),
                 QStringLiteral("title"), QStringLiteral("TopHeader_Quit_the_program")),
        qPrintable(window.lastError()));
    // The program may be gone before it answers the click.
    const bool clicked = window.click(QStringLiteral("choiceButton1"), QStringLiteral("powerPopupContent"));
    const QString clickError = window.lastError();
    QVERIFY2(station.program.output().waitForEnd(2 * StationTest::c_eventuallyMs),
        qPrintable((clicked ? QString() : clickError + QLatin1Char('\n')) + station.program.output().text()));
    QVERIFY2(station.program.endedWell(), qPrintable(station.program.output().text()));

    const QString untold = quitUntold(plant, station.program);
    QVERIFY2(untold.isEmpty(), qPrintable(untold));
}

void TestStationProcess::aQuitSignalTellsThePlantBeforeTheCleanUp_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("stationName");
    QTest::newRow("a service manager's SIGTERM") << int(SIGTERM) << QStringLiteral("ST-30");
    QTest::newRow("a Ctrl+C") << int(SIGINT) << QStringLiteral("ST-31");
}

// A service manager's SIGTERM or a Ctrl+C ends the station as its header's
// quit does: the plant reads the station shutting down, taken by the
// broker before the clean-up goes on, the security log holds the quit
// once, and the program ends well within its bound.
void TestStationProcess::aQuitSignalTellsThePlantBeforeTheCleanUp()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, stationName);
    // A station name no other case uses, one per row: the broker keeps the
    // last status of each station, "SHUTTING_DOWN" once it ended.
    Station station(stationName);
    QVERIFY(station.prepare(m_broker.port(), 0));
    MosquittoSubscriber plant(m_broker.port(), station.rootTopic() + QStringLiteral("/#"));
    QVERIFY2(plant.waitUntilSubscribed(), qPrintable(plant.output()));
    QVERIFY(station.program.start());
    QVERIFY2(waitUntil([&] { return received(plant, QStringLiteral("/STATUS/SYSTEM")); }, 2 * StationTest::c_eventuallyMs),
        qPrintable(plant.output()));
    QVERIFY(!received(plant, QStringLiteral("/STATUS/SYSTEM"), QStringLiteral("SHUTTING_DOWN")));

    QString output;
    const QString failure = stopWithinTenSeconds(station.program, signalNumber, &output);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const QString untold = quitUntold(plant, station.program);
    QVERIFY2(untold.isEmpty(), qPrintable(untold));
    // The broker took the status before the station went on with its
    // clean-up: the shutdown did not have to go on without it.
    QVERIFY2(!output.contains(QStringLiteral("did not take the SHUTTING_DOWN status")), qPrintable(output));
    const int closing = output.indexOf(QStringLiteral("------ CLOSING APPLICATION ------"));
    const int cleanUp = output.indexOf(QStringLiteral("=== NETTOYAGE AVEC PROCESS EVENTS ==="));
    QVERIFY2(closing >= 0 && cleanUp > closing, qPrintable(output));
    QCOMPARE(output.count(QStringLiteral("Quit requested by signal %1").arg(signalNumber)), 1);
}

void TestStationProcess::anOrderedStopEndsWhateverTheNetworkDoes_data()
{
    QTest::addColumn<bool>("deadShare");
    QTest::addColumn<bool>("unresolvedSyslog");
    QTest::addColumn<bool>("silentBroker");
    QTest::addColumn<bool>("overTcp");

    QTest::newRow("a share that stops answering") << true << false << false << false;
    QTest::newRow("a syslog server name that does not resolve") << false << true << false << false;
    QTest::newRow("a TCP syslog server name that does not resolve") << false << true << false << true;
    QTest::newRow("a broker that does not answer") << false << false << true << false;
    QTest::newRow("all at once") << true << true << true << false;
}

// The station is stopped by its service manager while the network fails
// it: its reports folder on a share whose server went away (the listing of
// the reports is held in it), the name of its syslog server asked of a name
// server that never answers, its broker a listener that takes the
// connection and never speaks. The stop ends in time, and as a stop that
// went well.
void TestStationProcess::anOrderedStopEndsWhateverTheNetworkDoes()
{
    QFETCH(bool, deadShare);
    QFETCH(bool, unresolvedSyslog);
    QFETCH(bool, silentBroker);
    QFETCH(bool, overTcp);

    QString missing;
    if (!StationTest::UnansweringNetwork::isAvailable(&missing))
        QSKIP(qPrintable(missing));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StationTest::UnansweringNetwork network(folder.filePath(QStringLiteral("network")));
    QVERIFY(network.isValid());

    // Takes every connection and never answers one.
    QTcpServer broker;
    QVERIFY(broker.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> brokerLinks;
    connect(&broker, &QTcpServer::newConnection, &broker,
        [&] { brokerLinks.emplace_back(broker.nextPendingConnection()); });
    SyslogReceiver syslog;
    QVERIFY(syslog.start());

    Station station(QStringLiteral("ST-20"));
    station.syslogHost = unresolvedSyslog ? QStringLiteral("syslog.plant.example") : QStringLiteral("127.0.0.1");
    station.syslogOverTcp = overTcp;
    const QString share = folder.filePath(QStringLiteral("share"));
    QVERIFY(station.prepare(silentBroker ? broker.serverPort() : m_broker.port(), syslog.port(), share));
    // A report that lives on the share's server: listing the folder looks into it.
    if (deadShare)
        QVERIFY(QFile::link(QDir(network.deadFolder()).filePath(QStringLiteral("old-report.pdf")),
            QDir(share).filePath(QStringLiteral("pdf/old-report.pdf"))));
    station.program.setLauncher(network.launcher());
    station.program.keepOutputOnFailure(QStringLiteral("ordered-stop-") + QString::fromLatin1(QTest::currentDataTag()));
    if (deadShare)
        exitWithoutLeakCheck(station.program);

    QVERIFY2(station.program.start(), qPrintable(station.program.output().text()));
    // Up and drawn: the operator could log in.
    QVERIFY2(station.program.window().waitForProperty(QStringLiteral("loginPopup"), QString(), QStringLiteral("opened"),
                 true, 2 * StationTest::c_eventuallyMs),
        qPrintable(station.program.output().text()));
    if (deadShare)
        QVERIFY2(station.program.output().waitFor(QStringLiteral("Look for reports in folder")),
            qPrintable(station.program.output().text()));
    if (silentBroker)
        QVERIFY(waitUntil([&] { return !brokerLinks.empty(); }));

    QString output;
    const QString failure = stopWithinTenSeconds(station.program, SIGTERM, &output);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(!output.contains(QStringLiteral("m_resultManager is null")), qPrintable(output));
}

// The server of the share that holds the station's reports goes away while
// the station runs: even a look at whether the folder exists then waits
// for an answer that never comes. A supervisor opens the reports, the
// results and the storage configuration: the window does not wait with the
// folder, the reports panel says in words that the folder does not answer
// (naming it), every view has its way back, and the station stops when
// asked.
void TestStationProcess::aReportsFolderThatDoesNotAnswerLeavesTheWindowFree()
{
    QString missing;
    if (!StationTest::UnansweringNetwork::isAvailable(&missing))
        QSKIP(qPrintable(missing));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SyslogReceiver syslog;
    QVERIFY(syslog.start());

    Station station(QStringLiteral("ST-21"));
    QVERIFY(station.prepare(m_broker.port(), syslog.port(), folder.filePath(QStringLiteral("share"))));
    // The silent share is mounted in the removable drive, where the storage page browses.
    const QString removableRoot
        = QDir::cleanPath(station.program.sequencesPath() + QStringLiteral("/../../removable_storage"));
    const QString onShare = QStringLiteral("line_share");
    StationTest::UnansweringNetwork network(
        folder.filePath(QStringLiteral("network")), QDir(removableRoot).filePath(onShare));
    QVERIFY(network.isValid());
    QVERIFY(QDir(removableRoot).mkpath(QStringLiteral("exports")));
    // A run of the station, and a report, both there before the share goes.
    const QString runDatabase = QStringLiteral("example_database_1_O.sqlite");
    QVERIFY(QFile::copy(StationTest::sourcePath(QStringLiteral(EXAMPLE_RESULTS_DATABASE)),
        QDir(station.program.resultsFolder()).filePath(runDatabase)));
    QVERIFY(writeReportFile(QDir(station.program.reportsFolder()).filePath(QStringLiteral("SN7_J1_1_door_O.pdf"))));
    station.program.setLauncher(network.launcher());
    station.program.keepOutputOnFailure(QStringLiteral("dead-reports-folder"));
    exitWithoutLeakCheck(station.program);
    QVERIFY2(station.program.start(), qPrintable(station.program.output().text()));
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY2(station.program.logIn(StationTest::c_supervisorNumber),
        qPrintable(window.lastError() + QLatin1Char('\n') + station.program.output().text()));
    const auto why = [&]() -> QString { return window.lastError() + QLatin1Char('\n') + station.program.output().text(); };
    // The first row of the list \a list, where a person touches it.
    const auto clickFirstRow = [&](const QString &list) {
        const QJsonObject found = window.ask({ { QStringLiteral("op"), QStringLiteral("find") },
            { QStringLiteral("name"), QStringLiteral("listView") }, { QStringLiteral("under"), list } });
        const QJsonArray rect = found.value(QStringLiteral("rect")).toArray();
        return rect.size() == 4 && window.clickAt(QPoint(rect.at(0).toInt() + rect.at(2).toInt() / 2, rect.at(1).toInt() + 10));
    };
    const auto reportsShown = [&] {
        return window.click(QStringLiteral("tile_viewReport"), QStringLiteral("MainPage"))
            && window.waitForProperty(QStringLiteral("tilePopup"), QString(), QStringLiteral("opened"), true);
    };

    // The report is listed while the share answers, and chosen.
    QVERIFY2(reportsShown(), qPrintable(why()));
    QVERIFY2(waitUntil([&] {
        return window.property(QStringLiteral("reportList"), QStringLiteral("SelectReportPanel"), QStringLiteral("count"))
                   .toInt()
            == 1;
    }),
        qPrintable(why()));
    QVERIFY2(clickFirstRow(QStringLiteral("reportList")), qPrintable(why()));
    QVERIFY2(window.waitForItem(QStringLiteral("viewButton"), QStringLiteral("SelectReportPanel")), qPrintable(why()));

    // From the moment the share's server goes until the stop, the window
    // answers within a tenth of a second, whatever it looks at.
    StationTest::EventLoopWatch held;
    QVERIFY2(held.start(station.program.socketPath()), qPrintable(held.error()));
    const qint64 heldBoundMs = 100 * StationTest::slowdown();
    const auto heldTooLong = [&]() -> QString {
        return QStringLiteral("the window was held %1 ms (at most %2 ms)\n").arg(held.longestMs()).arg(heldBoundMs)
            + why();
    };

    // The share's server goes: the reports folder now leads into it.
    const QString reports = station.program.reportsFolder();
    QVERIFY(QDir(reports).removeRecursively());
    QVERIFY(QFile::link(network.deadFolder(), reports));

    // The report chosen before is opened: the viewer tells that its folder does not answer.
    QVERIFY2(window.click(QStringLiteral("viewButton"), QStringLiteral("SelectReportPanel")), qPrintable(why()));
    QVERIFY2(window.waitForItem(QStringLiteral("reportRenderer"), QStringLiteral("ViewReportPage")), qPrintable(why()));
    // A page that slides in is touched once in place, as a person does: a touch computed before lands beside it.
    const auto pagesSettled = [&] {
        return window.waitForProperty(QStringLiteral("pageStack"), QString(), QStringLiteral("busy"), false);
    };
    QVERIFY2(pagesSettled(), qPrintable(why()));
    QVERIFY2(waitUntil([&] {
        return window.property(QStringLiteral("errorText"), QStringLiteral("reportRenderer"), QStringLiteral("visible"))
                   .toBool()
            && window.property(QStringLiteral("errorText"), QStringLiteral("reportRenderer"), QStringLiteral("text"))
                   .toString()
                   .contains(QStringLiteral("SN7_J1_1_door_O"));
    }),
        qPrintable(why()));
    QVERIFY2(station.program.output().text().contains(QStringLiteral("the folder of the report")), qPrintable(why()));
    QVERIFY2(window.click(QStringLiteral("exitButton"), QStringLiteral("ViewReportPage")), qPrintable(why()));
    QVERIFY2(window.waitForItem(QStringLiteral("tile_viewReport"), QStringLiteral("MainPage")), qPrintable(why()));
    QVERIFY2(pagesSettled(), qPrintable(why()));

    const QString asked = QStringLiteral("Look for reports in folder");
    int askedBefore = station.program.output().text().count(asked);
    // The reports again, now on the silent share: told in words, naming the folder, not an endless "Updating".
    const auto reportsNotAnswering = [&] {
        return reportsShown()
            && waitUntil([&] { return station.program.output().text().count(asked) > askedBefore; })
            && waitUntil([&] {
                   return window.property(QStringLiteral("errorLine"), QStringLiteral("SelectReportPanel"),
                                    QStringLiteral("text"))
                       .toString()
                       .contains(QStringLiteral("/reports/pdf"));
               });
    };
    QVERIFY2(reportsNotAnswering(), qPrintable(why()));

    // The results of the runs: the window answers the switch at once. A
    // closed run that lacks its report is looked at in the background, its
    // report's folder on the silent share, and never by the window.
    QVERIFY2(window.click(QStringLiteral("pageSwitch"), QStringLiteral("SelectReportPanel")), qPrintable(why()));
    QVERIFY2(window.waitForProperty(QStringLiteral("pageSwitch"), QStringLiteral("SelectReportPanel"),
                 QStringLiteral("checked"), true),
        qPrintable(why()));
    QVERIFY2(waitUntil([&] {
        return window.property(QStringLiteral("resultList"), QStringLiteral("SelectReportPanel"), QStringLiteral("count"))
                   .toInt()
            == 1;
    }),
        qPrintable(why()));
    QVERIFY(QFile::exists(QDir(station.program.resultsFolder()).filePath(runDatabase)));
    QVERIFY2(window.key(QStringLiteral("Escape")), qPrintable(window.lastError()));
    QVERIFY2(window.waitForProperty(QStringLiteral("tilePopup"), QString(), QStringLiteral("opened"), false),
        qPrintable(why()));

    // The storage folders, as configured; the header's button answers once the menu is back.
    QVERIFY2(waitUntil([&] {
        return window.click(QStringLiteral("configButton"))
            && window.waitForItem(QStringLiteral("ObjectConfigurationPage"), QString(), 1000);
    }),
        qPrintable(why()));
    QVERIFY2(waitUntil([&] {
        return window.click(QStringLiteral("configurationTab_directories"))
            && window.waitForItem(QStringLiteral("locationsList"), QStringLiteral("ConfigurationDirectories"), 1000);
    }),
        qPrintable(why()));

    // A new folder: its editor browses the removable drive, into the folder
    // on the silent share and back, twice. It says that it looks, then that
    // the folder does not answer; the drive's own folders stay listed.
    QVERIFY2(window.click(QStringLiteral("addButton"), QStringLiteral("locationsList")), qPrintable(why()));
    QVERIFY2(window.waitForProperty(QStringLiteral("PopupFolderSelect"), QString(), QStringLiteral("opened"), true),
        qPrintable(why()));
    const QString browser = QStringLiteral("folderBrowser");
    const QString shareRow = QStringLiteral("subDirectoryRow_") + onShare;
    const auto doubleClickOn = [&](const QString &name) {
        const QJsonObject found = window.ask({ { QStringLiteral("op"), QStringLiteral("find") },
            { QStringLiteral("name"), name }, { QStringLiteral("under"), browser } });
        const QJsonArray rect = found.value(QStringLiteral("rect")).toArray();
        return rect.size() == 4
            && window.clickAt(
                QPoint(rect.at(0).toInt() + rect.at(2).toInt() / 2, rect.at(1).toInt() + rect.at(3).toInt() / 2), 2);
    };
    for (int time = 0; time < 2; ++time) {
        QVERIFY2(window.waitForItem(shareRow, browser), qPrintable(why()));
        QVERIFY2(window.waitForItem(QStringLiteral("subDirectoryRow_exports"), browser), qPrintable(why()));
        QVERIFY2(doubleClickOn(shareRow), qPrintable(why()));
        QVERIFY2(window.waitForProperty(
                     QStringLiteral("folderNotAnsweringLabel"), browser, QStringLiteral("visible"), true),
            qPrintable(why()));
        QVERIFY2(window.property(QStringLiteral("contentOfLabel"), browser, QStringLiteral("text"))
                     .toString()
                     .endsWith(onShare),
            qPrintable(why()));
        QVERIFY2(window.waitForProperty(
                     QStringLiteral("previousFolderButton"), browser, QStringLiteral("enabled"), true),
            qPrintable(why()));
        QVERIFY2(window.click(QStringLiteral("previousFolderButton"), browser), qPrintable(why()));
        QVERIFY2(window.waitForProperty(
                     QStringLiteral("folderNotAnsweringLabel"), browser, QStringLiteral("visible"), false),
            qPrintable(why()));
    }
    QVERIFY2(window.waitForItem(QStringLiteral("subDirectoryRow_exports"), browser), qPrintable(why()));
    QVERIFY2(window.click(QStringLiteral("cancelButton"), QStringLiteral("folderHeader")), qPrintable(why()));
    QVERIFY2(window.waitForProperty(QStringLiteral("PopupFolderSelect"), QString(), QStringLiteral("opened"), false),
        qPrintable(why()));
    QVERIFY2(window.click(QStringLiteral("configurationTab_home")), qPrintable(why()));
    QVERIFY2(window.waitForItem(QStringLiteral("tile_viewReport"), QStringLiteral("MainPage")), qPrintable(why()));
    QVERIFY2(pagesSettled(), qPrintable(why()));

    // Back to the reports a second time: the popup opens and tells the same.
    askedBefore = station.program.output().text().count(asked);
    QVERIFY2(reportsNotAnswering(), qPrintable(why()));
    QVERIFY2(window.key(QStringLiteral("Escape")), qPrintable(window.lastError()));
    QVERIFY2(window.waitForProperty(QStringLiteral("tilePopup"), QString(), QStringLiteral("opened"), false),
        qPrintable(why()));

    held.stop();
    QVERIFY2(held.error().isEmpty(), qPrintable(held.error()));
    QVERIFY(held.answers() > 0);
    qInfo() << "the window was held at most" << held.longestMs() << "ms over" << held.answers() << "answers";
    QVERIFY2(held.longestMs() <= heldBoundMs, qPrintable(heldTooLong()));

    QCOMPARE(::kill(static_cast<pid_t>(station.program.processId()), SIGTERM), 0);
    QVERIFY2(station.program.output().waitForEnd(10000 * StationTest::slowdown()), qPrintable(station.program.output().text()));
}

void TestStationProcess::aControllerDownForAWhileIsReachedAgain_data()
{
    QTest::addColumn<int>("downSeconds");
    // A controller reboots in 30 s to 2 minutes; a short outage, and a long one.
    QTest::newRow("10 s") << 10;
    QTest::newRow("60 s") << 60;
}

void TestStationProcess::aControllerDownForAWhileIsReachedAgain()
{
    QFETCH(int, downSeconds);
    Station station(QStringLiteral("ST-13"));
    QVERIFY(station.prepare(m_broker.port(), 0, QString(), true));
    OpenProtocolController &nutrunner = *station.nutrunner;
    // The controller holds one result subscription for its connection, as real ones do.
    nutrunner.clearScript(60);
    nutrunner.clearScript(63);
    nutrunner.setSubscriptionsHeld(true);
    const QString sequenceId = QStringLiteral("E2E13");
    const QList<SequenceStep> steps { { QStringLiteral("tightening"), QStringLiteral("Bolting"), c_nutrunnerName, {}, {},
        { { 1, 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 } } } };
    QVERIFY(!StationTest::saveStepsSequence(station.program.sequencesPath(), station.program.templatesPath(), sequenceId,
        QStringLiteral("bolts"), steps, { { QStringLiteral("tightening"), StationTest::c_tighteningStepPluginId } },
        { { c_nutrunnerName, c_stanleyNutrunnerId } })
                 .isEmpty());
    const QString serial = QStringLiteral("E2E-P-1301-%1").arg(downSeconds);
    OpenProtocolController::Result result;
    const auto freed = [&](int enables) {
        return waitUntil([&] { return nutrunner.framesOf(43).size() > enables && nutrunner.isSubscribed(); },
            2 * StationTest::c_eventuallyMs);
    };

    QVERIFY(station.program.start());
    QVERIFY(launchThroughTheWindow(station, sequenceId, serial));
    QVERIFY2(freed(0), qPrintable(station.windowState()));
    result.tighteningId = 1;
    QVERIFY(nutrunner.pushSubscribed(OpenProtocolController::resultFrame(result)));
    QVERIFY2(freed(1), qPrintable(station.windowState()));

    // The controller goes while the run waits for its second bolt, and stays away.
    nutrunner.stop();
    StationTest::WindowDriver &window = station.program.window();
    const QString deviceEntry = QStringLiteral("deviceEntry_") + station.nutrunnerIds.device.toString();
    // The station says on the screen that it tries to connect the controller (the
    // station runs without its texts here: the identifier stands for the text).
    const QString trying = QStringLiteral("Stanley1 - Workspace_trying_to_connect");
    QVERIFY2(window.waitForProperty(deviceEntry, QString(), QStringLiteral("toolTipText"), trying,
                 2 * StationTest::c_eventuallyMs),
        qPrintable(window.lastError()));
    QCOMPARE(window.property(deviceEntry, QString(), QStringLiteral("isLoading")), QVariant(true));
    QElapsedTimer away;
    away.start();
    waitUntil([&] { return away.elapsed() >= downSeconds * 1000; }, downSeconds * 1000 + 5000);
    QCOMPARE(window.property(deviceEntry, QString(), QStringLiteral("toolTipText")).toString(), trying);

    // Back on its port: the station reaches it again by itself, and the run goes on where it was.
    const int accepted = nutrunner.acceptedClients();
    const int enables = nutrunner.framesOf(43).size();
    QVERIFY(nutrunner.start(station.nutrunnerPort));
    QVERIFY2(waitUntil([&] { return nutrunner.acceptedClients() > accepted; }, 2 * StationTest::c_eventuallyMs),
        "the station did not try the controller again");
    QVERIFY2(freed(enables), qPrintable(station.windowState()));
    QVERIFY(window.waitForProperty(deviceEntry, QString(), QStringLiteral("toolTipText"), QStringLiteral("Stanley1")));
    result.tighteningId = 2;
    QVERIFY(nutrunner.pushSubscribed(OpenProtocolController::resultFrame(result)));
    QVERIFY2(freed(enables + 1), qPrintable(station.windowState()));
    result.tighteningId = 3;
    QVERIFY(nutrunner.pushSubscribed(OpenProtocolController::resultFrame(result)));

    // The run closes with its three bolts, each number given once.
    const auto closed = [&] { return station.runDatabase(serial, sequenceId, QStringLiteral("O")); };
    const auto threeResults = [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 3;
    };
    const QJsonObject contents = waitForRecords(closed, threeResults);
    QVERIFY2(threeResults(contents), qPrintable(station.program.files().join(QLatin1Char('\n'))));
    QSet<qint64> numbers;
    QList<int> ids;
    for (const QJsonValue &event : contents.value(QStringLiteral("events")).toArray()) {
        const QJsonObject data = event.toObject().value(QStringLiteral("data")).toObject();
        numbers.insert(data.value(QStringLiteral("eventCountNo")).toVariant().toLongLong());
        ids.append(data.value(QStringLiteral("tighteningId")).toInt());
    }
    QCOMPARE(numbers.size(), 3);
    QCOMPARE(ids, (QList<int> { 1, 2, 3 }));
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

void TestStationProcess::aRunTakenUpAfterARestartNumbersItsResultsOn()
{
    Station station(QStringLiteral("ST-14"));
    QVERIFY(station.prepare(m_broker.port(), 0, QString(), true));
    OpenProtocolController &nutrunner = *station.nutrunner;
    const QString sequenceId = QStringLiteral("E2E14");
    const QList<SequenceStep> steps { { QStringLiteral("tightening"), QStringLiteral("Bolting"), c_nutrunnerName, {}, {},
        { { 1, 0, 0 }, { 1, 0, 0 } } } };
    QVERIFY(!StationTest::saveStepsSequence(station.program.sequencesPath(), station.program.templatesPath(), sequenceId,
        QStringLiteral("bolts"), steps, { { QStringLiteral("tightening"), StationTest::c_tighteningStepPluginId } },
        { { c_nutrunnerName, c_stanleyNutrunnerId } })
                 .isEmpty());
    const QString serial = QStringLiteral("E2E-P-1401");
    const auto freed = [&](int enables) {
        return waitUntil([&] { return nutrunner.framesOf(43).size() > enables && !nutrunner.framesOf(60).isEmpty(); },
            2 * StationTest::c_eventuallyMs);
    };
    OpenProtocolController::Result result;

    // The first bolt is stored, then the power goes.
    QVERIFY(station.program.start());
    QVERIFY(launchThroughTheWindow(station, sequenceId, serial));
    QVERIFY2(freed(0), qPrintable(station.windowState()));
    result.tighteningId = 1;
    nutrunner.push(OpenProtocolController::resultFrame(result));
    const auto run = [&] { return station.runDatabase(serial, sequenceId); };
    const auto results = [](int count) {
        return [count](const QJsonObject &contents) { return contents.value(QStringLiteral("events")).toArray().size() == count; };
    };
    QVERIFY(results(1)(waitForRecords(run, results(1))));
    QVERIFY(station.program.kill());

    // Started again, the station continues the run: its tool counts from zero again, but its
    // result goes on after the number the run stored.
    StationTest::WindowDriver &window = station.program.window();
    QVERIFY(station.program.start());
    QVERIFY(station.program.logIn(StationTest::c_operatorNumber));
    QVERIFY2(station.program.chooseSequence(sequenceId), qPrintable(window.lastError()));
    QVERIFY(station.scanner.write(serial.toUtf8()));
    QVERIFY2(window.waitForProperty(QStringLiteral("selectSequenceContent"), QString(), QStringLiteral("continueSequence"), true),
        qPrintable(window.lastError()));
    const int enables = nutrunner.framesOf(43).size();
    QVERIFY(window.click(QStringLiteral("startButton"), QStringLiteral("SelectSequencePanel")));
    QVERIFY2(freed(enables), qPrintable(station.windowState()));
    result.tighteningId = 2;
    nutrunner.push(OpenProtocolController::resultFrame(result));
    const auto closed = [&] { return station.runDatabase(serial, sequenceId, QStringLiteral("O")); };
    const QJsonObject contents = waitForRecords(closed, results(2));
    const QJsonArray events = contents.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 2);
    const auto number = [&](int index) {
        return events.at(index).toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("eventCountNo"))
            .toVariant().toLongLong();
    };
    QVERIFY2(number(1) > number(0), qPrintable(QStringLiteral("%1 after %2").arg(number(1)).arg(number(0))));
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

QTEST_GUILESS_MAIN(TestStationProcess)
void TestStationProcess::aControllerAwayAtTheStartIsReachedOnceItListens()
{
    // The screwdriver's controller is switched on after the station: nothing listens on its port yet.
    Station station(QStringLiteral("ST-15"));
    station.controllerAway = true;
    QVERIFY(station.prepare(m_broker.port(), 0));
    const QString sequenceId = QStringLiteral("E2E15");
    QVERIFY(!station.saveSequence(sequenceId, { 1 }, false).isEmpty());
    QVERIFY(station.program.start());

    // The station tries the controller, fails, and says on the screen that it keeps trying.
    StationTest::WindowDriver &window = station.program.window();
    const QString deviceEntry = QStringLiteral("deviceEntry_") + station.ids.device.toString();
    const QString deviceName = QStringLiteral("Quendo1");
    const QString trying = deviceName + QStringLiteral(" - Workspace_trying_to_connect");
    QVERIFY2(window.waitForProperty(deviceEntry, QString(), QStringLiteral("toolTipText"), trying,
                 2 * StationTest::c_eventuallyMs),
        qPrintable(window.lastError()));
    const auto failedAttempts = [&] { return station.program.output().text().count(c_refusedAttempt); };
    QVERIFY2(waitUntil([&] { return failedAttempts() >= 2; }, 2 * StationTest::c_eventuallyMs),
        qPrintable(QStringLiteral("the station did not try the controller again:\n") + station.program.output().text()));
    QCOMPARE(window.property(deviceEntry, QString(), QStringLiteral("toolTipText")).toString(), trying);
    QCOMPARE(station.controller.peer().acceptedClients(), 0);

    // The controller listens: the station's next attempt reaches it, the screwdriver's "init" locks it.
    const int failedBefore = failedAttempts();
    QVERIFY(station.controller.start(station.controllerPort));
    QVERIFY2(window.waitForProperty(deviceEntry, QString(), QStringLiteral("toolTipText"), deviceName,
                 2 * StationTest::c_eventuallyMs),
        qPrintable(window.lastError() + QLatin1Char('\n') + station.program.output().text()));
    QVERIFY2(window.waitForProperty(deviceEntry, QString(), QStringLiteral("isConnected"), true),
        qPrintable(window.lastError()));
    QVERIFY2(waitUntil([&] { return !station.controller.writesTo(QuendoController::c_lockRegister).isEmpty(); }),
        "the screwdriver's init never reached the controller");
    QCOMPARE(station.controller.lockState(), 1);
    // Within one attempt of its coming: at most the one on its way as it came failed.
    QVERIFY2(failedAttempts() <= failedBefore + 1, qPrintable(station.program.output().text()));

    // A run frees the screwdriver on its program, and its tightening is stored.
    const QString serial = QStringLiteral("E2E-P-1501");
    QVERIFY(launchThroughTheWindow(station, sequenceId, serial));
    QVERIFY2(station.tightenWhenFreed(1, { 10.07, 175, true, 0 }) > 0, qPrintable(station.windowState()));
    const auto closed = [&] { return station.runDatabase(serial, sequenceId, QStringLiteral("O")); };
    const auto oneResult = [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 1;
    };
    const QJsonObject contents = waitForRecords(closed, oneResult);
    QVERIFY2(oneResult(contents), qPrintable(station.program.files().join(QLatin1Char('\n'))));
    QCOMPARE(contents.value(QStringLiteral("events")).toArray().at(0).toObject().value(QStringLiteral("data")).toObject()
                 .value(QStringLiteral("convertedTorque")).toInt(),
        1007);
    QVERIFY2(station.program.terminate(), qPrintable(station.program.output().text()));
}

#include "tst_station_process.moc"
