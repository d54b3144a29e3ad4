#include "haitor_scripted_bench.h"

#include <station/shell/glyph.h>
#include <station/shell/station_qml_types.h>

#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/log_capture.h>
#include <test_support/quick_item_search.h>
#include <test_support/quick_page_window.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include <memory>

using HaitorTest::HaitorScriptedBench;

/*
 * The Haitor maintenance panel as a technician uses it: the panel the
 * plug-in hands out through the real plug-in manager's resource service,
 * made in the station's maintenance view folder and shown offscreen, its
 * back-end reaching the real Haitor device above the scripted test driver.
 * What the wrench receives (the frames the device writes) shows which
 * command each click sent and with what.
 */
class TestHaitorPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void thePanelShowsItsDevice();
    void lockAndUnlockReachTheWrench();
    void applySelectsTheTypedProgram();
    void theBackEndWithoutChannels();

private:
    QQuickItem *item(const QString &objectName) const
    {
        return StationTest::findVisualItem(m_window->contentItem(), objectName);
    }
    void click(const QString &objectName);
    QStringList written();

    HaitorScriptedBench m_bench;
    QUuid m_device;
    Glyph *m_glyph = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_panel;
    QPointer<QObject> m_backend;
};

void TestHaitorPanel::initTestCase()
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QVERIFY(m_bench.start());
    m_device = m_bench.addDevice();
    QVERIFY(!m_device.isNull());

    StationTest::SignalLog &log = m_bench.bench().manager().log();
    DPluginsManager *manager = m_bench.bench().manager().manager();
    log.watch(manager, &DPluginsManager::sigLetPluginResource, QStringLiteral("resource"));
    QMetaObject::invokeMethod(manager, "sigGetPluginResource", Qt::QueuedConnection, Q_ARG(QUuid, m_device),
        Q_ARG(QString, QStringLiteral("maintenance_panel.qml")));
    QVERIFY(log.waitFor(QStringLiteral("resource")));
    const QByteArray panelText = log.last(QStringLiteral("resource")).value(2).toByteArray();
    QVERIFY(panelText.contains("BasePanelMaintenance"));
    QVERIFY(!panelText.contains("{OBJECT_ID}"));

    registerStationQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1600, 900);
    // Made where the maintenance view makes it, so that its imports resolve as in the station.
    QQmlComponent component(m_engine.get());
    component.setData(panelText, QUrl(QStringLiteral("qrc:/view-maintenance/maintenancePanel")));
    m_panel = StationTest::showPageInWindow(component, *m_window);
    QVERIFY(m_panel);
    m_backend = m_panel->findChild<QObject *>(QStringLiteral("maintenance_panel_device_haitor_backend"));
    QVERIFY(m_backend);
}

void TestHaitorPanel::cleanupTestCase()
{
    delete m_panel.data();
    m_window.reset();
    m_engine.reset();
}

