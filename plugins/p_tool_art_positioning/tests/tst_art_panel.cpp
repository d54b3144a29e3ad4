/*
 * Runs one ART maintenance panel offscreen through a series of tests that share its state. The
 * setup starts the bench, adds the tool, fetches the panel's QML text from the plug-in manager and
 * builds the panel in a software-rendered window. The tests then read QML properties by object
 * name, cut and restore the element's link, and check what reached the scripted element. Qt Test
 * runs the slots in the order of their declaration, so each test has to leave the link up for the
 * next.
 */
#include "art_bench.h"

#include <station/shell/glyph.h>
#include <station/shell/station_qml_types.h>

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/quick_item_search.h>
#include <test_support/quick_page_window.h>
#include <test_support/wait_helpers.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include <memory>

using ArtTest::ArtBench;

/*
 * The ART tool's maintenance panel as the station shows it: the text the
 * plug-in hands out through the real plug-in manager's resource service,
 * made where the maintenance view makes it, over the station's own panel
 * frame and widgets, offscreen; its back-end follows the real tool above
 * the real ART device above the scripted ART controller element.
 */
class TestArtPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void thePanelShowsItsTool();
    void theIndicatorFollowsTheConnection();
    void anOpenPanelSendsNothing();
    void anOffsetFromAnotherClientIsRefusedByTheTool();

private:
    // Searches the visual tree from the window's content item, so it finds items of the
    // surrounding frame as well as the panel's own. The tests dereference the result directly, so
    // a renamed object ends in a crash and not in a failed comparison.
    QQuickItem *item(const QString &objectName) const
    {
        return StationTest::findVisualItem(m_window->contentItem(), objectName);
    }
    // Goes from the device to its driver and calls the slot on that instance. The blocking
    // connection returns only once the slot has run, and it would deadlock if the instance lived
    // on the calling thread. The panel learns of the change later, so callers still have to wait
    // for it.
    void setElementLink(bool up)
    {
        QMetaObject::invokeMethod(m_art.bench().manager().instanceOf(m_art.bench().driverOf(m_art.device())), "setLinkUp",
            Qt::BlockingQueuedConnection, Q_ARG(bool, up));
    }

    // Declared before the engine and the window, so it is destroyed after them and the tool
    // outlives the panel that follows it.
    ArtBench m_art;
    QUuid m_tool;
    Glyph *m_glyph = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Guarded pointers, which become null when the objects are deleted. The back-end is found
    // inside the panel and goes with it.
    QPointer<QQuickItem> m_panel;
    QPointer<QObject> m_backend;
};

void TestArtPanel::initTestCase()
{
    // Has to come before the first QQuickWindow is made; the choice has no effect once a scene
    // graph is in use.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QVERIFY(m_art.start());
    m_tool = m_art.addTool();
    QVERIFY(!m_tool.isNull());

    StationTest::SignalLog &log = m_art.bench().manager().log();
    DPluginsManager *manager = m_art.bench().manager().manager();
    // Watched before the request goes out, so that the answer cannot slip by unseen.
    log.watch(manager, &DPluginsManager::sigLetPluginResource, QStringLiteral("resource"));
    // The request is itself a signal of the manager; the queued call emits it from the manager's
    // own thread.
    QMetaObject::invokeMethod(manager, "sigGetPluginResource", Qt::QueuedConnection, Q_ARG(QUuid, m_tool),
        Q_ARG(QString, QStringLiteral("maintenance_panel.qml")));
    QVERIFY(log.waitFor(QStringLiteral("resource")));
    // The text is the third argument of the recorded signal. The checks below make sure the
    // placeholders were replaced before the text was handed out.
    const QByteArray panelText = log.last(QStringLiteral("resource")).value(2).toByteArray();
    QVERIFY(panelText.contains("BasePanelMaintenance"));
    QVERIFY(!panelText.contains("{OBJECT_ID}"));
    QVERIFY(!panelText.contains("{OBJECT_NAME}"));
    QVERIFY(!panelText.contains("applications/stationapp"));

    registerStationQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
    m_engine = std::make_unique<QQmlEngine>();
    // Set before the component is created, because bindings look the name up while the panel is
    // being built.
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1200, 800);
    // Made where the maintenance view makes it, so that its imports resolve as in the station.
    QQmlComponent component(m_engine.get());
    component.setData(panelText, QUrl(QStringLiteral("qrc:/view-maintenance/maintenancePanel")));
    m_panel = StationTest::showPageInWindow(component, *m_window);
    QVERIFY2(m_panel, qPrintable(component.errorString()));
    m_backend = m_panel->findChild<QObject *>(QStringLiteral("maintenance_panel_tool_positioning_backend"));
    QVERIFY(m_backend);
}

