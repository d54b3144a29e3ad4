#pragma once

#include <utilities/kernel/d_object.h>
#include <utilities/utilslib_global.h>

#include <QDebug>

#include <list>

/*!
 * A named first-in, first-out queue of 64-bit ids that wakes its owner when
 * work arrives.
 *
 * The object is named "parent_DIdQueue-name". The same id may be queued more
 * than once. The queue is used from its owner's thread only.
 */
class UTILSLIB_EXPORT DIdQueue : public DObject
{
    Q_OBJECT

public:
    explicit DIdQueue(const QString &name, QObject *parent = nullptr);

    //! Appends \a id; emits sigQueueNotEmpty() when the queue was empty. Always true.
    bool addToQueue(quint64 id);
    //! Takes the first id into \a id; false, with \a id 0, when the queue is empty.
    bool takeFromQueue(quint64 &id);
    //! Removes every occurrence of \a id. Always true: the id is no longer queued.
    bool removeFromQueue(quint64 id);

    bool contains(quint64 id) const;
    bool isEmpty() const { return m_ids.empty(); }
    //! Empties the queue without a signal.
    void clear() { m_ids.clear(); }

    //! Emits sigQueueNotEmpty() while ids remain, to wake the owner again.
    void checkQuantity();

    //! The queued ids as "{1, 2, 3}".
    QString strList() const;
    //! Any list of ids as "{1, 2, 3}".
    static QString listToString(const std::list<quint64> &ids);

signals:
    void sigQueueNotEmpty();

private:
    std::list<quint64> m_ids;
};

//! Writes "DIdQueue(name, {ids}, 0xaddress, thread)", or "DIdQueue(null)".
UTILSLIB_EXPORT QDebug operator<<(QDebug debug, const DIdQueue *queue);
