#include <station/common/d_notification_item.h>
#include <station/common/tests/meta_interface.h>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Stands where the plug-in manager stands: a connection report source on
// a thread of its own.
class ConnectionReporter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void sigPluginConnectionChanged(const QUuid &objectId, bool isConnected);
    void sigPluginConnectionError(const QUuid &objectId);
};

const QUuid c_device = QUuid(QStringLiteral("{0c4d1a52-7e0b-4f6a-9d2e-3b8c5f1a7e90}"));
const QUuid c_otherDevice = QUuid(QStringLiteral("{9b1f3e27-5a4c-4d8e-b0f6-2c7a9e4d1b35}"));

std::unique_ptr<DNotificationItem> makeItem()
{
    return std::make_unique<DNotificationItem>(c_device, QStringLiteral("Nutrunner"), QStringLiteral("icon-wrench-hammer"));
}

} // namespace

class TestDNotificationItem : public QObject
{
    Q_OBJECT

private:
    // Long enough that a time-out never comes during a step that does not
    // wait for it.
    static constexpr int c_never = 600000;

private Q_SLOTS:
    // Runs before any test shortens the time-outs.
    void initTestCase()
    {
        QCOMPARE(DNotificationItem::loadingTimeout(), 2000);
        QCOMPARE(DNotificationItem::settleTimeout(), 1000);
    }

    void freshItem()
    {
        const auto item = makeItem();
        QCOMPARE(item->objectName(), QStringLiteral("NotifOf") + "Nutrunner");
        QCOMPARE(item->property("objectId").toString(), c_device.toString());
        QVERIFY(item->property("objectId").toString().startsWith(QLatin1Char('{')));
        QCOMPARE(item->property("itemName").toString(), QStringLiteral("Nutrunner"));
        QCOMPARE(item->property("itemGlyph").toString(), QStringLiteral("icon-wrench-hammer"));
        QCOMPARE(item->itemInfo(), QString());
        for (const char *flag : { "hasError", "isLoading", "isActive", "isConnected", "isNeeded" })
            QVERIFY2(!item->property(flag).toBool(), flag);
    }

    void plainSettersSignalOnlyChanges()
    {
        const StationTimings::Override waits { { DNotificationItem::LoadingTimeoutTiming, c_never },
            { DNotificationItem::SettleTimeoutTiming, c_never } };
        const auto item = makeItem();
        QSignalSpy info(item.get(), &DNotificationItem::itemInfoChanged);
        QSignalSpy active(item.get(), &DNotificationItem::isActiveChanged);
        QSignalSpy needed(item.get(), &DNotificationItem::isNeededChanged);
        item->setItemInfo("Controller 2");
        item->setItemInfo("Controller 2");
        item->setIsActive(true);
        item->setIsActive(true);
        item->setIsNeeded(true);
        item->setIsNeeded(true);
        item->setIsNeeded(false);
        QCOMPARE(info.count(), 1);
        QCOMPARE(active.count(), 1);
        QCOMPARE(needed.count(), 2);
        QCOMPARE(item->itemInfo(), QStringLiteral("Controller 2"));
    }

