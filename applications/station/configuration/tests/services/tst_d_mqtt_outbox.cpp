#include <station/configuration/services/d_mqtt_outbox.h>
#include <station/configuration/services/d_mqtt_outbox_journal.h>

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>
#include <utilities/database/d_sqlite_database.h>

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>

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

//! Waits until \a outbox has read its file, as its caller's event loop lets it.
bool waitUntilLoaded(const DMqttOutbox &outbox)
{
    return StationTest::waitUntil([&outbox] { return !outbox.isLoading(); });
}

/*!
 * Holds the SQLite file \a path with an exclusive lock from python3, as a
 * slow or busy disk would hold its readers, until release().
 */
class FileHolder
{
public:
    explicit FileHolder(const QString &path)
    {
        m_holder.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import sqlite3, sys\n"
                               "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                               "db.execute('BEGIN EXCLUSIVE')\n"
                               "print('held', flush=True)\n"
                               "sys.stdin.read()\n"
                               "db.execute('ROLLBACK')\n"),
                path });
    }
    ~FileHolder() { release(); }
    bool held()
    {
        return m_holder.waitForReadyRead(30000) && m_holder.readLine().trimmed() == QByteArray("held");
    }
    bool release()
    {
        if (m_holder.state() == QProcess::NotRunning)
            return m_holder.exitCode() == 0;
        m_holder.closeWriteChannel();
        return m_holder.waitForFinished(30000) && m_holder.exitCode() == 0;
    }
    bool isHolding() const { return m_holder.state() == QProcess::Running; }

private:
    QProcess m_holder;
};

/*!
 * Copies the outbox's files in \a from to \a to as they are on disk at
 * this instant, as a station killed now leaves them.
 */
bool copyAsLeft(const QString &from, const QString &to)
{
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

//! Leaves in \a path what a station stopped in order leaves: \a messages (topic and payload), unacknowledged.
void leaveUnacknowledged(const QString &path, const QList<QPair<QString, QByteArray>> &messages)
{
    DMqttOutbox stopped;
    QVERIFY(stopped.open(path));
    for (const auto &message : messages)
        stopped.append(message.first, message.second, 1, true);
}

//! The status flags this process opened the file \a path with (F_GETFL); -1 when it holds no descriptor of it.
int openFlagsOf(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &name : descriptors.entryList(QDir::Files | QDir::System)) {
        if (!target.isEmpty() && QFile::symLinkTarget(descriptors.filePath(name)) == target)
            return ::fcntl(name.toInt(), F_GETFL);
    }
    return -1;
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
    void aFileHeldAtItsOpeningHoldsNoCaller();
    void aMessageIsOnDiskOnceAppended();
    void aKilledStationsJournalIsTakenOver();
    void aPowerCutKeepsWhatWasAppended();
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
    int loaded = 0;
    again.setLoadedHandler([&loaded] { ++loaded; });
    again.append(QStringLiteral("a/4"), "four", 1, true);
    QVERIFY(again.open(path));
    QVERIFY(waitUntilLoaded(again));
    QCOMPARE(loaded, 1);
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
    if (onDisk) {
        QVERIFY(outbox.open(folder.filePath(QStringLiteral("mqtt_outbox.sqlite"))));
        QVERIFY(waitUntilLoaded(outbox));
    }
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
    int loaded = 0;
    outbox.setLoadedHandler([&loaded] { ++loaded; });
    QVERIFY(outbox.open(path));
    QVERIFY(waitUntilLoaded(outbox));
    QCOMPARE(loaded, 1);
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
    QVERIFY(waitUntilLoaded(outbox));
    outbox.append(QStringLiteral("l/1"), "one", 1, true);
    outbox.waitForWritten();

    // Another program holds the file, as a slow or busy disk would.
    FileHolder holder(path);
    QVERIFY(holder.held());

    // The caller goes on at once: the messages are there to send, the file
    // is written once it is free again.
    const qint64 second = outbox.append(QStringLiteral("l/2"), "two", 1, true);
    QCOMPARE(outbox.size(), 2);
    outbox.remove(outbox.pending().constFirst().id);
    QCOMPARE(topicsOf(outbox.pending()), QStringList { "l/2" });
    QCOMPARE(outbox.pending().constFirst().id, second);
    QVERIFY(holder.release());
    outbox.waitForWritten();
    QCOMPARE(rowsOf(path), QStringList { "l/2 two" });
}

