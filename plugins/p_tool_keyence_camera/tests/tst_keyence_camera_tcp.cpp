#include <camera_tool_bench.h>

#include <test_support/log_capture.h>

#include <QtTest>

using CameraToolTest::Chain;
using StationTest::LogCapture;

namespace {

const QUuid c_pluginId(QStringLiteral("{082ce443-065d-4305-b43a-46083f5e8e20}"));
const QByteArray c_result("RT,5,OK,01,OK,0950,02,NG,0321");

} // namespace

/*
 * The Keyence camera tool on the pass-through camera device on the real TCP
 * driver, all loaded from their files by the real manager, the driver
 * connected to a scripted sensor on 127.0.0.1: the frames on the wire, the
 * sensor's answers as the tool reads them, an inspection with its result
 * lines, malformed lines, and a sensor that stops answering in the middle.
 */
class TestKeyenceCameraTcp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void programFramesAndAnswers_data();
    void programFramesAndAnswers();
    void anInspectionReportsTheSensorsResults();
    // Last: the sensor falls silent.
    void aSensorThatStopsAnsweringLocksTheTool();

private:
    //! Answers "PR" with \a program, "PW,<n>" with "PW", and "T2" with the current line.
    void playSensor(const QByteArray &program);

    Chain m_chain;
    QByteArray m_line = "RT,0,OK";
};

void TestKeyenceCameraTcp::initTestCase()
{
    QVERIFY(m_chain.start(QStringLiteral("plgn_tool_keyence_camera"), c_pluginId, { { "name", "Vision 1" } }));
}

void TestKeyenceCameraTcp::init()
{
    m_chain.sensor().clearReads();
}

void TestKeyenceCameraTcp::playSensor(const QByteArray &program)
{
    m_chain.sensor().setScript([this, program](const QByteArray &read) {
        QList<StationTest::ScriptedTcpPeer::Chunk> chunks;
        for (const QByteArray &frame : read.split('\r')) {
            if (frame == "PR")
                chunks.append({ program + '\r', 0 });
            else if (frame.startsWith("PW,"))
                chunks.append({ "PW\r", 0 });
            else if (frame == "T2")
                chunks.append({ m_line + '\r', 0 });
        }
        return chunks;
    });
}

void TestKeyenceCameraTcp::programFramesAndAnswers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    const QVariantMap program12 { { "program", 12 } };
    QTest::newRow("PW taken") << "setProgram" << program12 << QByteArray("PW,12") << QByteArray("PW") << "doneOk"
                              << QVariant(true);
    QTest::newRow("PW refused") << "setProgram" << program12 << QByteArray("PW,12") << QByteArray("ER,PW,22")
                                << "doneOk" << QVariant(false);
    QTest::newRow("PR,007") << "getProgram" << QVariantMap() << QByteArray("PR") << QByteArray("PR,007") << "prog"
                            << QVariant(7);
    QTest::newRow("PR,1,2") << "getProgram" << QVariantMap() << QByteArray("PR") << QByteArray("PR,1,2") << "prog"
                            << QVariant(-1);
}

void TestKeyenceCameraTcp::programFramesAndAnswers()
{
    QFETCH(QString, command);
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, answer);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    m_chain.script({ { frame, answer } });
    LogCapture log;
    const QVariantMap result = Chain::resultOf(m_chain.send(command, parameters));
    QCOMPARE(result.value(key), value);
    // The frame went out once, with its carriage return.
    QCOMPARE(m_chain.sensor().allBytes(), frame + '\r');
    if (value == QVariant(-1))
        QVERIFY(log.contains(QStringLiteral("ERROR: Keyence camera 'getProgram' failed: ") + QString::fromLatin1(answer)));
}

