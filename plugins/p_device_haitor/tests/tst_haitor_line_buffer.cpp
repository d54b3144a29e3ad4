/*
 * Feeds a row's deliveries one after the other to a single buffer and compares the lines it hands
 * back, and the bytes it still holds, with the row.
 */
#include "d_haitor_line_buffer.h"

#include <QtTest>

using HaitorDevice::DHaitorLineBuffer;
using Reads = QList<QByteArray>;

/*
 * The radio link's bytes cut into lines, however the serial driver's
 * deliveries fall across them: a CR LF split between two deliveries, a
 * line that takes many, a CR that pairs with nothing.
 */
class TestHaitorLineBuffer : public QObject
{
    Q_OBJECT

private slots:
    void linesAcrossDeliveries_data();
    void linesAcrossDeliveries();
};

void TestHaitorLineBuffer::linesAcrossDeliveries_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<Reads>("lines");
    QTest::addColumn<QByteArray>("pending");

    QTest::newRow("one line") << Reads { "OK:1\r\n" } << Reads { "OK:1" } << QByteArray();
    QTest::newRow("two lines and a rest") << Reads { "OK:1\r\nOK:2\r\nRE:" } << Reads { "OK:1", "OK:2" }
                                          << QByteArray("RE:");
    QTest::newRow("CR ends one delivery, LF starts the next")
        << Reads { "OK:1\r", "\nOK:2\r", "\n" } << Reads { "OK:1", "OK:2" } << QByteArray();
    // The second CR LF has nothing before it and still gives a line, an empty one.
    QTest::newRow("byte by byte") << Reads { "O", "K", "\r", "\n", "\r", "\n" } << Reads { "OK", "" } << QByteArray();
    QTest::newRow("a line over many deliveries")
        << Reads { "RE:F:12,", "C,OK,", "35,OK,", "4,OK\r", "\nRESP" } << Reads { "RE:F:12,C,OK,35,OK,4,OK" }
        << QByteArray("RESP");
    QTest::newRow("CR, then another byte, then LF") << Reads { "A\r", "B\n", "\r\n" } << Reads { "A\rB\n" }
                                                     << QByteArray();
    // Only the CR next to the LF belongs to the line end; the first one stays in the text.
    QTest::newRow("CR CR, then LF") << Reads { "A\r\r", "\n" } << Reads { "A\r" } << QByteArray();
    // The last CR stays pending, as an LF may still follow and make it a line end.
    QTest::newRow("LF first, CR last: no line") << Reads { "\nA", "B\r" } << Reads {} << QByteArray("\nAB\r");
    QTest::newRow("an empty delivery between CR and LF") << Reads { "A\r", "", "\n" } << Reads { "A" } << QByteArray();
}

void TestHaitorLineBuffer::linesAcrossDeliveries()
{
    QFETCH(Reads, reads);
    QFETCH(Reads, lines);
    QFETCH(QByteArray, pending);

    // One buffer for the whole row: it has to carry an unfinished line, or a lone CR, from one
    // append() to the next.
    DHaitorLineBuffer buffer;
    Reads taken;
    for (const QByteArray &read : reads)
        taken += buffer.append(read);
    QCOMPARE(taken, lines);
    QCOMPARE(buffer.pending(), pending);
}

QTEST_APPLESS_MAIN(TestHaitorLineBuffer)
#include "tst_haitor_line_buffer.moc"
