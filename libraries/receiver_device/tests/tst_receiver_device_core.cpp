/*
 * Checks the parts of the library that need neither a driver nor a running order: line assembly,
 * the delivery filter, the frame ids and the static helpers of two commands. Except for the
 * delivery filter, the checks are table driven: rows hold input and expected output, and the test
 * method runs once per row. Objects with state are built anew in each run, so no row depends on
 * the one before.
 */
#include <receiver_device/d_cmd_get_preset_data.h>
#include <receiver_device/d_cmd_send_judgement.h>
#include <receiver_device/d_delivery_filter.h>
#include <receiver_device/d_frame_id_sequence.h>
#include <receiver_device/d_line_assembler.h>
#include <test_support/log_capture.h>

#include <QtTest>

using ReceiverDevice::DCmdGetPresetData;
using ReceiverDevice::DCmdSendJudgement;
using ReceiverDevice::DDeliveryFilter;
using ReceiverDevice::DFrameIdSequence;
using ReceiverDevice::DLineAssembler;

// Qt Test stores table cells by their meta type, so the enum has to be declared before it can
// serve as a column. The list types below need no such line, as Qt covers a QList of known types
// itself.
Q_DECLARE_METATYPE(DLineAssembler::LineEnd)

namespace {

using Chunks = QList<QByteArray>;
//! The lines each chunk completed, one list per chunk.
using LinesPerChunk = QList<QList<QByteArray>>;

} // namespace

class TestReceiverDeviceCore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a table by name, the test's own name with _data behind it, so the two must be
    // renamed together.
    void linesAreCutAtTheirEnds_data();
    void linesAreCutAtTheirEnds();
    void bytesBeyondTheCapacityAreDiscarded_data();
    void bytesBeyondTheCapacityAreDiscarded();

    void repeatedDeliveriesAreDropped();
    void lineIdsNeverRepeat_data();
    void lineIdsNeverRepeat();

    void judgementFrames_data();
    void judgementFrames();
    void judgementCodes_data();
    void judgementCodes();

    void presetLookup_data();
    void presetLookup();
};

void TestReceiverDeviceCore::linesAreCutAtTheirEnds_data()
{
    QTest::addColumn<DLineAssembler::LineEnd>("lineEnd");
    QTest::addColumn<int>("shortLineLimit");
    QTest::addColumn<Chunks>("chunks");
    // The expected lines are kept per chunk, so a row also fixes which chunk brings a line out,
    // not just its text.
    QTest::addColumn<LinesPerChunk>("lines");
    QTest::addColumn<QByteArray>("pending");

    const auto crLf = DLineAssembler::LineEnd::CrLf;
    // After "5\r" the CR waits in the buffer like any other byte. The LF that opens the third
    // chunk removes it again, so the line comes out as "12,345" without a CR.
    QTest::newRow("CR LF: a line in three chunks, its end split")
        << crLf << -1 << Chunks { "12,34", "5\r", "\n" } << LinesPerChunk { {}, {}, { "12,345" } } << QByteArray();
    QTest::newRow("CR LF: nothing buffered gives an empty line")
        << crLf << -1 << Chunks { "\r\n" } << LinesPerChunk { { "" } } << QByteArray();
    QTest::newRow("CR LF: the rest of a chunk starts the next line")
        << crLf << -1 << Chunks { "1\r\n2", "3\r\n" } << LinesPerChunk { { "1" }, { "23" } } << QByteArray();
    QTest::newRow("CR LF: every line of a chunk comes out")
        << crLf << -1 << Chunks { "1\r\n2\r\n", "3\r\n" } << LinesPerChunk { { "1", "2" }, { "3" } } << QByteArray();
    QTest::newRow("CR LF: a chunk that starts with CR LF ends the buffered line")
        << crLf << -1 << Chunks { "ab", "\r\ncd" } << LinesPerChunk { {}, { "ab" } } << QByteArray("cd");
    // The LF is used up first and the search goes on from position 1, where it finds "c"; "d"
    // stays pending.
    QTest::newRow("CR LF: the LF after a split CR, then more lines")
        << crLf << -1 << Chunks { "ab\r", "\nc\r\nd" } << LinesPerChunk { {}, { "ab", "c" } } << QByteArray("d");
    QTest::newRow("CR LF: a lone CR or LF stays in the line")
        << crLf << -1 << Chunks { "a\rb\nc\r\n" } << LinesPerChunk { { "a\rb\nc" } } << QByteArray();
    // The held CR turns out to be data once the next chunk starts with another byte, and the
    // buffer grows to "a\rb".
    QTest::newRow("CR LF: a CR that no LF follows stays in the line")
        << crLf << -1 << Chunks { "a\r", "b\r\n" } << LinesPerChunk { {}, { "a\rb" } } << QByteArray();

    const auto cr = DLineAssembler::LineEnd::Cr;
    QTest::newRow("CR: two readings in one chunk")
        << cr << -1 << Chunks { "-0.05\r+1.50\r" } << LinesPerChunk { { "-0.05", "+1.50" } } << QByteArray();
    // In this mode the LF is a plain byte: it waits with "01A" as pending and comes out in front
    // of the next reading, so whoever takes the lines has to expect it there.
    QTest::newRow("CR: the LF stays at the head of the next reading")
        << cr << -1 << Chunks { "01A+0012.30\r\n01A", "+0001.00\r" }
        << LinesPerChunk { { "01A+0012.30" }, { "\n01A+0001.00" } } << QByteArray();

    const auto any = DLineAssembler::LineEnd::CrOrLf;
    QTest::newRow("CR or LF: each end on its own")
        << any << -1 << Chunks { "ab\r\ncd\n" } << LinesPerChunk { { "ab", "", "cd" } } << QByteArray();
    // The two lengths lie just above and exactly on the limit of 30 used below.
    const QByteArray thirtyOne(31, 'x');
    const QByteArray thirty(30, 'y');
    // 31 bytes exceed the limit and come out at the CR. The LF then meets an empty buffer, whose
    // size 0 is within the limit, so no empty line follows.
    QTest::newRow("CR or LF, short lines joined: a long line and the LF after it")
        << any << 30 << Chunks { thirtyOne + "\r", "\n" } << LinesPerChunk { { thirtyOne }, {} } << QByteArray();
    // 30 bytes are still short, so the CR and the LF after them are both dropped and "abcde"
    // joins. The 35 bytes come out at the next CR, and the last LF closes nothing.
    QTest::newRow("CR or LF, short lines joined: a short line joins the next")
        << any << 30 << Chunks { thirty + "\r\n" + "abcde\r\n" } << LinesPerChunk { { thirty + "abcde" } }
        << QByteArray();
}

