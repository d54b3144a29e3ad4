/*
 * Gives a messenger a thread of its own: an owner object living on that thread is the address to
 * which run() posts work, and the messenger is made, connected and destroyed through it.
 */
#include "endpoint_thread.h"

#include <QMetaObject>

namespace StationTest {

EndpointThread::EndpointThread(const QString &name, const QUuid &id)
    : m_id(id)
    , m_thread(new QThread)
    , m_owner(new QObject)
{
    m_thread->setObjectName(name + QStringLiteral("_Thread"));
    m_owner->setObjectName(name);
    m_owner->moveToThread(m_thread);
    m_thread->start();
    run([this, name] { m_messenger = DMessenger::createAndInitMessenger(name, m_id, m_owner); });
}

EndpointThread::~EndpointThread()
{
    // Everything on the thread dies there, before the thread stops.
    run([this] {
        // The messenger goes before the owner it was created with.
        m_messenger.reset();
        delete m_owner;
        m_owner = nullptr;
    });
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool EndpointThread::connectToManager(const DMessenger::InitCallback &callback)
{
    bool connected = false;
    run([this, &callback, &connected] { connected = m_messenger->connectToManager(callback); });
    return connected;
}

void EndpointThread::run(const std::function<void()> &work) const
{
    // Blocks until the work has run, which lets callers capture locals by reference; called from
    // the endpoint's own thread, it would deadlock.
    QMetaObject::invokeMethod(m_owner, work, Qt::BlockingQueuedConnection);
}

} // namespace StationTest
