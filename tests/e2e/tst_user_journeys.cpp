// The main journeys of the station's users, each through the window of the
// built program on a virtual screen of 1920 × 1080 as a person takes it,
// and each checked on the screen and outside, where the plant reads the
// station: the run's results database (python3's sqlite3), its CSV file,
// its PDF report (pdftotext), the status registers (a libmodbus client) and
// the production events (mosquitto_sub on a mosquitto broker). The
// screwdriver is the Quendo controller's; each journey keeps the picture
// of its end under user-journeys/<journey>/ beside the test's build.
#include "modbus_clients.h"
#include <test_support/mqtt/mosquitto_broker.h>
#include "process_station.h"
#include <controller_simulation/quendo_controller.h>
#include "quendo_station_files.h"
#include "run_database.h"
#include "screen_walker.h"
#include "station_operator.h"
#include <station/shell/tests/process/x_server.h>

#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using ControllerSimulation::QuendoController;
using InfoServerTest::LibmodbusClient;
using InfoServerTest::ModbusAnswer;
using StationTest::MosquittoBroker;
using StationTest::MosquittoSubscriber;
using StationTest::ProcessStation;
using StationTest::ScreenWalker;
using StationTest::StationOperator;
using StationTest::StationUser;
using StationTest::WindowDriver;
using StationTest::XServer;
using StationTest::waitUntil;
namespace QuendoStation = StationTest::QuendoStation;

namespace {

const QString c_sequenceId = QStringLiteral("BRK1");
const QString c_sequenceName = QStringLiteral("Bracket");
// The same bracket, where a NOK screw holds the step until it is skipped or reworked.
const QString c_heldSequenceId = QStringLiteral("BRK2");

// An operator of the line, an expert operator (skip, continue, rework) and a methods engineer (no production).
const StationUser c_operator { QStringLiteral("Olga"), QStringLiteral("301"), QStringLiteral("O") };
const StationUser c_expert { QStringLiteral("Erin"), QStringLiteral("302"), QStringLiteral("ORSNZQ") };
const StationUser c_engineer { QStringLiteral("Mario"), QStringLiteral("303"), QStringLiteral("RMTQ") };

// What the controller reports: two good screws and a stripped one.
const QuendoController::Tightening c_screw1 { 10.12, 181, true, 0 };
const QuendoController::Tightening c_screw2 { 12.05, 95, true, 0 };
const QuendoController::Tightening c_stripped { 7.2, 95, false, 0 };

// The status registers: register 0 while a run goes, register 1 the last run's result.
constexpr int c_runningRegister = 0;
constexpr int c_lastRunRegister = 1;
constexpr int c_stepTypeRegister = 3;
constexpr quint16 c_running = 1;
constexpr quint16 c_lastRunOk = 2;
constexpr quint16 c_lastRunNok = 3;
constexpr quint16 c_userInputType = 1;

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! The comment of \a origin among a run database's comments; an empty object when there is none.
QJsonObject commentOf(const QJsonObject &run, const QString &origin)
{
    for (const QJsonValue &comment : run.value(QStringLiteral("comments")).toArray())
        if (comment.toObject().value(QStringLiteral("origin")).toString() == origin)
            return comment.toObject();
    return {};
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

/*!
 * One journey: the station program on a folder of its own, its Quendo
 * controller, the person at its window, the plant's clients, and the
 * pictures of what the person saw.
 */
class Journey
{
public:
    Journey(const QString &name, const QString &display, quint16 brokerPort)
        : m_name(name)
        , m_display(display)
        , m_brokerPort(brokerPort)
        , m_program(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)))
    {
        m_program.keepOutputOnFailure(QStringLiteral("journey-") + name);
    }

    bool prepare()
    {
        m_controller.setPreset(1, 10.0, 0);
        m_controller.setPreset(2, 12.0, 0);
        if (!m_controller.start())
            return false;
        ProcessStation::Setup setup;
        setup.name = QStringLiteral("ST-J");
        setup.users = StationTest::accessUsers({ c_operator, c_expert, c_engineer });
        setup.shippedData = true;
        setup.brokerPort = m_brokerPort;
        setup.rootTopic = rootTopic();
        setup.chainIds = { StationTest::ChainIds::create() };
        setup.chains = { QuendoStation::chain(m_controller.port(), QuendoController::deviceConfiguration()) };
        if (!m_program.prepare(setup))
            return false;
        m_program.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_program.setEnvironment(QStringLiteral("DISPLAY"), m_display);
        // A NOK screw does not hold the next one: the run goes to its end, where the NOK is commented.
        if (QuendoStation::saveBracketSequence(
                m_program.sequencesPath(), m_program.templatesPath(), c_sequenceId, c_sequenceName, true)
                .isEmpty()
            || QuendoStation::saveBracketSequence(
                m_program.sequencesPath(), m_program.templatesPath(), c_heldSequenceId, c_sequenceName, false)
                   .isEmpty())
            return false;
        m_events = std::make_unique<MosquittoSubscriber>(m_brokerPort, rootTopic() + QStringLiteral("/#"));
        return m_events->waitUntilSubscribed();
    }

    //! Starts the program; the person sees its window.
    bool start()
    {
        if (!m_program.start())
            return false;
        // One set of pictures for the whole journey, restarts included.
        if (!m_walker) {
            const QString folder = QDir(StationTest::buildPath(QStringLiteral(STATION_TEST_BUILD_FOLDER)))
                                       .filePath(QStringLiteral("user-journeys/") + m_name);
            m_walker = std::make_unique<ScreenWalker>(m_program.window(), folder);
        }
        return true;
    }

    //! Stops the program in order, as a restart of the station does, and starts it again.
    bool restart() { return m_program.terminate() && start(); }

    //! Writes the pictures' index and stops the program; false when it did not end well.
    bool finish()
    {
        const bool indexed = m_walker && m_walker->writeIndex();
        return m_program.terminate() && indexed;
    }

    StationOperator &person() { return m_person; }
    WindowDriver &window() { return m_program.window(); }
    ProcessStation &program() { return m_program; }
    QuendoController &controller() { return m_controller; }

    //! Keeps a picture of what the window shows now, as \a view.
    void look(const QString &view) { m_walker->look(view); }

    //! Clicks the first text seen that begins with \a text within the item \a area; false when none is seen.
    bool clickText(const QString &text, const QString &area, const QString &under = QString())
    {
        return m_walker->clickText(text, m_walker->itemRect(area, under));
    }

    //! Waits until the window shows a text that holds \a text.
    bool sees(const QString &text)
    {
        return waitUntil([&] {
            for (const StationTest::ScreenText &seen : m_walker->survey().seenTexts())
                if (seen.plainText().contains(text))
                    return true;
            return false;
        });
    }

