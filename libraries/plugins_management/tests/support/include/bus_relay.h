#pragma once

#include "bus_message.h"

#include <plugins_management/bus/i_messenger.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class DPluginsManager;

namespace StationTest {

/*!
 * The process's real plug-in manager, made on first use on a thread of its
 * own, "PluginsManager_Thread". The thread is stopped when the application
 * object goes, so the manager is destroyed at process exit on no running
 * thread.
 */
DPluginsManager *pluginsManagerOnThread();

/*!
 * A recording tap in front of the real plug-in manager's relay.
 *
 * Endpoints connect to the tap as to the relay. It keeps every message it
 * takes, so that a test can see what went over the bus (Errors to the error
 * id, which no endpoint keeps, and HelloWords, which the manager keeps to
 * itself), and hands each one, on the manager's thread, straight to the
 * manager's own relay, whose relayed messages leave through the tap's
 * signal: what reaches the endpoints, and in what order, is what the
 * manager relays. Its records may be read from any thread.
 */
class BusRelay : public QObject, public IMessenger
{
    Q_OBJECT
    Q_INTERFACES(IMessenger)

public:
    //! A tap in front of \a manager; null stands for the process's manager (pluginsManagerOnThread()).
    explicit BusRelay(DPluginsManager *manager = nullptr, QObject *parent = nullptr);

    //! The name that \a endpoint announced, as the manager recorded it; empty when it announced none.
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
    DPluginsManager *m_manager = nullptr;
    mutable QMutex m_mutex;
    QList<BusMessage> m_received;
};

/*!
 * A BusRelay tap on the real manager's thread "PluginsManager_Thread",
 * known to the endpoints through getPluginsManagerToConnect() while it
 * lives; when it goes, no relay is known until the next one.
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

private:
    BusRelay *m_relay = nullptr;
};

} // namespace StationTest