void TestReceiverDeviceCore::linesAreCutAtTheirEnds()
{
    QFETCH(DLineAssembler::LineEnd, lineEnd);
    QFETCH(int, shortLineLimit);
    QFETCH(Chunks, chunks);
    QFETCH(LinesPerChunk, lines);
    QFETCH(QByteArray, pending);

    DLineAssembler assembler(lineEnd);
    assembler.setShortLineLimit(shortLineLimit);
    LinesPerChunk got;
    for (const QByteArray &chunk : chunks)
        got.append(assembler.append(chunk));
    QCOMPARE(got, lines);
    QCOMPARE(assembler.pending(), pending);
    // No row comes near the default capacity, so a discard here would mean that the cutting went
    // wrong.
    QCOMPARE(assembler.discardCount(), 0);
}

void TestReceiverDeviceCore::bytesBeyondTheCapacityAreDiscarded_data()
{
    QTest::addColumn<DLineAssembler::LineEnd>("lineEnd");
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QByteArray>("line");

    // More than the capacity of 4096 in one piece, while each half of 2500 fits alone and only the
    // two together exceed it.
    const QByteArray noise(5000, 'z');
    // CR LF and CR are cut by different methods, each with its own way to a discard, so both are
    // run; CrOrLf shares the method of Cr.
    for (const auto lineEnd : { DLineAssembler::LineEnd::CrLf, DLineAssembler::LineEnd::Cr }) {
        const QByteArray end = lineEnd == DLineAssembler::LineEnd::CrLf ? "\r\n" : "\r";
        const char *name = lineEnd == DLineAssembler::LineEnd::CrLf ? "CR LF" : "CR";
        QTest::addRow("%s: 5000 bytes in one chunk", name) << lineEnd << Chunks { noise, "12,5" + end } << QByteArray("12,5");
        // The first half waits in the buffer. The second would make it 5000, so both go at once,
        // which counts as a single discard.
        QTest::addRow("%s: 5000 bytes in small chunks", name)
            << lineEnd << Chunks { noise.left(2500), noise.mid(2500), "7" + end } << QByteArray("7");
        // The noise's own line end must not give an empty line. With CR LF it is found together
        // with the excess, and the mark for a discarded line is cleared on the spot; with CR the
        // bytes are discarded first and endLine() then swallows the end.
        QTest::addRow("%s: a line too long that ends in the chunk", name)
            << lineEnd << Chunks { noise + end + "8" + end } << QByteArray("8");
    }
}

