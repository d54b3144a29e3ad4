/*
 * Tests the helper that publishes C++ objects to QML as context properties and finds QML items by
 * object name. Publishing takes effect at once on the helper's own thread, while calls from
 * another thread are queued until the main event loop runs. Searches go through the engine's root
 * objects in load order. The helper created last is reachable through the static s_instance, which
 * the constructor sets and the destructor clears.
 */
#include <utilities/ui/gui_engine.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QThread>
#include <QtTest>

using StationTest::LogCapture;

namespace {

// "graph" sits inside an unnamed Item, so finding it takes a recursive search. Its depth of 2
// tells it apart from the "graph" in the second panel.
const QByteArray c_panel = R"(
import QtQuick 2.15
Item {
    objectName: "panel"
    Item {
        Rectangle { objectName: "graph"; property int depth: 2 }
    }
    Rectangle { objectName: "counter" }
}
)";

const QByteArray c_secondPanel = R"(
import QtQuick 2.15
Item {
    Item { objectName: "graph"; property int depth: 1 }
    Item { objectName: "editor" }
}
)";

// Runs \a work on a thread of its own and waits for it, without running the
// calling thread's event loop.
template<typename Work>
void onOtherThread(Work work)
{
    // The scoped pointer deletes the thread object, as QThread::create() leaves it to the caller.
    QScopedPointer<QThread> thread(QThread::create(work));
    thread->start();
    QVERIFY(thread->wait(StationTest::c_eventuallyMs));
}

} // namespace

class TestGuiEngine : public QObject
{
    Q_OBJECT

private slots:
    void nullEngineIsInvalidAndSilent();
    void publishesOnItsOwnThreadAtOnce();
    void publishingFromAWorkerWaitsForTheMainLoop();
    void findsNamedItemsRootByRoot_data();
    void findsNamedItemsRootByRoot();
    void latestHelperIsTheInstance();
};

void TestGuiEngine::nullEngineIsInvalidAndSilent()
{
    // Opened before the helper is built, so messages from the constructor would count too.
    LogCapture log;
    GuiEngine helper(nullptr);
    // Even a helper without an engine becomes the instance, so a set s_instance does not imply a
    // valid one.
    QCOMPARE(GuiEngine::s_instance, &helper);
    QVERIFY(!helper.isValid());

    QObject object;
    helper.setContextProperty(QStringLiteral("system"), &object);
    helper.setContextProperties({ { QStringLiteral("editor"), &object } });
    helper.setContext();
    QCOMPARE(helper.findGuiItem(QStringLiteral("panel")), nullptr);
    QVERIFY(!helper.isValid());
    QCOMPARE(log.lines().size(), 0);
}

void TestGuiEngine::publishesOnItsOwnThreadAtOnce()
{
    QQmlApplicationEngine engine;
    GuiEngine helper(&engine);
    QVERIFY(helper.isValid());

    QObject application;
    QObject profiles;
    helper.setContextProperty(QStringLiteral("application"), &application);
    helper.setContextProperties({ { QStringLiteral("profiles"), &profiles } });
    // Read back without running the event loop: a queued call would not have arrived yet.
    QCOMPARE(engine.rootContext()->contextProperty(QStringLiteral("application")).value<QObject *>(), &application);
    QCOMPARE(engine.rootContext()->contextProperty(QStringLiteral("profiles")).value<QObject *>(), &profiles);
}

void TestGuiEngine::publishingFromAWorkerWaitsForTheMainLoop()
{
    QQmlApplicationEngine engine;
    GuiEngine helper(&engine);
    // These objects live on this stack while calls that point to them are queued. The wait below
    // delivers the calls before the objects go away.
    QObject directories;
    QObject beConfig;
    QObject dateTime;

    onOtherThread([&] {
        helper.setContextProperty(QStringLiteral("directories"), &directories);
        helper.setContextProperties(
            { { QStringLiteral("dateTime"), &dateTime }, { QStringLiteral("beConfig"), &beConfig } });
    });

    QQmlContext *context = engine.rootContext();
    // The worker has finished, yet nothing is published. The calls returned without waiting for
    // this thread, which was blocked in wait() and could not have served them.
    QVERIFY(!context->contextProperty(QStringLiteral("directories")).isValid());
    QVERIFY(!context->contextProperty(QStringLiteral("beConfig")).isValid());

    // The macro runs the event loop between its attempts, which lets the queued calls through. The
    // other two names are then expected without a further wait.
    QTRY_VERIFY_WITH_TIMEOUT(
        context->contextProperty(QStringLiteral("directories")).isValid(), StationTest::c_eventuallyMs);
    QCOMPARE(context->contextProperty(QStringLiteral("directories")).value<QObject *>(), &directories);
    QCOMPARE(context->contextProperty(QStringLiteral("beConfig")).value<QObject *>(), &beConfig);
    QCOMPARE(context->contextProperty(QStringLiteral("dateTime")).value<QObject *>(), &dateTime);
}

// A depth of 0 means that the item has no such property to check.
void TestGuiEngine::findsNamedItemsRootByRoot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("found");
    QTest::newRow("nested in the first root") << "graph" << 2 << true;
    QTest::newRow("direct child") << "counter" << 0 << true;
    QTest::newRow("only in the second root") << "editor" << 0 << true;
    // The search covers what lies below the roots and leaves out the roots themselves.
    QTest::newRow("a root itself") << "panel" << 0 << false;
    QTest::newRow("unknown") << "missing" << 0 << false;
}

void TestGuiEngine::findsNamedItemsRootByRoot()
{
    QFETCH(QString, name);
    QFETCH(int, depth);
    QFETCH(bool, found);

    QQmlApplicationEngine engine;
    // Load order decides the order of the root objects, and with it that "graph" is found in the
    // first panel with depth 2.
    engine.loadData(c_panel);
    engine.loadData(c_secondPanel);
    QCOMPARE(engine.rootObjects().size(), 2);
    GuiEngine helper(&engine);

    // Starts after loading, so just the search is held to silence, including the rows that find
    // nothing.
    LogCapture log;
    QQuickItem *item = helper.findGuiItem(name);
    QCOMPARE(item != nullptr, found);
    if (item) {
        QCOMPARE(item->objectName(), name);
        if (depth)
            QCOMPARE(item->property("depth").toInt(), depth);
    }
    QCOMPARE(log.lines().size(), 0);
}

// When the second helper is destroyed the instance becomes null and does not fall back to the
// first, although that one is still alive.
void TestGuiEngine::latestHelperIsTheInstance()
{
    QQmlApplicationEngine engine;
    GuiEngine first(&engine);
    {
        GuiEngine second(&engine);
        QCOMPARE(GuiEngine::s_instance, &second);
    }
    // A destroyed helper leaves no dangling instance behind.
    QCOMPARE(GuiEngine::s_instance, nullptr);
}

QTEST_MAIN(TestGuiEngine)
#include "tst_gui_engine.moc"
