#pragma once

#include "bus_message.h"

#include <i_messenger.h>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

namespace StationTest {

/*!
 * A stand-in for the plug-in manager's relay: it re-emits every message of
 * type 0 to 6 unchanged to every connected endpoint, keeps the name that a
 * HelloWord announces under its source id, and logs and drops every other
 * type with "ERROR: Unmanaged message type =".
 *
 * It also keeps every message it took, so that a test can see what went
 * over the bus (Errors to the error id, which no endpoint keeps, among
 * them). Its records may be read from any thread.
 */
class BusRelay : public QObject, public IMessenger
{
    Q_OBJECT
    Q_INTERFACES(IMessenger)

public:
    explicit BusRelay(QObject *parent = nullptr);

    //! The name that \a endpoint announced, empty when it announced none.
    QString endpointName(const QUuid &endpoint) const;
    //! Every message the relay took, relayed or not, in the order it took them.
    QList<BusMessage> received() const;
    //! The messages of \a type (and, unless null, to \a dst) that the relay took.
    QList<BusMessage> received(IMessenger::EnMessageType type, const QUuid &dst = QUuid()) const;
    void clear();

public slots:
    void sltReceiveMessage(qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
                           const QVariantMap &message) override;

signals:
    void sigSendMessage(qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
                        const QVariantMap &message) override;

private:
    mutable QMutex m_mutex;
    QHash<QUuid, QString> m_endpointNames;
    QList<BusMessage> m_received;
};

/*!
 * A BusRelay running on its own thread "PluginsManager_Thread", known to
 * the endpoints through getPluginsManagerToConnect() while it lives.
 */
class ScopedBusRelay
{
public:
    ScopedBusRelay();
    ~ScopedBusRelay();
    ScopedBusRelay(const ScopedBusRelay &) = delete;
    ScopedBusRelay &operator=(const ScopedBusRelay &) = delete;

    BusRelay *relay() const { return m_relay; }
    BusRelay *operator->() const { return m_relay; }
    QThread *thread() const { return m_thread; }

private:
    QThread *m_thread = nullptr;
    BusRelay *m_relay = nullptr;
};

} // namespace StationTest