    /*!
     * The lines of the message bar, opened as a person opens it to read
     * them all, and closed again.
     */
    QStringList messageBarLines()
    {
        const QString bar = QStringLiteral("messageBar");
        if (!window().click(bar) || !window().waitForProperty(bar, QString(), QStringLiteral("opened"), true))
            return { QStringLiteral("(the message bar does not open: %1)").arg(window().lastError()) };
        QStringList lines;
        for (const StationTest::ScreenText &seen : m_walker->survey().seenTexts())
            if (seen.path.contains(QLatin1String("messageList")))
                lines.append(seen.plainText());
        look(QStringLiteral("message bar opened"));
        window().click(bar);
        window().waitForProperty(bar, QString(), QStringLiteral("closed"), true);
        return lines;
    }

    //! From now on, only what the station asks of the screwdriver from here counts for tighten() and freedOn().
    void watchScrewdriver() { m_requestsSeen = m_controller.peer().requests().size(); }

    //! Chooses the bracket's sequence and types \a serial: the run starts.
    /*!
     * Chooses \a sequenceId and types \a serial again, as a person does to
     * take a kept run up: true once the panel offers to continue it.
     */
    bool offerContinue(const QString &sequenceId, const QString &serial)
    {
        return m_person.chooseSequence(sequenceId)
            && window().type(QStringLiteral("serialField"), QStringLiteral("SelectSequencePanel"), serial)
            && window().waitForProperty(
                QStringLiteral("selectSequenceContent"), QString(), QStringLiteral("continueSequence"), true);
    }

    //! Takes the offered Continue: true once the production page shows the run again.
    bool takeContinue()
    {
        watchScrewdriver();
        return window().click(QStringLiteral("startButton"), QStringLiteral("SelectSequencePanel"))
            && m_person.waitForProductionPage();
    }

    bool launch(const QString &serial)
    {
        watchScrewdriver();
        return m_person.launch(c_sequenceId, serial);
    }

    //! Waits until the station frees the screwdriver on \a program, then tightens with \a result.
    bool tighten(int program, const QuendoController::Tightening &result)
    {
        int next = -1;
        if (!waitUntil([&] { return (next = m_controller.readyToTighten(m_requestsSeen, program)) >= 0; },
                2 * StationTest::c_eventuallyMs))
            return false;
        m_requestsSeen = next;
        return m_controller.tighten(result) > 0;
    }

    //! Whether the screwdriver was freed on \a program since the last tightening (no wait).
    bool freedOn(int program) const { return m_controller.readyToTighten(m_requestsSeen, program) >= 0; }

    //! Answers the input step with the frame number \a frame, once it asks.
    bool answerFrame(const QString &frame)
    {
        return window().waitForItem(QStringLiteral("userInputField"), QStringLiteral("ProductionPage"))
            && window().type(QStringLiteral("userInputField"), QStringLiteral("ProductionPage"), frame)
            && window().key(QStringLiteral("Return"));
    }

    //! The state the run's information tile shows ("inProgress", "success", "failure" …).
    QString runState()
    {
        return window().property(QStringLiteral("ProdTileInfos"), QString(), QStringLiteral("state")).toString();
    }

    //! Waits until the production page is gone and the menu or the production choice is back.
    bool waitForRunLeft()
    {
        return waitUntil([&] {
            return !m_person.shown(QStringLiteral("ProductionPage")) && !m_person.stackBusy()
                && (m_person.onMenu() || m_person.shown(QStringLiteral("SelectSequencePanel")));
        });
    }

    //! Waits until the station's notice tells the verdict \a kind ("success", "error") of the run of \a serial.
    bool waitForVerdict(const QString &kind, const QString &serial)
    {
        const QString notifier = QStringLiteral("globalNotifier");
        return waitUntil([&] {
            return window().property(notifier, QString(), QStringLiteral("isOpen")).toBool()
                && window().property(notifier, QString(), QStringLiteral("kind")).toString() == kind
                && window().property(notifier, QString(), QStringLiteral("message")).toString().contains(serial);
        });
    }

    /*!
     * Waits until the page the operator came back to (the menu, or the
     * production choice the station opened) shows the last run's verdict
     * \a headline; its text \a part ("runVerdictLastResult",
     * "runVerdictDetails") then, or the headline seen when it never showed.
     */
    QString verdict(const QString &headline, const QString &part = QStringLiteral("runVerdictHeadline"))
    {
        QString shownBanner;
        const bool seen = waitUntil([&] {
            for (const QString &banner : { QStringLiteral("tilesRunVerdict"), QStringLiteral("selectionRunVerdict") }) {
                if (m_person.shown(banner)
                    && window().property(QStringLiteral("runVerdictHeadline"), banner, QStringLiteral("text")).toString()
                        == headline) {
                    shownBanner = banner;
                    return true;
                }
            }
            return false;
        });
        if (!seen)
            return QStringLiteral("(no verdict \"%1\": %2)")
                .arg(headline, window().property(QStringLiteral("runVerdictHeadline"), QStringLiteral("tilesRunVerdict"),
                                   QStringLiteral("text")).toString());
        return window().property(part, shownBanner, QStringLiteral("text")).toString();
    }

    //! Waits until the NOK comment is asked of the operator.
    bool waitForNokComment()
    {
        return m_person.waitOpened(QStringLiteral("productionPagePopup"))
            && window().waitForItem(QStringLiteral("nokCommentField"), QStringLiteral("NokCommentPannel"));
    }

    //! Types the NOK comment \a comment and sends it with Continue.
    bool giveNokComment(const QString &comment)
    {
        return window().type(QStringLiteral("nokCommentField"), QStringLiteral("NokCommentPannel"), comment)
            && window().click(QStringLiteral("continueButton"), QStringLiteral("NokCommentPannel"));
    }

    //! The run's results database of \a serial, with the status letter \a status once closed.
    QString runDatabase(const QString &serial, const QString &status = QStringLiteral("*"),
        const QString &sequenceId = c_sequenceId)
    {
        return StationTest::firstMatching(
            m_program.files(), QStringLiteral("%1_%2_*_%3.sqlite").arg(serial, sequenceId, status));
    }

    //! What the run's database of \a serial with \a status holds once \a done says so.
    QJsonObject runRecords(const QString &serial, const QString &status, const std::function<bool(const QJsonObject &)> &done,
        const QString &sequenceId = c_sequenceId)
    {
        return StationTest::waitForRunRecords(
            [&] { return runDatabase(serial, status, sequenceId); }, done, 2 * StationTest::c_eventuallyMs);
    }

