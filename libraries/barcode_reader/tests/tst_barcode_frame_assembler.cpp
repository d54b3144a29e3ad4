/*
 * Checks how reads from a scanner's line are cut into scans that end in CR LF. The table-driven
 * test hands its reads in turn to one assembler, joins what append() returns and compares the
 * bytes still held. The other test feeds input that does not end its line, where the held bytes
 * are capped at MaxPending.
 */
#include "d_barcode_frame_assembler.h"

#include <QtTest>

using Chunks = QList<QByteArray>;

class TestBarcodeFrameAssembler : public QObject
{
    Q_OBJECT

private slots:
    void scansAcrossReads_data();
    void scansAcrossReads();
    void pendingBytesAreBounded();
};

void TestBarcodeFrameAssembler::scansAcrossReads_data()
{
    QTest::addColumn<Chunks>("reads");
    QTest::addColumn<Chunks>("scans");
    QTest::addColumn<QByteArray>("pending");

    QTest::newRow("one read, one scan") << Chunks{ "%LNG-fr\r\n" } << Chunks{ "%LNG-fr\r\n" } << QByteArray();
    QTest::newRow("scan split in two") << Chunks{ "%LNG-", "fr\r\n" } << Chunks{ "%LNG-fr\r\n" } << QByteArray();
    QTest::newRow("split between CR and LF")
        << Chunks{ "AB1234\r", "\n" } << Chunks{ "AB1234\r\n" } << QByteArray();
    QTest::newRow("byte by byte") << Chunks{ "a", "b", "\r", "\n" } << Chunks{ "ab\r\n" } << QByteArray();
    QTest::newRow("two scans joined")
        << Chunks{ "AB1234\r\nab1234\r\n" } << Chunks{ "AB1234\r\n", "ab1234\r\n" } << QByteArray();
    QTest::newRow("joined, the second split")
        << Chunks{ "AB1234\r\n%ST", "ART\r\nxy" } << Chunks{ "AB1234\r\n", "%START\r\n" } << QByteArray("xy");
    QTest::newRow("no suffix stays held") << Chunks{ "AB1234" } << Chunks{} << QByteArray("AB1234");
    QTest::newRow("lone LF and CR are no line end")
        << Chunks{ "a\nb\rc" } << Chunks{} << QByteArray("a\nb\rc");
    QTest::newRow("empty line") << Chunks{ "\r\n" } << Chunks{ "\r\n" } << QByteArray();
    // The length 5 is given because a constructor that got the pointer alone would stop at the
    // zero byte and keep only 0xff.
    QTest::newRow("garbage with a zero byte")
        << Chunks{ QByteArray("\xff\x00\xfe\r\n", 5) } << Chunks{ QByteArray("\xff\x00\xfe\r\n", 5) } << QByteArray();
}

void TestBarcodeFrameAssembler::scansAcrossReads()
{
    QFETCH(Chunks, reads);
    QFETCH(Chunks, scans);
    QFETCH(QByteArray, pending);

    DBarcodeFrameAssembler assembler;
    Chunks got;
    for (const QByteArray &read : reads)
        got += assembler.append(read);
    QCOMPARE(got, scans);
    QCOMPARE(assembler.hasPending(), !pending.isEmpty());
    // takePending() also empties the assembler, so hasPending() is asked before it and again after
    // it.
    QCOMPARE(assembler.takePending(), pending);
    QVERIFY(!assembler.hasPending());
}

void TestBarcodeFrameAssembler::pendingBytesAreBounded()
{
    DBarcodeFrameAssembler assembler;
    const QByteArray noise(DBarcodeFrameAssembler::MaxPending - 1, 'x');
    QVERIFY(assembler.append(noise).isEmpty());
    // MaxPending - 1 bytes are held; 'y' fills the bound, so that block comes out without a line
    // end and 'z' starts the next one.
    const Chunks scans = assembler.append("yz");
    QCOMPARE(scans.size(), 1);
    QCOMPARE(scans.first(), noise + 'y');
    QCOMPARE(assembler.takePending(), QByteArray("z"));

    // Scans, then more than twice the bound, in one read: each in its turn.
    const QByteArray flood(2 * DBarcodeFrameAssembler::MaxPending + 3, 'x');
    const Chunks cut = assembler.append("A\r\nB\r\n" + flood);
    const QByteArray bound(DBarcodeFrameAssembler::MaxPending, 'x');
    QCOMPARE(cut, (Chunks { "A\r\n", "B\r\n", bound, bound }));
    // Of the 2 * MaxPending + 3 bytes, two full blocks have come out and three 'x' are still held,
    // which this line end completes.
    QCOMPARE(assembler.append("\r\n"), Chunks { "xxx\r\n" });
    QVERIFY(!assembler.hasPending());
}

QTEST_GUILESS_MAIN(TestBarcodeFrameAssembler)
#include "tst_barcode_frame_assembler.moc"
