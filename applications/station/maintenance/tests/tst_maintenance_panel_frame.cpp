// The frame of the plug-ins' maintenance panels, with the panel a real
// plug-in hands out: the test tool plug-in is loaded by the real plug-in
// manager, its "maintenance_panel.qml" is asked through the manager's
// resource service, and the text that comes back is made into a panel in
// the program's own maintenance view folder, as the station makes it.
#include <station/shell/glyph.h>
#include "manager_bench.h"
#include <test_support/quick_item_search.h>
#include <station/shell/station_qml_types.h>
#include "test_plugin_files.h"

#include <plugins_management/plugin/d_plugins_manager.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The test functions share the one panel that initTestCase() builds, and run in declaration order.
// One that switches "connected" on switches it off again, because the next starts from the
// disconnected state: refreshesComeOnlyWhileConnected() first checks that the timer is stopped.
class TestMaintenancePanelFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void thePluginPanelDerivesFromTheFrame();
    void refreshesComeOnlyWhileConnected();
    void contentScrollsWithinTheFrame();

private:
    // Searches from the window's content item, not from m_panel, so the panel's parts are found
    // only once initTestCase() has given the panel its visual parent.
    QQuickItem *item(const QString &objectName) const
    {
        return StationTest::findVisualItem(m_window->contentItem(), objectName);
    }

    // Holds the copied plug-in and serves as the configuration directory. Declared before m_bench,
    // so it is destroyed after it and the folder outlives the bench.
    QTemporaryDir m_root;
    StationTest::ManagerBench m_bench;
    const QUuid m_objectId = QUuid::createUuid();
    QByteArray m_panelText;
    Glyph *m_glyph = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Has no QObject parent, so the test deletes it. The QPointer reads null if the panel was not
    // made, and deleting null is harmless.
    QPointer<QQuickItem> m_panel;
};