    //! Waits for the file of \a serial named by \a pattern (after the serial number); empty when none came.
    QString waitForFile(const QString &serial, const QString &pattern)
    {
        QString found;
        waitUntil([&] { return !(found = StationTest::firstMatching(m_program.files(), serial + pattern)).isEmpty(); },
            2 * StationTest::c_eventuallyMs);
        return found;
    }

    //! The files of \a serial named by \a pattern (after the serial number) now.
    QStringList filesOf(const QString &serial, const QString &pattern)
    {
        const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(serial + pattern));
        QStringList found;
        for (const QString &file : m_program.files())
            if (expression.match(QFileInfo(file).fileName()).hasMatch())
                found.append(file);
        return found;
    }

    //! The status register \a address as a libmodbus client reads it; -1 when it cannot be read.
    int statusRegister(int address)
    {
        LibmodbusClient client(m_program.modbusPort());
        if (!client.connectToServer())
            return -1;
        const ModbusAnswer answer = client.readHoldingRegisters(address, 1);
        return answer.ok && answer.values.size() == 1 ? answer.values.at(0) : -1;
    }

    bool waitForRegister(int address, int value)
    {
        return waitUntil([&] { return statusRegister(address) == value; });
    }

    /*!
     * The sequence status the station published at the end of the run of
     * \a serial ("sequence_progress" DONE or STOPPED); empty until then.
     */
    QJsonObject sequenceEnd(const QString &serial, int skip = 0)
    {
        const QList<MosquittoSubscriber::Message> messages = m_events->messages();
        for (const MosquittoSubscriber::Message &message : messages) {
            if (!message.topic.endsWith(QLatin1String("/STATUS/SEQUENCE")))
                continue;
            const QJsonObject payload
                = QJsonDocument::fromJson(message.payload).object().value(QStringLiteral("payload")).toObject();
            if (payload.value(QStringLiteral("serial_no")).toString() == serial
                && payload.value(QStringLiteral("sequence_progress")).toString() != QLatin1String("PENDING") && skip-- == 0)
                return payload;
        }
        return {};
    }

    QJsonObject waitForSequenceEnd(const QString &serial, int skip = 0)
    {
        QJsonObject end;
        waitUntil([&] { return !(end = sequenceEnd(serial, skip)).isEmpty(); });
        return end;
    }

    QString eventsOutput() const { return m_events->output(); }

    //! What went wrong at the window, and what the program said, for messages.
    QString why()
    {
        // The errors first: asking the window for the run's state replaces its last one.
        const QString errors = m_person.lastError() + QStringLiteral(" | ") + window().lastError();
        return QStringLiteral("%1 | run state %2 | program output:\n%3")
            .arg(errors, runState(), m_program.output().text().right(3000));
    }

private:
    QString rootTopic() const { return QStringLiteral("plant/line-j/") + m_name; }

    QString m_name;
    QString m_display;
    quint16 m_brokerPort;
    ProcessStation m_program;
    StationOperator m_person { m_program.window() };
    QuendoController m_controller;
    std::unique_ptr<ScreenWalker> m_walker;
    std::unique_ptr<MosquittoSubscriber> m_events;
    int m_requestsSeen = 0;
};

} // namespace

class TestUserJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void anOkRun();
    void aNokRunWithItsComment();
    void aNokRunReworkedToOk();
    void aSkippedStepWithItsComment();
    void aRunInterruptedByARestartContinues();
    void aFailedScrewSkippedAfterARestart();
    void anOperatorWithoutTheRightIsRefused();

private:
    //! A run of \a serial whose first screw strips, closed with the operator's NOK comment \a comment.
    bool runNokProduct(Journey &journey, const QString &serial, const QString &comment);

    XServer m_server;
    MosquittoBroker m_broker;
};

void TestUserJourneys::initTestCase()
{
    // The report shows each result's values, as a plant's template does.
    StationTest::setReportTemplateSource(StationTest::valuesReportTemplate());
    QVERIFY2(m_server.start(1920, 1080), qPrintable(m_server.errors()));
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
}

void TestUserJourneys::cleanupTestCase()
{
    m_broker.stop();
    StationTest::setReportTemplateSource(QString());
}

bool TestUserJourneys::runNokProduct(Journey &journey, const QString &serial, const QString &comment)
{
    if (!journey.launch(serial) || !journey.tighten(1, c_stripped) || !journey.tighten(2, c_screw2)
        || !journey.answerFrame(QStringLiteral("F-2001"))) {
        qWarning().noquote() << "the NOK run does not go:" << journey.why();
        return false;
    }
    if (!journey.waitForNokComment()) {
        journey.look(QStringLiteral("NOK run without its comment"));
        qWarning().noquote() << "no NOK comment is asked:" << journey.why();
        return false;
    }
    return journey.giveNokComment(comment) && journey.waitForRunLeft();
}

