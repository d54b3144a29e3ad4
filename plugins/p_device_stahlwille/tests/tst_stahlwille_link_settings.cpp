/*
 * Sends the two link settings to a loaded device and checks both directions of the exchange: the
 * parameters that arrive at the driver and the reply that returns to the caller. One station, one
 * device and one driver serve the whole run; initTestCase() builds them, and init() resets the
 * driver's answers and records before every data row. The slots ending in _data supply the rows,
 * and the slot of the same name without that ending runs once per row.
 */
#include "device_bench.h"
#include "scripted_driver.h"

#include <test_support/plugin_files.h>

#include <QtTest>

using StationTest::DeviceBench;
using StationTest::ScriptedDriver;

namespace {

const QUuid c_pluginId(QStringLiteral("{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}"));
// The text is the command name itself: it is sent to the device and also selects the driver's
// answers and records, so it must stay as it is, letter for letter.
const QString c_keepAlive = QStringLiteral("setKeepAliveFonction");
const QString c_parallel = QStringLiteral("setParallelListening");
const QString c_cmdSuccess = QStringLiteral("cmd_success");

} // namespace

/*
 * The serial-link settings of the Stahlwille device, loaded from its built
 * file by the real manager over the real bus, above the scripted test
 * driver: what the driver is handed, and what the device makes of the
 * driver's answer.
 */
class TestStahlwilleLinkSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void settingsReachTheDriver_data();
    void settingsReachTheDriver();
    void theDriversAnswerIsTheResult_data();
    void theDriversAnswerIsTheResult();
    void aRefusingDriverFailsTheSetting_data();
    void aRefusingDriverFailsTheSetting();

private:
    DeviceBench m_station;
    QUuid m_device = QUuid::createUuid();
    // Not owned: it points at the driver that m_station hands out by reference, and is null until
    // initTestCase() has added the device.
    ScriptedDriver *m_driver = nullptr;
};

void TestStahlwilleLinkSettings::initTestCase()
{
    QVERIFY(m_station.start({ StationTest::pluginFile(QStringLiteral("plgn_device_stahlwille")) }));
    QVERIFY(m_station.addDevice(c_pluginId, m_device));
    m_driver = &m_station.driver(m_device);
}

// Runs before every data row, so an answer or error scripted by one row cannot leak into the next.
// Success is the default; tests of other outcomes replace it with setAnswer().
void TestStahlwilleLinkSettings::init()
{
    m_driver->clearAnswers();
    m_driver->clearRecords();
    for (const QString &command : { c_keepAlive, c_parallel })
        m_driver->setAnswer(command, ScriptedDriver::replies({ { { c_cmdSuccess, true } } }));
}

void TestStahlwilleLinkSettings::settingsReachTheDriver_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    // The complete map the driver must receive: it is compared as a whole, so an extra key fails
    // as much as a missing one.
    QTest::addColumn<QVariantMap>("handed");

    // The serial ID is put in front of the frame, "W7" + "PING" = "W7PING", but not in front of
    // the response frame. The timeout of 5000 and the false flag are defaults, as the instruction
    // names neither.
    QTest::newRow("keep-alive behind the serial ID")
        << c_keepAlive << QVariantMap { { "serialId", "W7" }, { "frame", "PING" }, { "responseFrame", "PONG" } }
        << QVariantMap { { "frame", QByteArray("W7PING") }, { "responseFrame", QByteArray("PONG") }, { "timeout", 5000 },
               { "parallelListening", false } };
    // The explicit length 5 keeps the zero byte inside the frame; without it the literal would end
    // after "P".
    QTest::newRow("keep-alive without serial ID")
        << c_keepAlive
        << QVariantMap { { "frame", QByteArray("P\0NG\r", 5) }, { "responseFrame", "OK" }, { "timeout", 500 },
               { "parallelListening", true } }
        << QVariantMap { { "frame", QByteArray("P\0NG\r", 5) }, { "responseFrame", QByteArray("OK") },
               { "timeout", 500 }, { "parallelListening", true } };
    QTest::newRow("parallel listening on")
        << c_parallel << QVariantMap { { "serialId", "W7" }, { "parallelListening", true } }
        << QVariantMap { { "parallelListening", true } };
    QTest::newRow("another serial ID changes nothing")
        << c_parallel << QVariantMap { { "serialId", "X9" }, { "parallelListening", true } }
        << QVariantMap { { "parallelListening", true } };
    QTest::newRow("parallel listening off by default")
        << c_parallel << QVariantMap() << QVariantMap { { "parallelListening", false } };
}

void TestStahlwilleLinkSettings::settingsReachTheDriver()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, handed);

    QCOMPARE(m_station.ask(m_device, command, parameters), (QVariantMap { { c_cmdSuccess, true } }));

    const QList<ScriptedDriver::Record> records = m_driver->records(command);
    // Exactly one, since init() cleared the records: a setting sent twice would fail here.
    QCOMPARE(records.size(), 1);
    // Depending on the Qt version, comparing QVariants may convert between string and bytes, so
    // the type of the frame is checked separately below.
    QCOMPARE(records.first().parameters, handed);
    // The wait for the driver's reply, independent of the "timeout" parameter, which is 5000 or
    // 500 in the keep-alive rows.
    QCOMPARE(records.first().replyTimeout, 2000);
    // The frame reaches the driver as bytes, whatever the instruction carried.
    if (handed.contains("frame"))
        QCOMPARE(records.first().parameters.value("frame").userType(), int(QMetaType::QByteArray));
}

void TestStahlwilleLinkSettings::theDriversAnswerIsTheResult_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("driverReply");
    QTest::addColumn<bool>("success");

    for (const QString &command : { c_keepAlive, c_parallel }) {
        QTest::addRow("%s taken", qPrintable(command)) << command << QVariantMap { { c_cmdSuccess, true } } << true;
        QTest::addRow("%s refused", qPrintable(command)) << command << QVariantMap { { c_cmdSuccess, false } } << false;
        // A true "doneOk" does not replace the missing success flag: the setting counts as failed.
        QTest::addRow("%s answer without success", qPrintable(command))
            << command << QVariantMap { { "doneOk", true } } << false;
    }
}

void TestStahlwilleLinkSettings::theDriversAnswerIsTheResult()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, driverReply);
    QFETCH(bool, success);
    m_driver->setAnswer(command, ScriptedDriver::replies({ driverReply }));
    QCOMPARE(m_station.ask(m_device, command, { { "frame", "PING" } }), (QVariantMap { { c_cmdSuccess, success } }));
}

void TestStahlwilleLinkSettings::aRefusingDriverFailsTheSetting_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("keep-alive") << c_keepAlive;
    QTest::newRow("parallel listening") << c_parallel;
}

void TestStahlwilleLinkSettings::aRefusingDriverFailsTheSetting()
{
    QFETCH(QString, command);
    // The driver reports an error here instead of replying with a false success flag.
    m_driver->setAnswer(command, ScriptedDriver::error(int(IMessenger::CeGeneralError)));
    const QVariantMap reply = m_station.ask(m_device, command, { { "parallelListening", true } });
    // The key must be present and false, as a missing value would not equal QVariant(false). The
    // success flag below may be absent or false, since toBool() gives false for both.
    QCOMPARE(reply.value(QStringLiteral("doneOk")), QVariant(false));
    QVERIFY(!reply.value(c_cmdSuccess).toBool());
}

QTEST_GUILESS_MAIN(TestStahlwilleLinkSettings)
#include "tst_stahlwille_link_settings.moc"
