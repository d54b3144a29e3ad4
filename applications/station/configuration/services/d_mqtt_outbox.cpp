#include "d_mqtt_outbox.h"

#include "d_sqlite_database.h"
#include "d_utilities_log.h"

#include <QFileInfo>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

const QString c_table = QStringLiteral("outbox");

} // namespace

DMqttOutbox::DMqttOutbox(int capacity)
    : m_capacity(qMax(1, capacity))
{
}

DMqttOutbox::~DMqttOutbox() = default;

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
    if (!created) {
        D_LOG(critical) << "ERROR: The MQTT outbox" << path << "cannot be used; unacknowledged messages are kept"
                        << "in memory only";
        return false;
    }
    m_database = std::move(database);
    // What was kept in memory meanwhile goes after what the file held.
    const QList<Entry> kept = std::exchange(m_memory, {});
    for (const Entry &entry : kept)
        append(entry.topic, entry.payload, entry.qos, entry.retain);
    const int held = size();
    if (held > 0)
        D_LOG(info) << "INFO: The MQTT outbox holds" << held << "messages the broker has not acknowledged";
    return true;
}

qint64 DMqttOutbox::append(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    qint64 id = 0;
    if (m_database) {
        QList<QVariant> ids;
        const bool kept = m_database->executeQuery(
                              QStringLiteral("INSERT INTO outbox (topic, payload, qos, retain) VALUES (?, ?, ?, ?)"),
                              { topic, payload, qos, retain ? 1 : 0 })
            && m_database->executeQuery(ids, QStringLiteral("SELECT MAX(id) FROM outbox"), {});
        if (kept && !ids.isEmpty())
            id = ids.constFirst().toLongLong();
        if (!kept)
            D_LOG(critical) << "ERROR: The MQTT outbox could not keep a message for" << topic;
    } else {
        id = ++m_lastMemoryId;
        m_memory.append({ id, topic, payload, qos, retain });
    }
    dropBeyondCapacity();
    return id;
}

QList<DMqttOutbox::Entry> DMqttOutbox::pending() const
{
    if (!m_database)
        return m_memory;
    QList<QVariantMap> rows;
    if (!m_database->executeQuery(
            rows, QStringLiteral("SELECT id, topic, payload, qos, retain FROM outbox ORDER BY id"), {}))
        return {};
    QList<Entry> entries;
    entries.reserve(rows.size());
    for (const QVariantMap &row : qAsConst(rows))
        entries.append({ row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("topic")).toString(),
            row.value(QStringLiteral("payload")).toByteArray(), row.value(QStringLiteral("qos")).toInt(),
            row.value(QStringLiteral("retain")).toInt() != 0 });
    return entries;
}

void DMqttOutbox::remove(qint64 id)
{
    if (!m_database) {
        m_memory.erase(
            std::remove_if(m_memory.begin(), m_memory.end(), [id](const Entry &entry) { return entry.id == id; }),
            m_memory.end());
        return;
    }
    m_database->executeQuery(QStringLiteral("DELETE FROM outbox WHERE id = ?"), { id });
}

int DMqttOutbox::size() const
{
    if (!m_database)
        return m_memory.size();
    QList<QVariant> counts;
    if (!m_database->executeQuery(counts, QStringLiteral("SELECT COUNT(*) FROM outbox"), {}) || counts.isEmpty())
        return 0;
    return counts.constFirst().toInt();
}

void DMqttOutbox::dropBeyondCapacity()
{
    const int excess = size() - m_capacity;
    if (excess <= 0)
        return;
    D_LOG(warning) << "WARNING: The MQTT outbox is full (" << m_capacity << "messages): the" << excess
                   << "oldest unacknowledged messages are dropped";
    if (!m_database) {
        m_memory.erase(m_memory.begin(), m_memory.begin() + excess);
        return;
    }
    m_database->executeQuery(
        QStringLiteral("DELETE FROM outbox WHERE id IN (SELECT id FROM outbox ORDER BY id LIMIT ?)"), { excess });
}
