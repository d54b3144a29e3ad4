// The application's MQTT command binding over a real station: Debian's
// mosquitto on 127.0.0.1, the real MQTT service started by the application
// from the station's "config_mqtt_client.json", mosquitto_pub sending the
// plant's commands and mosquitto_sub reading the answers and the status.
// The runs go through the real sequencer with the sequence test step
// plug-in. Each case makes its application in a process of its own.
#include <station/shell/tests/application/access_users_fixture.h>
#include <station/shell/tests/application/application_workspace_fixture.h>
#include <station/shell/tests/application/sequence_archive.h>

#include <sequencer/controller/lib_sequencer.h>
#include <test_support/mqtt/mosquitto_broker.h>
#include <station/configuration/tests/services/mqtt_envelope.h>
#include <test_support/wait_helpers.h>

#include <access_management/access_control_manager.h>
#include <configuration/d_be_configuration.h>
#include <sequencer_bench.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using ApplicationTest::ApplicationStation;
using MqttServiceTest::Envelope;
using StationTest::MosquittoSubscriber;
using StationTest::SequencerBench;

namespace {

const QString c_sender = QStringLiteral("mes-01");
// Rights O (start, reset), N (continue) and S (stop).
const QString c_operatorRoles = QStringLiteral("ONS");
const QString c_root = QStringLiteral("FACTORY/ST-01");

//! \a object as compact text, so that a failed comparison shows it.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString correlationIdOf(const Envelope &message)
{
    return message.header.value(QStringLiteral("correlation_id")).toString();
}

//! A command document of the plant system for the job J<jobId>, version 1, named \a jobName.
QByteArray commandDocument(const QString &commandId, const QString &correlationId, const QString &jobId = QString(),
    const QString &jobName = QString())
{
    QJsonObject payload { { QStringLiteral("command_id"), commandId } };
    if (!jobId.isEmpty()) {
        payload.insert(QStringLiteral("parameters"),
            QJsonObject { { QStringLiteral("job_id"), jobId }, { QStringLiteral("job_version"), QStringLiteral("1") },
                { QStringLiteral("job_name"), jobName }, { QStringLiteral("serial_no"), QStringLiteral("SN0000000001") } });
    }
    const QJsonObject header { { QStringLiteral("correlation_id"), correlationId },
        { QStringLiteral("sender_id"), c_sender } };
    return QJsonDocument(QJsonObject { { QStringLiteral("header"), header }, { QStringLiteral("payload"), payload } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TestApplicationMqtt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void refusedCommandsAreAnswered_data();
    void refusedCommandsAreAnswered();
    void acceptedStartAndStop();
    void launchModesReachTheSequencer_data();
    void launchModesReachTheSequencer();
    void operatorLaunchIsNotPublished_data();
    void operatorLaunchIsNotPublished();
    void statusFollowsUserAndMode();
    void shutdownIsPublished();
    void disabledFileLeavesTheServiceIdle();

private:
    bool send(const QByteArray &document)
    {
        return StationTest::mosquittoPublish(m_broker.port(), c_root + QStringLiteral("/COMMAND"), document, 1);
    }
    //! Waits for the response to \a correlationId and gives it (empty when none came).
    Envelope responseTo(const QString &correlationId)
    {
        QByteArray bytes;
        StationTest::waitUntil([&] {
            for (const MosquittoSubscriber::Message &message : m_responses->messages()) {
                if (correlationIdOf(Envelope(message.payload)) == correlationId) {
                    bytes = message.payload;
                    return true;
                }
            }
            return false;
        });
        return Envelope(bytes);
    }
    /*!
     * Waits for a system status \a status among those published after the
     * first \a seen, and gives it; \a seen moves past it. An empty message
     * when none came.
     */
    Envelope statusAfter(int *seen, const QString &status)
    {
        QByteArray bytes;
        StationTest::waitUntil([&] {
            const QList<MosquittoSubscriber::Message> messages = m_status->messages();
            for (int index = *seen; index < messages.size(); ++index) {
                if (Envelope(messages.at(index).payload).text(QStringLiteral("status")) == status) {
                    bytes = messages.at(index).payload;
                    *seen = index + 1;
                    return true;
                }
            }
            return false;
        });
        return Envelope(bytes);
    }
    //! Ends an open run and comes back to the home mode.
    bool backHome();
    AccessControlManager *access() const { return AccessControlManager::getInstance(QString()); }

    StationTest::MosquittoBroker m_broker;
    std::unique_ptr<MosquittoSubscriber> m_responses;
    std::unique_ptr<MosquittoSubscriber> m_status;
    std::unique_ptr<ApplicationStation> m_station;
    Application *m_application = nullptr;
    Sequencer *m_sequencer = nullptr;
    int m_command = 0;
};

void TestApplicationMqtt::initTestCase()
{
    qRegisterMetaType<SequenceLaunchValidation>();
}

void TestApplicationMqtt::cleanupTestCase()
{
    m_responses.reset();
    m_status.reset();
    m_station.reset();
}

void TestApplicationMqtt::init()
{
    // The station is made for the first case that runs: which case it is
    // tells whether its MQTT client file is enabled.
    if (m_station) {
        QVERIFY(StationTest::logInRoleUser(access(), c_operatorRoles));
        QCOMPARE(m_application->functionModeStack(),
            QList<DAppData::EnApplicationFunctionMode> { DAppData::CeAfmWelcome });
        return;
    }
    const bool mqttEnabled = QTest::currentTestFunction() != QLatin1String("disabledFileLeavesTheServiceIdle");
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_responses = std::make_unique<MosquittoSubscriber>(m_broker.port(), c_root + QStringLiteral("/RESPONSE"));
    QVERIFY(m_responses->waitUntilSubscribed());
    m_status = std::make_unique<MosquittoSubscriber>(m_broker.port(), c_root + QStringLiteral("/STATUS/SYSTEM"));
    QVERIFY(m_status->waitUntilSubscribed());

    m_station = std::make_unique<ApplicationStation>();
    QVERIFY(m_station->isValid());
    m_station->folder().writeFile(QStringLiteral("configuration/config_mqtt_client.json"),
        QJsonDocument(QJsonObject { { QStringLiteral("enabled"), mqttEnabled },
                          { QStringLiteral("serverAddress"), QStringLiteral("127.0.0.1") },
                          { QStringLiteral("port"), m_broker.port() },
                          { QStringLiteral("clientId"), QStringLiteral("station-st-01") },
                          { QStringLiteral("rootTopic"), QStringLiteral("FACTORY/{{WORKPLACE_NAME}}") },
                          { QStringLiteral("acceptedSenders"), QJsonArray { c_sender } } })
            .toJson());
    m_application = m_station->makeApplication();
    QVERIFY(m_application->sequencerAvailable());
    m_sequencer = ApplicationTest::stationSequencer(*m_station);
    QVERIFY(m_sequencer);
    int count = 0;
    QVERIFY(ApplicationTest::loadPlugins(*m_station, *m_application, { QStringLiteral("plgn_test_sequence_step") },
        &count));
    QCOMPARE(count, 1);
    QVERIFY(StationTest::loadRoleUsers(access(), { c_operatorRoles, QStringLiteral("E") }));
    QVERIFY(StationTest::logInRoleUser(access(), c_operatorRoles));

    const QString sequences = DBeConfiguration::getInstance()->sequencesDirectoryPath();
    QVERIFY(QDir().mkpath(sequences));
    QVERIFY(ApplicationTest::writeSequence(sequences, QStringLiteral("J1_1_door_V"),
        ApplicationTest::sequenceWithAnActionUnderWay(
            QStringLiteral("J1"), QStringLiteral("door"), QStringLiteral("{3c5e0b00-0000-4000-8000-0000000000b1}"))));
    // Its tools table is empty, so the sequencer takes it; its step has no main tool, so it never loads.
    QVERIFY(ApplicationTest::writeSequence(sequences, QStringLiteral("J6_1_notool_V"),
        SequencerBench::linearSequence(QStringLiteral("J6"), QStringLiteral("notool"),
            { QVariantMap { { "id", "A" }, { "type", "tightening" }, { "label", "Screw 1" },
                { "tools", QVariantMap { { "tool", "" } } } } },
            {})));
    m_sequencer->loadSequencesDirectory();
    // A listing the application started before the file was written may end
    // first: the one that counts names the file.
    QVERIFY(StationTest::waitUntil([&] {
        return m_sequencer->getSequenceIndexFromBaseName(QStringLiteral("J1_1_door_V")) >= 0
            && m_sequencer->getSequenceIndexFromBaseName(QStringLiteral("J6_1_notool_V")) >= 0;
    }, StationTest::c_eventuallyMs));
    QVERIFY(m_application->setFunctionMode(DAppData::CeAfmWelcome));
    if (mqttEnabled) {
        // The station is on the broker, and the plant sees the logged user on the home page.
        int seen = 0;
        QCOMPARE(statusAfter(&seen, QStringLiteral("IDLE")).text(QStringLiteral("user_logged")),
            QStringLiteral("User ONS"));
    }
}

void TestApplicationMqtt::cleanup()
{
    if (m_application)
        QVERIFY(backHome());
}

bool TestApplicationMqtt::backHome()
{
    if (m_application->isCurrentFunctionMode(DAppData::CeAfmProduction)) {
        QSignalSpy stopped(m_application->launchController(), &LaunchController::sigSequenceStopValid);
        m_application->launchController()->requestSequenceStop(QStringLiteral("ui_operator:cleanup"));
        if (!StationTest::waitUntil([&] { return !stopped.isEmpty(); }))
            return false;
    }
    // The pages quit their modes when they close.
    while (m_application->functionModeStack().size() > 1)
        m_application->quitFunctionMode(m_application->functionModeStack().last());
    return StationTest::waitUntil([this] { return !m_sequencer->currentSequence(); });
}

void TestApplicationMqtt::refusedCommandsAreAnswered_data()
{
    QTest::addColumn<DAppData::EnApplicationFunctionMode>("mode"); // pushed before the command
    QTest::addColumn<QString>("commandId");
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("jobName");
    QTest::addColumn<QString>("answeredCommandId");
    QTest::addColumn<QString>("errorMessage");

    const QString start = QStringLiteral("start_sequence");
    const QString stop = QStringLiteral("stop_sequence");
    QTest::newRow("start with the configuration pages open")
        << DAppData::CeAfmConfiguration << start << "J1" << "door" << QString() << "halvo_busy";
    QTest::newRow("reset in maintenance") << DAppData::CeAfmMaintenance << QStringLiteral("reset_sequence") << "J1"
                                          << "door" << QString() << "halvo_busy";
    QTest::newRow("stop outside production")
        << DAppData::CeAfmWelcome << stop << QString() << QString() << stop << "halvo_not_producing";
    QTest::newRow("stop on the configuration pages")
        << DAppData::CeAfmConfiguration << stop << QString() << QString() << stop << "halvo_not_producing";
    QTest::newRow("start of a sequence the station does not have")
        << DAppData::CeAfmWelcome << start << "J9" << "nope" << QString()
        << SequenceLaunchValidation::errorMessageFor(SequenceLaunchValidation::CeSequenceMissing);
    // Valid for the sequencer, then the run cannot be prepared: the refusal still reaches the plant.
    QTest::newRow("start of a sequence that cannot be loaded")
        << DAppData::CeAfmWelcome << start << "J6" << "notool" << QString() << "load_failed";
}

void TestApplicationMqtt::refusedCommandsAreAnswered()
{
    QFETCH(DAppData::EnApplicationFunctionMode, mode);
    QFETCH(QString, commandId);
    QFETCH(QString, jobId);
    QFETCH(QString, jobName);
    QFETCH(QString, answeredCommandId);
    QFETCH(QString, errorMessage);

    if (mode != DAppData::CeAfmWelcome)
        QVERIFY(m_application->setFunctionMode(mode));
    const QString correlationId = QStringLiteral("refused-%1").arg(++m_command);
    QVERIFY(send(commandDocument(commandId, correlationId, jobId, jobName)));
    const Envelope answer = responseTo(correlationId);
    QCOMPARE(answer.type(), QStringLiteral("iot/command_failure"));
    QCOMPARE(compact(answer.payload),
        compact({ { "command_id", answeredCommandId }, { "status", "FAILURE" }, { "error_message", errorMessage } }));
    // Nothing was started.
    QCOMPARE(m_application->getCurrentFunctionMode(), int(mode));
    QVERIFY(!m_sequencer->currentSequence());
}

void TestApplicationMqtt::acceptedStartAndStop()
{
    // The run's step messages carry what the service publishes.
    QVERIFY(m_sequencer->m_mqttEnabled);
    MosquittoSubscriber sequenceStatus(m_broker.port(), c_root + QStringLiteral("/STATUS/SEQUENCE"));
    QVERIFY(sequenceStatus.waitUntilSubscribed());

    QSignalSpy valid(m_application->launchController(), &LaunchController::sigSequenceLaunchValid);
    QVERIFY(send(commandDocument(QStringLiteral("start_sequence"), QStringLiteral("c-start"), QStringLiteral("J1"),
        QStringLiteral("door"))));
    const Envelope accepted = responseTo(QStringLiteral("c-start"));
    QCOMPARE(accepted.type(), QStringLiteral("iot/command_accepted"));
    QCOMPARE(compact(accepted.payload), compact({ { "command_id", "" }, { "status", "ACCEPTED" } }));
    // The answer follows the preparation of the run.
    QCOMPARE(valid.count(), 1);
    QCOMPARE(valid.first().first().toString(), QStringLiteral("mqtt:c-start"));
    QCOMPARE(m_application->functionModeStack(),
        (QList<DAppData::EnApplicationFunctionMode> { DAppData::CeAfmWelcome, DAppData::CeAfmProduction }));
    QVERIFY(m_sequencer->currentSequence());
    // What the sequencer tells the results manager reaches the broker: the service is on the bus.
    QVERIFY(sequenceStatus.waitForMessages(1));
    QCOMPARE(Envelope(sequenceStatus.messages().first().payload).type(), QStringLiteral("iot/sequence_status"));

    // A second start while the run is open is refused.
    QVERIFY(send(commandDocument(QStringLiteral("start_sequence"), QStringLiteral("c-again"), QStringLiteral("J1"),
        QStringLiteral("door"))));
    QCOMPARE(responseTo(QStringLiteral("c-again")).text(QStringLiteral("error_message")), QStringLiteral("halvo_busy"));

    // In production a stop is answered once the sequencer confirmed it.
    QSignalSpy stopped(m_application->launchController(), &LaunchController::sigSequenceStopValid);
    QVERIFY(send(commandDocument(QStringLiteral("stop_sequence"), QStringLiteral("c-stop"))));
    const Envelope stopAnswer = responseTo(QStringLiteral("c-stop"));
    QCOMPARE(stopAnswer.type(), QStringLiteral("iot/command_accepted"));
    QCOMPARE(compact(stopAnswer.payload), compact({ { "command_id", "stop_sequence" }, { "status", "ACCEPTED" } }));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().first().toString(), QStringLiteral("mqtt:c-stop"));
}

void TestApplicationMqtt::launchModesReachTheSequencer_data()
{
    QTest::addColumn<QString>("commandId");
    QTest::addColumn<int>("launchMode");

    QTest::newRow("start") << QStringLiteral("start_sequence") << int(SequenceLaunchValidation::CeStart);
    QTest::newRow("continue") << QStringLiteral("continue_sequence") << int(SequenceLaunchValidation::CeContinue);
    QTest::newRow("reset") << QStringLiteral("reset_sequence") << int(SequenceLaunchValidation::CeReset);
}

void TestApplicationMqtt::launchModesReachTheSequencer()
{
    QFETCH(QString, commandId);
    QFETCH(int, launchMode);

    // The request to the sequencer is queued: it carries the launch mode and the remote requester.
    QSignalSpy requests(m_application->launchController(), &LaunchController::sigRequestSequenceLaunch);
    QSignalSpy valid(m_application->launchController(), &LaunchController::sigSequenceLaunchValid);
    QSignalSpy invalid(m_application->launchController(), &LaunchController::sigSequenceLaunchInvalid);
    const QString correlationId = QStringLiteral("mode-%1").arg(++m_command);
    QVERIFY(send(commandDocument(commandId, correlationId, QStringLiteral("J1"), QStringLiteral("door"))));
    const Envelope answer = responseTo(correlationId);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(0).toString(), QStringLiteral("J1"));
    QCOMPARE(requests.first().at(2).toString(), QStringLiteral("door"));
    QCOMPARE(requests.first().at(3).toString(), QStringLiteral("SN0000000001"));
    QCOMPARE(requests.first().at(5).toInt(), launchMode);
    QCOMPARE(requests.first().at(6).toString(), QStringLiteral("mqtt:") + correlationId);

    // The sequencer's own verdict comes back, for the mode it was asked.
    QCOMPARE(valid.count() + invalid.count(), 1);
    const SequenceLaunchValidation validation = (valid.isEmpty() ? invalid : valid).first().at(1)
                                                    .value<SequenceLaunchValidation>();
    QCOMPARE(answer.type(),
        validation.isValid() ? QStringLiteral("iot/command_accepted") : QStringLiteral("iot/command_failure"));
    QCOMPARE(answer.text(QStringLiteral("error_message")), validation.errorMessage());
    QVERIFY(validation.errorMessage() != QLatin1String("halvo_busy"));
    if (validation.isValid()) {
        QCOMPARE(validation.isContinue(), launchMode == SequenceLaunchValidation::CeContinue);
        QCOMPARE(validation.isReset(), launchMode == SequenceLaunchValidation::CeReset);
    }
}

void TestApplicationMqtt::operatorLaunchIsNotPublished_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("accepted") << QStringLiteral("J1_1_door_V") << true;
    QTest::newRow("refused") << QStringLiteral("J9_1_nope_V") << false;
}

