// The MQTT service's remote commands against Debian's mosquitto on
// 127.0.0.1: mosquitto_pub sends them as the plant would, mosquitto_sub
// reads the answers on the response topic. The logged users come from an
// access-control manager of the test's own with users of chosen rights.
#include <station/configuration/tests/services/mqtt_service_fixture.h>

#include <access_management/access_control_manager.h>
#include <station/shell/tests/application/access_users_fixture.h>
#include "bus_relay.h"
#include <station/configuration/services/d_mqtt_command_gate.h>
#include <test_support/log_capture.h>
#include "scripted_peer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using MqttServiceTest::Envelope;
using StationTest::LogCapture;
using StationTest::MosquittoSubscriber;

namespace {

QByteArray commandDocument(
    const QString &commandId, const QString &correlationId, const QString &sender, const QJsonObject &parameters = {})
{
    QJsonObject header;
    if (!correlationId.isEmpty())
        header.insert(QStringLiteral("correlation_id"), correlationId);
    if (!sender.isEmpty())
        header.insert(QStringLiteral("sender_id"), sender);
    QJsonObject payload { { QStringLiteral("command_id"), commandId } };
    if (!parameters.isEmpty())
        payload.insert(QStringLiteral("parameters"), parameters);
    return QJsonDocument(QJsonObject { { QStringLiteral("header"), header }, { QStringLiteral("payload"), payload } })
        .toJson(QJsonDocument::Compact);
}

const QJsonObject c_job { { "job_id", "J" }, { "job_version", "3" }, { "job_name", "Door panel" },
    { "serial_no", "P-100" } };

} // namespace

class TestDMqttServiceCommands : public MqttServiceTest::MqttServiceFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void commandChecks_data();
    void commandChecks();
    void notCommandsAreNotAnswered_data();
    void notCommandsAreNotAnswered();
    void longFieldsAreRefusedUnechoed_data();
    void longFieldsAreRefusedUnechoed();
    void redeliveredCommandRunsOnce_data();
    void redeliveredCommandRunsOnce();
    void answersAndFeedbackLevel_data();
    void answersAndFeedbackLevel();
    void startWithStepLevelShapesTheNextRun();
    void commandWithoutCorrelationId();
    void eventsWhileNotReadyWaitInTheOutbox();
    void stopForgetsUnansweredCommandsAndTheBuffer();
    void correlationHistoryForgetsTheOldest();
    void refusalsNeedNotTheServiceThread();

private:
    QString root() const { return QStringLiteral("FACTORY/%1").arg(m_serial); }
    QString commandTopic() const { return root() + QStringLiteral("/COMMAND"); }
    bool send(const QByteArray &document, const QString &topic = QString())
    {
        return StationTest::mosquittoPublish(m_broker.port(), topic.isEmpty() ? commandTopic() : topic, document, 1);
    }
    //! Sends an unknown command and waits for its answer, which follows every answer to what was sent before.
    bool sendMarkerAndWait(MosquittoSubscriber &responses, const QString &markerId)
    {
        const int before = responses.messages().size();
        if (!send(commandDocument(QStringLiteral("marker"), markerId, QStringLiteral("mes-01"))))
            return false;
        return responses.waitForMessages(before + 1) && StationTest::waitUntil([&] {
            const auto messages = responses.messages();
            return !messages.isEmpty()
                && Envelope(messages.last().payload).header.value("correlation_id").toString() == markerId;
        });
    }
    void startService();

    std::unique_ptr<StationTest::AccessUsers> m_users;
    std::unique_ptr<DMqttService> m_service;
    std::unique_ptr<MosquittoSubscriber> m_responses;
    QString m_serial;
    int m_run = 0;
};

void TestDMqttServiceCommands::initTestCase()
{
    startBroker();
    m_users = std::make_unique<StationTest::AccessUsers>(QStringList { "O", "N", "S", "ONS" });
    QVERIFY(m_users->isLoaded());
}

void TestDMqttServiceCommands::cleanupTestCase()
{
    m_users.reset();
    stopStation();
}

