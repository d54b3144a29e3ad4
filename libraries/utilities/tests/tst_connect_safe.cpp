/*
 * Tests connectSafe() with plain pointers, QPointer and QSharedPointer at both ends: null ends,
 * normal calls, and ends that are deleted before a call arrives. Emitter::fired() is connected to
 * Listener::onFired(), which records what it receives, while LogCapture collects what is logged.
 * The tests check both sides, since a call that is dropped has to leave the right trace in the
 * log, or none.
 */
#include <utilities/d_utilities.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QPointer>
#include <QSharedPointer>
#include <QThread>
#include <QtTest>

using StationTest::LogCapture;

namespace {

// These texts are compared as whole messages, so a change of wording in connectSafe() has to be
// repeated here.
const QString c_senderNull = QStringLiteral("connectSafe: Sender is null!");
const QString c_receiverNull = QStringLiteral("connectSafe: Receiver is null!");
const QString c_destroyed
    = QStringLiteral("connectSafe: One of the objects was destroyed before the slot was executed.");

class Emitter : public QObject
{
    Q_OBJECT

signals:
    void fired(const QString &text, int value);
};

// The signal is declared in a base class of the sender's class.
class DerivedEmitter : public Emitter
{
    Q_OBJECT
};

class Listener : public QObject
{
    Q_OBJECT

public:
    // The fields are written before called() is emitted, so whoever reacts to that signal finds
    // them filled.
    void onFired(const QString &text, int value)
    {
        ++calls;
        if (outliving)
            ++*outliving;
        lastText = text;
        lastValue = value;
        lastThread = QThread::currentThread();
        emit called();
    }

    int calls = 0;
    //! Counts calls where the test can still read them after the listener is gone.
    int *outliving = nullptr;
    QString lastText;
    int lastValue = 0;
    QThread *lastThread = nullptr;

signals:
    void called();
};

// The form in which an end is handed to connectSafe(). The data tables carry it as an int, and the
// tests convert it back.
enum PointerForm { Plain, Guarded, Shared };

// Each form is a different argument type of a template, so it takes a separate call per case. The
// cast gives the null pointer a type from which the sender's class can be deduced.
QMetaObject::Connection connectNullSender(PointerForm form, Listener *receiver)
{
    switch (form) {
    case Plain:
        return connectSafe(static_cast<Emitter *>(nullptr), &Emitter::fired, receiver, &Listener::onFired);
    case Guarded:
        return connectSafe(QPointer<Emitter>(), &Emitter::fired, receiver, &Listener::onFired);
    case Shared:
        return connectSafe(QSharedPointer<Emitter>(), &Emitter::fired, receiver, &Listener::onFired);
    }
    return {};
}

// The counterpart with a live sender, so that a refusal can only come from the null receiver.
QMetaObject::Connection connectNullReceiver(PointerForm form, Emitter *sender)
{
    switch (form) {
    case Plain:
        return connectSafe(sender, &Emitter::fired, static_cast<Listener *>(nullptr), &Listener::onFired);
    case Guarded:
        return connectSafe(sender, &Emitter::fired, QPointer<Listener>(), &Listener::onFired);
    case Shared:
        return connectSafe(sender, &Emitter::fired, QSharedPointer<Listener>(), &Listener::onFired);
    }
    return {};
}

} // namespace

class TestConnectSafe : public QObject
{
    Q_OBJECT

private slots:
    void nullEndIsRefused_data();
    void nullEndIsRefused();
    void callsTheSlotWithTheSignalsArguments_data();
    void callsTheSlotWithTheSignalsArguments();
    void deletedReceiverEndsTheConnection();
    void queuedCallAfterSenderIsGoneIsDropped();
    void queuedCallAfterReceiverIsGoneIsDropped();
    void queuedCallRunsOnTheReceiversThread();
};

