#pragma once

#include <station/configuration/services/d_mqtt_outbox.h>

#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>

/*!
 * The outbox's messages that its database may not hold yet, in a file of
 * their own beside it.
 *
 * The database is written by a thread of its own, a moment after a
 * message is taken: a station killed (or cut off) in that moment would
 * lose it. So each message is first appended here, by one write on the
 * caller's thread, before append() returns: no lock another program holds
 * on the database delays that write. The file is written through to the
 * disk (each write returns once its record is stored, and a file just made
 * has its folder's entry synced too): once append() returned, the message
 * survives the process and a power cut alike. The writer empties the
 * file each time the database holds every message appended to it; the
 * next start takes over what a killed station left in it (read()).
 *
 * The file is a sequence of records, each a marker, the length of its
 * body, the body's checksum and the body (topic, payload, QoS and retain
 * flag as a QDataStream writes them). A record cut short by a kill in the
 * middle of its write, or damaged, is passed over: the reader looks for
 * the next marker.
 *
 * append() and settle() may be called from different threads.
 */
class DMqttOutboxJournal
{
public:
    explicit DMqttOutboxJournal(const QString &path);

    /*!
     * Opens the file for appending, creating it when missing. What it
     * holds already, a killed station's messages, lies in its first
     * heldAtOpening() bytes. False when it cannot be opened (logged).
     */
    bool open();
    qint64 heldAtOpening() const { return m_heldAtOpening; }
    QString path() const { return m_path; }

    //! Appends \a entry in one write; false (logged) when the file does not take it whole.
    bool append(const DMqttOutbox::Entry &entry);
    /*!
     * The database holds \a count more of the messages appended: once it
     * holds every one, the file is emptied.
     */
    void settle(int count = 1);
    //! \a count messages of the file that the database could not take: it keeps them for the next start.
    void holdBack(int count);
    //! Closes the file, and removes it when it holds nothing.
    void close();

    //! The messages in the first \a length bytes of the file \a path, in their order.
    static QList<DMqttOutbox::Entry> read(const QString &path, qint64 length);
    //! The bytes of one record holding \a entry.
    static QByteArray record(const DMqttOutbox::Entry &entry);

private:
    const QString m_path;
    QMutex m_mutex;
    QFile m_file;
    qint64 m_heldAtOpening = 0;
    //! Appended and not yet in the database.
    int m_unsettled = 0;
    bool m_failureLogged = false;
};