void TestDMqttServiceCommands::init()
{
    m_serial = QStringLiteral("CMD-%1").arg(++m_run);
    startService();
}

void TestDMqttServiceCommands::cleanup()
{
    if (m_service)
        m_service->stop();
    m_service.reset();
    m_responses.reset();
}

void TestDMqttServiceCommands::startService()
{
    m_responses = std::make_unique<MosquittoSubscriber>(m_broker.port(), root() + QStringLiteral("/RESPONSE"));
    QVERIFY(m_responses->waitUntilSubscribed());
    MosquittoSubscriber status(m_broker.port(), root() + QStringLiteral("/STATUS/SYSTEM"));
    QVERIFY(status.waitUntilSubscribed());
    QJsonObject config = brokerConfig(m_broker.port(), QStringLiteral("commands-") + m_serial);
    config.insert(QStringLiteral("acceptedSenders"), QJsonArray { "mes-01", 7, "scada-2", "" });
    writeConfig(config);
    m_service = std::make_unique<DMqttService>();
    QVERIFY(start(*m_service, m_serial));
    // The subscription to the commands precedes the status on the same connection.
    QVERIFY(status.waitForMessages(1));
}

void TestDMqttServiceCommands::commandChecks_data()
{
    QTest::addColumn<QString>("user"); // the rights of the logged user; empty: nobody logged
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("commandId");
    QTest::addColumn<QString>("signal"); // the signal emitted, empty for none
    QTest::addColumn<QString>("refusal"); // the failure's error message, empty when the command runs

    QTest::newRow("start") << "O" << "mes-01"
                           << "start_sequence"
                           << "start"
                           << "";
    QTest::newRow("reset") << "O" << "scada-2"
                           << "reset_sequence"
                           << "reset"
                           << "";
    QTest::newRow("continue") << "N" << "mes-01"
                              << "continue_sequence"
                              << "continue"
                              << "";
    QTest::newRow("stop") << "S" << "mes-01"
                          << "stop_sequence"
                          << "stop"
                          << "";
    QTest::newRow("unknown command, before the sender") << "ONS" << "intruder"
                                                        << "foo"
                                                        << ""
                                                        << "unknown_command";
    QTest::newRow("sender not accepted") << "ONS" << "intruder"
                                         << "start_sequence"
                                         << ""
                                         << "sender_not_accepted";
    QTest::newRow("sender not accepted, nobody logged") << "" << "intruder"
                                                        << "start_sequence"
                                                        << ""
                                                        << "sender_not_accepted";
    QTest::newRow("no sender") << "ONS" << ""
                               << "stop_sequence"
                               << ""
                               << "sender_not_accepted";
    QTest::newRow("sender in another case") << "ONS" << "MES-01"
                                            << "stop_sequence"
                                            << ""
                                            << "sender_not_accepted";
    // The accepted sender decides, whoever is at the screen, and whether anybody is.
    QTest::newRow("start, nobody logged") << "" << "mes-01"
                                          << "start_sequence"
                                          << "start"
                                          << "";
    QTest::newRow("stop, nobody logged") << "" << "mes-01"
                                         << "stop_sequence"
                                         << "stop"
                                         << "";
    QTest::newRow("start, a user without O logged") << "N" << "mes-01"
                                                    << "start_sequence"
                                                    << "start"
                                                    << "";
    QTest::newRow("continue, a user without N logged") << "O" << "mes-01"
                                                       << "continue_sequence"
                                                       << "continue"
                                                       << "";
}

