/*
 * Feeds rows of polled masks to one DGpioStableMask and compares what take() hands back, in order,
 * with the expected list.
 */
#include "d_gpio_stable_mask.h"

#include <QtTest>

using GpioDriver::DGpioStableMask;

// Lets the list type be used as a test table column.
Q_DECLARE_METATYPE(QList<qint32>)

/*
 * The debouncing of the inputs' mask: which polls are reported.
 * A poll that cannot be read is written -1 in the tables.
 */
class TestDGpioStableMask : public QObject
{
    Q_OBJECT

private slots:
    void aMaskIsReportedOnceTwoPollsAgree_data();
    void aMaskIsReportedOnceTwoPollsAgree();
};

void TestDGpioStableMask::aMaskIsReportedOnceTwoPollsAgree_data()
{
    QTest::addColumn<QList<qint32>>("polls");
    QTest::addColumn<QList<qint32>>("reported");
    QTest::newRow("all low at start") << QList<qint32> { 0 } << QList<qint32> { 0 };
    QTest::newRow("high at start, after the second poll") << QList<qint32> { 2 } << QList<qint32> {};
    QTest::newRow("high and steady") << QList<qint32> { 2, 2, 2 } << QList<qint32> { 2, 2 };
    // The first 0 is reported, 4 waits for a second poll, the next 0 disagrees with it, and the
    // last 0 agrees: two reports of 0.
    QTest::newRow("one poll only") << QList<qint32> { 0, 4, 0, 0 } << QList<qint32> { 0, 0 };
    QTest::newRow("a change held") << QList<qint32> { 0, 1, 1 } << QList<qint32> { 0, 1 };
    // The 2 before the failure does not count towards the pair; two more are needed after it.
    QTest::newRow("a failed poll breaks the run") << QList<qint32> { 0, 2, -1, 2, 2 } << QList<qint32> { 0, 2 };
    QTest::newRow("low after a failure is not taken at once") << QList<qint32> { -1, 0, 0 } << QList<qint32> { 0 };
    // Negative as a qint32 but not -1, so the loop passes it on as a real poll.
    QTest::newRow("the top bit") << QList<qint32> { qint32(0x80000000), qint32(0x80000000) }
                                 << QList<qint32> { qint32(0x80000000) };
}

void TestDGpioStableMask::aMaskIsReportedOnceTwoPollsAgree()
{
    QFETCH(QList<qint32>, polls);
    QFETCH(QList<qint32>, reported);
    DGpioStableMask mask;
    QList<qint32> taken;
    for (qint32 poll : qAsConst(polls)) {
        if (poll == -1) {
            mask.interrupt();
            continue;
        }
        // An empty result means the poll is held back, so nothing is appended.
        if (const auto stable = mask.take(poll))
            taken.append(*stable);
    }
    QCOMPARE(taken, reported);
}

QTEST_APPLESS_MAIN(TestDGpioStableMask)
#include "tst_d_gpio_stable_mask.moc"
