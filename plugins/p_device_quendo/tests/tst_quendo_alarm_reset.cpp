/*
 * Checks how the plug-in resets an alarm by sending one command per data row and comparing the
 * write the driver recorded, the reply and the log. A row first calls deviceWith(), which picks or
 * makes the device for its channels, wipes the driver's answers and records, and leaves the
 * device's id in m_deviceObject. The row's own write answer has to be scripted after that call,
 * which would otherwise erase it. Requests go to whatever m_deviceObject holds, so a test that
 * skipped deviceWith() would ask the device of an earlier row.
 */
#include "device_bench.h"
#include "scripted_driver.h"

#include <test_support/log_capture.h>
#include <test_support/plugin_files.h>

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::ScriptedDriver;

namespace {

const QUuid c_deviceId(QStringLiteral("{226740a2-912d-4821-b9df-49355d388aa3}"));
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");

// An invalid address or an empty type leaves its key out of the map altogether, which is how rows
// get an incomplete channel: alarmChannel(47, QString()) holds only register = 47.
QVariantMap alarmChannel(const QVariant &address, const QString &registerType = QStringLiteral("singleRegister"))
{
    QVariantMap channel;
    if (address.isValid())
        channel.insert(QStringLiteral("register"), address);
    if (!registerType.isEmpty())
        channel.insert(QStringLiteral("writeRegisterType"), registerType);
    return channel;
}

} // namespace

/*
 * "resetAlarm" of the Quendo device plug-in, loaded from its built file by
 * the real manager over the real bus, above the scripted test driver: the
 * write it sends, what it makes of the driver's answer, and the channels
 * it refuses to write through.
 */
class TestQuendoAlarmReset : public QObject
{
    Q_OBJECT

private:
    //! The driver below a device whose channels are \a channels.
    ScriptedDriver &deviceWith(const QVariantMap &channels);

    StationTest::DeviceBench m_station;
    // Maps a channel configuration, as JSON text, to the device made for it. An entry is added
    // only when addDevice() succeeded.
    QHash<QString, QUuid> m_devices;
    QUuid m_deviceObject;

private slots:
    void initTestCase();

    void resetWritesOneToTheAlarmRegister_data();
    void resetWritesOneToTheAlarmRegister();
    void unusableChannelsWriteNothing_data();
    void unusableChannelsWriteNothing();
};

void TestQuendoAlarmReset::initTestCase()
{
    QVERIFY(m_station.start({ StationTest::pluginFile(QStringLiteral("plgn_device_quendo")) }));
}

ScriptedDriver &TestQuendoAlarmReset::deviceWith(const QVariantMap &channels)
{
    // A channel configuration is fixed when the element is made: one instance per configuration.
    const QString key = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(channels)).toJson());
    // The rows of resetWritesOneToTheAlarmRegister pass equal channels and so share one device.
    // Without clearing its records below, the second row would count two writes instead of one.
    if (!m_devices.contains(key)) {
        const QUuid object = QUuid::createUuid();
        if (m_station.addDevice(c_deviceId, object, { { QStringLiteral("channels"), channels } }))
            m_devices.insert(key, object);
    }
    m_deviceObject = m_devices.value(key);
    ScriptedDriver &driver = m_station.driver(m_deviceObject);
    driver.clearAnswers();
    driver.clearRecords();
    return driver;
}

void TestQuendoAlarmReset::resetWritesOneToTheAlarmRegister_data()
{
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<QString>("line");

    QTest::newRow("written") << QVariantMap { { c_values, QVariantList { 1 } }, { c_doneOk, true } } << true << QString();
    QTest::newRow("empty list") << QVariantMap { { c_values, QVariantList() } } << false
                                << "ERROR: Reply Values list is empty";
    QTest::newRow("refused by the driver") << QVariantMap { { c_doneOk, false } } << false
                                           << "ERROR: Reply data is not in the correct format";
    QTest::newRow("values no list") << QVariantMap { { c_values, 1 } } << false
                                    << "ERROR: Values list in reply data is not in the correct format";
    // The command writes 1, so a reply of 0 is a failure although its list is well formed.
    QTest::newRow("not echoed by the controller")
        << QVariantMap { { c_values, QVariantList { 0 } } } << false << "ERROR: the controller did not take the alarm reset";
}

