/*
 * Exercises the shared id counter of DIdBuilder and the id list of DIdQueue. The counter is one
 * object for the whole process, so tests that expect exact numbers reset it first, while the
 * queues are local to their test. Ids are followed in through addToQueue and out through
 * takeFromQueue or removeFromQueue, with a signal spy on the notice that work has arrived.
 */
#include <utilities/kernel/d_id_builder.h>
#include <utilities/kernel/d_id_queue.h>

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

Q_DECLARE_METATYPE(std::vector<quint64>)

class TestIdQueue : public QObject
{
    Q_OBJECT

private slots:
    void idsCountFromOneAfterReset();
    void concurrentIdsAreDistinct();
    void queueName();
    void queueOrderAndRemoval();
    void wakesOwnerOnlyWhenWorkArrives();
    void takeFromEmptyQueue();
    void listText_data();
    void listText();
    void debugOutput();
};

void TestIdQueue::idsCountFromOneAfterReset()
{
    DIdBuilder *builder = DIdBuilder::getInstance();
    QVERIFY(builder);
    QCOMPARE(DIdBuilder::getInstance(), builder);
    builder->resetId();
    // Both widths draw from one counter, so the 32-bit call in the middle takes 2 and the next
    // 64-bit call gets 3.
    QCOMPARE(builder->getId64(), quint64(1));
    QCOMPARE(builder->getId32(), quint32(2));
    QCOMPARE(builder->getId64(), quint64(3));
    builder->resetId();
    QCOMPARE(builder->getId32(), quint32(1));
}

void TestIdQueue::concurrentIdsAreDistinct()
{
    constexpr int threadCount = 8;
    constexpr int idsPerThread = 10000;
    DIdBuilder::getInstance()->resetId();

    // Sized before the threads are made and not resized later, so the reference captured by each
    // thread stays valid. Each thread fills its own vector and shares just the builder with the
    // others.
    std::vector<std::vector<quint64>> drawn(threadCount);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([&ids = drawn[t]] {
            ids.reserve(idsPerThread);
            for (int i = 0; i < idsPerThread; ++i)
                ids.push_back(DIdBuilder::getInstance()->getId64());
        }));
    }
    for (const auto &thread : threads)
        thread->start();
    // The vectors may be read only once their threads have ended, hence the wait before counting.
    for (const auto &thread : threads)
        QVERIFY(thread->wait(30000));

    QSet<quint64> distinct;
    for (const auto &ids : drawn) {
        for (quint64 id : ids)
            distinct.insert(id);
    }
    QCOMPARE(distinct.size(), threadCount * idsPerThread);
    QVERIFY(!distinct.contains(0));
    // 8 threads times 10000 ids make 80000 distinct values; the next id being 80001 shows that no
    // number was skipped.
    QCOMPARE(DIdBuilder::getInstance()->getId64(), quint64(threadCount * idsPerThread + 1));
}

void TestIdQueue::queueName()
{
    QObject owner;
    owner.setObjectName(QStringLiteral("P"));
    DIdQueue queue(QStringLiteral("S"), &owner);
    QCOMPARE(queue.objectName(), QStringLiteral("P_DIdQueue-S"));

    // Without a parent the name is composed only once a part changes.
    DIdQueue orphan(QStringLiteral("InstrToSend"));
    QCOMPARE(orphan.objectName(), QString());
    orphan.updateObjectNameSuffix(QStringLiteral("ReccurOrder"));
    QCOMPARE(orphan.objectName(), QStringLiteral("DIdQueue-ReccurOrder"));
}

