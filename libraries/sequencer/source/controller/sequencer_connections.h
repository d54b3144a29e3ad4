#pragma once

#include <QMetaObject>
#include <QString>

namespace SequencerConnections {

//! Connections to and from the run objects and the results manager: one event per signal, never twice.
constexpr Qt::ConnectionType c_queuedUnique = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);

//! An error code of connections as the log lines write it: "0x" and hexadecimal digits.
inline QString errorText(int errorCode)
{
    return QStringLiteral("0x") + QString::number(errorCode, 16);
}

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
    QString errorText() const { return SequencerConnections::errorText(m_errorCode); }

private:
    int m_errorCode = 0;
};

} // namespace SequencerConnections
