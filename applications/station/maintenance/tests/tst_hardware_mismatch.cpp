// The hardware mismatch queue over the real access-control manager with a
// logged user: one event per device with its first texts, the order of
// the signals, the ignore set that lasts until the logged user changes,
// and the reports of an object with the workspace's signal.
#include <station/shell/tests/application/access_users_fixture.h>
#include <station/workplace/detectors/be_hardware_mismatch.h>

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

// In text order these ids run A, B, C. The order test reports C first, so a queue sorted by id
// would not pass it.
const QUuid c_deviceA(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
const QUuid c_deviceB(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
const QUuid c_deviceC(QStringLiteral("{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}"));

// Records the queue's signals by name, in the order they come.
class SignalLog
{
public:
    // The lambdas use this object, so they are connected with m_context as their context: when the
    // log goes away, the connections go with it and the queue can outlive it. Signals emitted
    // before the log was made are not recorded.
    explicit SignalLog(BeHardwareMismatch &queue)
    {
        QObject::connect(&queue, &BeHardwareMismatch::pendingCountChanged, &m_context,
                         [this] { m_names << QStringLiteral("pendingCountChanged"); });
        QObject::connect(&queue, &BeHardwareMismatch::currentChanged, &m_context,
                         [this] { m_names << QStringLiteral("currentChanged"); });
    }

    // Hands out the names and empties the log, so each comparison sees only the signals since the
    // previous take.
    QStringList take() { return std::exchange(m_names, QStringList()); }

private:
    QObject m_context;
    QStringList m_names;
};

} // namespace

// Stands for the workspace: the same signal, emitted by the test.
class MismatchSource : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The arguments come in the order reportMismatch takes them: device, source, expected,
    // detected.
    void sigHardwareMismatchDetected(const QUuid &objectId, const QString &source, const QString &expected,
                                     const QString &detected);
};

class TestHardwareMismatch : public QObject
{
    Q_OBJECT

private:
    // The queue follows the manager reached through m_users, so it is declared after it and is
    // destroyed first.
    std::unique_ptr<StationTest::AccessUsers> m_users;
    std::unique_ptr<BeHardwareMismatch> m_queue;

private Q_SLOTS:
    void init()
    {
        // Qt Test runs init and cleanup around each data row too, so a row never sees devices or
        // ignored ids left by another. The second user, "O", is there for the tests that change
        // the logged user.
        m_users = std::make_unique<StationTest::AccessUsers>(QStringList { QStringLiteral("OW"),
                                                                           QStringLiteral("O") });
        QVERIFY(m_users->isLoaded());
        QVERIFY(m_users->logIn(QStringLiteral("OW")));
        m_queue = std::make_unique<BeHardwareMismatch>();
        // The user is logged in before the queue starts to follow, so a test begins with a settled
        // user and the next login is the first change the queue sees.
        QVERIFY(m_queue->followLoggedUser(m_users->manager()));
    }

    void cleanup()
    {
        m_queue.reset();
        m_users.reset();
    }

    void emptyQueueReadsEmpty()
    {
        QCOMPARE(m_queue->pendingCount(), 0);
        QVERIFY(!m_queue->hasPending());
        QCOMPARE(m_queue->currentObjectId(), QString());
        QCOMPARE(m_queue->currentSource(), QString());
        QCOMPARE(m_queue->currentExpected(), QString());
        QCOMPARE(m_queue->currentDetected(), QString());
    }

    void secondReportKeepsOrAddsAnEvent_data()
    {
        QTest::addColumn<QUuid>("secondDevice");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QStringList>("secondSignals");
        // For the same device the count stays at 1 and nothing is emitted. For another one it goes
        // from 1 to 2, but the head is still device A, so currentChanged is not emitted.
        QTest::newRow("same device, other texts") << c_deviceA << 1 << QStringList();
        QTest::newRow("other device") << c_deviceB << 2 << QStringList { QStringLiteral("pendingCountChanged") };
    }

