#include <station/configuration/services/d_mqtt_outbox.h>

#include <test_support/log_capture.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

//! The outbox file's rows as python3's sqlite3 reads them, "topic payload" each, in their order.
QStringList rowsOf(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sqlite3, sys\n"
                           "db = sqlite3.connect(sys.argv[1])\n"
                           "for topic, payload in db.execute('SELECT topic, payload FROM outbox ORDER BY id'):\n"
                           "    print(topic, bytes(payload).decode())\n"),
            path });
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return { QStringLiteral("python3 failed: ") + QString::fromUtf8(python.readAllStandardError()) };
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList topicsOf(const QList<DMqttOutbox::Entry> &entries)
{
    QStringList topics;
    for (const DMqttOutbox::Entry &entry : entries)
        topics << entry.topic;
    return topics;
}

} // namespace

/*
 * The outbox of the MQTT service's production messages: kept on disk in
 * their order until the broker acknowledged them, taken over by the next
 * start, and bounded.
 */
class TestDMqttOutbox : public QObject
{
    Q_OBJECT

private slots:
    void messagesOutliveTheProgram();
    void theOldestGoBeyondTheCapacity_data();
    void theOldestGoBeyondTheCapacity();
    void withoutAFileTheMessagesStayInMemory();
    void aLockedFileHoldsNoCaller();
};

void TestDMqttOutbox::messagesOutliveTheProgram()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mqtt_outbox.sqlite"));
    {
        DMqttOutbox outbox;
        // Kept in memory before the file is known, then in it after what it holds.
        const qint64 first = outbox.append(QStringLiteral("a/1"), "one", 1, true);
        QVERIFY(outbox.open(path));
        QVERIFY(outbox.isOnDisk());
        const qint64 second = outbox.append(QStringLiteral("a/2"), "two", 1, true);
        const qint64 third = outbox.append(QStringLiteral("a/3"), "three", 1, false);
        Q_UNUSED(first)
        QVERIFY(second < third);
        outbox.remove(second);
        outbox.waitForWritten();
        QCOMPARE(rowsOf(path), (QStringList { "a/1 one", "a/3 three" }));
    }
    // The next start takes over what the broker never acknowledged.
    DMqttOutbox again;
    again.append(QStringLiteral("a/4"), "four", 1, true);
    QVERIFY(again.open(path));
    const QList<DMqttOutbox::Entry> pending = again.pending();
    QCOMPARE(topicsOf(pending), (QStringList { "a/1", "a/3", "a/4" }));
    QCOMPARE(pending.at(1).payload, QByteArray("three"));
    QCOMPARE(pending.at(1).qos, 1);
    QCOMPARE(pending.at(1).retain, false);
    QCOMPARE(pending.at(2).retain, true);
    for (const DMqttOutbox::Entry &entry : pending)
        again.remove(entry.id);
    QCOMPARE(again.size(), 0);
    again.waitForWritten();
    QCOMPARE(rowsOf(path), QStringList());
}

void TestDMqttOutbox::theOldestGoBeyondTheCapacity_data()
{
    QTest::addColumn<bool>("onDisk");
    QTest::newRow("in a file") << true;
    QTest::newRow("in memory") << false;
}

void TestDMqttOutbox::theOldestGoBeyondTheCapacity()
{
    QFETCH(bool, onDisk);
    QTemporaryDir folder;
    DMqttOutbox outbox(3);
    if (onDisk)
        QVERIFY(outbox.open(folder.filePath(QStringLiteral("mqtt_outbox.sqlite"))));
    StationTest::LogCapture log;
    for (int i = 1; i <= 5; ++i)
        outbox.append(QStringLiteral("t/%1").arg(i), QByteArray::number(i), 1, true);
    QCOMPARE(outbox.size(), 3);
    QCOMPARE(topicsOf(outbox.pending()), (QStringList { "t/3", "t/4", "t/5" }));
    QVERIFY(log.contains(QStringLiteral("The MQTT outbox is full")));
}

void TestDMqttOutbox::withoutAFileTheMessagesStayInMemory()
{
    QTemporaryDir folder;
    // A folder where the file should be: no database opens on it.
    const QString path = folder.filePath(QStringLiteral("taken"));
    QVERIFY(QDir().mkpath(path));
    DMqttOutbox outbox;
    outbox.append(QStringLiteral("m/1"), "one", 1, true);
    StationTest::LogCapture log;
    QVERIFY(!outbox.open(path));
    QVERIFY(!outbox.isOnDisk());
    outbox.append(QStringLiteral("m/2"), "two", 1, true);
    QCOMPARE(topicsOf(outbox.pending()), (QStringList { "m/1", "m/2" }));
    QVERIFY(log.contains(QStringLiteral("cannot be used")));
}

void TestDMqttOutbox::aLockedFileHoldsNoCaller()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mqtt_outbox.sqlite"));
    DMqttOutbox outbox;
    QVERIFY(outbox.open(path));
    outbox.append(QStringLiteral("l/1"), "one", 1, true);
    outbox.waitForWritten();

    // Another program holds the file, as a slow or busy disk would.
    QProcess holder;
    holder.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sqlite3, sys\n"
                           "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                           "db.execute('BEGIN EXCLUSIVE')\n"
                           "print('held', flush=True)\n"
                           "sys.stdin.read()\n"
                           "db.execute('ROLLBACK')\n"),
            path });
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    // The caller goes on at once: the messages are there to send, the file
    // is written once it is free again.
    const qint64 second = outbox.append(QStringLiteral("l/2"), "two", 1, true);
    QCOMPARE(outbox.size(), 2);
    outbox.remove(outbox.pending().constFirst().id);
    QCOMPARE(topicsOf(outbox.pending()), QStringList { "l/2" });
    QCOMPARE(outbox.pending().constFirst().id, second);
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
    outbox.waitForWritten();
    QCOMPARE(rowsOf(path), QStringList { "l/2 two" });
}

QTEST_GUILESS_MAIN(TestDMqttOutbox)
#include "tst_d_mqtt_outbox.moc"