void TestApplicationMqtt::operatorLaunchIsNotPublished()
{
    QFETCH(QString, baseName);
    QFETCH(bool, accepted);

    QSignalSpy valid(m_application->launchController(), &LaunchController::sigSequenceLaunchValid);
    QSignalSpy invalid(m_application->launchController(), &LaunchController::sigSequenceLaunchInvalid);
    const int before = m_responses->messages().size();
    m_application->launchController()->requestSequenceLaunchByBaseName(baseName, QStringLiteral("SN0000000002"),
        SequenceLaunchValidation::CeStart, QStringLiteral("ui_operator:08:00"), QStringLiteral("scan"), -1);
    QVERIFY(StationTest::waitUntil([&] { return valid.count() + invalid.count() > 0; }));
    QCOMPARE(valid.count(), accepted ? 1 : 0);

    // A command the service answers itself follows anything published before it.
    const QString marker = QStringLiteral("marker-%1").arg(++m_command);
    QVERIFY(send(commandDocument(QStringLiteral("marker"), marker)));
    QCOMPARE(responseTo(marker).text(QStringLiteral("error_message")), QStringLiteral("unknown_command"));
    QCOMPARE(m_responses->messages().size(), before + 1);
}

void TestApplicationMqtt::statusFollowsUserAndMode()
{
    int seen = m_status->messages().size();

    // Logging out sends an empty user and group.
    QVERIFY(StationTest::logInRoleUser(access(), QString()));
    Envelope status = statusAfter(&seen, QStringLiteral("NOT_LOGGED"));
    QVERIFY(!status.payload.isEmpty());
    QVERIFY(!status.payload.contains(QStringLiteral("user_logged")));
    QVERIFY(!status.payload.contains(QStringLiteral("user_role")));

    QVERIFY(StationTest::logInRoleUser(access(), c_operatorRoles));
    status = statusAfter(&seen, QStringLiteral("IDLE"));
    QCOMPARE(status.text(QStringLiteral("user_logged")), QStringLiteral("User ONS"));
    QVERIFY(!access()->getUserGroup().isEmpty());
    QCOMPARE(status.text(QStringLiteral("user_role")), access()->getUserGroup());

    // Every push and pop of the function mode is sent with the new top.
    QVERIFY(m_application->setFunctionMode(DAppData::CeAfmConfiguration));
    QVERIFY(!statusAfter(&seen, QStringLiteral("BUSY")).payload.isEmpty());
    QVERIFY(m_application->quitFunctionMode(DAppData::CeAfmConfiguration));
    QVERIFY(!statusAfter(&seen, QStringLiteral("IDLE")).payload.isEmpty());
}