void TestHaitorPanel::click(const QString &objectName)
{
    QQuickItem *target = item(objectName);
    QVERIFY2(target, qPrintable(objectName));
    QTRY_VERIFY(target->isVisible() && target->width() > 0);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QVERIFY2(QRectF(QPointF(), m_window->size()).contains(centre), qPrintable(objectName + " is out of sight"));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QStringList TestHaitorPanel::written()
{
    QStringList frames;
    for (const QByteArray &frame : m_bench.written(m_device))
        frames << QString::fromUtf8(frame).chopped(2);
    return frames;
}

void TestHaitorPanel::thePanelShowsItsDevice()
{
    QCOMPARE(m_panel->objectName(), QStringLiteral("maintenance_panel_device_haitor"));
    QCOMPARE(m_backend->property("objectId").toString(), m_device.toString());
    QCOMPARE(m_panel->property("name"), m_backend->property("name"));
    QVERIFY(!m_panel->property("name").toString().contains(QLatin1String("{OBJECT_NAME}")));
    // The device is up: the frame shows it connected.
    QTRY_VERIFY(m_panel->property("connected").toBool());
    QCOMPARE(item(QStringLiteral("maintenancePanelStatus"))->property("text").toString(),
        QStringLiteral("maintenance_panel_Connected"));
    QCOMPARE(item(QStringLiteral("haitorCommandsTitle"))->property("text").toString(),
        QStringLiteral("maintenance_panel_Controller_commands"));
    QCOMPARE(item(QStringLiteral("haitorLockButton"))->property("title").toString(),
        QStringLiteral("maintenance_panel_Lock"));
    QCOMPARE(item(QStringLiteral("haitorUnlockButton"))->property("title").toString(),
        QStringLiteral("maintenance_panel_Unlock"));
    QCOMPARE(item(QStringLiteral("haitorApplyProgramButton"))->property("title").toString(),
        QStringLiteral("maintenance_panel_Apply"));
}

void TestHaitorPanel::lockAndUnlockReachTheWrench()
{
    m_bench.driver(m_device).clearRecords();
    // A second press while the first waits for the wrench is dropped.
    click(QStringLiteral("haitorLockButton"));
    QVERIFY(m_bench.waitForWritten(m_device, 1));
    click(QStringLiteral("haitorLockButton"));
    QVERIFY(m_bench.waitForListenings(m_device, 1));
    m_bench.deliver(m_device, "OK:1\r\n");
    QTRY_COMPARE(m_bench.property(m_device, QStringLiteral("lock")), QVariant(true));
    QVERIFY(m_bench.waitForListenings(m_device, 0));
    QCOMPARE(written(), QStringList { "DT:1" });

    // The lock's treatment is free once its reply has reached the panel; until then a press is dropped.
    QVERIFY(StationTest::waitUntil([&] {
        click(QStringLiteral("haitorUnlockButton"));
        return m_bench.driver(m_device).waitForRecords(QStringLiteral("write"), 2, 200);
    }));
    QVERIFY(m_bench.waitForListenings(m_device, 1));
    m_bench.deliver(m_device, "OK:0\r\n");
    QTRY_COMPARE(m_bench.property(m_device, QStringLiteral("lock")), QVariant(false));
    QCOMPARE(written(), (QStringList { "DT:1", "DT:0" }));
    QVERIFY(m_bench.waitForListenings(m_device, 0));
}

void TestHaitorPanel::applySelectsTheTypedProgram()
{
    m_bench.setProperty(m_device, QStringLiteral("programListCount"), 5);
    m_bench.setProperty(m_device, QStringLiteral("currentProgId"), 1);
    m_bench.driver(m_device).clearRecords();

    // An empty field sends nothing.
    click(QStringLiteral("haitorApplyProgramButton"));
    QQuickItem *field = item(QStringLiteral("haitorProgramField"));
    QVERIFY(field);
    // The field keeps to whole numbers of 1 and more.
    click(QStringLiteral("haitorProgramField"));
    QTRY_VERIFY(field->hasActiveFocus());
    for (const char key : { '-', 'a', '3' })
        QTest::keyClick(m_window.get(), key);
    QCOMPARE(field->property("text").toString(), QStringLiteral("3"));
    click(QStringLiteral("haitorApplyProgramButton"));

    // The wrench is stepped to program 3: "IDLE", two "TR:N", then "TR:C".
    QVERIFY(m_bench.waitForWritten(m_device, 1));
    QCOMPARE(written(), QStringList { "IDLE" });
    QVERIFY(m_bench.waitForListenings(m_device, 1));
    for (int frames = 2; frames <= 4; ++frames) {
        m_bench.deliver(m_device, "OK\r\n");
        QVERIFY(m_bench.waitForWritten(m_device, frames));
    }
    QCOMPARE(written(), (QStringList { "IDLE", "TR:N", "TR:N", "TR:C" }));
    m_bench.deliver(m_device, "OK:UNT0,TRQ30\r\n");
    QTRY_COMPARE(m_bench.property(m_device, QStringLiteral("currentProgId")), QVariant(3));
}

void TestHaitorPanel::theBackEndWithoutChannels()
{
    m_bench.driver(m_device).clearRecords();
    StationTest::LogCapture log;
    QVERIFY(QMetaObject::invokeMethod(m_backend, "clickedOnChannel", Q_ARG(int, 0)));
    QVERIFY(log.contains(QStringLiteral("BeMaintenanceDeviceHaitor::clickedOnChannel: channel is null at index 0")));
    // The panel's refreshes, every 200 ms while connected, send nothing.
    QSignalSpy refreshes(m_panel.data(), SIGNAL(updateData()));
    QVERIFY(refreshes.wait());
    QVERIFY(QMetaObject::invokeMethod(m_backend, "updateChannelsValue"));
    // A program text that is no whole number, or negative, is dropped.
    QVERIFY(QMetaObject::invokeMethod(m_backend, "setProgram", Q_ARG(QString, QStringLiteral("x2"))));
    QVERIFY(QMetaObject::invokeMethod(m_backend, "setProgram", Q_ARG(QString, QStringLiteral("-2"))));
    // The lock treatment sent last shows that nothing went before it.
    QVERIFY(StationTest::waitUntil([&] {
        QMetaObject::invokeMethod(m_backend, "setLock", Q_ARG(bool, true));
        return m_bench.driver(m_device).waitForRecords(QStringLiteral("write"), 1, 200);
    }));
    QCOMPARE(written(), QStringList { "DT:1" });
    auto *model = m_backend->property("statusChannelsModel").value<QObject *>();
    QVERIFY(model);
    QCOMPARE(model->property("length").toInt(), 0);
    QCOMPARE(m_backend->property("connectionPath").toString(), QString());
    QCOMPARE(m_backend->property("version").toString(), QString());
    QVERIFY(m_bench.waitForListenings(m_device, 1));
    m_bench.deliver(m_device, "OK:1\r\n");
    QVERIFY(m_bench.waitForListenings(m_device, 0));
}

QTEST_MAIN(TestHaitorPanel)
#include "tst_haitor_panel.moc"
