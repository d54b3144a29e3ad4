#include <station/configuration/services/d_mqtt_outbox.h>

#include <station/configuration/services/d_mqtt_outbox_journal.h>

#include <utilities/database/d_sqlite_database.h>
#include <utilities/logging/d_utilities_log.h>

#include <QHash>
#include <QThread>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

const QString c_table = QStringLiteral("outbox");
//! A file another program holds is waited for at each try (SQLite's own wait); then it is given up.
constexpr int c_openAttempts = 3;

//! What tells two messages apart when a journal's record is matched with the file's rows.
QByteArray contentKey(const DMqttOutbox::Entry &entry)
{
    return entry.topic.toUtf8() + '\0' + entry.payload + '\0' + QByteArray::number(entry.qos)
        + (entry.retain ? "r" : "-");
}

} // namespace

/*!
 * The outbox's file and the thread that opens, reads and writes it: each
 * job is posted to that thread and runs there in the order posted, and
 * everything below lives on that thread only.
 *
 * The rows carry ids of their own: the caller numbers a message before the
 * file is read, so the writer keeps which row holds which message. Rows
 * are numbered in the order written, after those the file held, so that
 * the file keeps the messages' order.
 *
 * Each message the caller put in the journal is settled there once its row
 * is written: the journal is emptied whenever none is left.
 */
class DMqttOutboxWriter
{
public:
    DMqttOutboxWriter()
    {
        m_thread.setObjectName(QStringLiteral("MqttOutboxWriter"));
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }

    ~DMqttOutboxWriter()
    {
        // Posted after every job: the file is closed on its thread, which
        // ends once they are done.
        QThread *thread = &m_thread;
        post([this, thread] {
            m_database.reset();
            thread->quit();
        });
        m_thread.wait();
    }

    //! Runs \a job on the writer's thread, after the jobs posted before.
    void post(std::function<void()> job)
    {
        QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
    }

