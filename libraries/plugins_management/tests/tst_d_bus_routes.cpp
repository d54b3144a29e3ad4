#include "bus_relay.h"
#include "endpoint_thread.h"
#include <test_support/wait_helpers.h>

#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/bus/d_bus_routes.h>
#include <plugins_management/bus/d_messenger.h>

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QtTest>

using StationTest::EndpointThread;
using StationTest::ScopedBusRelay;

namespace {

//! An endpoint that keeps the destination of every message it is handed, on its own thread.
class RecordingEndpoint : public QObject, public IMessenger
{
    Q_OBJECT
    Q_INTERFACES(IMessenger)

public:
    using QObject::QObject;

    QList<QUuid> destinations() const
    {
        QMutexLocker lock(&m_mutex);
        return m_destinations;
    }

public slots:
    void sltReceiveMessage(qulonglong, const QUuid &, const QUuid &dst, IMessenger::EnMessageType,
                           const QVariantMap &) override
    {
        QMutexLocker lock(&m_mutex);
        m_destinations.append(dst);
    }

signals:
    void sigSendMessage(qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
                        const QVariantMap &message) override;

private:
    mutable QMutex m_mutex;
    QList<QUuid> m_destinations;
};

} // namespace

class TestDBusRoutes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void messageReachesItsDestinationOnly_data();
    void messageReachesItsDestinationOnly();
    void withdrawnEndpointIsHandedNothing();
    void watcherTakesWhatIsAddressedToItsIdOnly();
    void messengersOfTheRelayAreRouted();

private:
    QThread m_thread;
    RecordingEndpoint *m_first = nullptr;
    RecordingEndpoint *m_second = nullptr;
    const QUuid m_firstId = QUuid::createUuid();
    const QUuid m_secondId = QUuid::createUuid();
};

void TestDBusRoutes::initTestCase()
{
    m_first = new RecordingEndpoint;
    m_second = new RecordingEndpoint;
    m_first->moveToThread(&m_thread);
    m_second->moveToThread(&m_thread);
    m_thread.start();
    QVERIFY(DBusRoutes::addEndpoint(m_firstId, m_first));
    QVERIFY(DBusRoutes::addEndpoint(m_secondId, m_second));
    // A second registration of the same pair is refused: nothing is handed twice.
    QVERIFY(!DBusRoutes::addEndpoint(m_secondId, m_second));
    QVERIFY(!DBusRoutes::addEndpoint(QUuid::createUuid(), this));
}

void TestDBusRoutes::cleanupTestCase()
{
    DBusRoutes::removeEndpoint(m_first);
    DBusRoutes::removeEndpoint(m_second);
    m_thread.quit();
    m_thread.wait();
    delete m_first;
    delete m_second;
}

void TestDBusRoutes::messageReachesItsDestinationOnly_data()
{
    QTest::addColumn<QUuid>("destination");
    QTest::addColumn<bool>("toEveryEndpoint");
    QTest::newRow("one endpoint") << m_firstId << false;
    QTest::newRow("nobody") << QUuid::createUuid() << false;
    QTest::newRow("broadcast") << C_busBroadcastId << true;
    QTest::newRow("error id") << C_busErrorId << true;
}

void TestDBusRoutes::messageReachesItsDestinationOnly()
{
    QFETCH(QUuid, destination);
    QFETCH(bool, toEveryEndpoint);
    const int first = m_first->destinations().size();
    const int second = m_second->destinations().size();

    const int handed = DBusRoutes::deliver(1, QUuid::createUuid(), destination, IMessenger::Command, {});
    QCOMPARE(handed, toEveryEndpoint ? 2 : (destination == m_firstId ? 1 : 0));
    // Both take their messages in the order they were handed: once the
    // second has its own, it has had whatever came before.
    QCOMPARE(DBusRoutes::deliver(2, QUuid::createUuid(), m_secondId, IMessenger::Command, {}), 1);
    QVERIFY(StationTest::waitUntil([&] { return m_second->destinations().size() > second + (toEveryEndpoint ? 1 : 0); },
        StationTest::c_eventuallyMs));
    QTRY_COMPARE_WITH_TIMEOUT(m_first->destinations().size(), first + (handed > 0 ? 1 : 0), StationTest::c_eventuallyMs);

    QList<QUuid> expected;
    if (toEveryEndpoint)
        expected << destination;
    expected << m_secondId;
    QCOMPARE(m_second->destinations().mid(second), expected);
    if (handed > 0)
        QCOMPARE(m_first->destinations().constLast(), destination);
}