void TestDMqttServiceCommands::commandChecks()
{
    QFETCH(QString, user);
    QFETCH(QString, sender);
    QFETCH(QString, commandId);
    QFETCH(QString, signal);
    QFETCH(QString, refusal);
    QVERIFY(m_users->logIn(user));

    QSignalSpy starts(m_service.get(), &DMqttService::commandStartSequence);
    QSignalSpy continues(m_service.get(), &DMqttService::commandContinueSequence);
    QSignalSpy stops(m_service.get(), &DMqttService::commandStopSequence);
    QSignalSpy resets(m_service.get(), &DMqttService::commandResetSequence);
    QVERIFY(send(commandDocument(commandId, QStringLiteral("c-check"), sender, c_job)));
    QVERIFY(sendMarkerAndWait(*m_responses, QStringLiteral("c-marker")));

    const QList<QVariant> job { "J", "3", "Door panel", "P-100", "c-check" };
    QCOMPARE(starts.size(), signal == QLatin1String("start") ? 1 : 0);
    QCOMPARE(continues.size(), signal == QLatin1String("continue") ? 1 : 0);
    QCOMPARE(stops.size(), signal == QLatin1String("stop") ? 1 : 0);
    QCOMPARE(resets.size(), signal == QLatin1String("reset") ? 1 : 0);
    if (signal == QLatin1String("start"))
        QCOMPARE(starts.first(), job);
    if (signal == QLatin1String("continue"))
        QCOMPARE(continues.first(), job);
    if (signal == QLatin1String("reset"))
        QCOMPARE(resets.first(), job);
    if (signal == QLatin1String("stop"))
        QCOMPARE(stops.first(), QList<QVariant> { "c-check" });

    // A command that runs waits for the application's answer; a refusal is answered at once.
    const auto responses = m_responses->messages();
    QCOMPARE(responses.size(), refusal.isEmpty() ? 1 : 2);
    const QList<int> qos = deliveredQos(*m_responses);
    QCOMPARE(qos.size(), responses.size());
    QCOMPARE(qos.count(1), qos.size());
    if (!refusal.isEmpty()) {
        const Envelope failure(responses.first().payload);
        QCOMPARE(failure.type(), QStringLiteral("iot/command_failure"));
        QCOMPARE(failure.header.value("correlation_id").toString(), QStringLiteral("c-check"));
        QCOMPARE(failure.payload,
            QJsonObject({ { "command_id", commandId }, { "status", "FAILURE" }, { "error_message", refusal } }));
    }
    m_users->logIn(QString());
}

void TestDMqttServiceCommands::longFieldsAreRefusedUnechoed_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");

    const int bound = DMqttCommandGate::c_defaultMaxFieldLength;
    for (const char *field : { "correlation_id", "sender_id", "command_id", "job_id", "job_version", "job_name",
             "serial_no", "feedback_level" })
        QTest::newRow(field) << QString::fromLatin1(field) << bound + 1;
    QTest::newRow("job_id of 10 MB") << QStringLiteral("job_id") << 10 * 1024 * 1024;
    QTest::newRow("job_id at the bound") << QStringLiteral("job_id") << bound;
}

void TestDMqttServiceCommands::longFieldsAreRefusedUnechoed()
{
    QFETCH(QString, field);
    QFETCH(int, length);
    QCOMPARE(DMqttCommandGate::c_defaultMaxFieldLength, 256);
    const bool refused = length > DMqttCommandGate::c_defaultMaxFieldLength;

    // A start of an accepted sender, one of its texts as long as the row says.
    const QString text(length, QLatin1Char('x'));
    QJsonObject header { { "correlation_id", "c-long" }, { "sender_id", "mes-01" } };
    QJsonObject payload { { "command_id", "start_sequence" } };
    QJsonObject parameters = c_job;
    parameters.insert("feedback_level", "step");
    if (header.contains(field))
        header.insert(field, text);
    else if (payload.contains(field))
        payload.insert(field, text);
    else
        parameters.insert(field, text);
    payload.insert("parameters", parameters);
    QSignalSpy starts(m_service.get(), &DMqttService::commandStartSequence);
    LogCapture log;
    QVERIFY(send(QJsonDocument(QJsonObject { { "header", header }, { "payload", payload } }).toJson(QJsonDocument::Compact)));
    QVERIFY(sendMarkerAndWait(*m_responses, QStringLiteral("c-marker")));

    QCOMPARE(starts.size(), refused ? 0 : 1);
    if (!refused) {
        QCOMPARE(starts.first().at(0).toString(), text);
        return;
    }
    // Refused with its code, the long text neither sent back nor logged.
    const auto responses = m_responses->messages();
    QCOMPARE(responses.size(), 2);
    QVERIFY(!responses.first().payload.contains(QByteArray(257, 'x')));
    const Envelope failure(responses.first().payload);
    QCOMPARE(failure.type(), QStringLiteral("iot/command_failure"));
    // A document beyond its own bound is not even read: its answer names no command.
    const bool unread = length > DMqttCommandGate::c_maxCommandBytes;
    QCOMPARE(failure.header.value("correlation_id").toString(),
        field == QLatin1String("correlation_id") || unread ? QString() : QStringLiteral("c-long"));
    QCOMPARE(failure.payload,
        QJsonObject({ { "command_id", field == QLatin1String("command_id") || unread ? "" : "start_sequence" },
            { "status", "FAILURE" }, { "error_message", "field_too_long" } }));
    for (const LogCapture::Line &line : log.lines())
        QVERIFY(!line.text.contains(QString(257, QLatin1Char('x'))));
    QVERIFY(log.contains(QStringLiteral("field_too_long")));
}