    // The first report of a device stays as queued; a report behind the
    // head changes only the count.
    void secondReportKeepsOrAddsAnEvent()
    {
        QFETCH(QUuid, secondDevice);
        QFETCH(int, pending);
        QFETCH(QStringList, secondSignals);
        SignalLog log(*m_queue);

        m_queue->reportMismatch(c_deviceA, QStringLiteral("Nutrunner 1"), QStringLiteral("Acme QX 200"),
                                QStringLiteral("QX 300"));
        QCOMPARE(log.take(), (QStringList { QStringLiteral("pendingCountChanged"), QStringLiteral("currentChanged") }));

        // The three texts all differ from the first report, so overwriting any one of them would
        // show in the comparisons below.
        m_queue->reportMismatch(secondDevice, QStringLiteral("Renamed"), QStringLiteral("Other reference"),
                                QStringLiteral("Other model"));
        QCOMPARE(log.take(), secondSignals);
        QCOMPARE(m_queue->pendingCount(), pending);
        QVERIFY(m_queue->hasPending());
        QCOMPARE(m_queue->currentSource(), QStringLiteral("Nutrunner 1"));
        QCOMPARE(m_queue->currentExpected(), QStringLiteral("Acme QX 200"));
        QCOMPARE(m_queue->currentDetected(), QStringLiteral("QX 300"));
        QCOMPARE(m_queue->currentObjectId(), QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
    }

    void devicesComeInReportOrder()
    {
        const QList<QUuid> devices { c_deviceC, c_deviceA, c_deviceB };
        for (const QUuid &device : devices)
            m_queue->reportMismatch(device, device.toString(), QStringLiteral("R"), QStringLiteral("D"));
        QCOMPARE(m_queue->pendingCount(), 3);

        // Made after the three reports, so the log holds only what the dismissals emit.
        SignalLog log(*m_queue);
        for (const QUuid &device : devices) {
            QCOMPARE(m_queue->currentObjectId(), device.toString(QUuid::WithBraces));
            QCOMPARE(m_queue->currentSource(), device.toString());
            m_queue->dismissCurrent();
            // Each dismissal changes both the count and the head. That holds for the last one too,
            // where the head goes from device B to nothing.
            QCOMPARE(log.take(), (QStringList { QStringLiteral("pendingCountChanged"), QStringLiteral("currentChanged") }));
        }
        QCOMPARE(m_queue->pendingCount(), 0);
        QCOMPARE(m_queue->currentObjectId(), QString());
    }

    void operationsOnAnEmptyQueueEmitNothing_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("dismiss current") << "dismissCurrent";
        QTest::newRow("dismiss all") << "dismissAll";
        QTest::newRow("ignore current") << "ignoreCurrentForUser";
        QTest::newRow("clear ignore list") << "clearIgnoreList";
    }

    void operationsOnAnEmptyQueueEmitNothing()
    {
        QFETCH(QString, slot);
        SignalLog log(*m_queue);
        // invokeMethod returns false for an unknown name, so a misspelt row fails here and cannot
        // pass as an operation that emitted nothing.
        QVERIFY(QMetaObject::invokeMethod(m_queue.get(), qPrintable(slot)));
        QCOMPARE(log.take(), QStringList());
        QCOMPARE(m_queue->pendingCount(), 0);
    }

    void dismissAllEmptiesTheQueueOnce()
    {
        m_queue->reportMismatch(c_deviceA, QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("D"));
        m_queue->reportMismatch(c_deviceB, QStringLiteral("B"), QStringLiteral("R"), QStringLiteral("D"));
        SignalLog log(*m_queue);
        m_queue->dismissAll();
        // Two devices are dropped, yet each signal comes once, not once per device.
        QCOMPARE(log.take(), (QStringList { QStringLiteral("pendingCountChanged"), QStringLiteral("currentChanged") }));
        QCOMPARE(m_queue->pendingCount(), 0);
        // Dismissing is not ignoring: the devices come back at once.
        m_queue->reportMismatch(c_deviceA, QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("D"));
        QCOMPARE(m_queue->pendingCount(), 1);
    }

