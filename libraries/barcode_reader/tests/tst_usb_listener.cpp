#include <bus_relay.h>
#include <scripted_peer.h>

#include <plugins_management/bus/d_messenger.h>
#include <utilities/usb/i_usb_listener.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::ScriptedPeer;

namespace {

const QUuid c_listenerId(QStringLiteral("{5d0f5c2e-7a34-4e1b-8b9c-3c1e2f0a9d11}"));

//! Overrides two of the three notifications, as a client that ignores "usbPermanentDisconnect".
class Listener : public QObject, public virtual IUsbListener
{
public:
    void onUsbConnect(const QUuid &sender, const QString &code, const QVariantMap &data) override
    {
        heard.append(code + QLatin1Char(':') + data.value("n").toString() + QLatin1Char(':') + sender.toString());
    }
    void onUsbDisconnect(const QUuid &, const QString &code, const QVariantMap &data) override
    {
        heard.append(code + QLatin1Char(':') + data.value("n").toString());
    }

    QStringList heard;
};

} // namespace

class TestUsbListener : public QObject
{
    Q_OBJECT

private slots:
    void notificationsReachTheOverrides();
    void handlersGoWithTheListener();
};

void TestUsbListener::notificationsReachTheOverrides()
{
    StationTest::ScopedBusRelay relay;
    ScriptedPeer service;
    QVERIFY(service.connectToRelay());
    Listener listener;
    const QSharedPointer<DMessenger> messenger
        = DMessenger::createAndInitMessenger(QStringLiteral("Listener"), c_listenerId);
    QVERIFY(messenger->connectToManager());
    QVERIFY(listener.declareUsbCommands(messenger));
    QCOMPARE(messenger->commandHandlerCount(), 3);

    int n = 0;
    for (const char *code : { "usbConnect", "usbPermanentDisconnect", "usbDisconnect", "usbConnect" })
        service.send(c_listenerId, IMessenger::Command,
                     { { "code", code }, { "data", QVariantMap{ { "n", n++ } } } });
    QTRY_COMPARE_WITH_TIMEOUT(listener.heard.size(), 3, StationTest::c_eventuallyMs);
    const QString sender = service.id().toString();
    // The permanent disconnect ran the empty default; the others, the overrides, in order.
    QCOMPARE(listener.heard,
             (QStringList{ "usbConnect:0:" + sender, "usbDisconnect:2", "usbConnect:3:" + sender }));
}

void TestUsbListener::handlersGoWithTheListener()
{
    const QSharedPointer<DMessenger> messenger
        = DMessenger::createAndInitMessenger(QStringLiteral("Listener"), c_listenerId);
    {
        Listener listener;
        QVERIFY(listener.declareUsbCommands(messenger));
        QCOMPARE(messenger->commandHandlerCount(QStringLiteral("usbConnect")), 1);
        QCOMPARE(messenger->commandHandlerCount(QStringLiteral("usbDisconnect")), 1);
        QCOMPARE(messenger->commandHandlerCount(QStringLiteral("usbPermanentDisconnect")), 1);
    }
    QCOMPARE(messenger->commandHandlerCount(), 0);
    Listener other;
    QVERIFY(!other.declareUsbCommands(QSharedPointer<DMessenger>()));
}

QTEST_GUILESS_MAIN(TestUsbListener)
#include "tst_usb_listener.moc"