void TestDMqttServiceCommands::notCommandsAreNotAnswered_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("topic"); // empty: the command topic

    const QByteArray start = commandDocument("start_sequence", "c-x", "mes-01", c_job);
    QTest::newRow("not JSON") << QByteArray("{\"header\": {") << QString();
    QTest::newRow("a JSON array") << QByteArray("[1, 2]") << QString();
    QTest::newRow("no payload") << QByteArray(R"({"header":{"correlation_id":"c-x","sender_id":"mes-01"}})")
                                << QString();
    QTest::newRow("no header") << QByteArray(R"({"payload":{"command_id":"start_sequence"}})") << QString();
    QTest::newRow("empty command id") << commandDocument("", "c-x", "mes-01") << QString();
    QTest::newRow("command id not a text")
        << QByteArray(R"({"header":{"sender_id":"mes-01"},"payload":{"command_id":5}})") << QString();
    // Qt's parser would keep the first payload's memory for good.
    QTest::newRow("a member named twice")
        << QByteArray(R"({"header":{"correlation_id":"c-x","sender_id":"mes-01"},"payload":{"command_id":"x"},)"
                      R"("payload":{"command_id":"start_sequence"}})")
        << QString();
    QTest::newRow("another topic") << start << QStringLiteral("FACTORY/elsewhere/COMMAND");
    QTest::newRow("a topic below the command topic") << start << QStringLiteral("%1/COMMAND/extra");
}

void TestDMqttServiceCommands::notCommandsAreNotAnswered()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, topic);
    QVERIFY(m_users->logIn(QStringLiteral("ONS")));
    QSignalSpy starts(m_service.get(), &DMqttService::commandStartSequence);
    const QString target = topic.contains(QLatin1String("%1")) ? topic.arg(root()) : topic;
    QVERIFY(send(document, target));
    // Handed over as if the broker had delivered it anyway.
    if (!target.isEmpty())
        DMqttServicePrivate::get(m_service.get())->handleIncomingMessage(target, document);
    QVERIFY(sendMarkerAndWait(*m_responses, QStringLiteral("c-marker")));
    QCOMPARE(m_responses->messages().size(), 1);
    QCOMPARE(starts.size(), 0);
    m_users->logIn(QString());
}

void TestDMqttServiceCommands::redeliveredCommandRunsOnce_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("runs");

    QTest::newRow("accepted command") << "O"
                                      << "mes-01" << 1;
    QTest::newRow("refused command") << "O"
                                     << "intruder" << 0;
    QTest::newRow("accepted with nobody logged in") << ""
                                                    << "mes-01" << 1;
}

