/*
 * Feeds byte chunks to a DFrameBuffer and checks what takeNext() gives back, with two small
 * protocols as its measure: one ends a frame at a line feed, the other reads the length from the
 * first byte. The main test is table-driven: it appends a chunk, drains the buffer until
 * Incomplete, and compares the outcomes, written as tagged byte strings, with the row. The other
 * tests cover clear() in mid-frame and in mid-skip, a buffer with an empty measure, and the
 * terminator search on its own.
 */
#include <plugins_management/workers/d_frame_buffer.h>

#include <QtTest>

namespace {

//! A line protocol: each frame ends with a line feed.
DFrameLength lineFrame(const QByteArray &pending)
{
    return DFrameLength::endingWith('\n', pending);
}

/*
 * A length protocol: the first byte is the length of the whole frame. A
 * zero byte is padding, dropped alone; 0xFF says nothing that follows can
 * be trusted.
 */
DFrameLength lengthFrame(const QByteArray &pending)
{
    // Reads the first byte without asking for the size, so the measure has to be called with at
    // least one pending byte. The cast matters where char is signed: 0xFF would otherwise compare
    // as -1.
    const quint8 length = quint8(pending.at(0));
    if (length == 0)
        return DFrameLength::garbage(1);
    if (length == 0xFF)
        return DFrameLength::garbage();
    return DFrameLength::of(length);
}

QByteArray tagged(DFrameBuffer::Outcome outcome, const QByteArray &bytes)
{
    // The outcome serves as the index, so the letters have to follow the values of
    // DFrameBuffer::Outcome; a moved or added enumerator needs this array changed with it.
    static const char tags[] = { 'I', 'F', 'G', 'O' };
    return tags[outcome] + bytes;
}

} // namespace

class TestDFrameBuffer : public QObject
{
    Q_OBJECT

private slots:
    void framesComeWholeOnceAndInOrder_data();
    void framesComeWholeOnceAndInOrder();
    void clearDropsAPartialFrameAndAnySkipping();
    void withoutAMeasureEachAppendIsOneFrame();
    void aFrameEndsWithItsTerminator_data();
    void aFrameEndsWithItsTerminator();
};

void TestDFrameBuffer::framesComeWholeOnceAndInOrder_data()
{
    QTest::addColumn<bool>("byLength");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArrayList>("chunks");
    // What each take gave, in order: F a frame, G garbage dropped, O an oversized frame dropped.
    QTest::addColumn<QByteArrayList>("taken");

    QTest::newRow("line in three pieces") << false << 64 << QByteArrayList { "P", "AR", "T\n" }
                                          << QByteArrayList { "FPART\n" };
    QTest::newRow("two lines in one piece") << false << 64 << QByteArrayList { "a\nb\n" }
                                            << QByteArrayList { "Fa\n", "Fb\n" };
    QTest::newRow("a line and the start of the next") << false << 64 << QByteArrayList { "a\nb", "c\n" }
                                                      << QByteArrayList { "Fa\n", "Fbc\n" };
    // Six bytes without a line feed exceed the bound of 4 and come out as O at once. The "gh\n"
    // that follows belongs to the same line and is skipped without a report.
    QTest::newRow("line over the bound, its tail skipped")
        << false << 4 << QByteArrayList { "abcdef", "gh\nok\n" } << QByteArrayList { "Oabcdef", "Fok\n" };
    QTest::newRow("line over the bound for several pieces")
        << false << 4 << QByteArrayList { "abcde", "fghij", "klmno", "p\nz\n" } << QByteArrayList { "Oabcde", "Fz\n" };
    // The bound is inclusive: "abc\n" is 4 bytes with a capacity of 4 and still counts as a frame.
    QTest::newRow("a line as long as the bound") << false << 4 << QByteArrayList { "abc", "\n" }
                                                 << QByteArrayList { "Fabc\n" };

    // The literals are split after the length byte because a hex escape takes in the hex digits
    // behind it, and a, b and c are such digits.
    QTest::newRow("length frame in three pieces") << true << 64 << QByteArrayList { "\x04", "a", "bc" }
                                                  << QByteArrayList { "F\x04" "abc" };
    QTest::newRow("two length frames in one piece") << true << 64 << QByteArrayList { "\x02" "a\x03" "bc" }
                                                    << QByteArrayList { "F\x02" "a", "F\x03" "bc" };
    // The explicit sizes keep the zero bytes, at which a conversion from a plain C string would
    // stop.
    QTest::newRow("padding dropped byte by byte")
        << true << 64 << QByteArrayList { QByteArray("\0\0\x02" "a", 4) }
        << QByteArrayList { QByteArray("G\0", 2), QByteArray("G\0", 2), "F\x02" "a" };
    QTest::newRow("garbage drops all that is held") << true << 64 << QByteArrayList { "\xFF" "123", "\x02" "z" }
                                                    << QByteArrayList { "G\xFF" "123", "F\x02" "z" };
    // The frame claims 6 bytes and 4 are held, so these go out as O and 6 - 4 = 2 more, "de", are
    // skipped before the next length byte is read.
    QTest::newRow("length over the bound, the rest of it skipped")
        << true << 4 << QByteArrayList { "\x06" "abc", "de\x02" "x" } << QByteArrayList { "O\x06" "abc", "F\x02" "x" };
    QTest::newRow("length over the bound, held with what follows")
        << true << 3 << QByteArrayList { "\x05" "abcd\x02" "z" } << QByteArrayList { "O\x05" "abcd", "F\x02" "z" };
    // Of 9 bytes 2 are held, which leaves 7 to skip: 3 in "bcd", 3 in "efg" and the "h" in front
    // of the next frame.
    QTest::newRow("length over the bound, skipped across pieces")
        << true << 2 << QByteArrayList { "\x09" "a", "bcd", "efg", "h\x02" "y" }
        << QByteArrayList { "O\x09" "a", "F\x02" "y" };
}