void TestUserJourneys::anOkRun()
{
    Journey journey(QStringLiteral("ok-run"), m_server.display(), m_broker.port());
    QVERIFY(journey.prepare());
    QVERIFY(journey.start());
    const QString serial = QStringLiteral("BRK-0101");

    QVERIFY2(journey.person().logIn(c_operator.number, c_operator.name), qPrintable(journey.why()));
    QVERIFY2(journey.launch(serial), qPrintable(journey.why()));
    // The page names the product; the plant reads a run going on.
    QCOMPARE(journey.window().property(QStringLiteral("serialNumber"), QStringLiteral("ProdTileInfos"), QStringLiteral("text")).toString(),
        serial);
    QVERIFY(journey.waitForRegister(c_runningRegister, c_running));

    QVERIFY2(journey.tighten(1, c_screw1), qPrintable(journey.why()));
    // The first screw's result stands on its line of the actions list.
    QVERIFY2(journey.sees(QStringLiteral("10.12")), qPrintable(journey.why()));
    QVERIFY2(journey.tighten(2, c_screw2), qPrintable(journey.why()));
    QVERIFY2(journey.window().waitForItem(QStringLiteral("userInputField"), QStringLiteral("ProductionPage")),
        qPrintable(journey.why()));
    QVERIFY(journey.waitForRegister(c_stepTypeRegister, c_userInputType));
    QVERIFY(journey.answerFrame(QStringLiteral("F-1234")));

    // The page gives way to the next product, the run's verdict over it,
    // and on the page the operator comes back to it stays, with the last screw.
    QVERIFY2(journey.waitForRunLeft(), qPrintable(journey.why()));
    const bool verdictShown = journey.waitForVerdict(QStringLiteral("success"), serial);
    journey.look(QStringLiteral("OK run end"));
    const QString lastResult = journey.verdict(serial + QStringLiteral(": the run ended OK"), QStringLiteral("runVerdictLastResult"));
    QVERIFY2(lastResult.startsWith(QStringLiteral("Last result, Screw-2: ")) && lastResult.contains(QStringLiteral("12.05")),
        qPrintable(lastResult));

    // Outside: the database closed OK with both screws and the frame number.
    const QJsonObject run = journey.runRecords(serial, QStringLiteral("O"), [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("steps")).toArray().size() == 2;
    });
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(run.value(QStringLiteral("steps")).toArray(), QJsonArray({ QStringLiteral("OK"), QStringLiteral("OK") }));
    const QJsonArray events = run.value(QStringLiteral("events")).toArray();
    QVERIFY2(events.size() >= 2, qPrintable(compact(run)));
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt(), 1012);
    QCOMPARE(events.at(1).toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt(), 1205);
    QVERIFY2(run.value(QStringLiteral("comments")).toArray().isEmpty(), qPrintable(compact(run)));

    const QString csv = journey.waitForFile(serial, QStringLiteral("*.csv"));
    QVERIFY(!csv.isEmpty());
    const QList<QMap<QString, QString>> rows = StationTest::csvRows(fileContents(csv));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).value(QStringLiteral("convertedTorque")), QStringLiteral("1012"));
    QCOMPARE(rows.at(0).value(QStringLiteral("user_id")), c_operator.name);
    QCOMPARE(rows.at(1).value(QStringLiteral("convertedTorque")), QStringLiteral("1205"));
    QCOMPARE(rows.at(2).value(QStringLiteral("userInput")), QStringLiteral("F-1234"));

    const QString report = journey.waitForFile(serial, QStringLiteral("*.pdf"));
    QVERIFY(!report.isEmpty());
    const QString reportText = StationTest::pdfText(report).simplified();
    for (const QString &line : { QStringLiteral("Status DONE"), QStringLiteral("Action Screw-1"),
             QStringLiteral("convertedTorque: 1012"), QStringLiteral("convertedTorque: 1205") })
        QVERIFY2(reportText.contains(line), qPrintable(reportText));

    QVERIFY(journey.waitForRegister(c_lastRunRegister, c_lastRunOk));
    QCOMPARE(journey.statusRegister(c_runningRegister), 0);
    const QJsonObject end = journey.waitForSequenceEnd(serial);
    QCOMPARE(end.value(QStringLiteral("sequence_progress")).toString(), QStringLiteral("DONE"));
    QCOMPARE(end.value(QStringLiteral("sequence_status")).toString(), QStringLiteral("OK"));
    QCOMPARE(end.value(QStringLiteral("user_logged")).toString(), c_operator.name);

    // The station ran its services and its controller all along: the
    // operator's message bar holds none of the developers' lines they log.
    const QStringList barLines = journey.messageBarLines();
    for (const QString &line : barLines)
        for (const QString &developerText : { QStringLiteral("QUuid("), QStringLiteral("[-- <<"),
                 QStringLiteral("DMqttService"), QStringLiteral("DTracesManager:"), QStringLiteral("(the message bar") })
            QVERIFY2(!line.contains(developerText), qPrintable(barLines.join(QLatin1Char('\n'))));

    QVERIFY2(journey.finish(), qPrintable(journey.why()));
    // Checked last, so that a run whose verdict did not show is still checked outside.
    QVERIFY2(verdictShown, "the run's verdict is not shown");
}

void TestUserJourneys::aNokRunWithItsComment()
{
    Journey journey(QStringLiteral("nok-run"), m_server.display(), m_broker.port());
    QVERIFY(journey.prepare());
    QVERIFY(journey.start());
    const QString serial = QStringLiteral("BRK-0201");

    QVERIFY2(journey.person().logIn(c_operator.number, c_operator.name), qPrintable(journey.why()));
    QVERIFY2(journey.launch(serial), qPrintable(journey.why()));
    // The first screw strips; the step goes on to the second, and the input step follows.
    QVERIFY2(journey.tighten(1, c_stripped), qPrintable(journey.why()));
    QVERIFY2(journey.tighten(2, c_screw2), qPrintable(journey.why()));
    QVERIFY2(journey.answerFrame(QStringLiteral("F-2001")), qPrintable(journey.why()));

    // The run ended not OK: the operator is asked why, and the report waits for the answer.
    const bool asked = journey.waitForNokComment();
    journey.look(QStringLiteral("NOK comment asked"));
    QVERIFY2(asked, qPrintable(QStringLiteral("no NOK comment is asked: ") + journey.why()));
    QCOMPARE(journey.runState(), QStringLiteral("failure"));
    QVERIFY(journey.waitForRegister(c_lastRunRegister, c_lastRunNok));
    QVERIFY2(journey.filesOf(serial, QStringLiteral("*.pdf")).isEmpty(), qPrintable(journey.program().files().join(QLatin1Char('\n'))));
    QVERIFY(journey.giveNokComment(QStringLiteral("Screw 1 stripped")));
    QVERIFY2(journey.waitForRunLeft(), qPrintable(journey.why()));
    const QString nokVerdict = journey.verdict(serial + QStringLiteral(": the run ended not OK"));
    journey.look(QStringLiteral("NOK run end"));
    QCOMPARE(nokVerdict, serial + QStringLiteral(": the run ended not OK"));

    // Outside: the database closed not OK, holding the stripped screw and the comment.
    const QJsonObject run = journey.runRecords(serial, QStringLiteral("K"), [](const QJsonObject &contents) {
        return !commentOf(contents, QStringLiteral("NOK SEQUENCE")).isEmpty();
    });
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonObject comment = commentOf(run, QStringLiteral("NOK SEQUENCE"));
    QCOMPARE(comment.value(QStringLiteral("comment")).toString(), QStringLiteral("Screw 1 stripped"));
    QCOMPARE(comment.value(QStringLiteral("user")).toString(), c_operator.name);
    QCOMPARE(run.value(QStringLiteral("steps")).toArray().at(0).toString(), QStringLiteral("NOK"));
    const QJsonArray events = run.value(QStringLiteral("events")).toArray();
    QVERIFY2(events.size() >= 2, qPrintable(compact(run)));
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("NOK"));
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("convertedTorque")).toInt(), 720);
    QCOMPARE(events.at(1).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("OK"));

    const QString csv = journey.waitForFile(serial, QStringLiteral("*.csv"));
    QVERIFY(!csv.isEmpty());
    const QList<QMap<QString, QString>> rows = StationTest::csvRows(fileContents(csv));
    QVERIFY(rows.size() >= 2);
    QCOMPARE(rows.at(0).value(QStringLiteral("convertedTorque")), QStringLiteral("720"));
    const QString report = journey.waitForFile(serial, QStringLiteral("*.pdf"));
    QVERIFY(!report.isEmpty());
    const QString reportText = StationTest::pdfText(report).simplified();
    QVERIFY2(reportText.contains(QStringLiteral("convertedTorque: 720")), qPrintable(reportText));
    QVERIFY2(!reportText.contains(QStringLiteral("Status DONE")), qPrintable(reportText));

    QCOMPARE(journey.statusRegister(c_runningRegister), 0);
    const QJsonObject end = journey.waitForSequenceEnd(serial);
    QCOMPARE(end.value(QStringLiteral("sequence_progress")).toString(), QStringLiteral("DONE"));
    QCOMPARE(end.value(QStringLiteral("sequence_status")).toString(), QStringLiteral("NOK"));

    QVERIFY2(journey.finish(), qPrintable(journey.why()));
}