void TestDMqttServiceCommands::redeliveredCommandRunsOnce()
{
    QFETCH(QString, user);
    QFETCH(QString, sender);
    QFETCH(int, runs);
    QVERIFY(m_users->logIn(user));
    QSignalSpy starts(m_service.get(), &DMqttService::commandStartSequence);
    connect(m_service.get(), &DMqttService::commandStartSequence, this,
        [this](QString, QString, QString, QString, QString correlationId) {
            m_service->sendCommandResponse(correlationId, QStringLiteral("start_sequence"), true, QString());
        });

    LogCapture log;
    const QByteArray document = commandDocument("start_sequence", "c-dup", sender, c_job);
    QVERIFY(send(document));
    QVERIFY(m_responses->waitForMessages(1));
    // Even once the sender would pass, or another user is logged in, the id has been used.
    QVERIFY(m_users->logIn(QStringLiteral("ONS")));
    QVERIFY(send(document));
    QVERIFY(send(commandDocument("start_sequence", "c-dup", "mes-01", c_job)));
    QVERIFY(sendMarkerAndWait(*m_responses, QStringLiteral("c-marker")));

    QCOMPARE(starts.size(), runs);
    // The accepted command is answered by the application, the refused one by the service: once either way.
    QCOMPARE(m_responses->messages().size(), 2);
    QCOMPARE(Envelope(m_responses->messages().first().payload).header.value("correlation_id").toString(),
        QStringLiteral("c-dup"));
    QCOMPARE(log.count(QStringLiteral("with correlation id c-dup already received, not run again")), 2);
    disconnect(m_service.get(), nullptr, this, nullptr);
    m_users->logIn(QString());
}

void TestDMqttServiceCommands::answersAndFeedbackLevel_data()
{
    QTest::addColumn<QString>("commandId");
    QTest::addColumn<QString>("level"); // the "feedback_level" parameter; "-" for none
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("answeredId"); // the correlation id of the answer
    QTest::addColumn<int>("levelAfter");

    QTest::newRow("start at step level") << "start_sequence"
                                         << "step" << true << "c-level" << int(DMqttService::CeFblStep);
    QTest::newRow("continue at sequence level") << "continue_sequence"
                                                << "sequence" << true << "c-level" << int(DMqttService::CeFblSequence);
    QTest::newRow("start at no level") << "start_sequence"
                                       << "none" << true << "c-level" << int(DMqttService::CeFblNone);
    QTest::newRow("levels are lower case") << "start_sequence"
                                           << "STEP" << true << "c-level" << int(DMqttService::CeFblAction);
    QTest::newRow("no level is action") << "start_sequence"
                                        << "-" << true << "c-level" << int(DMqttService::CeFblAction);
    QTest::newRow("refused start keeps the level") << "start_sequence"
                                                   << "none" << false << "c-level" << int(DMqttService::CeFblAction);
    QTest::newRow("stop never sets a level") << "stop_sequence"
                                             << "none" << true << "c-level" << int(DMqttService::CeFblAction);
    QTest::newRow("reset never sets a level") << "reset_sequence"
                                              << "none" << true << "c-level" << int(DMqttService::CeFblAction);
    QTest::newRow("answer to an unknown id") << "start_sequence"
                                             << "none" << true << "c-other" << int(DMqttService::CeFblAction);
}