    /*!
     * Opens the file \a path and reads it; its messages get their ids from
     * \a lastId. Returns false, and the file is not used, when it cannot be.
     */
    bool load(const QString &path, std::atomic<qint64> &lastId, QList<DMqttOutbox::Entry> *stored)
    {
        m_rowOf.clear();
        m_nextRow = 1;
        auto database = std::make_unique<DSqliteDatabase>(
            path, QStringLiteral("MqttOutbox_") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        const bool created = database->createTable(c_table,
            { QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("topic TEXT NOT NULL"),
                QStringLiteral("payload BLOB NOT NULL"), QStringLiteral("qos INTEGER NOT NULL"),
                QStringLiteral("retain INTEGER NOT NULL") },
            {});
        QList<QVariantMap> rows;
        if (!created
            || !database->executeQuery(
                rows, QStringLiteral("SELECT id, topic, payload, qos, retain FROM outbox ORDER BY id"), {}))
            return false;
        for (const QVariantMap &row : qAsConst(rows)) {
            const qint64 rowId = row.value(QStringLiteral("id")).toLongLong();
            const qint64 id = ++lastId;
            m_rowOf.insert(id, rowId);
            m_nextRow = qMax(m_nextRow, rowId + 1);
            stored->append({ id, row.value(QStringLiteral("topic")).toString(),
                row.value(QStringLiteral("payload")).toByteArray(), row.value(QStringLiteral("qos")).toInt(),
                row.value(QStringLiteral("retain")).toInt() != 0 });
        }
        m_database = std::move(database);
        return true;
    }

    /*!
     * Takes over the messages in the first \a left bytes of \a journal, a
     * stopped station's, that the file just loaded does not hold: they join
     * \a stored, after what the file held, and their rows are written. The
     * caller appends to the journal from now on.
     */
    void takeOverJournal(const std::shared_ptr<DMqttOutboxJournal> &journal, qint64 left,
        std::atomic<qint64> &lastId, QList<DMqttOutbox::Entry> *stored)
    {
        m_journal = journal;
        if (!journal)
            return;
        // Rows were written in the journal's order: those of its messages
        // that the file holds were written before the station stopped.
        QHash<QByteArray, int> written;
        for (const DMqttOutbox::Entry &entry : qAsConst(*stored))
            ++written[contentKey(entry)];
        int takenOver = 0;
        int heldBack = 0;
        for (DMqttOutbox::Entry entry : DMqttOutboxJournal::read(journal->path(), left)) {
            int &count = written[contentKey(entry)];
            if (count > 0) {
                --count;
                continue;
            }
            entry.id = ++lastId;
            stored->append(entry);
            ++takenOver;
            if (!writeRow(entry))
                ++heldBack;
        }
        if (takenOver > 0)
            D_STATIC_LOG(debug) << "The MQTT outbox took over" << takenOver
                               << "messages a stopped station had not written to its file";
        // The journal keeps what could not be written, and is emptied otherwise.
        journal->holdBack(heldBack);
        journal->settle(0);
    }

    //! Writes the row of \a entry, which the caller put in the journal when \a journaled.
    void insert(const DMqttOutbox::Entry &entry, bool journaled)
    {
        if (m_database && writeRow(entry) && journaled && m_journal)
            m_journal->settle();
    }

    void remove(qint64 id)
    {
        const auto found = m_rowOf.find(id);
        if (!m_database || found == m_rowOf.end())
            return;
        const qint64 row = found.value();
        m_rowOf.erase(found);
        if (!m_database->executeQuery(QStringLiteral("DELETE FROM outbox WHERE id = ?"), { row }))
            D_STATIC_LOG(critical) << "ERROR: The MQTT outbox could not forget the acknowledged message" << id;
    }

    void waitForWritten()
    {
        QMetaObject::invokeMethod(m_context, [] {}, Qt::BlockingQueuedConnection);
    }

private:
    bool writeRow(const DMqttOutbox::Entry &entry)
    {
        const qint64 row = m_nextRow++;
        if (!m_database->executeQuery(
                QStringLiteral("INSERT INTO outbox (id, topic, payload, qos, retain) VALUES (?, ?, ?, ?, ?)"),
                { row, entry.topic, entry.payload, entry.qos, entry.retain ? 1 : 0 })) {
            D_STATIC_LOG(critical) << "ERROR: The MQTT outbox could not keep a message for"
                                   << qUtf8Printable(entry.topic);
            return false;
        }
        m_rowOf.insert(entry.id, row);
        return true;
    }

    std::unique_ptr<DSqliteDatabase> m_database;
    //! Shared with the caller, who appends to it.
    std::shared_ptr<DMqttOutboxJournal> m_journal;
    //! The row of each message written, by message id.
    QHash<qint64, qint64> m_rowOf;
    qint64 m_nextRow = 1;
    QThread m_thread;
    //! Lives on the thread, what the jobs are posted to; deleted as the thread ends.
    QObject *m_context = new QObject;
};

DMqttOutbox::DMqttOutbox(int capacity)
    : m_capacity(qMax(1, capacity))
{
}

DMqttOutbox::~DMqttOutbox()
{
    // The writer first: what it still reports to the caller's context is
    // dropped with the context. Once it has written every row, the journal
    // holds nothing and goes.
    m_writer.reset();
    if (m_journal)
        m_journal->close();
}

bool DMqttOutbox::isOnDisk() const
{
    return m_writer != nullptr;
}

bool DMqttOutbox::open(const QString &path)
{
    if (path.isEmpty() || m_writer)
        return false;
    m_callerContext = std::make_unique<QObject>();
    m_writer = std::make_unique<DMqttOutboxWriter>();
    m_loading = true;
    // Opened here, at once: what is appended from now on is on disk before append() returns.
    m_journal = std::make_shared<DMqttOutboxJournal>(path + QStringLiteral(".pending"));
    if (!m_journal->open())
        m_journal.reset();
    const qint64 left = m_journal ? m_journal->heldAtOpening() : 0;
    DMqttOutboxWriter *writer = m_writer.get();
    QObject *context = m_callerContext.get();
    const std::shared_ptr<std::atomic<qint64>> lastId = m_lastId;
    const std::shared_ptr<DMqttOutboxJournal> journal = m_journal;
    m_writer->post([this, writer, context, lastId, path, journal, left] {
        QList<Entry> stored;
        bool usable = false;
        for (int attempt = 1; attempt <= c_openAttempts && !usable; ++attempt) {
            stored.clear();
            usable = writer->load(path, *lastId, &stored);
        }
        if (usable)
            writer->takeOverJournal(journal, left, *lastId, &stored);
        else
            D_STATIC_LOG(critical) << "ERROR: The MQTT outbox" << path
                                   << "cannot be used; unacknowledged messages are kept in memory only";
        // This outbox lives as long as the context the report goes to.
        QMetaObject::invokeMethod(
            context, [this, usable, stored] { takeLoaded(usable, stored); }, Qt::QueuedConnection);
    });
    // What was kept in memory so far goes into the file after what it holds.
    for (const Entry &entry : qAsConst(m_entries))
        post(entry);
    return true;
}

void DMqttOutbox::takeLoaded(bool usable, const QList<Entry> &stored)
{
    m_loading = false;
    if (!usable) {
        // The journal stays for the next start, with what it was given so far.
        m_writer.reset();
        if (m_journal)
            m_journal->close();
        m_journal.reset();
    } else {
        m_entries = stored + m_entries;
        dropBeyondCapacity();
        if (!stored.isEmpty())
            D_LOG(debug) << "The MQTT outbox holds" << m_entries.size()
                        << "messages the broker has not acknowledged";
    }
    if (m_loadedHandler)
        m_loadedHandler();
}

qint64 DMqttOutbox::append(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    const Entry entry { ++*m_lastId, topic, payload, qos, retain };
    m_entries.append(entry);
    if (m_writer)
        post(entry);
    dropBeyondCapacity();
    return entry.id;
}

void DMqttOutbox::post(const Entry &entry)
{
    const bool journaled = m_journal && m_journal->append(entry);
    DMqttOutboxWriter *writer = m_writer.get();
    m_writer->post([writer, entry, journaled] { writer->insert(entry, journaled); });
}

void DMqttOutbox::remove(qint64 id)
{
    const auto found
        = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &entry) { return entry.id == id; });
    if (found == m_entries.end())
        return;
    m_entries.erase(found);
    if (m_writer) {
        DMqttOutboxWriter *writer = m_writer.get();
        m_writer->post([writer, id] { writer->remove(id); });
    }
}

void DMqttOutbox::waitForWritten()
{
    if (m_writer)
        m_writer->waitForWritten();
}

void DMqttOutbox::dropBeyondCapacity()
{
    const int excess = m_entries.size() - m_capacity;
    if (excess <= 0)
        return;
    D_LOG(warning) << "WARNING: The MQTT outbox is full (" << m_capacity << "messages): the" << excess
                   << "oldest unacknowledged messages are dropped";
    QList<qint64> dropped;
    for (int i = 0; i < excess; ++i)
        dropped.append(m_entries.at(i).id);
    m_entries.erase(m_entries.begin(), m_entries.begin() + excess);
    if (m_writer) {
        DMqttOutboxWriter *writer = m_writer.get();
        m_writer->post([writer, dropped] {
            for (const qint64 id : dropped)
                writer->remove(id);
        });
    }
}