void TestConnectSafe::nullEndIsRefused_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("nullSender");
    QTest::addColumn<QString>("message");
    // Each of the three forms appears once at the sender's end and once at the receiver's.
    QTest::newRow("plain sender") << int(Plain) << true << c_senderNull;
    QTest::newRow("guarded sender") << int(Guarded) << true << c_senderNull;
    QTest::newRow("shared sender") << int(Shared) << true << c_senderNull;
    QTest::newRow("plain receiver") << int(Plain) << false << c_receiverNull;
    QTest::newRow("guarded receiver") << int(Guarded) << false << c_receiverNull;
    QTest::newRow("shared receiver") << int(Shared) << false << c_receiverNull;
}

void TestConnectSafe::nullEndIsRefused()
{
    QFETCH(int, form);
    QFETCH(bool, nullSender);
    QFETCH(QString, message);
    Emitter sender;
    Listener receiver;

    // Capturing starts just before the call, so the single line expected below has to come from
    // it.
    LogCapture log;
    const QMetaObject::Connection connection = nullSender ? connectNullSender(PointerForm(form), &receiver)
                                                          : connectNullReceiver(PointerForm(form), &sender);
    // A refused connection is an empty handle, which converts to false.
    QVERIFY(!connection);

    // Exactly one line is expected: a null end must not be reported a second time, by Qt or by
    // connectSafe() itself.
    QCOMPARE(log.lines().size(), 1);
    const LogCapture::Line line = log.lines().first();
    QCOMPARE(line.type, QtCriticalMsg);
    QCOMPARE(line.message(), message);
    QVERIFY(line.items().contains(QStringLiteral("static")));
    QVERIFY(line.text.contains(QStringLiteral("d_utilities.h")));

    // The local sender is emitted in all rows. Where the sender's end was null, this shows that
    // the live pair was not connected by some other way.
    emit sender.fired(QStringLiteral("x"), 1);
    QCOMPARE(receiver.calls, 0);
}

void TestConnectSafe::callsTheSlotWithTheSignalsArguments_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("plain") << int(Plain);
    QTest::newRow("guarded") << int(Guarded);
    QTest::newRow("shared") << int(Shared);
}

void TestConnectSafe::callsTheSlotWithTheSignalsArguments()
{
    QFETCH(int, form);
    // The sender's class is derived from the one that declares the signal, so the three forms also
    // cover a signal pointer of the base class.
    const QSharedPointer<DerivedEmitter> sender(new DerivedEmitter);
    const QSharedPointer<Listener> receiver(new Listener);

    QMetaObject::Connection connection;
    switch (PointerForm(form)) {
    case Plain:
        connection = connectSafe(sender.data(), &Emitter::fired, receiver.data(), &Listener::onFired);
        break;
    case Guarded:
        // Both guards are temporaries that are gone after this statement; the connection has to
        // work without them.
        connection = connectSafe(QPointer<DerivedEmitter>(sender.data()), &Emitter::fired,
            QPointer<Listener>(receiver.data()), &Listener::onFired);
        break;
    case Shared:
        connection = connectSafe(sender, &Emitter::fired, receiver, &Listener::onFired);
        break;
    }
    QVERIFY(connection);

    LogCapture log;
    emit sender->fired(QStringLiteral("tightening"), 42);
    QCOMPARE(receiver->calls, 1);
    QCOMPARE(receiver->lastText, QStringLiteral("tightening"));
    QCOMPARE(receiver->lastValue, 42);

    // The returned handle has to be the real connection: disconnecting through it succeeds, and
    // the next signal leaves the count at 1.
    QVERIFY(QObject::disconnect(connection));
    emit sender->fired(QStringLiteral("again"), 1);
    QCOMPARE(receiver->calls, 1);
    // Neither a delivered call nor an ordinary disconnection may log anything.
    QCOMPARE(log.lines().size(), 0);
}

void TestConnectSafe::deletedReceiverEndsTheConnection()
{
    const QSharedPointer<Emitter> sender(new Emitter);
    QSharedPointer<Listener> receiver(new Listener);
    // Counted outside the listener, because its own counter is gone once it has been deleted.
    int calls = 0;
    receiver->outliving = &calls;
    QVERIFY(connectSafe(sender, &Emitter::fired, receiver, &Listener::onFired));
    emit sender->fired(QStringLiteral("live"), 1);
    QCOMPARE(calls, 1);

    // This is the last strong reference only if the connection keeps none. Were the listener kept
    // alive, the next signal would raise the count to 2.
    receiver.reset();
    LogCapture log;
    emit sender->fired(QStringLiteral("late"), 1);
    QCOMPARE(calls, 1);
    QCOMPARE(log.lines().size(), 0);
}