void TestDMqttServiceCommands::answersAndFeedbackLevel()
{
    QFETCH(QString, commandId);
    QFETCH(QString, level);
    QFETCH(bool, accepted);
    QFETCH(QString, answeredId);
    QFETCH(int, levelAfter);
    QVERIFY(m_users->logIn(QStringLiteral("ONS")));
    QJsonObject parameters = c_job;
    if (level != QLatin1String("-"))
        parameters.insert(QStringLiteral("feedback_level"), level);
    QSignalSpy starts(m_service.get(), &DMqttService::commandStartSequence);
    QSignalSpy continues(m_service.get(), &DMqttService::commandContinueSequence);
    QSignalSpy stops(m_service.get(), &DMqttService::commandStopSequence);
    QSignalSpy resets(m_service.get(), &DMqttService::commandResetSequence);
    QVERIFY(send(commandDocument(commandId, QStringLiteral("c-level"), QStringLiteral("mes-01"), parameters)));
    QVERIFY(StationTest::waitUntil(
        [&] { return starts.size() + continues.size() + stops.size() + resets.size() == 1; }));
    QCOMPARE(m_service->feedbackLevel(), DMqttService::CeFblAction);

    m_service->sendCommandResponse(answeredId, commandId, accepted, accepted ? QString() : QStringLiteral("busy"));
    QVERIFY(m_responses->waitForMessages(1));
    const Envelope answer(m_responses->messages().first().payload);
    QCOMPARE(answer.header.value("correlation_id").toString(), answeredId);
    if (accepted) {
        QCOMPARE(answer.type(), QStringLiteral("iot/command_accepted"));
        QCOMPARE(answer.payload, QJsonObject({ { "command_id", commandId }, { "status", "ACCEPTED" } }));
    } else {
        QCOMPARE(answer.type(), QStringLiteral("iot/command_failure"));
        QCOMPARE(answer.payload,
            QJsonObject({ { "command_id", commandId }, { "status", "FAILURE" }, { "error_message", "busy" } }));
    }
    QCOMPARE(int(m_service->feedbackLevel()), levelAfter);
    QCOMPARE(deliveredQos(*m_responses), QList<int> { 1 });

    // The answer is not retained: a client that comes later sees the next message first.
    MosquittoSubscriber late(m_broker.port(), root() + QStringLiteral("/RESPONSE"));
    QVERIFY(late.waitUntilSubscribed());
    QVERIFY(StationTest::mosquittoPublish(m_broker.port(), root() + QStringLiteral("/RESPONSE"), "marker", 1));
    QVERIFY(late.waitForMessages(1));
    QCOMPARE(late.messages().first().payload, QByteArray("marker"));
    m_users->logIn(QString());
}

void TestDMqttServiceCommands::startWithStepLevelShapesTheNextRun()
{
    QVERIFY(m_users->logIn(QStringLiteral("O")));
    MosquittoSubscriber production(m_broker.port(), root() + QStringLiteral("/+/+"));
    QVERIFY(production.waitUntilSubscribed());
    QSignalSpy starts(m_service.get(), &DMqttService::commandStartSequence);
    QVERIFY(send(QByteArray(
        R"({"header":{"correlation_id":"c1","sender_id":"mes-01"},)"
        R"("payload":{"command_id":"start_sequence","parameters":{"job_id":"J","feedback_level":"step"}}})")));
    QVERIFY(StationTest::waitUntil([&] { return starts.size() == 1; }));
    QCOMPARE(starts.first(), (QList<QVariant> { "J", "", "", "", "c1" }));
    m_service->sendCommandResponse(QStringLiteral("c1"), QStringLiteral("start_sequence"), true, QString());
    QCOMPARE(m_service->feedbackLevel(), DMqttService::CeFblStep);

    // The run, as the sequencer reports it to the results manager over the bus.
    StationTest::ScopedBusRelay relay;
    StationTest::ScriptedPeer resultsManager(QUuid(QStringLiteral("{eebad5e9-90c7-423b-be2b-3ede652443d6}")));
    StationTest::ScriptedPeer sequencer;
    QVERIFY(resultsManager.connectToRelay() && sequencer.connectToRelay());
    m_service->connectToBus();
    const auto observe = [&](const QString &code, const QVariantMap &data) {
        sequencer.send(resultsManager.id(), IMessenger::Command,
            QVariantMap { { QStringLiteral("code"), code }, { QStringLiteral("data"), data } });
    };
    observe("SequenceStarted", { { "annexData", QVariantMap { { "JOB_ID", "J" }, { "SERIAL_NUMBER", "P-1" } } } });
    observe("BeginStep", { { "stepId", "s1" }, { "stepName", "Tighten" }, { "stepIndex", 4 }, { "actionsNumber", 2 } });
    observe("EndAction", { { "actionId", "a1" }, { "status", 2 }, { "doneOk", true } });
    observe("EndStep", { { "stepId", "s1" }, { "doneOk", true } });
    observe("SequenceEnded", { { "doneOk", true } });
    // The run's data goes once its files are made.
    observe("RunOutputsReady", { { "databaseFilename", "P-1_J_O.sqlite" }, { "reportFilename", "P-1_J_O.pdf" } });
    QVERIFY(StationTest::waitUntil([&] { return m_service->feedbackLevel() == DMqttService::CeFblAction; }));

    // The first run after the next start publishes its actions again.
    observe("SequenceStarted", { { "annexData", QVariantMap { { "JOB_ID", "K" } } } });
    observe("EndAction", { { "actionId", "a1" }, { "status", 2 }, { "doneOk", true } });

    QStringList types;
    QVERIFY(StationTest::waitUntil([&] {
        types.clear();
        for (const auto &message : production.messages()) {
            if (!message.topic.endsWith(QLatin1String("/STATUS/SYSTEM")))
                types << Envelope(message.payload).type();
        }
        return types.size() >= 9;
    }));
    QCOMPARE(types,
        QStringList(
            { "iot/sequence_status", "iot/step_status", "iot/step_status", "iot/step_data", "iot/sequence_status",
                "iot/sequence_data", "iot/sequence_status", "iot/action_status", "iot/action_data" }));
    m_users->logIn(QString());
}