// A station starts while its outbox's file is held, as on a slow disk: the
// caller goes on at once, keeps what it is given, and the messages a
// stopped station left come in before them once the file is read.
void TestDMqttOutbox::aFileHeldAtItsOpeningHoldsNoCaller()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mqtt_outbox.sqlite"));
    leaveUnacknowledged(path, { { QStringLiteral("s/1"), "one" }, { QStringLiteral("s/2"), "two" } });
    FileHolder holder(path);
    QVERIFY(holder.held());

    DMqttOutbox outbox;
    int loaded = 0;
    outbox.setLoadedHandler([&loaded] { ++loaded; });
    outbox.append(QStringLiteral("n/1"), "three", 1, true);
    // Back at once, while the file is still held: nothing of it is known yet.
    QVERIFY(outbox.open(path));
    QVERIFY(holder.isHolding());
    QVERIFY(outbox.isLoading());
    QVERIFY(outbox.isOnDisk());
    const qint64 kept = outbox.append(QStringLiteral("n/2"), "four", 1, true);
    QCOMPARE(topicsOf(outbox.pending()), (QStringList { "n/1", "n/2" }));
    QCOMPARE(loaded, 0);

    QVERIFY(holder.release());
    QVERIFY(waitUntilLoaded(outbox));
    QCOMPARE(loaded, 1);
    QCOMPARE(topicsOf(outbox.pending()), (QStringList { "s/1", "s/2", "n/1", "n/2" }));
    // Every id names one message, those of the file's as well.
    QSet<qint64> ids;
    for (const DMqttOutbox::Entry &entry : outbox.pending())
        ids.insert(entry.id);
    QCOMPARE(ids.size(), 4);
    outbox.remove(outbox.pending().constFirst().id);
    outbox.remove(kept);
    outbox.waitForWritten();
    QCOMPARE(rowsOf(path), (QStringList { "s/2 two", "n/1 three" }));

    // The next start finds them in that order.
    DMqttOutbox again;
    QVERIFY(again.open(path));
    QVERIFY(waitUntilLoaded(again));
    QCOMPARE(topicsOf(again.pending()), (QStringList { "s/2", "n/1" }));
}

// The database is written a moment after a message is taken, and not at
// all while another program holds it: a station killed meanwhile leaves
// the message on disk all the same, and the next start sends it.
void TestDMqttOutbox::aMessageIsOnDiskOnceAppended()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mqtt_outbox.sqlite"));
    QTemporaryDir left;
    {
        DMqttOutbox outbox;
        QVERIFY(outbox.open(path));
        QVERIFY(waitUntilLoaded(outbox));
        outbox.append(QStringLiteral("k/1"), "one", 1, true);
        outbox.waitForWritten();
        FileHolder holder(path);
        QVERIFY(holder.held());
        outbox.append(QStringLiteral("k/2"), "two", 1, true);
        outbox.append(QStringLiteral("k/3"), "three", 0, false);
        // Killed here: what the disk holds is all that is left of the station.
        QVERIFY(copyAsLeft(folder.path(), left.path()));
        QVERIFY(holder.release());
    }
    const QString leftPath = QDir(left.path()).filePath(QStringLiteral("mqtt_outbox.sqlite"));
    QCOMPARE(rowsOf(leftPath), QStringList { "k/1 one" });
    {
        DMqttOutbox again;
        QVERIFY(again.open(leftPath));
        QVERIFY(waitUntilLoaded(again));
        QCOMPARE(topicsOf(again.pending()), (QStringList { "k/1", "k/2", "k/3" }));
        QCOMPARE(again.pending().at(2).qos, 0);
        QCOMPARE(again.pending().at(2).retain, false);
        again.waitForWritten();
        QCOMPARE(rowsOf(leftPath), (QStringList { "k/1 one", "k/2 two", "k/3 three" }));
    }
    // Written whole and stopped in order, the station leaves no journal behind.
    QCOMPARE(QDir(left.path()).entryList({ QStringLiteral("*.pending") }, QDir::Files), QStringList());
}