void TestApplicationMqtt::shutdownIsPublished()
{
    int seen = m_status->messages().size();
    // Closing mode 0 closes nothing else: the process stays for the test.
    m_application->quitApplication(System::CeCmNothing);
    QVERIFY(!statusAfter(&seen, QStringLiteral("SHUTTING_DOWN")).payload.isEmpty());
}

void TestApplicationMqtt::disabledFileLeavesTheServiceIdle()
{
    // Nothing was started, so the sequencer's messages carry no extra data.
    QVERIFY(!m_sequencer->m_mqttEnabled);
    // A launch through the handshake still works, for the operator alone.
    QSignalSpy invalid(m_application->launchController(), &LaunchController::sigSequenceLaunchInvalid);
    m_application->launchController()->requestSequenceLaunch(QStringLiteral("J9"), QStringLiteral("1"), QStringLiteral("nope"),
        QStringLiteral("SN1"), SequenceLaunchValidation::CeStart, QStringLiteral("mqtt:idle"));
    QVERIFY(invalid.wait(StationTest::c_eventuallyMs));
    // The station never came to the broker: no status of it, retained or not, is there.
    MosquittoSubscriber late(m_broker.port(), c_root + QStringLiteral("/#"));
    QVERIFY(late.waitUntilSubscribed());
    QVERIFY(StationTest::mosquittoPublish(m_broker.port(), c_root + QStringLiteral("/probe"), "probe", 1));
    QVERIFY(late.waitForMessages(1));
    QCOMPARE(late.messages().size(), 1);
    QCOMPARE(late.messages().first().topic, c_root + QStringLiteral("/probe"));
    QVERIFY(m_status->messages().isEmpty());
}

QTEST_MAIN(TestApplicationMqtt)
#include "tst_application_mqtt.moc"