// A queued call is posted to the receiver and so survives the sender. When it is delivered, the
// missing sender has to be noticed: the slot is not run and one critical line is logged.
void TestConnectSafe::queuedCallAfterSenderIsGoneIsDropped()
{
    QSharedPointer<Emitter> sender(new Emitter);
    const QPointer<Emitter> senderGuard(sender.data());
    Listener receiver;
    QVERIFY(connectSafe(sender, &Emitter::fired, &receiver, &Listener::onFired, Qt::QueuedConnection));

    LogCapture log;
    emit sender->fired(QStringLiteral("pending"), 7);
    // The connection holds no strong reference: the last one goes here.
    sender.reset();
    QVERIFY(senderGuard.isNull());

    // Runs the event loop until the line appears or the time is up; the posted call is delivered
    // in here.
    QTRY_COMPARE_WITH_TIMEOUT(log.count(c_destroyed), 1, StationTest::c_eventuallyMs);
    QCOMPARE(receiver.calls, 0);
    const LogCapture::Line line = log.linesContaining(c_destroyed).first();
    QCOMPARE(line.type, QtCriticalMsg);
    QCOMPARE(line.message(), c_destroyed);
}

void TestConnectSafe::queuedCallAfterReceiverIsGoneIsDropped()
{
    const QSharedPointer<Emitter> sender(new Emitter);
    QSharedPointer<Listener> receiver(new Listener);
    const QPointer<Listener> receiverGuard(receiver.data());
    QVERIFY(connectSafe(sender, &Emitter::fired, receiver, &Listener::onFired, Qt::QueuedConnection));

    LogCapture log;
    emit sender->fired(QStringLiteral("pending"), 7);
    receiver.reset();
    // Shows that the listener was really deleted while the call was still pending, and not kept
    // alive by the connection.
    QVERIFY(receiverGuard.isNull());

    // The receiver was the context object: its pending call went with it.
    QCoreApplication::processEvents();
    // Delivers whatever is still posted, so that the empty log below is not merely the result of
    // checking too early. Unlike a lost sender, a lost receiver is not reported.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(log.lines().size(), 0);
}

void TestConnectSafe::queuedCallRunsOnTheReceiversThread()
{
    QThread thread;
    thread.start();
    const QSharedPointer<Emitter> sender(new Emitter);
    const QSharedPointer<Listener> receiver(new Listener);
    // From here on, queued calls to the listener are delivered by the worker's event loop.
    receiver->moveToThread(&thread);
    // The call is seen here through a queued connection back to this thread:
    // a spy waiting on the worker's signal would miss a call made before
    // the wait begins.
    int called = 0;
    // The signal is emitted on the worker while the context object lives on this thread, so Qt
    // queues the call and the counter is touched by this thread alone.
    connect(receiver.data(), &Listener::called, this, [&called] { ++called; });
    QVERIFY(connectSafe(sender, &Emitter::fired, receiver, &Listener::onFired, Qt::QueuedConnection));

    emit sender->fired(QStringLiteral("far"), 3);
    QTRY_COMPARE_WITH_TIMEOUT(called, 1, StationTest::c_eventuallyMs);
    // The worker is stopped and waited for before its results are read and before the QThread
    // object goes out of scope.
    thread.quit();
    QVERIFY(thread.wait(StationTest::c_eventuallyMs));

    // The thread has ended, so its writes are visible here.
    QCOMPARE(receiver->calls, 1);
    // Compared with the worker itself: a slot run directly by the emitting thread would have
    // recorded the test's thread.
    QCOMPARE(receiver->lastThread, &thread);
    QCOMPARE(receiver->lastText, QStringLiteral("far"));
}

// Creates a QCoreApplication without a user interface, which is enough for the event loop that the
// queued calls need. The moc output is included below because classes with Q_OBJECT are defined in
// this source file.
QTEST_GUILESS_MAIN(TestConnectSafe)
#include "tst_connect_safe.moc"
