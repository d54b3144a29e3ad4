#include <tohnichi_serial_chain.h>

#include <QtTest>

using namespace TohnichiTest;

namespace {

const QUuid c_toolPlugin(QStringLiteral("{7036c10a-3f58-4087-b765-cb8f0fb8af60}"));
const QUuid c_mfhPlugin(QStringLiteral("{d922a011-b2ce-452f-9f8f-c53ddc181615}"));

} // namespace

/*
 * The FH tool on the real MFH receiver device on the real serial driver,
 * the receiver played on a pseudo-terminal: the wrench's verdict reaches
 * the step, and nothing is ever written back to the wrench.
 */
class TestTohnichiFhOnSerialDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theWrenchsVerdictReachesTheStep();

private:
    TohnichiSerialChain m_chain;
};

void TestTohnichiFhOnSerialDriver::initTestCase()
{
    QVERIFY(m_chain.start(QStringLiteral("plgn_tool_tohnichi_fh"), c_toolPlugin,
        QStringLiteral("plgn_device_tohnichi_mfh"), c_mfhPlugin, {},
        { { "name", "FH1" },
            { "parameters",
                QVariantMap { { "serial", "WR-07" }, { "3digit_id_ok", "101" }, { "3digit_id_nok", "102" },
                    { "breakPoint", 25 } } } }));
}

void TestTohnichiFhOnSerialDriver::theWrenchsVerdictReachesTheStep()
{
    const QVariantMap started = m_chain.ask(QStringLiteral("startTightening"), { { "program", 1 }, { "locking", 0 } });
    QCOMPARE(started.value("presetData").toMap(), QVariantMap({ { "torque", 2500.0 } }));

    // The very first line the driver delivers is a click of its own.
    const auto listening = m_chain.listen("H,101,WR-07");
    QVERIFY(listening);
    const QVariantMap first = m_chain.events().first();
    QCOMPARE(first.value("eventCountNo"), QVariant(1));
    QCOMPARE(first.value("status"), QVariant(1));
    QCOMPARE(first.value("abstract"), QVariant(QStringLiteral("Status: OK,  Break point: 25Nm")));
    QCOMPARE(first.value("convertedTorque"), QVariant(2500));
    QCOMPARE(first.value("presetNo"), QVariant(1));
    // The probe may have been heard again since: those are its OK events.
    const auto others = [&] {
        QList<QVariantMap> found;
        for (const QVariantMap &event : m_chain.events()) {
            if (event.value("status").toInt() != 1)
                found.append(event);
        }
        return found;
    };

    // Neither identifier, then NOK and another wrench in one write.
    QVERIFY(m_chain.link().terminal().write("H,103,WR-07\r\nH,102,WR-07,a,b\r\nH,101,x,wr-07,a,b\r\n"));
    QVERIFY(StationTest::waitUntil([&] { return others().size() >= 2; }));
    const QList<QVariantMap> events = others();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).value("abstract"), QVariant(QStringLiteral("Status: NOK")));
    QCOMPARE(events.at(0).value("status"), QVariant(2));
    QVERIFY(!events.at(0).contains("convertedTorque"));
    QCOMPARE(events.at(1).value("abstract"), QVariant(QStringLiteral("Status: WRONG SERIAL")));

    // The device writes in order: a judgement asked of it now is the first thing on the line.
    const auto judgement = m_chain.bench().send(m_chain.device, QStringLiteral("sendJudgement"), { { "torque", 0 } });
    QCOMPARE(m_chain.readWritten(9), QByteArray("AT168,0\r\n"));

    QVERIFY(m_chain.bench().stopAndWait(listening));
    QVERIFY(listening->errors.isEmpty());
    QVERIFY(StationTest::waitUntil([&] { return endedOrderTowards(m_chain.relay(), m_chain.device, m_chain.tool); }));
    QVERIFY(StationTest::waitUntil([&] { return endedOrderTowards(m_chain.relay(), QUuid(), m_chain.device); }));
}

QTEST_GUILESS_MAIN(TestTohnichiFhOnSerialDriver)
#include "tst_tohnichi_fh_on_serial_driver.moc"
