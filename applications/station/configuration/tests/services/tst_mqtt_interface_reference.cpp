// The MQTT reference beside the service ("mqtt_interface.md") held to the
// code: its topics, message types, commands, statuses and refusals are the
// service's and the launch's, no more and no fewer; and its broker access
// control, as the station's README repeats it, is given word for word to
// Debian's mosquitto, under which the plant's system commands the station
// and reads its answers and status, and no other account reaches it.
#include <station/configuration/tests/services/mqtt_service_fixture.h>

#include <station/configuration/services/d_mqtt_protocol.h>
#include <station/production/launch_handshake.h>
#include <sequencer/controller/sequence_launch_validation.h>
#include <comm/d_password_crypto.h>
#include <test_support/reference_tables.h>
#include <test_support/tree_paths.h>

#include <QMetaEnum>
#include <QProcess>
#include <QSet>
#include <QTest>

using MqttServiceTest::Envelope;
using StationTest::MosquittoSubscriber;

namespace {

const QString c_reference = QStringLiteral("applications/station/configuration/services/mqtt_interface.md");
const QString c_readme = QStringLiteral("README.md");
const QString c_serial = QStringLiteral("SN-0042");

QString fileText(const QString &relative)
{
    QFile file(StationTest::sourcePath(relative));
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<QStringList> tableRows(const QString &heading)
{
    return StationTest::referenceTableRows(c_reference, heading);
}

QString unquoted(const QString &cell)
{
    return StationTest::unquotedCell(cell);
}

QStringList firstCells(const QString &heading)
{
    QStringList cells;
    for (const QStringList &row : tableRows(heading))
        cells << unquoted(row.value(0));
    return cells;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

//! The lines of the acl_file block of \a text: from its comment line to the end of its indented block.
QString aclBlock(const QString &text)
{
    const QString marker = QStringLiteral("    # acl_file of the broker\n");
    const int start = text.indexOf(marker);
    if (start < 0)
        return QString();
    QStringList lines;
    for (const QString &line : text.mid(start + marker.size()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("    ")))
            break;
        lines << line.mid(4);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

//! mosquitto_pub as \a user with \a password: one message of QoS 1, acknowledged by the broker.
bool publishAs(quint16 port, const QString &user, const QString &password, const QString &topic, const QByteArray &message)
{
    QProcess publisher;
    publisher.start(QStringLiteral("mosquitto_pub"),
        { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
            QStringLiteral("-u"), user, QStringLiteral("-P"), password, QStringLiteral("-q"), QStringLiteral("1"),
            QStringLiteral("-t"), topic, QStringLiteral("-m"), QString::fromUtf8(message) });
    return publisher.waitForFinished(30000) && publisher.exitCode() == 0;
}

QByteArray commandDocument(const QString &commandId, const QString &correlationId, const QString &sender)
{
    const QJsonObject document { { QStringLiteral("header"),
                                     QJsonObject { { QStringLiteral("correlation_id"), correlationId },
                                         { QStringLiteral("sender_id"), sender } } },
        { QStringLiteral("payload"), QJsonObject { { QStringLiteral("command_id"), commandId } } } };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace

class TestMqttInterfaceReference : public MqttServiceTest::MqttServiceFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void topicsAndMessageTypes();
    void commandsStatusesAndRefusals();
    void rootTopicAndSerialNumber();
    void brokerAccessControlAsWritten();
};

void TestMqttInterfaceReference::initTestCase()
{
    startStation();
    QVERIFY(!fileText(c_reference).isEmpty());
}

void TestMqttInterfaceReference::cleanupTestCase()
{
    stopStation();
}

void TestMqttInterfaceReference::topicsAndMessageTypes()
{
    QStringList documented;
    for (const QStringList &row : tableRows(QStringLiteral("Topics")))
        documented << unquoted(row.value(0)) + QLatin1Char(' ') + unquoted(row.value(1));
    QStringList coded;
    for (const MqttProtocol::Message &message : MqttProtocol::publishedMessages())
        coded << message.topic + QLatin1Char(' ') + message.type;
    QCOMPARE(sorted(documented), sorted(coded));

    // Each type's payload is described once.
    QStringList described = firstCells(QStringLiteral("Payloads"));
    QStringList types;
    for (const MqttProtocol::Message &message : MqttProtocol::publishedMessages())
        types << message.type;
    QCOMPARE(sorted(described), sorted(types));
}

void TestMqttInterfaceReference::commandsStatusesAndRefusals()
{
    QCOMPARE(sorted(firstCells(QStringLiteral("Commands"))), sorted(MqttProtocol::commandIds()));
    QCOMPARE(sorted(firstCells(QStringLiteral("System status"))), sorted(MqttProtocol::systemStatuses()));

    // A command is refused by the service itself, by the launch's handshake
    // or by the sequencer's checks, each with its own words.
    QStringList refusals = MqttProtocol::serviceRefusals();
    refusals << StationApplication::LaunchHandshake::c_halvoBusy
             << StationApplication::LaunchHandshake::c_sequencerNotAvailable
             << StationApplication::LaunchHandshake::c_halvoNotProducing
             << StationApplication::LaunchHandshake::c_loadFailed;
    const QMetaEnum codes = QMetaEnum::fromType<SequenceLaunchValidation::EnErrorCode>();
    for (int index = 0; index < codes.keyCount(); ++index) {
        const QString message
            = SequenceLaunchValidation::errorMessageFor(SequenceLaunchValidation::EnErrorCode(codes.value(index)));
        if (!message.isEmpty())
            refusals << message;
    }
    refusals.removeDuplicates();
    QCOMPARE(sorted(firstCells(QStringLiteral("Refusals"))), sorted(refusals));
}

void TestMqttInterfaceReference::rootTopicAndSerialNumber()
{
    const QString text = fileText(c_reference);
    QVERIFY(text.contains(QStringLiteral("Root topic: `%1`").arg(MqttProtocol::c_defaultRootTopic)));
    QVERIFY(text.contains(QStringLiteral("`%1` stands").arg(MqttProtocol::c_serialPlaceholder)));
    QVERIFY(text.contains(QStringLiteral("`system.serial_number`")));
    // The defaults the table gives are the service's.
    const QList<QStringList> connection = tableRows(QStringLiteral("The connection"));
    bool rootRowSeen = false;
    for (const QStringList &row : connection) {
        if (row.value(0) == QLatin1String("\"rootTopic\"")) {
            rootRowSeen = true;
            QCOMPARE(unquoted(row.value(2)), MqttProtocol::c_defaultRootTopic);
        }
        if (row.value(0) == QLatin1String("\"commandTopic\", \"responseTopic\""))
            QCOMPARE(row.value(2),
                QStringLiteral("`%1`, `%2`").arg(MqttProtocol::c_defaultCommandTopic, MqttProtocol::c_defaultResponseTopic));
    }
    QVERIFY(rootRowSeen);
}

void TestMqttInterfaceReference::brokerAccessControlAsWritten()
{
    // The rules as the reference writes them, and the station's README the same.
    const QString rules = aclBlock(fileText(c_reference));
    QVERIFY2(rules.contains(QStringLiteral("user mes-01")) && rules.contains(QStringLiteral("user station-12")),
        qPrintable(rules));
    QCOMPARE(aclBlock(fileText(c_readme)), rules);

    StationTest::MosquittoBroker broker;
    for (const QString &account : { QStringLiteral("station-12"), QStringLiteral("mes-01"), QStringLiteral("visitor") })
        QVERIFY2(broker.addUser(account, account + QStringLiteral("-Secret")), qPrintable(broker.errorString()));
    broker.setAccessRules(rules);
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));

    // The plant's system watches the stations' answers and status.
    const QStringList asMes { QStringLiteral("-u"), QStringLiteral("mes-01"), QStringLiteral("-P"),
        QStringLiteral("mes-01-Secret") };
    MosquittoSubscriber responses(broker.port(), QStringLiteral("HALVO_CORVEL/+/RESPONSE"), 1, nullptr, asMes);
    QVERIFY(responses.waitUntilSubscribed());
    MosquittoSubscriber status(broker.port(), QStringLiteral("HALVO_CORVEL/+/STATUS/#"), 1, nullptr, asMes);
    QVERIFY(status.waitUntilSubscribed());

    // The station, on its default root, with its account.
    QJsonObject config = brokerConfig(broker.port(), QStringLiteral("station-SN-0042"));
    config.remove(QStringLiteral("rootTopic"));
    config.insert(QStringLiteral("username"), QStringLiteral("station-12"));
    config.insert(QStringLiteral("password"), DPasswordCrypto::encrypt(QStringLiteral("station-12-Secret")));
    writeConfig(config);
    DMqttService service;
    QVERIFY(start(service, c_serial));
    QVERIFY(status.waitForMessages(1));
    QCOMPARE(status.messages().first().topic, QStringLiteral("HALVO_CORVEL/SN-0042/STATUS/SYSTEM"));
    QVERIFY(waitUntilReady(service));

    // A command of the plant's system reaches the station, which answers it.
    const QString commands = QStringLiteral("HALVO_CORVEL/SN-0042/COMMAND");
    QVERIFY(publishAs(broker.port(), QStringLiteral("mes-01"), QStringLiteral("mes-01-Secret"), commands,
        commandDocument(QStringLiteral("marker"), QStringLiteral("from-mes-1"), QStringLiteral("mes-01"))));
    QVERIFY(responses.waitForMessages(1));
    const Envelope first(responses.messages().at(0).payload);
    QCOMPARE(responses.messages().at(0).topic, QStringLiteral("HALVO_CORVEL/SN-0042/RESPONSE"));
    QCOMPARE(first.header.value(QStringLiteral("correlation_id")).toString(), QStringLiteral("from-mes-1"));
    QCOMPARE(first.header.value(QStringLiteral("message_type")).toString(), MqttProtocol::c_commandFailureType);
    QCOMPARE(first.payload.value(QStringLiteral("error_message")).toString(), MqttProtocol::c_unknownCommand);

    // Another account's command never reaches it, whatever sender it writes:
    // the next answer is that of the plant's next command.
    QVERIFY(publishAs(broker.port(), QStringLiteral("visitor"), QStringLiteral("visitor-Secret"), commands,
        commandDocument(QStringLiteral("marker"), QStringLiteral("from-visitor"), QStringLiteral("mes-01"))));
    QVERIFY(publishAs(broker.port(), QStringLiteral("mes-01"), QStringLiteral("mes-01-Secret"), commands,
        commandDocument(QStringLiteral("marker"), QStringLiteral("from-mes-2"), QStringLiteral("mes-01"))));
    QVERIFY(responses.waitForMessages(2));
    QCOMPARE(Envelope(responses.messages().at(1).payload).header.value(QStringLiteral("correlation_id")).toString(),
        QStringLiteral("from-mes-2"));
    service.stop();
}

QTEST_MAIN(TestMqttInterfaceReference)
#include "tst_mqtt_interface_reference.moc"