    // What QML and the plug-in manager's connections see, in this order.
    void metaObjectInterface()
    {
        const QMetaObject &meta = DNotificationItem::staticMetaObject;
        QCOMPARE(StationTest::ownProperties(meta),
            (QStringList { "objectId (read-only)", "itemName (read-only)", "itemGlyph (read-only)",
                "itemInfo (read-only)", "hasError (read-only)", "isLoading (read-only)", "isActive (read-only)",
                "isConnected (read-only)", "isNeeded (read-only)" }));
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Signal),
            (QStringList { "itemInfoChanged()", "hasErrorChanged()", "isActiveChanged()", "isConnectedChanged()",
                "isNeededChanged()", "loadingChanged()" }));
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Slot),
            (QStringList { "sltConnectionChanged(QUuid,bool)", "sltConnectionError(QUuid)", "sltLoadingTimeout()" }));
        QCOMPARE(meta.property(meta.indexOfProperty("objectId")).userType(), int(QMetaType::QString));
        QVERIFY(!makeItem()->parent());
    }

    // Each scheduling is a timer of its own, which a later call neither
    // restarts nor cancels: the first attempt's short time-out still ends
    // the indicator that a second, long attempt switched on again. (A
    // single timer restarted by the second call would wait for ever.)
    void secondAttemptDoesNotExtendTheFirst()
    {
        const StationTimings::Override waits { { DNotificationItem::SettleTimeoutTiming, c_never },
            { DNotificationItem::LoadingTimeoutTiming, 50 } };
        const auto item = makeItem();
        QStringList heard;
        connect(item.get(), &DNotificationItem::loadingChanged, this,
            [&] { heard.append(item->isLoading() ? "on" : "off"); });

        item->setIsLoading(true);
        const StationTimings::Override laterWaits { { DNotificationItem::LoadingTimeoutTiming, c_never } };
        item->setIsLoading(true);
        QCOMPARE(heard, (QStringList { "on", "on" }));
        QTRY_COMPARE(heard, (QStringList { "on", "on", "off" }));
        QVERIFY(!item->isLoading());
    }

    // A time-out scheduled before the indicator went on ends it too:
    // whichever comes first after the flag was set clears it.
    void earlierTimeoutEndsALaterAttempt()
    {
        const StationTimings::Override waits { { DNotificationItem::SettleTimeoutTiming, 50 },
            { DNotificationItem::LoadingTimeoutTiming, c_never } };
        const auto item = makeItem();
        item->setIsConnected(true);
        item->setIsLoading(true);
        QVERIFY(item->isLoading());
        QTRY_VERIFY(!item->isLoading());
    }

    // The time-out always switches off and always tells, even when the
    // indicator was off already.
    void timeoutAlwaysSignals()
    {
        const auto item = makeItem();
        QSignalSpy loading(item.get(), &DNotificationItem::loadingChanged);
        item->sltLoadingTimeout();
        QCOMPARE(loading.count(), 1);
        QVERIFY(!item->isLoading());
    }

    // The shorter settle time-out of a later change ends a long attempt.
    void laterChangeEndsTheAttempt_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("setIsLoading(false)") << "loadingOff";
        QTest::newRow("setIsConnected") << "connected";
        QTest::newRow("setHasError") << "error";
        QTest::newRow("connection report") << "report";
        QTest::newRow("error report") << "errorReport";
    }

    void laterChangeEndsTheAttempt()
    {
        QFETCH(QString, change);
        const StationTimings::Override waits { { DNotificationItem::LoadingTimeoutTiming, c_never },
            { DNotificationItem::SettleTimeoutTiming, 50 } };
        const auto item = makeItem();
        item->setIsLoading(true);
        if (change == "loadingOff")
            item->setIsLoading(false);
        else if (change == "connected")
            item->setIsConnected(true);
        else if (change == "error")
            item->setHasError(true);
        else if (change == "report")
            item->sltConnectionChanged(c_device, true);
        else
            item->sltConnectionError(c_device);
        // setIsLoading(false) leaves the flag to the time-out.
        QVERIFY(item->isLoading());
        QTRY_VERIFY(!item->isLoading());
    }

    // A report that changes nothing schedules nothing: a settle time-out
    // would end the attempt before the marker's time-out comes.
    void reportsWithoutChange_data()
    {
        QTest::addColumn<QUuid>("objectId");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("error");
        QTest::newRow("another instance connects") << c_otherDevice << true << false;
        QTest::newRow("the value already held") << c_device << false << false;
        QTest::newRow("another instance fails") << c_otherDevice << false << true;
        QTest::newRow("an error already held") << c_device << false << true;
    }

    void reportsWithoutChange()
    {
        QFETCH(QUuid, objectId);
        QFETCH(bool, connected);
        QFETCH(bool, error);
        const StationTimings::Override waits { { DNotificationItem::LoadingTimeoutTiming, c_never },
            { DNotificationItem::SettleTimeoutTiming, c_never } };
        const auto item = makeItem();
        if (error && objectId == c_device)
            item->setHasError(true);
        // Zero-delay time-outs come in the order they were scheduled.
        const StationTimings::Override laterWaits { { DNotificationItem::SettleTimeoutTiming, 0 } };
        item->setIsLoading(true);
        QSignalSpy connectedSpy(item.get(), &DNotificationItem::isConnectedChanged);
        QSignalSpy errorSpy(item.get(), &DNotificationItem::hasErrorChanged);

        if (error)
            item->sltConnectionError(objectId);
        else
            item->sltConnectionChanged(objectId, connected);
        QCOMPARE(connectedSpy.count(), 0);
        QCOMPARE(errorSpy.count(), 0);

        // A settle time-out that the report had scheduled would come
        // before the one of a marker item scheduled after it.
        const auto marker = makeItem();
        marker->setIsLoading(true);
        marker->setIsLoading(false);
        QTRY_VERIFY(!marker->isLoading());
        QVERIFY(item->isLoading());
    }

    void errorStaysUntilCleared()
    {
        const StationTimings::Override waits { { DNotificationItem::LoadingTimeoutTiming, c_never },
            { DNotificationItem::SettleTimeoutTiming, c_never } };
        const auto item = makeItem();
        QSignalSpy errorSpy(item.get(), &DNotificationItem::hasErrorChanged);
        item->sltConnectionError(c_device);
        item->sltConnectionError(c_device);
        item->sltConnectionChanged(c_device, true);
        item->sltConnectionChanged(c_device, false);
        QCOMPARE(errorSpy.count(), 1);
        QVERIFY(item->hasError());
        item->setHasError(false);
        QCOMPARE(errorSpy.count(), 2);
        QVERIFY(!item->hasError());
    }

    // The plug-in manager reports from its own thread; the unique automatic
    // connections deliver on the item's thread.
    void reportsFromAnotherThread()
    {
        const StationTimings::Override waits { { DNotificationItem::LoadingTimeoutTiming, c_never },
            { DNotificationItem::SettleTimeoutTiming, c_never } };
        const auto item = makeItem();
        QThread managerThread;
        ConnectionReporter reporter;
        reporter.moveToThread(&managerThread);
        QVERIFY(connect(&reporter, &ConnectionReporter::sigPluginConnectionChanged, item.get(),
            &DNotificationItem::sltConnectionChanged, Qt::UniqueConnection));
        QVERIFY(connect(&reporter, &ConnectionReporter::sigPluginConnectionError, item.get(),
            &DNotificationItem::sltConnectionError, Qt::UniqueConnection));
        QVERIFY(!connect(&reporter, &ConnectionReporter::sigPluginConnectionChanged, item.get(),
            &DNotificationItem::sltConnectionChanged, Qt::UniqueConnection));

        QStringList heard;
        QList<QThread *> threads;
        connect(item.get(), &DNotificationItem::isConnectedChanged, this, [&] {
            heard.append(item->isConnected() ? "connected" : "disconnected");
            threads.append(QThread::currentThread());
        });
        connect(item.get(), &DNotificationItem::hasErrorChanged, this, [&] {
            heard.append("error");
            threads.append(QThread::currentThread());
        });

        managerThread.start();
        QMetaObject::invokeMethod(&reporter, [&reporter] {
            emit reporter.sigPluginConnectionChanged(c_otherDevice, true);
            emit reporter.sigPluginConnectionChanged(c_device, true);
            emit reporter.sigPluginConnectionChanged(c_device, true);
            emit reporter.sigPluginConnectionError(c_device);
            emit reporter.sigPluginConnectionChanged(c_device, false);
        });
        QTRY_COMPARE(heard, (QStringList { "connected", "error", "disconnected" }));
        QCOMPARE(threads, (QList<QThread *> { thread(), thread(), thread() }));
        managerThread.quit();
        QVERIFY(managerThread.wait(30000));
    }
};

QTEST_MAIN(TestDNotificationItem)
#include "tst_d_notification_item.moc"