void TestDBusRoutes::withdrawnEndpointIsHandedNothing()
{
    RecordingEndpoint gone;
    const QUuid id = QUuid::createUuid();
    QVERIFY(DBusRoutes::addEndpoint(id, &gone));
    DBusRoutes::removeEndpoint(&gone);
    QCOMPARE(DBusRoutes::deliver(3, QUuid::createUuid(), id, IMessenger::Command, {}), 0);
    // The two endpoints of the test case, not the withdrawn one.
    QCOMPARE(DBusRoutes::deliver(4, QUuid::createUuid(), C_busBroadcastId, IMessenger::Command, {}), 2);
}

void TestDBusRoutes::watcherTakesWhatIsAddressedToItsIdOnly()
{
    QObject watcher;
    QList<qulonglong> taken;
    const auto handler = [&taken](qulonglong msgId, const QUuid &, const QUuid &, IMessenger::EnMessageType,
                                  const QVariantMap &) { taken.append(msgId); };
    QVERIFY(DBusRoutes::addWatcher(m_firstId, &watcher, handler));
    QVERIFY(!DBusRoutes::addWatcher(m_firstId, &watcher, handler));

    // The endpoint and the watcher of the id; broadcasts reach the endpoints only.
    QCOMPARE(DBusRoutes::deliver(10, QUuid::createUuid(), m_firstId, IMessenger::Command, {}), 2);
    QCOMPARE(DBusRoutes::deliver(11, QUuid::createUuid(), C_busBroadcastId, IMessenger::Command, {}), 2);
    QCOMPARE(DBusRoutes::deliver(12, QUuid::createUuid(), m_firstId, IMessenger::Command, {}), 2);
    QTRY_COMPARE_WITH_TIMEOUT(taken, (QList<qulonglong> { 10, 12 }), StationTest::c_eventuallyMs);

    DBusRoutes::removeEndpoint(&watcher);
    QCOMPARE(DBusRoutes::deliver(13, QUuid::createUuid(), m_firstId, IMessenger::Command, {}), 1);
}

void TestDBusRoutes::messengersOfTheRelayAreRouted()
{
    // The process's relay routes: its messengers take what is theirs from the table.
    ScopedBusRelay relay;
    QVERIFY(DBusRoutes::routesEndpoints(relay.relay()));
    QObject plain;
    QVERIFY(!DBusRoutes::routesEndpoints(&plain));

    EndpointThread endpoint(QStringLiteral("Routed"));
    QVERIFY(endpoint.connectToManager());
    QSignalSpy commands(endpoint.messenger().data(), &DMessenger::sigBroadcastDiffusion);
    QCOMPARE(DBusRoutes::deliver(5, QUuid::createUuid(), endpoint.id(), IMessenger::Command,
                 { { QStringLiteral("code"), QStringLiteral("nothing") } }), 1);
    QCOMPARE(DBusRoutes::deliver(6, QUuid::createUuid(), C_busBroadcastId, IMessenger::Diffusion,
                 { { QStringLiteral("code"), QStringLiteral("hello") } }), 3);
    QTRY_VERIFY_WITH_TIMEOUT(!commands.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(commands.first().at(1).toString(), QStringLiteral("hello"));
}

QTEST_GUILESS_MAIN(TestDBusRoutes)
#include "tst_d_bus_routes.moc"
