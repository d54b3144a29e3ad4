#include <tohnichi_serial_chain.h>

#include <test_support/log_capture.h>

#include <QtTest>

using namespace TohnichiTest;

namespace {

const QUuid c_toolPlugin(QStringLiteral("{096728da-2b76-4df7-8f77-e0a4585135cb}"));
const QUuid c_mfdPlugin(QStringLiteral("{b06e4dad-4aaf-44d9-b28f-3ecdcc92e588}"));

QByteArray fdd(const QByteArray &torque, const QByteArray &tag, const QByteArray &serial = "WR-01")
{
    return "FDD,01," + torque + ",N.m," + serial + ",x," + tag;
}

} // namespace

/*
 * The FD tool on the real MFD receiver device on the real serial driver,
 * the receiver played on a pseudo-terminal: the wrench's lines in, the
 * judgement frames out, as the tightening step sees the clicks.
 */
class TestTohnichiFdOnSerialDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clicksAreJudgedAndShownOnTheWrench();

private:
    TohnichiSerialChain m_chain;
};

void TestTohnichiFdOnSerialDriver::initTestCase()
{
    const QVariantMap presets { { "2", QVariantMap { { "torqueMin", 10 }, { "torqueMax", 12 } } } };
    QVERIFY(m_chain.start(QStringLiteral("plgn_tool_tohnichi_fd"), c_toolPlugin,
        QStringLiteral("plgn_device_tohnichi_mfd"), c_mfdPlugin, { { "parameters", QVariantMap { { "presets", presets } } } },
        { { "name", "FD1" }, { "parameters", QVariantMap { { "serial", "WR-01" }, { "serialNumber", "SN-1" } } } }));
}

void TestTohnichiFdOnSerialDriver::clicksAreJudgedAndShownOnTheWrench()
{
    // The preset comes from the device's configuration.
    const QVariantMap started = m_chain.ask(QStringLiteral("startTightening"), { { "program", 2 }, { "locking", 0 } });
    QCOMPARE(started.value("presetData").toMap(), QVariantMap({ { "torque_str", "10 - 12" } }));
    QCOMPARE(started.value("lockingData").toMap().value("lockStatus"), QVariant(QStringLiteral("unlocked")));

    // The very first line the driver delivers is a click of its own.
    const auto listening = m_chain.listen(fdd("11.25", "0001"));
    QVERIFY(listening);
    const QVariantMap first = m_chain.events().first();
    QCOMPARE(first.value("eventCountNo"), QVariant(1));
    QCOMPARE(first.value("status"), QVariant(1));
    QCOMPARE(first.value("convertedTorque"), QVariant(1125));
    QCOMPARE(first.value("range"), QVariant(QStringLiteral("10 - 12")));
    QCOMPARE(first.value("presetNo").toUInt(), 2u);
    QCOMPARE(first.value("serialNumber"), QVariant(QStringLiteral("SN-1")));
    QCOMPARE(first.value("toolName"), QVariant(QStringLiteral("FD1")));
    // A probe heard twice is one click: one judgement.
    QCOMPARE(m_chain.readWritten(9), QByteArray("AT168,0\r\n"));

    StationTest::LogCapture log;
    QVERIFY(m_chain.link().terminal().write(fdd("12.01", "0002") + "\r\n"));
    QVERIFY(m_chain.waitForEvents(2));
    QCOMPARE(m_chain.events().last().value("status"), QVariant(2));
    QCOMPARE(m_chain.readWritten(9), QByteArray("AT168,1\r\n"));

    // Garbage, a click split over two writes and two clicks in one.
    QVERIFY(m_chain.link().terminal().write("\xfe\xfe,\r\nFDD,01,9."));
    QVERIFY(m_chain.link().waitUntilRead());
    QVERIFY(m_chain.link().terminal().write("5,N.m,WR-01,x,0003\r\n" + fdd("11", "0004", "wr-01") + "\r\n"));
    QVERIFY(m_chain.waitForEvents(4));
    QList<QVariantMap> events = m_chain.events();
    QCOMPARE(events.at(2).value("convertedTorque"), QVariant(950));
    QCOMPARE(events.at(2).value("status"), QVariant(2));
    QCOMPARE(events.at(3).value("abstract"), QVariant(QStringLiteral("Status: WRONG SERIAL")));
    QCOMPARE(m_chain.readWritten(18), QByteArray("AT168,2\r\nAT168,2\r\n"));
    QCOMPARE(log.count(QStringLiteral("ERROR: Received unsupported frame:")), 1);

    // The same click once more under a new line: no second event, nothing shown.
    QVERIFY(m_chain.link().terminal().write(fdd("11.5", "0004") + "\r\n" + fdd("12", "0005") + "\r\n"));
    QVERIFY(m_chain.waitForEvents(5));
    events = m_chain.events();
    QCOMPARE(events.size(), 5);
    QCOMPARE(events.last().value("convertedTorque"), QVariant(1200));
    QCOMPARE(m_chain.readWritten(9), QByteArray("AT168,0\r\n"));

    // Stopping ends the step's order, and the device's and the driver's listening below it.
    QVERIFY(m_chain.bench().stopAndWait(listening));
    QVERIFY(listening->errors.isEmpty());
    QVERIFY(StationTest::waitUntil([&] { return endedOrderTowards(m_chain.relay(), m_chain.device, m_chain.tool); }));
    QVERIFY(StationTest::waitUntil([&] { return endedOrderTowards(m_chain.relay(), QUuid(), m_chain.device); }));
}

QTEST_GUILESS_MAIN(TestTohnichiFdOnSerialDriver)
#include "tst_tohnichi_fd_on_serial_driver.moc"
