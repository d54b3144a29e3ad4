#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class DMqttOutboxJournal;
class DMqttOutboxWriter;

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
 * configuration file: one SQLite table, "outbox" (id, topic, payload, qos,
 * retain), written through DSqliteDatabase. The messages are held in
 * memory too, so that pending() and size() read no file, and the file is
 * opened, read and written by a thread of its own ("MqttOutboxWriter"), in
 * the order of the calls: each of those waits for the disk (a slow one, or
 * a file another program holds), and the caller's thread (the window's)
 * must not. A message thus reaches the database a moment after append()
 * returned; the destructor waits until every write is done, and
 * waitForWritten() does at any time.
 *
 * So that a station killed in that moment loses nothing, append() first
 * adds the message to a journal beside the database,
 * "mqtt_outbox.sqlite.pending", in one write that no lock on the database
 * delays and that returns once the disk holds it: once append() returned,
 * the message survives the process and a power cut alike. That one small
 * write is all append() waits for. The writer empties the journal whenever
 * the database holds all it was given, and the next open() takes over what
 * a killed station left in it.
 *
 * open() returns at once. Until the file is read (isLoading()), what it
 * holds, a stopped station's messages, is not known yet: they come in
 * before every message kept so far, and the loaded handler is called on
 * the caller's thread once they are in pending() (or once the file is
 * found unusable; the messages then stay in memory). A sender keeps the
 * order by sending nothing while the box is loading.
 *
 * The box holds at most capacity() messages: beyond that the oldest go,
 * with a warning, so that a broker gone for days cannot fill the station's
 * disk. Without a usable file the messages are kept in memory, within the
 * same bound, for as long as the program runs.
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
    //! Waits for the writes still to be done.
    ~DMqttOutbox();
    DMqttOutbox(const DMqttOutbox &) = delete;
    DMqttOutbox &operator=(const DMqttOutbox &) = delete;

    /*!
     * Keeps the messages in the file \a path from now on: the file is
     * opened and read on the writer's thread, and the messages it already
     * holds (a stopped station's) come before the ones kept in memory so
     * far. False only for an empty path or a box already on disk.
     */
    bool open(const QString &path);
    //! Whether the messages are kept in a file (or the file is being opened).
    bool isOnDisk() const;
    //! Whether the file given to open() is still being read.
    bool isLoading() const { return m_loading; }
    //! Called on the caller's thread once the file is read, or found unusable.
    void setLoadedHandler(std::function<void()> handler) { m_loadedHandler = std::move(handler); }
    int capacity() const { return m_capacity; }

    //! Keeps one message, the oldest going beyond the capacity; its id, unique in the box.
    qint64 append(const QString &topic, const QByteArray &payload, int qos, bool retain);
    //! Every message kept, oldest first.
    QList<Entry> pending() const { return m_entries; }
    //! Forgets the message \a id: the broker has it.
    void remove(qint64 id);
    int size() const { return m_entries.size(); }

    //! Returns once the file holds what the calls so far asked for.
    void waitForWritten();

private:
    //! Puts \a entry in the journal and has the writer write its row.
    void post(const Entry &entry);
    void dropBeyondCapacity();
    //! The file was read (\a usable) with \a stored in it, oldest first.
    void takeLoaded(bool usable, const QList<Entry> &stored);

    int m_capacity;
    QList<Entry> m_entries;
    bool m_loading = false;
    std::function<void()> m_loadedHandler;
    //! Shared with the writer, which numbers the messages it finds in the file.
    std::shared_ptr<std::atomic<qint64>> m_lastId = std::make_shared<std::atomic<qint64>>(0);
    //! Lives on the caller's thread: what the writer reports the file's contents to.
    std::unique_ptr<QObject> m_callerContext;
    //! The file and the thread that writes it; null while there is no file. Goes before the context.
    std::unique_ptr<DMqttOutboxWriter> m_writer;
    //! What append() writes at once; null while there is no file, or none could be opened.
    std::shared_ptr<DMqttOutboxJournal> m_journal;
};
