#include <camera_tool_bench.h>

#include <test_support/log_capture.h>

#include <QtTest>

using CameraToolTest::Chain;

namespace {

const QUuid c_pluginId(QStringLiteral("{400dd08f-bea1-4e62-8f39-5e3add3e5b45}"));
//! The init waits 1000 ms, then up to a keep-alive period (3000 ms) for the driver's first answer.
constexpr int c_initMs = 15000;

} // namespace

/*
 * The Baumer camera tool on the pass-through Baumer camera device on the
 * real TCP driver, all loaded from their files by the real manager, the
 * driver connected to a scripted VeriSens sensor on 127.0.0.1: the start-up
 * with its keep-alive, job selection and reading, an inspection with its
 * judgements and unreadable answers, and a sensor that falls silent.
 */
class TestBaumerCameraTcp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void initStartsTheSensorBehindItsKeepAlive();
    void jobSelectionAndReading();
    void anInspectionReportsTheJudgements();
    // Last: the sensor falls silent.
    void aSensorSilentAfterSmmrFailsTheInit();

private:
    //! Answers the sensor's frames; "GD" with the current line, nothing to \a silent.
    void playSensor(const QByteArray &silent = QByteArray());
    int indexOf(const QByteArray &frame, int from = 0) const { return m_chain.frames().indexOf(frame, from); }

    Chain m_chain;
    QByteArray m_line = "RS00850003";
};

void TestBaumerCameraTcp::initTestCase()
{
    QVERIFY(m_chain.start(QStringLiteral("plgn_tool_baumer_camera"), c_pluginId, { { "name", "VeriSens 3" } }));
}

void TestBaumerCameraTcp::init()
{
    m_chain.sensor().clearReads();
}

void TestBaumerCameraTcp::playSensor(const QByteArray &silent)
{
    m_chain.sensor().setScript([this, silent](const QByteArray &read) {
        const QMap<QByteArray, QByteArray> answers { { "GS", "RS0085000A" }, { "SJ000A", "RS0085000A" },
            { "SJ0004", "RS0085000A" }, { "SMMR", "OK" }, { "SMDP", "OK" } };
        QList<StationTest::ScriptedTcpPeer::Chunk> chunks;
        for (const QByteArray &frame : read.split('\r')) {
            if (frame.isEmpty() || frame == silent)
                continue;
            if (frame == "GD")
                chunks.append({ m_line + '\r', 0 });
            else if (answers.contains(frame))
                chunks.append({ answers.value(frame) + '\r', 0 });
        }
        return chunks;
    });
}

void TestBaumerCameraTcp::initStartsTheSensorBehindItsKeepAlive()
{
    playSensor();
    const qint64 sent = m_chain.sensor().elapsed();
    const QVariantMap result = Chain::resultOf(m_chain.send(QStringLiteral("init"), {}, c_initMs), c_initMs);
    QCOMPARE(result.value("doneOk"), QVariant(true));
    // Nothing for a second; then the driver takes "GS" as its keep-alive (it answers that at once) and
    // the sensor reads "SMMR", then "SMDP", each once.
    const QList<QByteArray> frames = m_chain.frames();
    QVERIFY(!m_chain.sensor().reads().isEmpty());
    QVERIFY(m_chain.sensor().reads().first().at - sent >= 1000);
    const int mode = indexOf("SMMR");
    QVERIFY(mode >= 0);
    QVERIFY(indexOf("SMDP") > mode);
    QCOMPARE(frames.count("SMMR"), 1);
    QCOMPARE(frames.count("SMDP"), 1);
    // From then on the driver keeps the link alive with "GS".
    QVERIFY(StationTest::waitUntil([&] { return m_chain.frames().indexOf("GS", mode) > mode; }));
}