void TestDMqttServiceCommands::commandWithoutCorrelationId()
{
    QVERIFY(m_users->logIn(QStringLiteral("S")));
    QSignalSpy stops(m_service.get(), &DMqttService::commandStopSequence);
    connect(m_service.get(), &DMqttService::commandStopSequence, this, [this](const QString &correlationId) {
        m_service->sendCommandResponse(correlationId, QStringLiteral("stop_sequence"), true, QString());
    });
    // Without an id nothing tells a repetition from a new command: both run.
    QVERIFY(send(commandDocument("stop_sequence", QString(), "mes-01")));
    QVERIFY(send(commandDocument("stop_sequence", QString(), "mes-01")));
    QVERIFY(m_responses->waitForMessages(2));
    QCOMPARE(stops.size(), 2);
    QCOMPARE(stops.first(), QList<QVariant> { QString() });
    const Envelope answer(m_responses->messages().first().payload);
    QCOMPARE(answer.type(), QStringLiteral("iot/command_accepted"));
    QCOMPARE(answer.header.keys(), QStringList({ "date", "message_type", "protocol_version" }));
    disconnect(m_service.get(), nullptr, this, nullptr);
    m_users->logIn(QString());
}

void TestDMqttServiceCommands::eventsWhileNotReadyWaitInTheOutbox()
{
    m_service->stop();
    QVERIFY(StationTest::waitUntil([&] { return !clientOf(*m_service)->isReady(); }));
    DMqttServicePrivate *d = DMqttServicePrivate::get(m_service.get());
    d->m_feedbackLevel = DMqttService::CeFblSequence;
    const int kept = d->m_outbox.size();
    const auto observe = [&](const QString &code, const QVariantMap &data) {
        return QMetaObject::invokeMethod(m_service.get(), "onBusCommandObserved", Qt::DirectConnection,
            Q_ARG(QUuid, QUuid()), Q_ARG(QString, code), Q_ARG(QVariantMap, data));
    };
    QVERIFY(observe("SequenceStarted", { { "annexData", QVariantMap { { "JOB_ID", "J" } } } }));
    // Kept until a broker acknowledges it, not in the buffer of the other messages.
    QCOMPARE(d->m_outbox.size(), kept + 1);
    QVERIFY(d->offlineBuffer().isEmpty());
    // The run's end is followed as well: its level goes back to the default.
    QVERIFY(observe("SequenceEnded", { { "doneOk", true } }));
    QCOMPARE(d->m_outbox.size(), kept + 2);
    QCOMPARE(m_service->feedbackLevel(), DMqttService::CeFblAction);
    for (const DMqttOutbox::Entry &entry : d->m_outbox.pending())
        d->m_outbox.remove(entry.id);
}