void TestUserJourneys::aNokRunReworkedToOk()
{
    Journey journey(QStringLiteral("rework"), m_server.display(), m_broker.port());
    QVERIFY(journey.prepare());
    QVERIFY(journey.start());
    const QString serial = QStringLiteral("BRK-0301");
    QVERIFY2(journey.person().logIn(c_expert.number, c_expert.name), qPrintable(journey.why()));
    QVERIFY(runNokProduct(journey, serial, QStringLiteral("Screw 1 stripped")));
    // The run's database is renamed for its verdict once the run has closed,
    // which a loaded station may do after its screen has left the run.
    QString failed;
    QVERIFY2(waitUntil([&] { return !(failed = QFileInfo(journey.runDatabase(serial, QStringLiteral("K"))).fileName()).isEmpty(); }),
        qPrintable(journey.why()));
    QVERIFY(!journey.waitForFile(serial, QStringLiteral("*.pdf")).isEmpty());

    // The rework tile: the sequence, the failed run, the repair comment, the steps.
    StationOperator &person = journey.person();
    WindowDriver &window = journey.window();
    const QString panel = QStringLiteral("SelectSequenceReworkPanel");
    const auto reworkState = [&](const QString &wanted) {
        return window.waitForProperty(QStringLiteral("reworkBackend"), QString(), QStringLiteral("guiState"), wanted);
    };
    // Back on the menu (from the production choice, when the station opened it again).
    if (person.shown(QStringLiteral("SelectSequencePanel")))
        window.key(QStringLiteral("Escape"));
    QVERIFY(waitUntil([&] { return person.onMenu(); }));
    QVERIFY(window.click(QStringLiteral("tile_sequenceRework"), QStringLiteral("MainPage")));
    QVERIFY(person.waitOpened(QStringLiteral("tilePopup")));
    QVERIFY2(reworkState(QStringLiteral("SequenceSelection")), qPrintable(journey.why()));
    QVERIFY(journey.clickText(c_sequenceId, QStringLiteral("sequenceList"), panel));
    QVERIFY(window.click(QStringLiteral("validateButton"), panel));
    QVERIFY2(reworkState(QStringLiteral("ResultsSelection")), qPrintable(journey.why()));
    QVERIFY2(journey.clickText(serial, QStringLiteral("resultsList"), panel), qPrintable(journey.why()));
    QVERIFY(window.click(QStringLiteral("validateButton"), panel));
    QVERIFY2(reworkState(QStringLiteral("CommentEntry")), qPrintable(journey.why()));
    journey.look(QStringLiteral("rework comment"));
    QVERIFY2(window.type(QStringLiteral("textEditor"), QStringLiteral("commentArea"), QStringLiteral("Screw 1 replaced")),
        qPrintable(journey.why()));
    QVERIFY(window.waitForProperty(QStringLiteral("validateButton"), panel, QStringLiteral("enabled"), true));
    QVERIFY(window.click(QStringLiteral("validateButton"), panel));
    // The failed step comes chosen: Continue takes it at once.
    const bool stepsShown = reworkState(QStringLiteral("StepsSelection"));
    journey.look(QStringLiteral("rework steps"));
    QVERIFY2(stepsShown, qPrintable(journey.why()));
    QVERIFY2(window.waitForProperty(QStringLiteral("validateButton"), panel, QStringLiteral("enabled"), true),
        "the failed step is not chosen for the rework");
    QVERIFY(window.click(QStringLiteral("validateButton"), panel));

    // The rework runs in its red frame, without skip: the stripped screw is done again.
    QVERIFY2(person.waitForProductionPage(), qPrintable(journey.why()));
    QVERIFY(window.waitForProperty(QStringLiteral("reworkFrame"), QString(), QStringLiteral("visible"), true));
    QVERIFY(!person.shown(QStringLiteral("skipButton"), QStringLiteral("ProdTileInfos")));
    journey.look(QStringLiteral("rework run"));
    // The expert picks the stripped screw on the actions list: the screwdriver is freed on its program.
    QVERIFY2(window.click(QStringLiteral("actionItem_0"), QStringLiteral("prodActionsList")), qPrintable(journey.why()));
    const bool freed = waitUntil([&] { return journey.freedOn(1); }, 2 * StationTest::c_eventuallyMs);
    QVERIFY2(freed, qPrintable(QStringLiteral("the screwdriver is not freed for the screw to rework: ") + journey.why()));
    QVERIFY2(journey.tighten(1, c_screw1), qPrintable(journey.why()));
    journey.look(QStringLiteral("rework screw done"));
    // The last step to rework: its button finishes the rework.
    QVERIFY2(window.waitForItem(QStringLiteral("sequenceReworkButton")), qPrintable(journey.why()));
    QVERIFY(window.click(QStringLiteral("sequenceReworkButton")));
    QVERIFY2(journey.waitForRunLeft(), qPrintable(journey.why()));
    QVERIFY(!window.property(QStringLiteral("reworkFrame"), QString(), QStringLiteral("visible")).toBool());
    QVERIFY2(journey.waitForVerdict(QStringLiteral("success"), serial), "the rework's verdict is not shown");
    const QString reworkVerdict = journey.verdict(serial + QStringLiteral(": the rework ended OK"));
    journey.look(QStringLiteral("rework end"));
    QCOMPARE(reworkVerdict, serial + QStringLiteral(": the rework ended OK"));

    // Outside: the run is done OK now, its old failed files gone, both comments kept.
    const QJsonObject run = journey.runRecords(serial, QStringLiteral("O"), [](const QJsonObject &contents) {
        return !commentOf(contents, QStringLiteral("REPAIR SEQUENCE")).isEmpty();
    });
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QCOMPARE(commentOf(run, QStringLiteral("REPAIR SEQUENCE")).value(QStringLiteral("comment")).toString(),
        QStringLiteral("Screw 1 replaced"));
    QCOMPARE(commentOf(run, QStringLiteral("REPAIR SEQUENCE")).value(QStringLiteral("user")).toString(), c_expert.name);
    QCOMPARE(commentOf(run, QStringLiteral("NOK SEQUENCE")).value(QStringLiteral("comment")).toString(),
        QStringLiteral("Screw 1 stripped"));
    bool reworked = false;
    for (const QJsonValue &event : run.value(QStringLiteral("events")).toArray()) {
        const QJsonObject data = event.toObject().value(QStringLiteral("data")).toObject();
        reworked = reworked
            || (event.toObject().value(QStringLiteral("status")).toString() == QLatin1String("OK")
                && data.value(QStringLiteral("convertedTorque")).toInt() == 1012);
    }
    QVERIFY2(reworked, qPrintable(compact(run)));
    QVERIFY(waitUntil([&] { return journey.runDatabase(serial, QStringLiteral("K")).isEmpty(); }));
    // The run's report, made again: the reworked screw and the run done.
    const QString report = journey.waitForFile(serial, QStringLiteral("*.pdf"));
    QVERIFY2(!report.isEmpty(), qPrintable(journey.filesOf(serial, QStringLiteral("*")).join(QLatin1Char('\n'))));
    QString reportText;
    QVERIFY2(waitUntil([&] {
        reportText = StationTest::pdfText(report).simplified();
        return reportText.contains(QStringLiteral("convertedTorque: 1012"));
    }),
        qPrintable(reportText));
    QVERIFY2(reportText.contains(QStringLiteral("Status DONE")), qPrintable(reportText));
    QCOMPARE(journey.filesOf(serial, QStringLiteral("*.pdf")).size(), 1);
    QVERIFY(waitUntil([&] { return journey.filesOf(serial, QStringLiteral("*.csv")).size() == 1; }));
    const QString csv = journey.filesOf(serial, QStringLiteral("*.csv")).value(0);
    bool reworkedRow = false;
    for (const auto &row : StationTest::csvRows(fileContents(csv)))
        reworkedRow = reworkedRow || row.value(QStringLiteral("convertedTorque")) == QLatin1String("1012");
    QVERIFY2(reworkedRow, qPrintable(QString::fromUtf8(fileContents(csv))));

    QVERIFY(journey.waitForRegister(c_lastRunRegister, c_lastRunOk));
    const QJsonObject end = journey.waitForSequenceEnd(serial, 1);
    QCOMPARE(end.value(QStringLiteral("sequence_status")).toString(), QStringLiteral("OK"));

    QVERIFY2(journey.finish(), qPrintable(journey.why()));
}