void TestKeyenceCameraTcp::anInspectionReportsTheSensorsResults()
{
    playSensor("PR,7");
    QCOMPARE(Chain::resultOf(m_chain.send(QStringLiteral("init"))).value("doneOk"), QVariant(true));
    const auto listening = m_chain.send(QStringLiteral("startListening"), {}, 60000);
    // The program is asked once, then "T2" goes out again and again, an interval apart.
    QVERIFY(StationTest::waitUntil([&] { return m_chain.frames().count("T2") >= 3; }));
    QCOMPARE(m_chain.frames().first(), QByteArray("PR"));
    QList<qint64> polls;
    for (const auto &read : m_chain.sensor().reads()) {
        if (read.bytes.contains("T2"))
            polls.append(read.at);
    }
    for (int i = 1; i < polls.size(); ++i)
        QVERIFY2(polls.at(i) - polls.at(i - 1) >= 400, qPrintable(QString::number(polls.at(i) - polls.at(i - 1))));
    // Locked: the sensor's lines count for nobody.
    QVERIFY(Chain::events(*listening).isEmpty());
    QVERIFY(m_chain.bench().stopAndWait(listening));

    // Released on program 3 first: the driver answers a frame with the next line it reads, so
    // a program switch sent while a poll's answer is on its way would take that answer.
    const QVariantMap started
        = Chain::resultOf(m_chain.send(QStringLiteral("startTightening"), { { "program", 3 }, { "locking", 2 } }));
    QCOMPARE(started.value("lockingData").toMap().value("lockStatus"), QVariant("unlocked"));
    QVERIFY(m_chain.frames().contains("PW,3"));
    m_line = c_result;
    const auto inspection = m_chain.send(QStringLiteral("startListening"), {}, 60000);
    QVERIFY(StationTest::waitUntil([&] { return !Chain::events(*inspection).isEmpty(); }));
    const QVariantMap event = Chain::events(*inspection).first();
    QCOMPARE(event.value("status"), QVariant(1));
    QCOMPARE(event.value("eventCountNo"), QVariant(5));
    QCOMPARE(event.value("presetNo"), QVariant(7));
    QCOMPARE(event.value("replyData"), QVariant(QString::fromLatin1(c_result)));
    QCOMPARE(event.value("abstract"), QVariant("Status: OK ,OK, NG"));
    QCOMPARE(event.value("toolName"), QVariant("Vision 1"));

    // An undecided line is reported to nobody; a garbled one is no OK.
    m_line = "RT,6,OK,01,--,0100";
    const int reads = m_chain.frames().count("T2");
    QVERIFY(StationTest::waitUntil([&] { return m_chain.frames().count("T2") >= reads + 2; }));
    m_line = "x#?";
    QVERIFY(StationTest::waitUntil([&] { return Chain::events(*inspection).size() >= 2; }));
    const QList<QVariantMap> events = Chain::events(*inspection);
    for (const QVariantMap &seen : events)
        QVERIFY(seen.value("eventCountNo") != QVariant(6));
    QCOMPARE(events.last().value("status"), QVariant(2));
    QCOMPARE(events.last().value("error"), QVariant("Incorrect response format (not RT or ER)."));

    // Stopped: the polling ends at the driver.
    QCOMPARE(Chain::resultOf(m_chain.send(QStringLiteral("stopTightening"))).value("lockStatus"), QVariant("locked"));
    QVERIFY(m_chain.bench().stopAndWait(inspection));
    m_chain.sensor().clearReads();
    QVERIFY(!m_chain.sensor().waitForReads(1, 1500));
}

void TestKeyenceCameraTcp::aSensorThatStopsAnsweringLocksTheTool()
{
    playSensor("PR,2");
    const QVariantMap started
        = Chain::resultOf(m_chain.send(QStringLiteral("startTightening"), { { "program", 2 }, { "locking", 2 } }));
    QCOMPARE(started.value("lockingData").toMap().value("lockStatus"), QVariant("unlocked"));
    m_line = "RT,40,OK";
    const auto listening = m_chain.send(QStringLiteral("startListening"), {}, 60000);
    QVERIFY(StationTest::waitUntil([&] { return !Chain::events(*listening).isEmpty(); }));

    // Mid-inspection the sensor goes quiet: no more results, the next program switch fails and the tool locks.
    m_chain.sensor().beSilent();
    const int events = Chain::events(*listening).size();
    const QVariantMap again
        = Chain::resultOf(m_chain.send(QStringLiteral("startTightening"), { { "program", 4 }, { "locking", 2 } }));
    QCOMPARE(again.value("doneOk"), QVariant(false));
    QVERIFY(!again.contains("lockingData"));
    QVERIFY(m_chain.frames().contains("PW,4"));
    QCOMPARE(Chain::resultOf(m_chain.send(QStringLiteral("getDirection"))).value("direction").toInt(), 1);
    QCOMPARE(Chain::events(*listening).size(), events);
    QVERIFY(m_chain.bench().stopAndWait(listening));
}

QTEST_GUILESS_MAIN(TestKeyenceCameraTcp)
#include "tst_keyence_camera_tcp.moc"
