#pragma once

#include <QMetaObject>
#include <QString>

namespace SequencerConnections {

//! Connections to and from the run objects and the results manager: one event per signal, never twice.
constexpr Qt::ConnectionType c_queuedUnique = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);

/*
 * Connections made together: each one that is not made adds its own value
 * to the error code that the log line shows in hexadecimal.
 */
class Group
{
public:
    void add(const QMetaObject::Connection &connection, int value)
    {
        if (!connection)
            m_errorCode |= value;
    }
    int errorCode() const { return m_errorCode; }
    QString errorText() const { return QStringLiteral("0x") + QString::number(m_errorCode, 16); }

private:
    int m_errorCode = 0;
};

} // namespace SequencerConnections