void TestQuendoAlarmReset::resetWritesOneToTheAlarmRegister()
{
    QFETCH(QVariantMap, reply);
    QFETCH(bool, doneOk);
    QFETCH(QString, line);
    ScriptedDriver &driver = deviceWith({ { QStringLiteral("alarmReset"), alarmChannel(47) } });
    driver.setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ reply }));
    LogCapture log;

    const QVariantMap result = m_station.ask(m_deviceObject, QStringLiteral("resetAlarm"), {});

    const QList<ScriptedDriver::Record> writes = driver.records(QStringLiteral("write"));
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().parameters,
        (QVariantMap { { "register", 47 }, { "data", 1 }, { "registerType", "singleRegister" } }));
    QCOMPARE(writes.first().replyTimeout, 3000);
    // The whole map is compared: when the driver's answer is at fault, the reply carries no
    // errDetails, and the cause stands only in the log.
    QCOMPARE(result, (QVariantMap { { c_doneOk, doneOk } }));
    // Only the "written" row has an empty line, and it must log no ERROR at all. The other rows
    // need their own line exactly once.
    if (line.isEmpty())
        QCOMPARE(log.count(QStringLiteral("ERROR")), 0);
    else
        QCOMPARE(log.count(line), 1);
}

void TestQuendoAlarmReset::unusableChannelsWriteNothing_data()
{
    QTest::addColumn<QVariantMap>("channels");
    QTest::newRow("no alarmReset channel") << QVariantMap { { QStringLiteral("lockChange"), alarmChannel(40) } };
    QTest::newRow("no register") << QVariantMap { { QStringLiteral("alarmReset"), alarmChannel(QVariant()) } };
    QTest::newRow("no register type") << QVariantMap { { QStringLiteral("alarmReset"), alarmChannel(47, QString()) } };
    // Cut to 16 bits it would be register 4464.
    QTest::newRow("beyond the registers") << QVariantMap { { QStringLiteral("alarmReset"), alarmChannel(70000) } };
    // The channel is complete, but its name must match exactly: alarmResetV2 does not stand in for
    // alarmReset.
    QTest::newRow("a generation's name") << QVariantMap { { QStringLiteral("alarmResetV2"), alarmChannel(47) } };
}

void TestQuendoAlarmReset::unusableChannelsWriteNothing()
{
    QFETCH(QVariantMap, channels);
    ScriptedDriver &driver = deviceWith(channels);
    // The driver stands ready to confirm a write, so a false doneOk cannot come from a missing or
    // bad answer.
    driver.setAnswer(QStringLiteral("write"), ScriptedDriver::replies({ { { c_values, QVariantList { 1 } } } }));
    LogCapture log;

    const QVariantMap result = m_station.ask(m_deviceObject, QStringLiteral("resetAlarm"), {});

    // The command refuses to start, and its order says so, with the channel
    // at fault named as a person names it (here, without the station's
    // texts, by the identifier of its name).
    const QString details = result.value(QStringLiteral("errDetails")).toString();
    QCOMPARE(result.value(c_doneOk), QVariant(false));
    // The two entries are doneOk and errDetails.
    QCOMPARE(result.size(), 2);
    QVERIFY2(details.startsWith(QStringLiteral("DQuendoRegister_Channel_")), qPrintable(details));
    // The leading blank matters: together with the check above it demands two separate
    // identifiers, the last one being the channel's.
    QVERIFY2(details.endsWith(QStringLiteral(" DQuendoRegister_Channel_alarmReset")), qPrintable(details));
    QVERIFY(driver.records(QStringLiteral("write")).isEmpty());
    // This search also matches alarmResetV2, so in that row a second line naming the configured
    // channel would fail the count.
    QCOMPARE(log.linesContaining(QStringLiteral("alarmReset")).size(), 1);
    QCOMPARE(log.linesContaining(QStringLiteral("alarmReset")).first().type, QtCriticalMsg);
}

QTEST_GUILESS_MAIN(TestQuendoAlarmReset)
#include "tst_quendo_alarm_reset.moc"
