// The serial driver's frame cutting on its own: reads in, frames out.

#include "d_serial_frame_cutter.h"

#include <QtTest>

using SerialDriver::DSerialFrameCutter;

class TestSerialFrameCutter : public QObject
{
    Q_OBJECT

private slots:
    void framesAcrossReads_data();
    void framesAcrossReads();
    void aFrameMayCloseTheLinkMidRead();
    void aRemainderPastTheBoundIsDropped();
    void manyLineEndsInOneRead();
};

void TestSerialFrameCutter::framesAcrossReads_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<QByteArray>("remainder");

    QTest::newRow("each terminator") << QByteArrayList { "P\r\nQ\rR\n" } << QByteArrayList { "P\r\n", "Q\r", "R\n" }
                                     << QByteArray();
    QTest::newRow("LF CR is two ends") << QByteArrayList { "A\n\rB\r" } << QByteArrayList { "A\n", "\r", "B\r" }
                                       << QByteArray();
    QTest::newRow("a frame over three reads")
        << QByteArrayList { "AB", "C\r\nD", "E\n" } << QByteArrayList { "ABC\r\n", "DE\n" } << QByteArray();
    QTest::newRow("CR ends a read, LF starts the next")
        << QByteArrayList { "A\r", "\nB" } << QByteArrayList { "A\r", "\n" } << QByteArray("B");
    QTest::newRow("no terminator") << QByteArrayList { "A\r\nB\rC", "D" } << QByteArrayList { "A\r\n", "B\r" }
                                   << QByteArray("CD");
    QTest::newRow("zero bytes are data") << QByteArrayList { QByteArray("\0\0\r", 3) }
                                         << QByteArrayList { QByteArray("\0\0\r", 3) } << QByteArray();
}

void TestSerialFrameCutter::framesAcrossReads()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(QByteArrayList, frames);
    QFETCH(QByteArray, remainder);

    DSerialFrameCutter cutter;
    QByteArrayList taken;
    for (const QByteArray &read : reads) {
        cutter.append(read);
        QByteArray frame;
        while (cutter.takeFrame(frame))
            taken << frame;
        QCOMPARE(cutter.settle(), !cutter.isEmpty());
    }
    QCOMPARE(taken, frames);
    QCOMPARE(cutter.takeRemainder(), remainder);
    QVERIFY(cutter.isEmpty());
}

void TestSerialFrameCutter::aFrameMayCloseTheLinkMidRead()
{
    DSerialFrameCutter cutter;
    cutter.append("A\rB\rC\rD");
    QByteArray frame;
    QVERIFY(cutter.takeFrame(frame));
    QCOMPARE(frame, QByteArray("A\r"));
    // The link closes while the first frame is handled: nothing of the read is left.
    cutter.clear();
    QVERIFY(!cutter.takeFrame(frame));
    QVERIFY(!cutter.settle());
    QVERIFY(cutter.takeRemainder().isEmpty());
}

void TestSerialFrameCutter::aRemainderPastTheBoundIsDropped()
{
    DSerialFrameCutter cutter;
    cutter.append("A\r" + QByteArray(DSerialFrameCutter::maxPendingBytes, 'x'));
    QByteArray frame;
    QVERIFY(cutter.takeFrame(frame));
    // Exactly the bound is kept...
    QVERIFY(cutter.settle());
    cutter.append("y");
    QVERIFY(!cutter.takeFrame(frame));
    // ...one byte more is not, and reading goes on afresh.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("without line end dropped"));
    QVERIFY(!cutter.settle());
    cutter.append("next\r");
    QVERIFY(cutter.takeFrame(frame));
    QCOMPARE(frame, QByteArray("next\r"));
}

void TestSerialFrameCutter::manyLineEndsInOneRead()
{
    // A run of LFs with no CR behind it is one frame per LF, each found
    // without searching the rest of the read for a CR.
    const int count = DSerialFrameCutter::maxPendingBytes;
    DSerialFrameCutter cutter;
    cutter.append(QByteArray(count, '\n') + "tail");
    int frames = 0;
    QByteArray frame;
    while (cutter.takeFrame(frame)) {
        QCOMPARE(frame, QByteArray("\n"));
        ++frames;
    }
    QCOMPARE(frames, count);
    QVERIFY(cutter.settle());
    QCOMPARE(cutter.takeRemainder(), QByteArray("tail"));
}

QTEST_GUILESS_MAIN(TestSerialFrameCutter)
#include "tst_serial_frame_cutter.moc"
