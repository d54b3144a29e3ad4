#pragma once

#include <plugins_management/bus/d_messenger.h>

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QThread>
#include <QUuid>

#include <functional>

namespace StationTest {

/*!
 * A component on a thread of its own, with a bus endpoint: an owner object
 * named \a name lives on the thread and parents a DMessenger, so every
 * message to and from that messenger really crosses threads.
 *
 * The messenger is made and connected to the relay on the thread itself.
 * Everything that touches the messenger or the owner's other children is to
 * be run there through run().
 */
class EndpointThread
{
public:
    explicit EndpointThread(const QString &name, const QUuid &id = QUuid::createUuid());
    ~EndpointThread();
    EndpointThread(const EndpointThread &) = delete;
    EndpointThread &operator=(const EndpointThread &) = delete;

    QUuid id() const { return m_id; }
    QThread *thread() const { return m_thread; }
    //! The object on the thread that parents the endpoint; give it children to put them on the thread.
    QObject *owner() const { return m_owner; }
    QSharedPointer<DMessenger> messenger() const { return m_messenger; }

    //! Connects the messenger to the relay, on its thread; returns what connectToManager() returned.
    bool connectToManager(const DMessenger::InitCallback &callback = DMessenger::InitCallback());
    //! Runs \a work on the thread and waits until it has run.
    void run(const std::function<void()> &work) const;

private:
    const QUuid m_id;
    QThread *m_thread = nullptr;
    QObject *m_owner = nullptr;
    QSharedPointer<DMessenger> m_messenger;
};

} // namespace StationTest
