/*
 * Replays one stopped sequence run as eight bus commands and checks the eleven MQTT messages that
 * follow, then what the broker retained and what a report after the run still yields. The fixture
 * brings up the folders, the broker, the relay and the sequencer endpoint first; the test then
 * starts the service and holds back its reports until the system status has arrived. The checks
 * address messages by their place in the publishing order, so the reports, the expected type list
 * and the indexes have to change together.
 */
#include <station/configuration/services/d_mqtt_service.h>

#include "bus_relay.h"
#include <configuration/directories.h>
#include "endpoint_thread.h"
#include "fake_sync_manager.h"
#include <test_support/mqtt/mosquitto_broker.h>
#include "storage_roots.h"
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <station/configuration/tests/services/mqtt_production_reports.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using StationTest::MosquittoSubscriber;
using namespace MqttProductionReports;

namespace {

// The results manager, to which the sequencer reports its progress.
const QUuid c_resultsManagerId(QStringLiteral("{eebad5e9-90c7-423b-be2b-3ede652443d6}"));
const QString c_root = QStringLiteral("FACTORY");
// The station's own number. The step data is expected to carry SN-0042 instead, so a mix-up of the
// two shows.
const QString c_serialNumber = QStringLiteral("ST-0815");

// Text that is not a JSON object yields an empty object here, and its members then read as empty
// strings rather than raising an error.
QJsonObject payloadOf(const MosquittoSubscriber::Message &message)
{
    return QJsonDocument::fromJson(message.payload).object().value(QStringLiteral("payload")).toObject();
}

QString typeOf(const MosquittoSubscriber::Message &message)
{
    return QJsonDocument::fromJson(message.payload)
        .object()
        .value(QStringLiteral("header"))
        .toObject()
        .value(QStringLiteral("message_type"))
        .toString();
}

// Goes by the topic alone, which is why it can also judge topics cut from the subscriber's output.
// /STATUS/SYSTEM matches none of the four parts and stays out of the counts.
bool isProduction(const MosquittoSubscriber::Message &message)
{
    return message.topic.contains(QLatin1String("/STATUS/SEQUENCE")) || message.topic.contains(QLatin1String("/STATUS/STEP"))
        || message.topic.contains(QLatin1String("/STATUS/ACTION")) || message.topic.contains(QLatin1String("/DATA/"));
}

// Keeps the order of arrival, on which the indexes into the run rest. The list is built anew at
// each call, so a wait loop that calls it sees messages that came in meanwhile.
QList<MosquittoSubscriber::Message> production(const MosquittoSubscriber &subscriber)
{
    QList<MosquittoSubscriber::Message> messages;
    for (const MosquittoSubscriber::Message &message : subscriber.messages()) {
        if (isProduction(message))
            messages << message;
    }
    return messages;
}

} // namespace

/*
 * A whole run as the station sees it: a sequencer's messenger reports to the
 * results manager over the real plug-in manager's relay, the service observes
 * those reports and publishes them to a real mosquitto, and mosquitto_sub
 * watches what the plant would see.
 */
class TestDMqttProductionEventsRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aRunAppearsOnTheBroker();

private:
    //! Sends one Command to the results manager as the sequencer does.
    void report(const QString &code, const QVariantMap &data);

    // Declared first and so destroyed last: the tracker database, the trash folder and the client
    // configuration lie in it.
    StationTest::TemporaryStation m_station;
    std::unique_ptr<SysconfigTest::FakeSyncManagerFactory> m_sync;
    std::unique_ptr<Directories> m_directories;
    StationTest::MosquittoBroker m_broker;
    std::unique_ptr<StationTest::ScopedBusRelay> m_relay;
    std::unique_ptr<StationTest::EndpointThread> m_sequencer;
    // Created by the test but held here, so that cleanupTestCase() still takes it down in order
    // after a failed check has left the test early.
    std::unique_ptr<DMqttService> m_service;
};

// Qt Test runs no test function when a check here fails, but still calls cleanupTestCase(), which
// copes with members that were never created.
void TestDMqttProductionEventsRun::initTestCase()
{
    QVERIFY(m_station.isValid());
    QVERIFY(SysconfigTest::useStorageRoots(m_station.path()));
    m_sync = std::make_unique<SysconfigTest::FakeSyncManagerFactory>();
    m_directories = std::make_unique<Directories>(m_station.filePath(QStringLiteral("sync_tracker.db")),
        m_station.filePath(QStringLiteral("trash")), QString(), 60000, QStringList());
    QJsonValue folders(QJsonObject { { QStringLiteral("general"), QJsonObject() } });
    m_directories->loadSettings(folders);

    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_relay = std::make_unique<StationTest::ScopedBusRelay>();
    m_sequencer = std::make_unique<StationTest::EndpointThread>(QStringLiteral("Sequencer"));
    QVERIFY(m_sequencer->connectToManager());
}