void TestUserJourneys::aSkippedStepWithItsComment()
{
    Journey journey(QStringLiteral("skip"), m_server.display(), m_broker.port());
    QVERIFY(journey.prepare());
    QVERIFY(journey.start());
    const QString serial = QStringLiteral("BRK-0401");
    StationOperator &person = journey.person();
    WindowDriver &window = journey.window();

    QVERIFY2(person.logIn(c_expert.number, c_expert.name), qPrintable(journey.why()));
    QVERIFY2(journey.launch(serial), qPrintable(journey.why()));
    // No screw at hand: the expert skips the screwing step and says why.
    QVERIFY2(waitUntil([&] { return journey.freedOn(1); }), qPrintable(journey.why()));
    QVERIFY(window.click(QStringLiteral("skipButton"), QStringLiteral("ProdTileInfos")));
    QVERIFY(person.waitOpened(QStringLiteral("productionPagePopup")));
    const QString panel = QStringLiteral("SelectSkipPannel");
    QVERIFY(window.waitForItem(QStringLiteral("skipCommentComboBox"), panel));
    QVERIFY2(window.type(QStringLiteral("comboBoxText"), QStringLiteral("skipCommentComboBox"), QStringLiteral("No screws at hand")),
        qPrintable(journey.why()));
    QVERIFY(window.click(QStringLiteral("skipTypeComboBox"), panel));
    QVERIFY2(journey.clickText(QStringLiteral("Current step"), QStringLiteral("RootPage")), qPrintable(journey.why()));
    QVERIFY(window.waitForProperty(QStringLiteral("SelectSkipPannel"), QString(), QStringLiteral("selectedType"), 1));
    journey.look(QStringLiteral("skip choice"));
    QVERIFY(window.click(QStringLiteral("skipButton"), panel));
    QVERIFY(person.waitOpened(QStringLiteral("productionPagePopup"), false));

    // The run goes on to the input step; skipped, the screwing counts as not done.
    QVERIFY2(journey.answerFrame(QStringLiteral("F-4001")), qPrintable(journey.why()));
    const bool asked = journey.waitForNokComment();
    journey.look(QStringLiteral("skipped run NOK comment"));
    QVERIFY2(asked, qPrintable(QStringLiteral("no NOK comment is asked: ") + journey.why()));
    QVERIFY(journey.giveNokComment(QStringLiteral("Sent to the repair bench")));
    QVERIFY2(journey.waitForRunLeft(), qPrintable(journey.why()));
    const QString skipVerdict = journey.verdict(serial + QStringLiteral(": the run ended not OK"), QStringLiteral("runVerdictDetails"));
    journey.look(QStringLiteral("skipped run end"));
    QVERIFY2(skipVerdict.startsWith(QStringLiteral("Skipped: 1 · ")), qPrintable(skipVerdict));

    // Outside: the skipped step with its comment, and no tightening.
    const QJsonObject run = journey.runRecords(serial, QStringLiteral("K"), [](const QJsonObject &contents) {
        return !commentOf(contents, QStringLiteral("NOK SEQUENCE")).isEmpty();
    });
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    const QJsonObject skip = commentOf(run, QStringLiteral("SKIP STEP"));
    QCOMPARE(skip.value(QStringLiteral("comment")).toString(), QStringLiteral("No screws at hand"));
    QCOMPARE(skip.value(QStringLiteral("user")).toString(), c_expert.name);
    QCOMPARE(run.value(QStringLiteral("steps")).toArray(), QJsonArray({ QStringLiteral("NOK"), QStringLiteral("OK") }));
    for (const QJsonValue &event : run.value(QStringLiteral("events")).toArray())
        QVERIFY2(event.toObject().value(QStringLiteral("status")).toString() != QLatin1String("OK")
                || !event.toObject().value(QStringLiteral("data")).toObject().contains(QStringLiteral("convertedTorque")),
            qPrintable(compact(run)));
    QVERIFY(!journey.waitForFile(serial, QStringLiteral("*.pdf")).isEmpty());
    const QString csv = journey.waitForFile(serial, QStringLiteral("*.csv"));
    QVERIFY(!csv.isEmpty());
    const QList<QMap<QString, QString>> rows = StationTest::csvRows(fileContents(csv));
    QVERIFY2(!rows.isEmpty() && rows.constLast().value(QStringLiteral("userInput")) == QLatin1String("F-4001"),
        qPrintable(QString::fromUtf8(fileContents(csv))));
    for (const auto &row : rows)
        QVERIFY2(row.value(QStringLiteral("convertedTorque")).isEmpty(), qPrintable(QString::fromUtf8(fileContents(csv))));
    QVERIFY(journey.waitForRegister(c_lastRunRegister, c_lastRunNok));
    QCOMPARE(journey.waitForSequenceEnd(serial).value(QStringLiteral("sequence_status")).toString(), QStringLiteral("NOK"));

    QVERIFY2(journey.finish(), qPrintable(journey.why()));
}

