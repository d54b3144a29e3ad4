#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

class AccessControlManager;

/*!
 * The queue of hardware mismatches (QML type "BeHardwareMismatch" of the
 * module "App" 1.0, not creatable from QML): devices whose reported model
 * differs from the reference configured for their element.
 *
 * The application owns exactly one and publishes it as its constant
 * property \c hardwareMismatch; the mismatch popup of the root page shows
 * the head of the queue, one device after the other in report order.
 *
 * A device is queued once: a report for an object id already queued is
 * dropped, and the texts of the first report stay. A device ignored for
 * the logged user (ignoreCurrentForUser()) is not queued again until the
 * logged user changes, when the ignore set is emptied (clearIgnoreList(),
 * which followLoggedUser() connects to the user change).
 *
 * Nothing is stored: the queue and its ignore set start empty with every
 * run of the program. Used on the user-interface thread only.
 */
class BeHardwareMismatch : public QObject
{
    Q_OBJECT
    //! The number of queued devices.
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
    //! Whether a device is queued.
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingCountChanged)
    //! The element name of the head; empty with an empty queue.
    Q_PROPERTY(QString currentSource READ currentSource NOTIFY currentChanged)
    //! The configured reference of the head; empty with an empty queue.
    Q_PROPERTY(QString currentExpected READ currentExpected NOTIFY currentChanged)
    //! The model the head's device reported; empty with an empty queue.
    Q_PROPERTY(QString currentDetected READ currentDetected NOTIFY currentChanged)
    //! The head's object id in brace form ("{xxxxxxxx-…}"); empty with an empty queue.
    Q_PROPERTY(QString currentObjectId READ currentObjectId NOTIFY currentChanged)

public:
    //! One queued report.
    struct Event
    {
        QUuid objectId;
        //! The element's name.
        QString source;
        //! The element's configured reference.
        QString expected;
        //! The model name the device reported.
        QString detected;
    };

    explicit BeHardwareMismatch(QObject *parent = nullptr);
    ~BeHardwareMismatch() override;

    //! Registers the uncreatable type "BeHardwareMismatch" in the QML module "App" 1.0, once per process.
    static void registerClass();

    int pendingCount() const { return m_queue.size(); }
    bool hasPending() const { return !m_queue.isEmpty(); }
    QString currentSource() const;
    QString currentExpected() const;
    QString currentDetected() const;
    QString currentObjectId() const;

    //! Whether reports for \a objectId are dropped until the logged user changes.
    bool isIgnored(const QUuid &objectId) const { return m_ignored.contains(objectId); }

    /*!
     * Queues the reports of \a source, an object with the signal
     * sigHardwareMismatchDetected(objectId, source, expected, detected)
     * (the workspace). False when the connection could not be made.
     */
    template<typename Source>
    bool followReports(Source *source)
    {
        return source && connect(source, &Source::sigHardwareMismatchDetected, this,
                                 &BeHardwareMismatch::reportMismatch, Qt::UniqueConnection);
    }

    //! Empties the ignore set whenever the logged user of \a manager changes. False when not connected.
    bool followLoggedUser(AccessControlManager *manager);

    /*!
     * Queues the report of \a objectId, unless that device is ignored or
     * already queued. Emits pendingCountChanged(), then currentChanged()
     * when the queue was empty.
     */
    Q_INVOKABLE void reportMismatch(const QUuid &objectId, const QString &source, const QString &expected,
                                    const QString &detected);

public Q_SLOTS:
    //! Drops the head; nothing on an empty queue.
    void dismissCurrent();
    //! Drops every queued device; nothing on an empty queue.
    void dismissAll();
    //! Ignores the head's device for the logged user and drops the head; nothing on an empty queue.
    void ignoreCurrentForUser();
    //! Empties the ignore set. The queue is not touched and no signal is emitted.
    void clearIgnoreList();

Q_SIGNALS:
    void pendingCountChanged();
    void currentChanged();

private:
    QList<Event> m_queue;
    QSet<QUuid> m_ignored;
};