void TestReceiverDeviceCore::bytesBeyondTheCapacityAreDiscarded()
{
    QFETCH(DLineAssembler::LineEnd, lineEnd);
    QFETCH(Chunks, chunks);
    QFETCH(QByteArray, line);

    // Created before the first append(), so that the critical line of a discard is caught.
    StationTest::LogCapture log;
    DLineAssembler assembler(lineEnd);
    // Ties the rows to the default: with a capacity of 5000 or more their noise would no longer
    // overflow.
    QCOMPARE(assembler.capacity(), 4096);
    QList<QByteArray> lines;
    for (const QByteArray &chunk : chunks) {
        lines.append(assembler.append(chunk));
        // Checked after each chunk, since the bound must also hold while a line is still open.
        QVERIFY(assembler.pending().size() <= assembler.capacity());
    }
    QCOMPARE(lines, QList<QByteArray> { line });
    QCOMPARE(assembler.discardCount(), 1);
    const auto discarded = log.linesContaining(QStringLiteral("bytes without a line end discarded"));
    QCOMPARE(discarded.size(), 1);
    QCOMPARE(discarded.first().type, QtCriticalMsg);
}

void TestReceiverDeviceCore::repeatedDeliveriesAreDropped()
{
    // The driver's counter runs on across orders: any first number is new, 2 and 0 included.
    for (const quint32 first : { 0u, 2u, 77u }) {
        DDeliveryFilter filter;
        QVERIFY(!filter.hasTaken());
        // For 0 this shows that the flag decides and not the number, as the filter's remembered
        // number starts at 0 too.
        QVERIFY(filter.take(first));
        QVERIFY(!filter.take(first));
        QVERIFY(filter.take(first + 1));
        QVERIFY(!filter.take(first + 1));
        // No repeat, because another number was taken in between.
        QVERIFY(filter.take(first));
        QCOMPARE(filter.lastNumber(), first);
    }
}

void TestReceiverDeviceCore::lineIdsNeverRepeat_data()
{
    QTest::addColumn<QList<quint32>>("deliveries");
    QTest::addColumn<QList<quint32>>("ids");

    QTest::newRow("one line per delivery: the driver's numbers") << QList<quint32> { 5, 6, 9 } << QList<quint32> { 5, 6, 9 };
    // 0 is not above the starting value 0, so the first id is 1. The driver's 1 is then not above
    // 1 and becomes 2, and the ids stay one ahead.
    QTest::newRow("the first delivery numbered 0") << QList<quint32> { 0, 1, 2 } << QList<quint32> { 1, 2, 3 };
    // The three lines get 4, 5 and 6. Delivery 5 is now behind the last id and gets 7; 9 is above
    // it again and is used as it is.
    QTest::newRow("three lines in one delivery, then the next")
        << QList<quint32> { 4, 4, 4, 5, 9 } << QList<quint32> { 4, 5, 6, 7, 9 };
    QTest::newRow("a number that restarted") << QList<quint32> { 10, 3 } << QList<quint32> { 10, 11 };
    // 0xFFFFFFFF plus one is 0 in 32 bits. As 0 stands for "none given", next() moves on to 1.
    QTest::newRow("the count wraps past 0") << QList<quint32> { 0xFFFFFFFFu, 0xFFFFFFFFu } << QList<quint32> { 0xFFFFFFFFu, 1 };
}

void TestReceiverDeviceCore::lineIdsNeverRepeat()
{
    QFETCH(QList<quint32>, deliveries);
    QFETCH(QList<quint32>, ids);

    DFrameIdSequence sequence;
    QCOMPARE(sequence.last(), 0u);
    QList<quint32> got;
    for (const quint32 number : deliveries)
        got.append(sequence.next(number));
    QCOMPARE(got, ids);
}

void TestReceiverDeviceCore::judgementFrames_data()
{
    QTest::addColumn<quint32>("torque");
    QTest::addColumn<quint32>("angle");
    QTest::addColumn<QByteArray>("frame");

    const quint32 none = DCmdSendJudgement::c_noJudgement;
    QTest::newRow("OK, no angle") << 0u << none << QByteArray("AT168,0\r\n");
    QTest::newRow("high, no angle") << 1u << none << QByteArray("AT168,1\r\n");
    // An angle of 0 is a judgement and adds its digit, so "00" must stay distinct from the "0"
    // sent without an angle.
    QTest::newRow("OK, angle OK") << 0u << 0u << QByteArray("AT168,00\r\n");
    QTest::newRow("OK, angle high") << 0u << 1u << QByteArray("AT168,01\r\n");
    QTest::newRow("low, angle high") << 2u << 1u << QByteArray("AT168,21\r\n");
    QTest::newRow("low, angle low") << 2u << 2u << QByteArray("AT168,22\r\n");
    QTest::newRow("a code beyond the documented ones") << 7u << none << QByteArray("AT168,7\r\n");
}

