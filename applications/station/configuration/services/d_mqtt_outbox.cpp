#include <station/configuration/services/d_mqtt_outbox.h>

#include <utilities/database/d_sqlite_database.h>
#include <utilities/logging/d_utilities_log.h>

#include <QObject>
#include <QThread>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>

namespace {

const QString c_table = QStringLiteral("outbox");

} // namespace

/*!
 * The outbox's file and the thread that writes it: each write is posted
 * to that thread and runs there in the order posted.
 */
class DMqttOutboxWriter
{
public:
    explicit DMqttOutboxWriter(std::unique_ptr<DSqliteDatabase> database)
        : m_database(std::move(database))
    {
        m_thread.setObjectName(QStringLiteral("MqttOutboxWriter"));
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }

    ~DMqttOutboxWriter()
    {
        // Posted after every write: the thread ends once they are done.
        QThread *thread = &m_thread;
        QMetaObject::invokeMethod(m_context, [thread] { thread->quit(); }, Qt::QueuedConnection);
        m_thread.wait();
    }

    //! Runs \a statement with \a values on the writer's thread; \a failure is logged when it fails.
    void post(const QString &statement, const QList<QVariant> &values, const QString &failure)
    {
        DSqliteDatabase *database = m_database.get();
        QMetaObject::invokeMethod(
            m_context,
            [database, statement, values, failure] {
                if (!database->executeQuery(statement, values))
                    D_STATIC_LOG(critical) << "ERROR:" << qUtf8Printable(failure);
            },
            Qt::QueuedConnection);
    }

    void waitForWritten()
    {
        QMetaObject::invokeMethod(m_context, [] {}, Qt::BlockingQueuedConnection);
    }

private:
    std::unique_ptr<DSqliteDatabase> m_database;
    QThread m_thread;
    //! Lives on the thread, what the writes are posted to; deleted as the thread ends.
    QObject *m_context = new QObject;
};

DMqttOutbox::DMqttOutbox(int capacity)
    : m_capacity(qMax(1, capacity))
{
}

DMqttOutbox::~DMqttOutbox() = default;

bool DMqttOutbox::isOnDisk() const
{
    return m_writer != nullptr;
}

bool DMqttOutbox::open(const QString &path)
{
    if (path.isEmpty())
        return false;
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
            rows, QStringLiteral("SELECT id, topic, payload, qos, retain FROM outbox ORDER BY id"), {})) {
        D_LOG(critical) << "ERROR: The MQTT outbox" << path << "cannot be used; unacknowledged messages are kept"
                        << "in memory only";
        return false;
    }
    QList<Entry> stored;
    stored.reserve(rows.size());
    for (const QVariantMap &row : qAsConst(rows))
        stored.append({ row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("topic")).toString(),
            row.value(QStringLiteral("payload")).toByteArray(), row.value(QStringLiteral("qos")).toInt(),
            row.value(QStringLiteral("retain")).toInt() != 0 });
    m_writer = std::make_unique<DMqttOutboxWriter>(std::move(database));
    // What was kept in memory meanwhile goes after what the file held.
    const QList<Entry> kept = std::exchange(m_entries, stored);
    m_lastId = stored.isEmpty() ? 0 : stored.constLast().id;
    for (const Entry &entry : kept)
        append(entry.topic, entry.payload, entry.qos, entry.retain);
    dropBeyondCapacity();
    if (!stored.isEmpty())
        D_LOG(info) << "INFO: The MQTT outbox holds" << m_entries.size()
                    << "messages the broker has not acknowledged";
    return true;
}

qint64 DMqttOutbox::append(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    const qint64 id = ++m_lastId;
    m_entries.append({ id, topic, payload, qos, retain });
    if (m_writer) {
        m_writer->post(QStringLiteral("INSERT INTO outbox (id, topic, payload, qos, retain) VALUES (?, ?, ?, ?, ?)"),
            { id, topic, payload, qos, retain ? 1 : 0 },
            QStringLiteral("The MQTT outbox could not keep a message for %1").arg(topic));
    }
    dropBeyondCapacity();
    return id;
}

void DMqttOutbox::remove(qint64 id)
{
    const auto found
        = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &entry) { return entry.id == id; });
    if (found == m_entries.end())
        return;
    m_entries.erase(found);
    if (m_writer) {
        m_writer->post(QStringLiteral("DELETE FROM outbox WHERE id = ?"), { id },
            QStringLiteral("The MQTT outbox could not forget the acknowledged message %1").arg(id));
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
    const qint64 lastDropped = m_entries.at(excess - 1).id;
    m_entries.erase(m_entries.begin(), m_entries.begin() + excess);
    if (m_writer) {
        m_writer->post(QStringLiteral("DELETE FROM outbox WHERE id <= ?"), { lastDropped },
            QStringLiteral("The MQTT outbox could not drop its oldest messages"));
    }
}