void TestDFrameBuffer::framesComeWholeOnceAndInOrder()
{
    QFETCH(bool, byLength);
    QFETCH(int, capacity);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArrayList, taken);

    DFrameBuffer buffer(capacity, byLength ? DFrameBuffer::Measure(lengthFrame) : DFrameBuffer::Measure(lineFrame));
    QByteArrayList seen;
    qint64 appended = 0;
    for (const QByteArray &chunk : chunks) {
        buffer.append(chunk);
        appended += chunk.size();
        QByteArray bytes;
        // One chunk may complete several frames, so the buffer is drained until it reports
        // Incomplete.
        for (DFrameBuffer::Outcome outcome; (outcome = buffer.takeNext(&bytes)) != DFrameBuffer::Incomplete;)
            seen << tagged(outcome, bytes);
        // The closing Incomplete has to clear the output, or the caller would see the previous
        // frame's bytes again.
        QVERIFY(bytes.isEmpty());
        // Whatever the stream, no more than the bound is kept between reads.
        QVERIFY2(buffer.size() <= capacity, qPrintable(QString::number(buffer.size())));
    }
    QCOMPARE(seen, taken);
    // The total counts bytes that were skipped or dropped as well, not just those given out.
    QCOMPARE(buffer.bytesTakenIn(), appended);
}

void TestDFrameBuffer::clearDropsAPartialFrameAndAnySkipping()
{
    DFrameBuffer buffer(4, lengthFrame);
    buffer.append("\x03" "a");
    QCOMPARE(buffer.clear(), QByteArray("\x03" "a"));
    QVERIFY(buffer.isEmpty());
    // A new link starts a frame with its first byte.
    buffer.append("\x02" "b");
    QByteArray bytes;
    QCOMPARE(buffer.takeNext(&bytes), DFrameBuffer::Frame);
    QCOMPARE(bytes, QByteArray("\x02" "b"));

    // An oversized frame's skip ends with the link too.
    buffer.append("\x09" "abc");
    // Five of the nine bytes are still to be skipped here. If clear() kept that count, the two
    // bytes of the next frame would vanish in it.
    QCOMPARE(buffer.takeNext(&bytes), DFrameBuffer::Oversized);
    buffer.clear();
    buffer.append("\x02" "c");
    QCOMPARE(buffer.takeNext(&bytes), DFrameBuffer::Frame);
    QCOMPARE(bytes, QByteArray("\x02" "c"));

    DFrameBuffer lines(4, lineFrame);
    lines.append("abcdefgh");
    QCOMPARE(lines.takeNext(&bytes), DFrameBuffer::Oversized);
    lines.clear();
    lines.append("ok\n");
    QCOMPARE(lines.takeNext(&bytes), DFrameBuffer::Frame);
    QCOMPARE(bytes, QByteArray("ok\n"));
    // 8 + 3 = 11: clear() empties the buffer but does not reset the running total.
    QCOMPARE(lines.bytesTakenIn(), qint64(11));
}

void TestDFrameBuffer::withoutAMeasureEachAppendIsOneFrame()
{
    DFrameBuffer buffer(16, DFrameBuffer::Measure());
    buffer.append("any");
    QByteArray bytes;
    QCOMPARE(buffer.takeNext(&bytes), DFrameBuffer::Frame);
    QCOMPARE(bytes, QByteArray("any"));
    QCOMPARE(buffer.takeNext(&bytes), DFrameBuffer::Incomplete);
    // With nothing to give out, a null output pointer is accepted.
    QCOMPARE(buffer.takeNext(nullptr), DFrameBuffer::Incomplete);
}

void TestDFrameBuffer::aFrameEndsWithItsTerminator_data()
{
    QTest::addColumn<QByteArray>("pending");
    QTest::addColumn<int>("length");
    // The -1 is the table's own mark for an unknown length; the test checks isUnknown() for it and
    // does not read bytes().
    QTest::newRow("none yet") << QByteArray("abc") << -1;
    QTest::newRow("at the end") << QByteArray("abc\r") << 4;
    QTest::newRow("the first one") << QByteArray("a\rb\r") << 2;
    QTest::newRow("alone") << QByteArray("\r") << 1;
}

void TestDFrameBuffer::aFrameEndsWithItsTerminator()
{
    QFETCH(QByteArray, pending);
    QFETCH(int, length);
    const DFrameLength frame = DFrameLength::endingWith('\r', pending);
    QCOMPARE(frame.isUnknown(), length < 0);
    if (length > 0) {
        QVERIFY(frame.isKnown());
        QCOMPARE(frame.bytes(), length);
    }
}

QTEST_GUILESS_MAIN(TestDFrameBuffer)
#include "tst_d_frame_buffer.moc"