    void ignoredDeviceWaitsForAnotherUser_data()
    {
        QTest::addColumn<QString>("nextUser");
        QTest::newRow("another user logs in") << "O";
        // An empty name logs the user out. The ignore set has to be emptied by that as well, not
        // only by a login of someone else.
        QTest::newRow("the user logs out") << "";
    }

    void ignoredDeviceWaitsForAnotherUser()
    {
        QFETCH(QString, nextUser);
        m_queue->reportMismatch(c_deviceA, QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("D"));
        m_queue->reportMismatch(c_deviceB, QStringLiteral("B"), QStringLiteral("R"), QStringLiteral("D"));

        SignalLog log(*m_queue);
        // Ignoring removes device A from the head and remembers its id. Device B moves up, which
        // is why currentChanged is emitted along with the count.
        m_queue->ignoreCurrentForUser();
        QCOMPARE(log.take(), (QStringList { QStringLiteral("pendingCountChanged"), QStringLiteral("currentChanged") }));
        QCOMPARE(m_queue->currentObjectId(), c_deviceB.toString());
        QVERIFY(m_queue->isIgnored(c_deviceA));

        // A report of an ignored device is dropped before it touches the queue: no signal, and the
        // count stays at 1 for device B.
        m_queue->reportMismatch(c_deviceA, QStringLiteral("A again"), QStringLiteral("R"), QStringLiteral("D"));
        QCOMPARE(log.take(), QStringList());
        QCOMPARE(m_queue->pendingCount(), 1);

        // Confirms that each row makes exactly one change of user, so the emptied ignore set below
        // comes from a single change.
        QSignalSpy userChanged(m_users->manager(), &AccessControlManager::sigCurrentLoggedUserChanged);
        QVERIFY(m_users->logIn(nextUser));
        QCOMPARE(userChanged.count(), 1);
        QVERIFY(!m_queue->isIgnored(c_deviceA));
        // The queued device is untouched by the change.
        QCOMPARE(m_queue->currentObjectId(), c_deviceB.toString());

        m_queue->reportMismatch(c_deviceA, QStringLiteral("A again"), QStringLiteral("R"), QStringLiteral("D"));
        // Device A is accepted again but lands behind device B, so only the count changes, from 1
        // to 2.
        QCOMPARE(log.take(), QStringList { QStringLiteral("pendingCountChanged") });
        QCOMPARE(m_queue->pendingCount(), 2);
        // Removing device B brings up device A with the text of the new report. Nothing of the
        // entry that was ignored earlier is kept.
        m_queue->dismissCurrent();
        QCOMPARE(m_queue->currentSource(), QStringLiteral("A again"));
    }

    void queuesTheReportsOfTheWorkspaceSignal()
    {
        MismatchSource workspace;
        QVERIFY(m_queue->followReports(&workspace));
        // A null source is refused with false and does not disturb the source already followed, as
        // the signals below still reach the queue.
        QVERIFY(!m_queue->followReports(static_cast<MismatchSource *>(nullptr)));

        emit workspace.sigHardwareMismatchDetected(c_deviceB, QStringLiteral("Nutrunner 2"),
                                                   QStringLiteral("Acme QX 200"), QStringLiteral("QX 250"));
        // Same device with another detected model: the first report stands, so "QX 250" is kept
        // and "QX 260" is not.
        emit workspace.sigHardwareMismatchDetected(c_deviceB, QStringLiteral("Nutrunner 2"),
                                                   QStringLiteral("Acme QX 200"), QStringLiteral("QX 260"));
        QCOMPARE(m_queue->pendingCount(), 1);
        QCOMPARE(m_queue->currentSource(), QStringLiteral("Nutrunner 2"));
        QCOMPARE(m_queue->currentDetected(), QStringLiteral("QX 250"));
    }
};

QTEST_GUILESS_MAIN(TestHardwareMismatch)
#include "tst_hardware_mismatch.moc"