void TestBaumerCameraTcp::jobSelectionAndReading()
{
    playSensor();
    QCOMPARE(Chain::resultOf(m_chain.send(QStringLiteral("setProgram"), { { "program", 10 } })).value("doneOk"),
        QVariant(true));
    QVERIFY(m_chain.frames().contains("SJ000A"));
    // The sensor stays on job 10: job 4 is refused.
    StationTest::LogCapture log;
    QCOMPARE(Chain::resultOf(m_chain.send(QStringLiteral("setProgram"), { { "program", 4 } })).value("doneOk"),
        QVariant(false));
    QVERIFY(log.contains(QStringLiteral("[Verisens camera] ERROR: cannot select program: 4, current program: 10")));
    QCOMPARE(Chain::resultOf(m_chain.send(QStringLiteral("getProgram"))).value("prog"), QVariant(10));
}

void TestBaumerCameraTcp::anInspectionReportsTheJudgements()
{
    playSensor();
    const QVariantMap started
        = Chain::resultOf(m_chain.send(QStringLiteral("startTightening"), { { "program", 10 }, { "locking", 2 } }));
    QCOMPARE(started.value("lockingData").toMap().value("lockStatus"), QVariant("unlocked"));
    m_chain.sensor().clearReads();

    m_line = "RD0002P5";
    const auto listening = m_chain.send(QStringLiteral("startListening"), {}, 60000);
    QVERIFY(StationTest::waitUntil([&] { return !Chain::events(*listening).isEmpty(); }));
    const QVariantMap event = Chain::events(*listening).first();
    QCOMPARE(event,
        (QVariantMap { { "doneOk", true }, { "replyData", "RD0002P5" }, { "presetNo", 10 }, { "status", 1 },
            { "eventCountNo", 5 }, { "serialNumber", "" }, { "validityDate", "" }, { "toolName", "VeriSens 3" },
            { "abstract", "Status: OK" } }));
    // Asked its job first ("GS"), then polled with "GD" an interval apart.
    QCOMPARE(m_chain.frames().first(), QByteArray("GS"));
    QVERIFY(StationTest::waitUntil([&] { return m_chain.frames().count("GD") >= 3; }));
    QList<qint64> polls;
    for (const auto &read : m_chain.sensor().reads()) {
        if (read.bytes.contains("GD"))
            polls.append(read.at);
    }
    for (int i = 1; i < polls.size(); ++i)
        QVERIFY2(polls.at(i) - polls.at(i - 1) >= 400, qPrintable(QString::number(polls.at(i) - polls.at(i - 1))));

    // Unreadable answers give nothing, and the polling goes on to the next judgement.
    m_line = "RD00G1P1";
    int reads = m_chain.frames().count("GD");
    QVERIFY(StationTest::waitUntil([&] { return m_chain.frames().count("GD") >= reads + 2; }));
    m_line = "RD000312F";
    QVERIFY(StationTest::waitUntil([&] { return Chain::events(*listening).size() >= 2; }));
    const QList<QVariantMap> events = Chain::events(*listening);
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.last().value("status"), QVariant(2));
    QCOMPARE(events.last().value("eventCountNo"), QVariant(12));
    QCOMPARE(events.last().value("abstract"), QVariant("Status: NOK"));

    // Stopped: the driver's polling ends, at most one interval later.
    QVERIFY(m_chain.bench().stopAndWait(listening));
    QVERIFY(listening->replies.last().contains("orderFinished"));
    QVERIFY(StationTest::waitUntil([&] {
        const int now = m_chain.frames().count("GD");
        QTest::qWait(700);
        return m_chain.frames().count("GD") == now;
    }));
    QCOMPARE(Chain::resultOf(m_chain.send(QStringLiteral("stopTightening"))).value("lockStatus"), QVariant("locked"));
}

void TestBaumerCameraTcp::aSensorSilentAfterSmmrFailsTheInit()
{
    playSensor("SMMR");
    const QVariantMap result = Chain::resultOf(m_chain.send(QStringLiteral("init"), {}, c_initMs), c_initMs);
    QVERIFY(m_chain.frames().contains("SMMR"));
    QVERIFY(!m_chain.frames().contains("SMDP"));
    QCOMPARE(result.value("doneOk"), QVariant(false));
}

QTEST_GUILESS_MAIN(TestBaumerCameraTcp)
#include "tst_baumer_camera_tcp.moc"