void TestUserJourneys::aRunInterruptedByARestartContinues()
{
    Journey journey(QStringLiteral("restart"), m_server.display(), m_broker.port());
    QVERIFY(journey.prepare());
    QVERIFY(journey.start());
    const QString serial = QStringLiteral("BRK-0501");
    StationOperator &person = journey.person();
    WindowDriver &window = journey.window();

    QVERIFY2(person.logIn(c_expert.number, c_expert.name), qPrintable(journey.why()));
    QVERIFY2(journey.launch(serial), qPrintable(journey.why()));
    QVERIFY2(journey.tighten(1, c_screw1), qPrintable(journey.why()));
    journey.look(QStringLiteral("run before the restart"));
    const QJsonObject before = journey.runRecords(serial, QStringLiteral("P"), [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("events")).toArray().size() == 1;
    });
    QCOMPARE(before.value(QStringLiteral("events")).toArray().size(), 1);

    // The station restarts in the middle of the product.
    QVERIFY2(journey.restart(), qPrintable(journey.why()));
    QVERIFY(journey.controller().lockState() != 0 && !journey.controller().fasteningAllowed());
    QVERIFY2(person.logIn(c_expert.number, c_expert.name), qPrintable(journey.why()));
    // The product's number, typed again: the panel offers to continue it.
    QVERIFY2(journey.offerContinue(c_sequenceId, serial), qPrintable(journey.why()));
    QVERIFY2(journey.sees(QStringLiteral("Continue")), qPrintable(journey.why()));
    journey.look(QStringLiteral("continue offered"));
    QVERIFY2(journey.takeContinue(), qPrintable(journey.why()));

    // Only the second screw is asked; the first stands done on the page.
    QVERIFY2(waitUntil([&] { return journey.freedOn(2); }, 2 * StationTest::c_eventuallyMs), qPrintable(journey.why()));
    QVERIFY(!journey.freedOn(1));
    // The run's time runs again.
    QVERIFY2(waitUntil([&] {
        return window.property(QStringLiteral("chronoText"), QStringLiteral("ProdTileInfos"), QStringLiteral("text")).toString()
            != QLatin1String("00:00:00");
    }),
        "the continued run's time does not run");
    journey.look(QStringLiteral("continued run"));
    QVERIFY2(journey.sees(QStringLiteral("10.12")), qPrintable(journey.why()));
    QVERIFY2(journey.tighten(2, c_screw2), qPrintable(journey.why()));
    QVERIFY2(journey.answerFrame(QStringLiteral("F-5001")), qPrintable(journey.why()));
    QVERIFY2(journey.waitForRunLeft(), qPrintable(journey.why()));
    journey.look(QStringLiteral("continued run end"));

    const QJsonObject run = journey.runRecords(serial, QStringLiteral("O"), [](const QJsonObject &contents) {
        return contents.value(QStringLiteral("steps")).toArray().size() >= 2;
    });
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    QList<int> torques;
    for (const QJsonValue &event : run.value(QStringLiteral("events")).toArray()) {
        const QJsonObject data = event.toObject().value(QStringLiteral("data")).toObject();
        if (data.contains(QStringLiteral("convertedTorque")))
            torques.append(data.value(QStringLiteral("convertedTorque")).toInt());
    }
    QCOMPARE(torques, QList<int>({ 1012, 1205 }));
    const QString csv = journey.waitForFile(serial, QStringLiteral("*.csv"));
    QVERIFY(!csv.isEmpty());
    const QList<QMap<QString, QString>> rows = StationTest::csvRows(fileContents(csv));
    QVERIFY(rows.size() >= 2);
    QCOMPARE(rows.at(0).value(QStringLiteral("convertedTorque")), QStringLiteral("1012"));
    QCOMPARE(rows.at(1).value(QStringLiteral("convertedTorque")), QStringLiteral("1205"));
    const QString report = journey.waitForFile(serial, QStringLiteral("*.pdf"));
    QVERIFY(!report.isEmpty());
    QVERIFY(StationTest::pdfText(report).simplified().contains(QStringLiteral("Status DONE")));
    QVERIFY(journey.waitForRegister(c_lastRunRegister, c_lastRunOk));
    QCOMPARE(journey.waitForSequenceEnd(serial).value(QStringLiteral("sequence_status")).toString(), QStringLiteral("OK"));

    QVERIFY2(journey.finish(), qPrintable(journey.why()));
}

