#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class DSqliteDatabase;

/*!
 * The production messages of the MQTT service that the broker has not
 * acknowledged yet, kept on disk in their order.
 *
 * A message is appended before it is published and removed once the
 * broker acknowledged it (QoS 1): one published while the link was down,
 * or in the moment between a link's drop and its detection, or in a
 * station that was stopped or killed before the broker had it, is still
 * here and goes out again, in order, on the next connection. The plant may
 * therefore get a message twice, as QoS 1 allows; its "message_id" tells
 * the copies apart.
 *
 * The service keeps it in "mqtt_outbox.sqlite", beside the client's
 * configuration file: one SQLite table, "outbox" (id, topic, payload,
 * qos, retain), written through DSqliteDatabase, so a message is kept once
 * append() returned. The box holds at most capacity() messages: beyond
 * that the oldest go, with a warning, so that a broker gone for days
 * cannot fill the station's disk. Without a usable file the messages are
 * kept in memory, within the same bound, for as long as the program runs.
 *
 * Used on one thread (the service's); not thread-safe.
 */
class DMqttOutbox
{
public:
    struct Entry
    {
        qint64 id = 0;
        QString topic;
        QByteArray payload;
        int qos = 1;
        bool retain = false;
    };

    static constexpr int c_defaultCapacity = 10000;

    explicit DMqttOutbox(int capacity = c_defaultCapacity);
    ~DMqttOutbox();
    DMqttOutbox(const DMqttOutbox &) = delete;
    DMqttOutbox &operator=(const DMqttOutbox &) = delete;

    /*!
     * Keeps the messages in the file \a path from now on, taking over those
     * it already holds (a stopped station's) after the ones kept in memory
     * so far; false, and the messages stay in memory, when the file cannot
     * be used.
     */
    bool open(const QString &path);
    //! Whether the messages are kept in a file.
    bool isOnDisk() const { return m_database != nullptr; }
    int capacity() const { return m_capacity; }

    //! Keeps one message, the oldest going beyond the capacity; its id (ids grow with each message).
    qint64 append(const QString &topic, const QByteArray &payload, int qos, bool retain);
    //! Every message kept, oldest first.
    QList<Entry> pending() const;
    //! Forgets the message \a id: the broker has it.
    void remove(qint64 id);
    int size() const;

private:
    void dropBeyondCapacity();

    int m_capacity;
    std::unique_ptr<DSqliteDatabase> m_database;
    //! While there is no file.
    QList<Entry> m_memory;
    qint64 m_lastMemoryId = 0;
};
