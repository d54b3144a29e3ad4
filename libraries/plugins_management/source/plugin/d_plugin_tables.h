#pragma once

#include <QMetaObject>
#include <QReadWriteLock>
#include <QString>

/*
 * What the plug-in manager and the plug-in factory share inside the library.
 */

/*
 * The one lock over the tables of the manager and of the factory. They are
 * written on the manager's thread and read by the queries from any thread;
 * one lock for both keeps a query that reads both (step types, names of a
 * type) from seeing a load or a deletion half done. It is held only while a
 * table is read or written, never while plug-in or record code runs.
 */
QReadWriteLock &pluginTablesLock();

//! Connections between the manager, the factory and the instances: one event per message, never twice.
constexpr Qt::ConnectionType QueuedUniqueConnection =
    static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);

/*
 * A group of connections made together: each one that is not made adds its
 * own bit to the error code that the log line shows.
 */
class DConnectionGroup
{
public:
    void add(const QMetaObject::Connection &connection, int bit)
    {
        if (!connection)
            m_errorCode |= bit;
    }
    int errorCode() const { return m_errorCode; }
    //! The code in lower-case hexadecimal without prefix, as the log lines write it.
    QString errorText() const { return QString::number(m_errorCode, 16); }

private:
    int m_errorCode = 0;
};