void TestDMqttServiceCommands::stopForgetsUnansweredCommandsAndTheBuffer()
{
    QVERIFY(m_users->logIn(QStringLiteral("O")));
    QSignalSpy starts(m_service.get(), &DMqttService::commandStartSequence);
    QJsonObject parameters = c_job;
    parameters.insert(QStringLiteral("feedback_level"), QStringLiteral("none"));
    QVERIFY(send(commandDocument("start_sequence", "c-pending", "mes-01", parameters)));
    QVERIFY(StationTest::waitUntil([&] { return starts.size() == 1; }));
    DMqttServicePrivate *d = DMqttServicePrivate::get(m_service.get());
    d->enqueueOfflineMessage({ root() + QStringLiteral("/DATA/STEP"), QByteArray("{}"), 1, true });

    m_service->stop();
    QVERIFY(d->offlineBuffer().isEmpty());
    // The answer that comes after the stop no longer installs the level the command asked for.
    m_service->sendCommandResponse(QStringLiteral("c-pending"), QStringLiteral("start_sequence"), true, QString());
    QCOMPARE(m_service->feedbackLevel(), DMqttService::CeFblAction);
    m_users->logIn(QString());
}

void TestDMqttServiceCommands::correlationHistoryForgetsTheOldest()
{
    DMqttCommandGate gate;
    gate.setAcceptedSenders({ "mes-01" });
    DMqttRemoteCommand command;
    command.commandId = QStringLiteral("foo");
    command.senderId = QStringLiteral("mes-01");
    for (int id = 0; id < DMqttCommandGate::c_correlationHistorySize; ++id) {
        command.correlationId = QString::number(id);
        QCOMPARE(gate.check(command).verdict, DMqttCommandGate::CeRefuse);
    }
    // The thousand-and-first id pushes the first out, and so on.
    const QList<QPair<QString, DMqttCommandGate::EnVerdict>> steps {
        { "999", DMqttCommandGate::CeDrop },
        { "0", DMqttCommandGate::CeDrop },
        { "new", DMqttCommandGate::CeRefuse },
        { "0", DMqttCommandGate::CeRefuse },
        { "1", DMqttCommandGate::CeRefuse },
        { "new", DMqttCommandGate::CeDrop },
        { "999", DMqttCommandGate::CeDrop },
    };
    for (const auto &step : steps) {
        command.correlationId = step.first;
        QCOMPARE(gate.check(command).verdict, step.second);
    }
}

QTEST_MAIN(TestDMqttServiceCommands)
void TestDMqttServiceCommands::refusalsNeedNotTheServiceThread()
{
    // A client of its own, read through blocking waits only: this thread,
    // the service's, turns no event from here to the answer.
    const QString probeTopic = root() + QStringLiteral("/probe");
    QProcess listener;
    listener.start(QStringLiteral("mosquitto_sub"),
        { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_broker.port()),
            QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-v"), QStringLiteral("-t"), probeTopic,
            QStringLiteral("-t"), root() + QStringLiteral("/RESPONSE") });
    QVERIFY(listener.waitForStarted());
    QByteArray heard;
    // Subscribed once it hears its own probe.
    for (int attempt = 0; attempt < 100 && !heard.contains("probe"); ++attempt) {
        QVERIFY(StationTest::mosquittoPublish(m_broker.port(), probeTopic, "probe", 1));
        if (listener.waitForReadyRead(200))
            heard += listener.readAll();
    }
    QVERIFY(heard.contains("probe"));

    QVERIFY(send(commandDocument(QStringLiteral("start_sequence"), QStringLiteral("c-busy"), QStringLiteral("intruder"),
        c_job)));
    QVERIFY(send(commandDocument(QStringLiteral("launch"), QStringLiteral("c-busy-2"), QStringLiteral("mes-01"))));
    QDeadlineTimer deadline(StationTest::c_eventuallyMs);
    while (heard.count("c-busy") < 2 && !deadline.hasExpired()) {
        if (listener.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            heard += listener.readAll();
    }
    listener.kill();
    listener.waitForFinished();
    QVERIFY2(heard.contains("sender_not_accepted") && heard.contains("unknown_command"), heard.constData());
    // Both in the order sent.
    QVERIFY(heard.indexOf("sender_not_accepted") < heard.indexOf("unknown_command"));
}

#include "tst_d_mqtt_service_commands.moc"