void TestReceiverDeviceCore::judgementFrames()
{
    QFETCH(quint32, torque);
    QFETCH(quint32, angle);
    QFETCH(QByteArray, frame);
    QCOMPARE(DCmdSendJudgement::judgementFrame(torque, angle), frame);
}

void TestReceiverDeviceCore::judgementCodes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<quint32>("code");

    const quint32 none = DCmdSendJudgement::c_noJudgement;
    QTest::newRow("-1") << QVariant(-1) << none;
    QTest::newRow("-1 as a double, as JSON gives it") << QVariant(-1.0) << none;
    QTest::newRow("2") << QVariant(2) << 2u;
    QTest::newRow("1 as text") << QVariant(QStringLiteral("1")) << 1u;
    // toLongLong() returns 0 for this text, which would read as OK; only its success flag tells
    // the two apart. The same holds for the invalid value in the next row.
    QTest::newRow("text that is no number") << QVariant(QStringLiteral("ok")) << none;
    QTest::newRow("nothing") << QVariant() << none;
}

void TestReceiverDeviceCore::judgementCodes()
{
    QFETCH(QVariant, value);
    QFETCH(quint32, code);
    QCOMPARE(DCmdSendJudgement::judgementCode(value), code);
}

void TestReceiverDeviceCore::presetLookup_data()
{
    QTest::addColumn<QVariant>("presets");
    QTest::addColumn<QVariant>("psetId");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QVariantMap>("preset");

    const QVariantMap three { { QStringLiteral("torqueMin"), 10 }, { QStringLiteral("torqueMax"), 12 } };
    // The key "03" holds an empty map, so a lookup of 3 that picked it would show in the data. The
    // entry "0" would likewise give away a lookup that fell back to 0 for the missing id 4.
    const QVariantMap presets { { QStringLiteral("3"), three }, { QStringLiteral("0"), three },
        { QStringLiteral("1"), three }, { QStringLiteral("03"), QVariantMap() },
        { QStringLiteral("5"), QStringLiteral("not a map") } };
    QTest::newRow("found") << QVariant(presets) << QVariant(3) << true << three;
    QTest::newRow("the number as text") << QVariant(presets) << QVariant(QStringLiteral("3")) << true << three;
    QTest::newRow("0") << QVariant(presets) << QVariant(0) << true << three;
    QTest::newRow("the empty text reads as 0") << QVariant(presets) << QVariant(QString()) << true << three;
    QTest::newRow("missing") << QVariant(presets) << QVariant(4) << false << QVariantMap();
    // The key exists but its value is text, which toMap() turns into an empty map. A caller
    // therefore cannot take cmd_success as proof of usable data.
    QTest::newRow("an entry that is no map") << QVariant(presets) << QVariant(5) << true << QVariantMap();
    QTest::newRow("an empty table") << QVariant(QVariantMap()) << QVariant(1) << false << QVariantMap();
    // A list does not convert to a map, so the lookup ends before the id is used; 0 is not taken
    // as a position in the list.
    QTest::newRow("a list") << QVariant(QVariantList { three }) << QVariant(0) << false << QVariantMap();
    QTest::newRow("a number") << QVariant(3) << QVariant(3) << false << QVariantMap();
    QTest::newRow("nothing") << QVariant() << QVariant(1) << false << QVariantMap();

    QVariantMap onlyLeadingZero { { QStringLiteral("03"), three } };
    // The wanted id is the text "3" by the time keys are compared, and keys are not read as
    // numbers.
    QTest::newRow("\"03\" is not 3") << QVariant(onlyLeadingZero) << QVariant(3) << false << QVariantMap();
}

void TestReceiverDeviceCore::presetLookup()
{
    QFETCH(QVariant, presets);
    QFETCH(QVariant, psetId);
    QFETCH(bool, found);
    QFETCH(QVariantMap, preset);

    const QVariantMap answer = DCmdGetPresetData::lookup(presets, psetId);
    QCOMPARE(answer.value(QStringLiteral("cmd_success")), QVariant(found));
    // toMap() gives an empty map for a missing or mistyped value too, so without this check the
    // rows that expect an empty map would pass on a wrong answer.
    QCOMPARE(answer.value(QStringLiteral("presetData")).userType(), int(QMetaType::QVariantMap));
    QCOMPARE(answer.value(QStringLiteral("presetData")).toMap(), preset);
}

// Runs on a core application, so no display is needed.
QTEST_GUILESS_MAIN(TestReceiverDeviceCore)
#include "tst_receiver_device_core.moc"