// What a killed station left in its journal joins what its database holds,
// once each and after it, records cut short or damaged passed over; taken
// over, it is not taken again by the start after.
void TestDMqttOutbox::aKilledStationsJournalIsTakenOver()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mqtt_outbox.sqlite"));
    leaveUnacknowledged(path, { { QStringLiteral("j/1"), "one" }, { QStringLiteral("j/2"), "two" } });
    const auto entry = [](const char *topic, const QByteArray &payload) {
        DMqttOutbox::Entry made;
        made.topic = QString::fromLatin1(topic);
        made.payload = payload;
        made.retain = true;
        return made;
    };
    // The kill came after the second row was written, in the middle of the
    // fifth message's record; the fourth's was damaged on the disk.
    QByteArray journal = DMqttOutboxJournal::record(entry("j/2", "two"))
        + DMqttOutboxJournal::record(entry("j/3", "three"));
    QByteArray damaged = DMqttOutboxJournal::record(entry("j/4", "four"));
    damaged[damaged.size() - 1] = 'X';
    journal += damaged + DMqttOutboxJournal::record(entry("j/5", "five"))
        + DMqttOutboxJournal::record(entry("j/6", "six")).left(12);
    QFile file(path + QStringLiteral(".pending"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(journal), qint64(journal.size()));
    file.close();

    StationTest::LogCapture log;
    {
        DMqttOutbox outbox;
        QVERIFY(outbox.open(path));
        QVERIFY(waitUntilLoaded(outbox));
        QCOMPARE(topicsOf(outbox.pending()), (QStringList { "j/1", "j/2", "j/3", "j/5" }));
        QVERIFY(log.contains(QStringLiteral("took over 2 messages")));
        outbox.append(QStringLiteral("j/7"), "seven", 1, true);
        outbox.waitForWritten();
        QCOMPARE(rowsOf(path), (QStringList { "j/1 one", "j/2 two", "j/3 three", "j/5 five", "j/7 seven" }));
    }
    DMqttOutbox again;
    QVERIFY(again.open(path));
    QVERIFY(waitUntilLoaded(again));
    QCOMPARE(topicsOf(again.pending()), (QStringList { "j/1", "j/2", "j/3", "j/5", "j/7" }));
}

// No power can be cut here: what is seen is how the files are written. The
// journal's writes return once the disk holds them, and the database's
// connections wait for the disk at each commit, so that what the journal
// gives over to the database is on the disk there before it leaves the journal.
void TestDMqttOutbox::aPowerCutKeepsWhatWasAppended()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mqtt_outbox.sqlite"));
    DMqttOutbox outbox;
    QVERIFY(outbox.open(path));
    // The journal takes what comes before the database is even read.
    outbox.append(QStringLiteral("p/1"), "one", 1, true);
    const int flags = openFlagsOf(path + QStringLiteral(".pending"));
    QVERIFY2(flags >= 0, "the journal is not open");
    QVERIFY((flags & O_DSYNC) == O_DSYNC);
    QVERIFY(flags & O_APPEND);
    outbox.waitForWritten();

    DSqliteDatabase database(path, QStringLiteral("OutboxDurability"));
    QList<QVariant> values;
    QVERIFY(database.executeQuery(values, QStringLiteral("PRAGMA synchronous"), {}));
    // FULL (2) or EXTRA (3): NORMAL may lose the last commits to a power cut.
    QVERIFY2(values.value(0).toInt() >= 2, qPrintable(values.value(0).toString()));
    QVERIFY(database.executeQuery(values, QStringLiteral("PRAGMA journal_mode"), {}));
    const QString journalMode = values.value(0).toString().toLower();
    QVERIFY2(journalMode != QLatin1String("off") && journalMode != QLatin1String("memory"), qPrintable(journalMode));
    QCOMPARE(rowsOf(path), QStringList { "p/1 one" });
}

QTEST_GUILESS_MAIN(TestDMqttOutbox)
#include "tst_d_mqtt_outbox.moc"
