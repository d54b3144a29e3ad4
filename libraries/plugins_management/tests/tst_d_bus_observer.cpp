#include "bus_relay.h"
#include <plugins_management/bus/d_bus_observer.h>
#include "endpoint_thread.h"
#include <test_support/log_capture.h>
#include "scripted_peer.h"
#include <test_support/wait_helpers.h>

#include <QMutex>
#include <QtTest>

using StationTest::ScriptedPeer;

namespace {

//! The observed endpoint: a messenger on its own thread that handles "newResult" Commands.
class ResultsEndpoint
{
public:
    ResultsEndpoint()
        : m_endpoint(QStringLiteral("Results"))
    {
        m_endpoint.run([this] {
            m_endpoint.messenger()->declareCommand(QStringLiteral("newResult"),
                DMessenger::CommandHandler(
                    m_endpoint.owner(), [this](const QUuid &, const QString &, const QVariantMap &data) {
                        QMutexLocker lock(&m_mutex);
                        m_handled << data;
                    }));
        });
    }

    bool connect() { return m_endpoint.connectToManager(); }
    QUuid id() const { return m_endpoint.id(); }
    QList<QVariantMap> handled() const
    {
        QMutexLocker lock(&m_mutex);
        return m_handled;
    }

private:
    mutable QMutex m_mutex;
    QList<QVariantMap> m_handled;
    // Last, so that it stops before what its handler writes to goes.
    StationTest::EndpointThread m_endpoint;
};

QVariantMap command(const QString &code, const QVariantMap &data)
{
    return { { "code", code }, { "data", data } };
}

} // namespace

class TestDBusObserver : public QObject
{
    Q_OBJECT

private slots:
    void reportsACommandToTheObservedEndpoint();
    void ignoresEverythingElse();
    void reportsEachCommandOnceWhenConnectedTwice();
    void connectsToAManagerThatCameAfterTheLastWent();
    void failsWithoutAPluginManager();
};

void TestDBusObserver::reportsACommandToTheObservedEndpoint()
{
    StationTest::ScopedBusRelay relay;
    ResultsEndpoint results;
    QVERIFY(results.connect());
    ScriptedPeer sender;
    QVERIFY(sender.connectToRelay());
    DBusObserver observer(results.id());
    QCOMPARE(observer.objectName(), QStringLiteral("DBusObserver"));
    QSignalSpy observed(&observer, &DBusObserver::commandObserved);
    QVERIFY(observer.connectToBus());

    sender.send(results.id(), IMessenger::Command, command("newResult", { { "a", 1 } }));
    QVERIFY(observed.wait());
    QCOMPARE(observed.size(), 1);
    QCOMPARE(observed.first().at(0).toUuid(), sender.id());
    QCOMPARE(observed.first().at(1).toString(), QStringLiteral("newResult"));
    QCOMPARE(observed.first().at(2).toMap(), QVariantMap({ { "a", 1 } }));
    // Watching takes nothing away from the addressed endpoint.
    QTRY_COMPARE_WITH_TIMEOUT(results.handled(), QList<QVariantMap>({ { { "a", 1 } } }), StationTest::c_eventuallyMs);
}

void TestDBusObserver::ignoresEverythingElse()
{
    StationTest::ScopedBusRelay relay;
    ScriptedPeer watched;
    ScriptedPeer other;
    QVERIFY(watched.connectToRelay() && other.connectToRelay());
    DBusObserver observer(watched.id());
    QSignalSpy observed(&observer, &DBusObserver::commandObserved);
    QVERIFY(observer.connectToBus());

    const QVariantMap valid = command("newResult", { { "a", 1 } });
    other.send(watched.id(), IMessenger::Diffusion, valid);
    other.send(watched.id(), IMessenger::Instruction,
        { { "commandName", "newResult" }, { "code", "newResult" }, { "instructionParameters", QVariantMap() } });
    other.send(watched.id(), IMessenger::Error, valid);
    other.send(other.id(), IMessenger::Command, valid);
    other.send(C_busBroadcastId, IMessenger::Command, valid);
    other.send(watched.id(), IMessenger::Command, command(QString(), { { "a", 1 } }));
    other.send(watched.id(), IMessenger::Command, { { "data", QVariantMap { { "a", 1 } } } });
    // The relay keeps the order: once this one is seen, all before it went by.
    other.send(watched.id(), IMessenger::Command, command("last", {}));

    QVERIFY(observed.wait());
    QCOMPARE(observed.size(), 1);
    QCOMPARE(observed.first().at(1).toString(), QStringLiteral("last"));
    QVERIFY(watched.waitFor(IMessenger::Command, 3));
}

void TestDBusObserver::reportsEachCommandOnceWhenConnectedTwice()
{
    StationTest::ScopedBusRelay relay;
    ScriptedPeer sender;
    QVERIFY(sender.connectToRelay());
    const QUuid watched = QUuid::createUuid();
    DBusObserver observer(watched);
    QSignalSpy observed(&observer, &DBusObserver::commandObserved);
    QVERIFY(observer.connectToBus());
    QVERIFY(observer.connectToBus());

    sender.send(watched, IMessenger::Command, command("first", {}));
    sender.send(watched, IMessenger::Command, command("second", {}));
    QTRY_COMPARE_WITH_TIMEOUT(observed.size(), 2, StationTest::c_eventuallyMs);
    QVERIFY(!observed.wait(200));
    QCOMPARE(observed.at(0).at(1).toString(), QStringLiteral("first"));
    QCOMPARE(observed.at(1).at(1).toString(), QStringLiteral("second"));
}

void TestDBusObserver::connectsToAManagerThatCameAfterTheLastWent()
{
    const QUuid watched = QUuid::createUuid();
    DBusObserver observer(watched);
    QSignalSpy observed(&observer, &DBusObserver::commandObserved);
    {
        StationTest::ScopedBusRelay gone;
        QVERIFY(observer.connectToBus());
    }

    StationTest::ScopedBusRelay relay;
    ScriptedPeer sender;
    QVERIFY(sender.connectToRelay());
    QVERIFY(observer.connectToBus());
    sender.send(watched, IMessenger::Command, command("afterRestart", {}));
    QVERIFY(observed.wait());
    QCOMPARE(observed.first().at(1).toString(), QStringLiteral("afterRestart"));
}

void TestDBusObserver::failsWithoutAPluginManager()
{
    StationTest::LogCapture log;
    DBusObserver observer(QUuid::createUuid());
    QVERIFY(!observer.connectToBus());
    const QList<StationTest::LogCapture::Line> lines = log.linesContaining("DBusObserver:");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtWarningMsg);
    QCOMPARE(lines.first().text, QStringLiteral("DBusObserver: cannot get DPluginsManager instance"));

    // A manager that comes later is found by the next call.
    StationTest::ScopedBusRelay relay;
    QVERIFY(observer.connectToBus());
}

QTEST_GUILESS_MAIN(TestDBusObserver)
#include "tst_d_bus_observer.moc"