void TestIdQueue::queueOrderAndRemoval()
{
    DIdQueue queue(QStringLiteral("Q"));
    QVERIFY(queue.isEmpty());
    QVERIFY(queue.addToQueue(5));
    QVERIFY(queue.addToQueue(7));
    QVERIFY(queue.addToQueue(5));
    QCOMPARE(queue.strList(), QStringLiteral("{5, 7, 5}"));
    QVERIFY(queue.contains(5));

    // One call removes both entries of 5 and leaves 7. Removing 99, which is not queued, also
    // returns true, so the result does not tell whether an entry was found.
    QVERIFY(queue.removeFromQueue(5));
    QVERIFY(!queue.contains(5));
    QCOMPARE(queue.strList(), QStringLiteral("{7}"));
    QVERIFY(queue.removeFromQueue(99));

    queue.addToQueue(8);
    quint64 id = 0;
    QVERIFY(queue.takeFromQueue(id));
    QCOMPARE(id, quint64(7));
    QVERIFY(queue.takeFromQueue(id));
    QCOMPARE(id, quint64(8));
    QVERIFY(queue.isEmpty());
}

void TestIdQueue::wakesOwnerOnlyWhenWorkArrives()
{
    DIdQueue queue(QStringLiteral("Q"));
    QSignalSpy notEmpty(&queue, &DIdQueue::sigQueueNotEmpty);

    queue.checkQuantity();
    QCOMPARE(notEmpty.count(), 0);

    queue.addToQueue(5);
    queue.addToQueue(7);
    queue.addToQueue(5);
    // Three ids give one signal, sent on the step from empty to filled. A receiver therefore has
    // to keep taking ids until none is left, or call checkQuantity, which signals again while ids
    // are waiting.
    QCOMPARE(notEmpty.count(), 1);

    queue.checkQuantity();
    QCOMPARE(notEmpty.count(), 2);

    queue.clear();
    QVERIFY(queue.isEmpty());
    queue.checkQuantity();
    QCOMPARE(notEmpty.count(), 2);

    // clear emptied the queue, so this id is again a step from empty to filled.
    queue.addToQueue(1);
    QCOMPARE(notEmpty.count(), 3);
}

void TestIdQueue::takeFromEmptyQueue()
{
    DIdQueue queue(QStringLiteral("Q"));
    // Starts at 99 to show that a failed take overwrites the caller's variable with 0.
    quint64 id = 99;
    QVERIFY(!queue.takeFromQueue(id));
    QCOMPARE(id, quint64(0));
}

void TestIdQueue::listText_data()
{
    QTest::addColumn<std::vector<quint64>>("ids");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << std::vector<quint64>() << "{}";
    QTest::newRow("one") << std::vector<quint64>({ 42 }) << "{42}";
    QTest::newRow("three") << std::vector<quint64>({ 1, 2, 3 }) << "{1, 2, 3}";
    // This is 2^64 - 1, which would be printed as -1 if ids were formatted as signed.
    QTest::newRow("largest id") << std::vector<quint64>({ 18446744073709551615ull }) << "{18446744073709551615}";
}

void TestIdQueue::listText()
{
    QFETCH(std::vector<quint64>, ids);
    QFETCH(QString, expected);
    QCOMPARE(DIdQueue::listToString(std::list<quint64>(ids.begin(), ids.end())), expected);

    DIdQueue queue(QStringLiteral("Q"));
    for (quint64 id : ids)
        queue.addToQueue(id);
    QCOMPARE(queue.strList(), expected);
}

void TestIdQueue::debugOutput()
{
    QObject owner;
    owner.setObjectName(QStringLiteral("P"));
    DIdQueue queue(QStringLiteral("S"), &owner);
    queue.addToQueue(7);

    QString text;
    QDebug(&text) << &queue;
    const QRegularExpression form(QStringLiteral(
        "^DIdQueue\\(\"P_DIdQueue-S\", \"\\{7\\}\", 0x[0-9a-f]{8,}, QThread\\(0x[0-9a-f]+[^)]*\\)\\) $"));
    QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
    // The address is zero-padded to at least eight hex digits, matching the {8,} in the pattern.
    QVERIFY(text.contains(QStringLiteral("0x%1").arg(quintptr(&queue), 8, 16, QLatin1Char('0'))));

    text.clear();
    QDebug(&text) << static_cast<const DIdQueue *>(nullptr);
    QCOMPARE(text, QStringLiteral("DIdQueue(null) "));
}

QTEST_GUILESS_MAIN(TestIdQueue)
#include "tst_d_id_queue.moc"