void TestArtPanel::cleanupTestCase()
{
    // The order matters: the panel goes first, then the window that shows it, and last the engine
    // whose context their bindings use.
    delete m_panel.data();
    m_window.reset();
    m_engine.reset();
}

void TestArtPanel::thePanelShowsItsTool()
{
    QCOMPARE(m_panel->objectName(), QStringLiteral("maintenance_panel_tool_positioning"));
    QCOMPARE(m_backend->property("objectId").toString(), m_tool.toString());
    const QString objectName = m_art.bench().manager().instanceOf(m_tool)->getName();
    QCOMPARE(m_backend->property("name").toString(), objectName);
    QCOMPARE(m_panel->property("name").toString(), objectName);
    QCOMPARE(item(QStringLiteral("maintenancePanelName"))->property("text").toString(), objectName);
    auto *model = m_backend->property("statusChannelsModel").value<QObject *>();
    QVERIFY(model);
    QCOMPARE(model->property("length").toInt(), 0);
    // No content of its own below the frame.
    QVERIFY(!m_panel->property("content").value<QObject *>());
}

void TestArtPanel::theIndicatorFollowsTheConnection()
{
    // The connection state arrives asynchronously, so the first reading may still be false; the
    // macro polls until it turns true.
    QTRY_VERIFY(m_panel->property("connected").toBool());
    QCOMPARE(item(QStringLiteral("maintenancePanelStatus"))->property("text").toString(),
        QStringLiteral("maintenance_panel_Connected"));
    setElementLink(false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->property("connected").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(item(QStringLiteral("maintenancePanelStatus"))->property("text").toString(),
        QStringLiteral("maintenance_panel_Disconnected"));
    // Restores the link for the tests that follow as well as checking the way back.
    setElementLink(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->property("connected").toBool(), StationTest::c_eventuallyMs);
}

void TestArtPanel::anOpenPanelSendsNothing()
{
    QTRY_VERIFY(m_panel->property("connected").toBool());
    // Cleared only once connected, so that traffic from the start or from the reconnection is not
    // counted against the open panel.
    m_art.element().clearRecords();
    // Two seconds of refreshes, counted as they come.
    QSignalSpy refreshes(m_panel.data(), SIGNAL(updateData()));
    QVERIFY(StationTest::waitUntil([&] { return refreshes.count() >= 10; }));
    auto *base = qobject_cast<DAbstractPluginBackend *>(m_backend.data());
    QVERIFY(base);
    QVERIFY(!base->hasPendingTreatments());
    QVERIFY(m_art.element().records().isEmpty());
}

void TestArtPanel::anOffsetFromAnotherClientIsRefusedByTheTool()
{
    // Another QML client of the module, on the same tool.
    QQmlComponent client(m_engine.get());
    client.setData(QByteArrayLiteral("import QtQuick 2.15\nimport PlgLibToolArtPositionning 1.0\n"
                                     "BeMaintenanceToolArt { name: \"client\" }\n"),
        QUrl(QStringLiteral("qrc:/view-maintenance/client")));
    // Created without a parent, so the unique pointer owns it and deletes it at the end of the
    // test, before the engine.
    std::unique_ptr<QObject> backend(client.create());
    QVERIFY2(backend, qPrintable(client.errorString()));
    backend->setProperty("objectId", m_tool.toString());
    auto *base = qobject_cast<DAbstractPluginBackend *>(backend.get());
    QVERIFY(base);
    // The identifier was set after creation, so initialisation is still under way; the command is
    // sent only once it has ended.
    QTRY_VERIFY(base->isInitialized());
    QSignalSpy ended(backend.get(), SIGNAL(treatmentEnded(int, QString, bool)));
    m_art.element().clearRecords();
    QVERIFY(QMetaObject::invokeMethod(backend.get(), "offset", Q_ARG(QString, QStringLiteral("set"))));
    QVERIFY(ended.wait(StationTest::c_eventuallyMs));
    // The call "offset" with "set" ends as the treatment "setOffset", and the final false reports
    // its failure.
    QCOMPARE(ended.first(), (QVariantList { 100, QStringLiteral("setOffset"), false }));
    QVERIFY(!base->hasPendingTreatments());
    // The tool has no such command: nothing went below it.
    QVERIFY(m_art.element().records().isEmpty());
}

// Makes a GUI application, which the Quick window needs; a guiless main would not do.
QTEST_MAIN(TestArtPanel)
#include "tst_art_panel.moc"
