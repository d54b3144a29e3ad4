#pragma once

#include <utilities/utilslib_global.h>

#include <QString>
#include <QTimer>

/*!
 * A timer that carries the 64-bit id of what it times.
 *
 * It is started for an id, reports that id with its time-out and is idle
 * again afterwards: every time-out and every accepted stop stops the timer,
 * sets its id back to 0 and emits sigReseted() with the id it had. Its
 * object name, "parent_DTimer-id", shows the id it currently runs and
 * follows the parent's name.
 *
 * It can still be used as a plain QTimer; each start then gives one
 * time-out.
 */
class UTILSLIB_EXPORT DTimer : public QTimer
{
    Q_OBJECT

public:
    /*!
     * A timer under \a parent, named after the parent. Without a parent,
     * \a name takes the parent's place in the object name.
     */
    explicit DTimer(const QString &name, QObject *parent = nullptr);
    explicit DTimer(QObject *parent = nullptr);

    //! The id being timed, 0 when idle.
    quint64 id() const { return m_id; }
    //! Sets the id being timed without starting the timer.
    void setId(const quint64 &id);
    //! Stops the timer whatever its id, as sltStop(0).
    void reset();

    //! Takes \a name as the parent part of the object name when none is known yet, and composes the name.
    void setMyObjectName(const QString &name);

public slots:
    //! Times \a id for \a interval milliseconds; a running timer starts over.
    void sltStart(const quint64 &id, int interval);
    void sltStart(const quint64 &id);
    //! Stops the timer when \a id is its own id or 0; a stop meant for another id is ignored.
    void sltStop(const quint64 &id);
    void sltStop();

signals:
    //! The time for \a id has run out.
    void sigTimeout(qulonglong id);
    //! The timer is idle again after timing \a id.
    void sigReseted(qulonglong id);

private slots:
    void sltTimeout();
    void pSltUpdateObjectName(const QString &parentObjectName);

private:
    void composeObjectName();

    QString m_parentName;
    quint64 m_id = 0;
};