// The stripped screw holds the step; the station restarts; the expert
// continues the run and skips the screw: the screen says it was skipped,
// not the stripped result, and the run goes on to the second screw.
void TestUserJourneys::aFailedScrewSkippedAfterARestart()
{
    Journey journey(QStringLiteral("skip-after-restart"), m_server.display(), m_broker.port());
    QVERIFY(journey.prepare());
    QVERIFY(journey.start());
    const QString serial = QStringLiteral("BRK-0701");
    StationOperator &person = journey.person();
    WindowDriver &window = journey.window();

    QVERIFY2(person.logIn(c_expert.number, c_expert.name), qPrintable(journey.why()));
    journey.watchScrewdriver();
    QVERIFY2(person.launch(c_heldSequenceId, serial), qPrintable(journey.why()));
    QVERIFY2(journey.tighten(1, c_stripped), qPrintable(journey.why()));
    QVERIFY2(waitUntil([&] { return person.shown(QStringLiteral("prodFailureNotice")); }), qPrintable(journey.why()));
    journey.look(QStringLiteral("stripped screw holds the step"));
    QVERIFY2(journey.sees(QStringLiteral("C 7.2")), qPrintable(journey.why()));

    QVERIFY2(journey.restart(), qPrintable(journey.why()));
    QVERIFY2(person.logIn(c_expert.number, c_expert.name), qPrintable(journey.why()));
    QVERIFY2(journey.offerContinue(c_heldSequenceId, serial), qPrintable(journey.why()));
    QVERIFY2(journey.takeContinue(), qPrintable(journey.why()));
    journey.look(QStringLiteral("continued with the stripped screw"));
    QVERIFY2(journey.sees(QStringLiteral("C 7.2")), qPrintable(journey.why()));

    QVERIFY(window.click(QStringLiteral("skipButton"), QStringLiteral("ProdTileInfos")));
    QVERIFY(person.waitOpened(QStringLiteral("productionPagePopup")));
    const QString panel = QStringLiteral("SelectSkipPannel");
    QVERIFY(window.waitForItem(QStringLiteral("skipCommentComboBox"), panel));
    QVERIFY2(window.type(QStringLiteral("comboBoxText"), QStringLiteral("skipCommentComboBox"), QStringLiteral("Thread stripped")),
        qPrintable(journey.why()));
    // The failed screw is what "Current action" skips, though nothing runs.
    QVERIFY(window.waitForProperty(panel, QString(), QStringLiteral("selectedType"), 0));
    journey.look(QStringLiteral("skip of the stripped screw"));
    QVERIFY(window.click(QStringLiteral("skipButton"), panel));
    QVERIFY(person.waitOpened(QStringLiteral("productionPagePopup"), false));
    QVERIFY2(waitUntil([&] { return journey.freedOn(2); }, 2 * StationTest::c_eventuallyMs), qPrintable(journey.why()));
    const bool skippedShown = journey.sees(QStringLiteral("Action skipped"));
    journey.look(QStringLiteral("stripped screw skipped"));
    QVERIFY2(skippedShown, qPrintable(journey.why()));

    // The run ends NOK; the skip is kept with its comment for the screw it skipped.
    QVERIFY2(journey.tighten(2, c_screw2), qPrintable(journey.why()));
    QVERIFY2(journey.answerFrame(QStringLiteral("F-7001")), qPrintable(journey.why()));
    QVERIFY2(journey.waitForNokComment(), qPrintable(journey.why()));
    QVERIFY(journey.giveNokComment(QStringLiteral("Screw 1 stripped")));
    QVERIFY2(journey.waitForRunLeft(), qPrintable(journey.why()));
    const QJsonObject run = journey.runRecords(
        serial, QStringLiteral("K"),
        [](const QJsonObject &contents) { return !commentOf(contents, QStringLiteral("NOK SEQUENCE")).isEmpty(); },
        c_heldSequenceId);
    const QJsonObject skip = commentOf(run, QStringLiteral("SKIP ACTION"));
    QVERIFY2(skip.value(QStringLiteral("comment")).toString() == QLatin1String("Thread stripped"), qPrintable(compact(run)));

    QVERIFY2(journey.finish(), qPrintable(journey.why()));
}

void TestUserJourneys::anOperatorWithoutTheRightIsRefused()
{
    Journey journey(QStringLiteral("rights"), m_server.display(), m_broker.port());
    QVERIFY(journey.prepare());
    QVERIFY(journey.start());
    const QString serial = QStringLiteral("BRK-0601");
    StationOperator &person = journey.person();
    WindowDriver &window = journey.window();

    // A methods engineer runs no product: the production tile is there, but takes no touch.
    QVERIFY2(person.logIn(c_engineer.number, c_engineer.name), qPrintable(journey.why()));
    QVERIFY(waitUntil([&] { return person.onMenu(); }));
    QVERIFY(person.shown(QStringLiteral("tile_production"), QStringLiteral("MainPage")));
    QVERIFY(!person.shownAndEnabled(QStringLiteral("tile_production"), QStringLiteral("MainPage")));
    window.click(QStringLiteral("tile_production"), QStringLiteral("MainPage"));
    QVERIFY(!person.opened(QStringLiteral("tilePopup")));
    journey.look(QStringLiteral("menu without production"));

    // An operator of the line runs products, but neither reworks, skips nor leaves a run.
    QVERIFY2(person.logIn(c_operator.number, c_operator.name), qPrintable(journey.why()));
    QVERIFY(waitUntil([&] { return person.onMenu(); }));
    QVERIFY(!person.shown(QStringLiteral("tile_sequenceRework"), QStringLiteral("MainPage")));
    QVERIFY(!person.shownAndEnabled(QStringLiteral("tile_editor"), QStringLiteral("MainPage")));
    QVERIFY(!person.shownAndEnabled(QStringLiteral("tile_maintenance"), QStringLiteral("MainPage")));
    journey.look(QStringLiteral("menu of an operator"));
    QVERIFY2(journey.launch(serial), qPrintable(journey.why()));
    QVERIFY2(journey.tighten(1, c_screw1), qPrintable(journey.why()));
    QVERIFY(!person.shown(QStringLiteral("skipButton"), QStringLiteral("ProdTileInfos")));
    QVERIFY(!person.shown(QStringLiteral("exitButton"), QStringLiteral("ProdTileInfos")));
    QVERIFY(!person.shown(QStringLiteral("stepAmendButton")));
    journey.look(QStringLiteral("run of an operator"));

    // The engineer takes the station over in the middle of the run: the run
    // stops, the tool is locked, and the screen says why and how it goes on.
    QVERIFY2(person.logIn(c_engineer.number, c_engineer.name), qPrintable(journey.why()));
    QVERIFY2(journey.waitForRunLeft(), qPrintable(journey.why()));
    QVERIFY2(journey.sees(serial + QStringLiteral(": the run is stopped, ") + c_engineer.name
                 + QStringLiteral(" may not run products")),
        qPrintable(journey.why()));
    journey.look(QStringLiteral("run given up"));
    QVERIFY(waitUntil([&] { return !journey.controller().fasteningAllowed(); }));
    QVERIFY(journey.waitForRegister(c_runningRegister, 0));
    const QJsonObject end = journey.waitForSequenceEnd(serial);
    QVERIFY2(end.value(QStringLiteral("sequence_progress")).toString() == QLatin1String("STOPPED"), qPrintable(compact(end)));
    // Nothing of the run is closed OK: it waits for an operator to continue it.
    QVERIFY(journey.runDatabase(serial, QStringLiteral("O")).isEmpty());
    const QJsonObject run = StationTest::inspectRunDatabase(journey.runDatabase(serial));
    QCOMPARE(run.value(QStringLiteral("events")).toArray().size(), 1);

    // Nothing of it is lost: the expert comes and continues it where it stopped.
    QVERIFY2(person.logIn(c_expert.number, c_expert.name), qPrintable(journey.why()));
    QVERIFY2(journey.offerContinue(c_sequenceId, serial), qPrintable(journey.why()));
    QVERIFY2(journey.takeContinue(), qPrintable(journey.why()));
    QVERIFY2(waitUntil([&] { return journey.freedOn(2); }, 2 * StationTest::c_eventuallyMs), qPrintable(journey.why()));
    journey.look(QStringLiteral("run continued by the expert"));

    QVERIFY2(journey.finish(), qPrintable(journey.why()));
}

QTEST_GUILESS_MAIN(TestUserJourneys)
#include "tst_user_journeys.moc"