// Goes against the order of creation. The service comes first because it was handed a plain
// pointer to m_directories and is a client of the broker.
void TestDMqttProductionEventsRun::cleanupTestCase()
{
    m_service.reset();
    m_sequencer.reset();
    m_relay.reset();
    m_broker.stop();
    m_directories.reset();
    m_sync.reset();
}

void TestDMqttProductionEventsRun::report(const QString &code, const QVariantMap &data)
{
    m_sequencer->run([this, code, data] { m_sequencer->messenger()->sendACommand(c_resultsManagerId, code, data); });
}

void TestDMqttProductionEventsRun::aRunAppearsOnTheBroker()
{
    const QString configPath = m_station.writeFile(QStringLiteral("configuration/config_mqtt_client.json"),
        QJsonDocument(QJsonObject { { QStringLiteral("enabled"), true },
                          { QStringLiteral("serverAddress"), QStringLiteral("127.0.0.1") },
                          { QStringLiteral("port"), int(m_broker.port()) },
                          { QStringLiteral("clientId"), QStringLiteral("station-run") },
                          { QStringLiteral("rootTopic"), c_root }, { QStringLiteral("tlsMode"), 0 } })
            .toJson());

    // Subscribed before the service starts, so the run is seen live from its first message and not
    // as retained leftovers.
    MosquittoSubscriber live(m_broker.port(), c_root + QStringLiteral("/#"));
    QVERIFY2(live.waitUntilSubscribed(), qPrintable(live.output()));

    m_service = std::make_unique<DMqttService>();
    // The service gets a plain pointer while the fixture keeps ownership, so m_directories must
    // outlive it.
    QVERIFY(m_service->loadConfigAndStart(configPath, c_serialNumber, QStringLiteral("4.2.0"),
        QStringLiteral("12"), QStringLiteral("ST-01"), m_directories.get()));
    m_service->connectToBus();
    // The system status comes once the client is ready; reports before that are not published.
    QVERIFY2(StationTest::waitUntil([&] {
        for (const MosquittoSubscriber::Message &message : live.messages()) {
            if (message.topic.endsWith(QLatin1String("/STATUS/SYSTEM")))
                return true;
        }
        return false;
    }),
        qPrintable(live.output()));

    // Step s1 ends, step s2 is stopped, and the run ends as stopped, which the last check of
    // sequence_progress expects.
    report(QStringLiteral("SequenceStarted"), sequenceStarted());
    report(QStringLiteral("BeginStep"), beginStep());
    report(QStringLiteral("EndAction"), endAction(QStringLiteral("a1"), 3, true));
    report(QStringLiteral("EndStep"), stepId(QStringLiteral("s1"), false));
    report(QStringLiteral("BeginStep"), beginStep(QStringLiteral("s2")));
    report(QStringLiteral("StepStopped"), stepId(QStringLiteral("s2")));
    report(QStringLiteral("SequenceEnded"), sequenceEnded(false, true));
    report(QStringLiteral("RunOutputsReady"), runOutputsReady());

    // One report can give two messages: EndAction yields action_status and action_data. The four
    // step_status messages stand at 1, 4, 6 and 7.
    const QStringList expectedTypes { QStringLiteral("iot/sequence_status"), QStringLiteral("iot/step_status"),
        QStringLiteral("iot/action_status"), QStringLiteral("iot/action_data"), QStringLiteral("iot/step_status"),
        QStringLiteral("iot/step_data"), QStringLiteral("iot/step_status"), QStringLiteral("iot/step_status"),
        QStringLiteral("iot/step_data"), QStringLiteral("iot/sequence_status"), QStringLiteral("iot/sequence_data") };
    QVERIFY2(StationTest::waitUntil([&] { return production(live).size() >= expectedTypes.size(); }),
        qPrintable(live.output()));
    const QList<MosquittoSubscriber::Message> run = production(live);
    QStringList types;
    for (const MosquittoSubscriber::Message &message : run)
        types << typeOf(message);
    // Also guards the fixed indexes that follow: a list of another length ends the test here,
    // before run.at(10) is reached.
    QCOMPARE(types, expectedTypes);

    QCOMPARE(payloadOf(run.at(0)).value(QStringLiteral("sequence_progress")).toString(), QStringLiteral("PENDING"));
    QCOMPARE(payloadOf(run.at(0)).value(QStringLiteral("job_id")).toString(), QStringLiteral("J-17"));
    QVERIFY(run.at(0).topic.endsWith(QLatin1String("/STATUS/SEQUENCE")));

    const QJsonObject begun = payloadOf(run.at(1));
    // toString() gives an empty text for a JSON number, so this check tells a wrong type from a
    // wrong value.
    QVERIFY(begun.value(QStringLiteral("current_step_number")).isString());
    QCOMPARE(begun.value(QStringLiteral("current_step_number")).toString(), QStringLiteral("4"));
    QVERIFY(begun.value(QStringLiteral("actions_number")).isString());
    QCOMPARE(begun.value(QStringLiteral("actions_number")).toString(), QStringLiteral("2"));

    // The action's own status 3 outweighs its done flag.
    QCOMPARE(payloadOf(run.at(2)).value(QStringLiteral("action_status")).toString(), QStringLiteral("NOK"));
    QCOMPARE(payloadOf(run.at(2)).value(QStringLiteral("current_action_label")).toString(), QStringLiteral("Screw 1"));

    const QJsonObject stepData = payloadOf(run.at(5));
    QCOMPARE(stepData.value(QStringLiteral("step_status")).toString(), QStringLiteral("NOK"));
    QCOMPARE(stepData.value(QStringLiteral("step_tools")).toString(), QStringLiteral("Nutrunner A, Nutrunner B, Arm"));
    QCOMPARE(stepData.value(QStringLiteral("serial_no")).toString(), QStringLiteral("SN-0042"));

    const QJsonObject sequenceData = payloadOf(run.at(10));
    bool found = false;
    QCOMPARE(sequenceData.value(QStringLiteral("database_path")).toString(),
        m_directories->getFolderById(QStringLiteral("results"), found)->path());
    QVERIFY(found);
    QCOMPARE(sequenceData.value(QStringLiteral("report_path")).toString(),
        m_directories->getFolderById(QStringLiteral("pdfResults"), found)->path());
    // Two empty paths would compare equal above; this rules that out.
    QVERIFY(!sequenceData.value(QStringLiteral("database_path")).toString().isEmpty());
    QCOMPARE(sequenceData.value(QStringLiteral("sequence_progress")).toString(), QStringLiteral("STOPPED"));

    // Every production message was sent with QoS 1 (mosquitto_sub's debug lines give the delivered QoS,
    // the lower of the publisher's and the subscription's 1).
    const QRegularExpression publishLine(QStringLiteral(R"(received PUBLISH \(d\d, q(\d), r\d, m\d+, '([^']+)')"));
    int productionLines = 0;
    // A line with (d0, q1, r0, m5, 'FACTORY/x/DATA/STEP' gives 1 as the QoS and the quoted text as
    // the topic.
    for (auto match = publishLine.globalMatch(live.output()); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        if (!isProduction({ line.captured(2), QByteArray(), false }))
            continue;
        ++productionLines;
        QCOMPARE(line.captured(1), QStringLiteral("1"));
    }
    // Without this count a pattern that matches nothing would pass the loop unnoticed.
    QCOMPARE(productionLines, expectedTypes.size());

    // The broker kept the last message of each topic for a plant system that comes later.
    MosquittoSubscriber later(m_broker.port(), c_root + QStringLiteral("/#"));
    QVERIFY2(later.waitUntilSubscribed(), qPrintable(later.output()));
    // The eleven messages use six types, each on a topic of its own, and a broker retains one
    // message a topic.
    QVERIFY2(StationTest::waitUntil([&] { return production(later).size() >= 6; }), qPrintable(later.output()));
    QHash<QString, QString> retained;
    for (const MosquittoSubscriber::Message &message : production(later)) {
        QVERIFY(message.retained);
        // Keyed by type; a later entry of the same type would replace the earlier, so the size of
        // six shows six different types.
        retained.insert(typeOf(message), QString::fromUtf8(QJsonDocument(payloadOf(message)).toJson(QJsonDocument::Compact)));
    }
    QCOMPARE(retained.size(), 6);
    QCOMPARE(retained.value(QStringLiteral("iot/sequence_data")),
        QString::fromUtf8(QJsonDocument(sequenceData).toJson(QJsonDocument::Compact)));
    QCOMPARE(retained.value(QStringLiteral("iot/action_status")),
        QString::fromUtf8(QJsonDocument(payloadOf(run.at(2))).toJson(QJsonDocument::Compact)));
    // Index 7 is the last of the four step_status messages, the one for the stopped step s2.
    QCOMPARE(retained.value(QStringLiteral("iot/step_status")),
        QString::fromUtf8(QJsonDocument(payloadOf(run.at(7))).toJson(QJsonDocument::Compact)));

    // The run is over: its level and context are gone, so a stray report names no job and no action.
    QCOMPARE(int(m_service->feedbackLevel()), int(DMqttService::CeFblAction));
    report(QStringLiteral("EndAction"), endAction(QStringLiteral("a1"), 2, true));
    // The stray EndAction alone adds two messages, status and data, so thirteen in all.
    QVERIFY2(StationTest::waitUntil([&] { return production(live).size() >= expectedTypes.size() + 2; }),
        qPrintable(live.output()));
    const QList<MosquittoSubscriber::Message> stray = production(live).mid(expectedTypes.size());
    QCOMPARE(typeOf(stray.at(0)), QStringLiteral("iot/action_status"));
    // A missing member and an empty one both pass, as toString() gives an empty text for either.
    QCOMPARE(payloadOf(stray.at(0)).value(QStringLiteral("current_action_label")).toString(), QString());
    QCOMPARE(typeOf(stray.at(1)), QStringLiteral("iot/action_data"));
    QCOMPARE(payloadOf(stray.at(1)).value(QStringLiteral("job_id")).toString(), QString());
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDMqttProductionEventsRun)
#include "tst_d_mqtt_production_events_run.moc"