void TestMaintenancePanelFrame::initTestCase()
{
    // Must come before the first QQuickWindow is made. The software renderer needs no graphics
    // hardware.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QVERIFY(m_root.isValid());
    const QString plugins = m_root.filePath(QStringLiteral("plugins"));
    QVERIFY(TestPlugins::copyInto(plugins, { "plgn_test_panel_tool.dll" }));
    auto configuration = pConfigObject::create();
    configuration->insert(QStringLiteral("_hidden_"),
        QJsonObject { { QStringLiteral("configurationDirectoryPath"), m_root.path() } });
    QCOMPARE(m_bench.load({ plugins }, configuration), 1);
    QVERIFY(m_bench.create(TestPlugins::panelToolId, m_objectId).first);

    // The panel as the station receives it from the plug-in.
    StationTest::SignalLog &log = m_bench.log();
    DPluginsManager *manager = m_bench.manager();
    // The log watches before the request goes out, so the answer cannot be missed. The request is
    // queued: the signal is emitted later, from the event loop of the manager's thread.
    log.watch(manager, &DPluginsManager::sigLetPluginResource, QStringLiteral("resource"));
    QMetaObject::invokeMethod(manager, "sigGetPluginResource", Qt::QueuedConnection, Q_ARG(QUuid, m_objectId),
        Q_ARG(QString, QStringLiteral("maintenance_panel.qml")));
    QVERIFY(log.waitFor(QStringLiteral("resource")));
    // Position 0 holds the object's id and position 2 the panel's text. value() gives an invalid
    // QVariant past the end, so a shorter answer fails the checks instead of reading out of range.
    const QVariantList resource = log.last(QStringLiteral("resource"));
    QCOMPARE(resource.value(0).toUuid(), m_objectId);
    m_panelText = resource.value(2).toByteArray();
    QVERIFY(m_panelText.contains("BasePanelMaintenance"));

    registerStationQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
    m_engine = std::make_unique<QQmlEngine>();
    // Set before the component is created, so that bindings find "glyphFont" from their first
    // evaluation.
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(460, 400);

    // Made where the maintenance view makes it, so that its imports resolve as in the station.
    QQmlComponent component(m_engine.get());
    component.setData(m_panelText, QUrl(QStringLiteral("qrc:/view-maintenance/maintenancePanel")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    m_panel = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(m_panel, qPrintable(component.errorString()));
    // The visual parent puts the panel in the scene but does not own it. The panel takes the
    // window's 460 x 400, the size contentScrollsWithinTheFrame() sets against a content height of
    // 2000.
    m_panel->setParentItem(m_window->contentItem());
    m_panel->setSize(m_window->size());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMaintenancePanelFrame::cleanupTestCase()
{
    // The panel goes before the window that shows it and the engine its bindings run in; the
    // plug-in's object is removed last.
    delete m_panel.data();
    m_window.reset();
    m_engine.reset();
    m_bench.remove(m_objectId);
}

void TestMaintenancePanelFrame::thePluginPanelDerivesFromTheFrame()
{
    QVERIFY(m_panel->metaObject()->indexOfSignal("updateData()") >= 0);
    QCOMPARE(m_panel->property("name").toString(), QStringLiteral("TestPanelTool"));
    // QUuid::toString() puts braces around the id, so the panel has to carry that form.
    QCOMPARE(m_panel->property("elementId").toString(), m_objectId.toString());
    QCOMPARE(item(QStringLiteral("maintenancePanelName"))->property("text").toString(),
        QStringLiteral("TestPanelTool"));
    QVERIFY(item(QStringLiteral("panelReference")));

    QQuickItem *status = item(QStringLiteral("maintenancePanelStatus"));
    QQuickItem *led = item(QStringLiteral("maintenancePanelLed"));
    QVERIFY(status && led);
    QCOMPARE(status->property("text").toString(), QStringLiteral("maintenance_panel_Disconnected"));
    const QColor inactive = led->property("statusColor").value<QColor>();
    m_panel->setProperty("connected", true);
    QCOMPARE(status->property("text").toString(), QStringLiteral("maintenance_panel_Connected"));
    QVERIFY(led->property("statusColor").value<QColor>() != inactive);
    m_panel->setProperty("connected", false);
    QCOMPARE(led->property("statusColor").value<QColor>(), inactive);
}

void TestMaintenancePanelFrame::refreshesComeOnlyWhileConnected()
{
    // The signal is reached by its signature, as there is no C++ class to take a pointer from. The
    // spy starts while the timer is stopped, which lets its count be compared with the panel's own
    // refreshCount.
    QSignalSpy refreshes(m_panel.data(), SIGNAL(updateData()));
    QCOMPARE(m_panel->property("refreshInterval").toInt(), 200);
    auto *timer = m_panel->findChild<QObject *>(QStringLiteral("maintenanceRefreshTimer"));
    QVERIFY(timer);
    QVERIFY(!timer->property("running").toBool());
    QVERIFY(timer->property("repeat").toBool());

    m_panel->setProperty("connected", true);
    QVERIFY(timer->property("running").toBool());
    // Each wait() ends at the next emission, so two in a row show that the timer repeats.
    QVERIFY(refreshes.wait());
    QVERIFY(refreshes.wait());
    // The plug-in's panel answers each one.
    QCOMPARE(m_panel->property("refreshCount").toInt(), refreshes.count());

    m_panel->setProperty("connected", false);
    QVERIFY(!timer->property("running").toBool());
    // With an interval of 200 ms, a running timer would fire at 200 and 400 within the 500 ms
    // below, so that wait has to time out.
    const int seen = refreshes.count();
    // Over more than two periods, none comes once disconnected.
    QVERIFY(!refreshes.wait(500));
    QCOMPARE(refreshes.count(), seen);
}

void TestMaintenancePanelFrame::contentScrollsWithinTheFrame()
{
    auto *area = item(QStringLiteral("maintenancePanelContentArea"));
    QVERIFY(area);
    QVERIFY(area->clip());
    QVERIFY(area->y() + area->height() <= m_panel->height() + 0.5);
    // The content is taller than the frame: it scrolls, and stops at its bounds.
    QCOMPARE(area->property("contentHeight").toReal(), 2000.0);
    QVERIFY(area->property("contentHeight").toReal() > area->height());
    QCOMPARE(area->property("boundsBehavior").toInt(), 0); // Flickable.StopAtBounds
    QQuickItem *scrollBar = item(QStringLiteral("maintenancePanelScrollBar"));
    QVERIFY(scrollBar);
    // An area 460 wide gives 4.6, so the minimum of 10 decides; the hundredth takes over above a
    // width of 1000.
    QCOMPARE(scrollBar->width(), qMax(area->width() / 100, 10.0));
}

QTEST_MAIN(TestMaintenancePanelFrame)
#include "tst_maintenance_panel_frame.moc"
