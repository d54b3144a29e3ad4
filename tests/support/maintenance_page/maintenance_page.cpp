/*
 * Shows a plug-in's maintenance QML page in a real window and drives it with simulated mouse and
 * key events. The page's text comes from the plug-in manager through fetch(); load() turns it into
 * a panel, keeping one QML engine for all pages but making a window for each. Lookups, clicks and
 * typing go through that window, so they find nothing before load(). The two free functions need
 * no page: one makes a plug-in's backend alone, the other lists the instructions an element
 * received over the bus.
 */
#include <test_support/maintenance_page/maintenance_page.h>

#include "bus_relay.h"
#include <station/shell/glyph.h>
#include "manager_bench.h"
#include "signal_log.h"
#include <station/shell/station_qml_types.h>
#include <test_support/wait_helpers.h>

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/quick_item_search.h>
#include <test_support/quick_page_window.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

namespace StationTest {

MaintenancePage::MaintenancePage() = default;

// The panel goes before the window that shows it, and both before the engine its QML runs in.
MaintenancePage::~MaintenancePage()
{
    close();
    m_window.reset();
    m_engine.reset();
}

QByteArray MaintenancePage::fetch(ManagerBench &bench, const QUuid &objectId)
{
    SignalLog log;
    DPluginsManager *manager = bench.manager();
    // Watching starts before the request is queued, so that no answer can be missed.
    log.watch(manager, &DPluginsManager::sigLetPluginResource, QStringLiteral("resource"));
    QMetaObject::invokeMethod(manager, "sigGetPluginResource", Qt::QueuedConnection, Q_ARG(QUuid, objectId),
        Q_ARG(QString, QStringLiteral("maintenance_panel.qml")));
    // Every instance answers for itself; only the one asked answers with its id.
    for (int answers = 1; log.waitFor(QStringLiteral("resource"), answers); ++answers) {
        // The loop waits for one more answer each round and reads just the newest: with answers at
        // 2, index 1.
        const QVariantList arguments = log.emissions(QStringLiteral("resource")).at(answers - 1);
        if (arguments.value(0).toUuid() == objectId)
            return arguments.value(2).toByteArray();
    }
    // Reached when no further answer came in time; an instance that answers with an empty text
    // gives the same result.
    return QByteArray();
}

bool MaintenancePage::load(const QByteArray &text, QObject *application)
{
    close();
    if (!m_engine) {
        // Qt takes the scene graph backend only before the first QQuickWindow exists, so this
        // precedes the window made below.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        registerStationQmlTypes();
        m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
        QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(),
            [this](const QList<QQmlError> &warnings) { m_warnings.append(warnings); });
    }
    // A window of its own for each page: shown afresh, it lays the page out
    // before the first frame, so that clicks land where the items are.
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1600, 1200);
    // Cleared after the old page is gone, so that warnings() tells of this page alone.
    m_warnings.clear();
    // With a null application, the engine keeps the property an earlier load() set.
    if (application)
        m_engine->rootContext()->setContextProperty(QStringLiteral("application"), application);
    QQmlComponent component(m_engine.get());
    // Made where the maintenance view makes it, so that its imports resolve as in the station.
    component.setData(text, QUrl(QStringLiteral("qrc:/view-maintenance/maintenancePanel")));
    m_panel = showPageInWindow(component, *m_window);
    return m_panel;
}

void MaintenancePage::close()
{
    // Deleting null does nothing, so load() can call this before there is any page.
    delete m_panel.data();
}

QObject *MaintenancePage::backend() const
{
    return m_panel ? m_panel->findChild<QObject *>(QStringLiteral("maintenance_panel_backend")) : nullptr;
}

QQuickItem *MaintenancePage::item(const QString &objectName) const
{
    return m_window ? findVisualItem(m_window->contentItem(), objectName) : nullptr;
}

bool MaintenancePage::click(const QString &objectName)
{
    QQuickItem *target = item(objectName);
    if (!target) {
        qWarning("%s is not shown", qPrintable(objectName));
        return false;
    }
    return click(target);
}

bool MaintenancePage::click(QQuickItem *target)
{
    const QString name = target ? target->objectName() : QString();
    if (!target || !m_window || !target->isVisible() || target->width() <= 0 || target->height() <= 0) {
        qWarning("%s is not shown", qPrintable(name));
        return false;
    }
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // Only the centre has to be inside: in a window 1600 wide, an item 200 wide at x 1450 is
    // clicked at 1550, while one at x 1550 has its centre at 1650 and is refused.
    if (!QRectF(QPointF(), m_window->size()).contains(centre)) {
        qWarning("%s is out of sight", qPrintable(name));
        return false;
    }
    // The event goes to the window, not to the item, so whatever lies on top at that point takes
    // it; true means that the click was sent.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool MaintenancePage::type(const QString &objectName, const QString &text)
{
    if (!click(objectName))
        return false;
    QQuickItem *target = item(objectName);
    // Keys go to whichever item has the focus, so none is sent before the field has it.
    if (!QTest::qWaitFor([target] { return target->hasActiveFocus(); }))
        return false;
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
    return true;
}

// Rows are looked up from 0 until a number is missing: with fields 0, 1 and 3, two rows come back.
QStringList MaintenancePage::fieldRows() const
{
    QStringList rows;
    for (int row = 0;; ++row) {
        const QQuickItem *field = item(QStringLiteral("maintenance_panel_field_%1").arg(row));
        if (!field)
            return rows;
        rows << field->property("key").toString() + QLatin1Char('=') + field->property("value").toString();
    }
}

QStringList MaintenancePage::warnings() const
{
    QStringList texts;
    for (const QQmlError &warning : m_warnings)
        texts << warning.toString();
    return texts;
}

std::unique_ptr<DAbstractPluginBackend> makeBackendWithoutPage(QQmlEngine &engine, const QString &module,
    const QString &type, const QUuid &objectId)
{
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick 2.15\nimport %1 1.0\n%2 { name: \"test\" }\n")
                          .arg(module, type)
                          .toUtf8(),
        QUrl(QStringLiteral("qrc:/view-maintenance/backend")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        qWarning() << component.errorString();
        return {};
    }
    std::unique_ptr<DAbstractPluginBackend> backend(qobject_cast<DAbstractPluginBackend *>(object.get()));
    if (!backend)
        return {};
    // Both pointers hold the same object until here; letting go of one keeps it from being deleted
    // twice.
    object.release();
    backend->setObjectId(objectId.toString());
    // On a time-out the backend is deleted and the caller gets null.
    if (!waitUntil([&] { return backend->isInitialized() && backend->isConnected(); }))
        return {};
    return backend;
}

QList<SentTreatment> treatmentsSent(const BusRelay &relay, const QUuid &element)
{
    QList<SentTreatment> sent;
    for (const BusMessage &message : relay.received(IMessenger::Instruction, element)) {
        const QString command = message.body.value(QStringLiteral("commandName")).toString();
        if (command == QLatin1String("stopTheCommand"))
            continue;
        QVariantMap parameters = message.body.value(QStringLiteral("instructionParameters")).toMap();
        // The reply time-out is dropped, so that what is compared is the treatment's own
        // parameters.
        parameters.remove(QStringLiteral("replyTimeout"));
        sent.append({ command, parameters });
    }
    return sent;
}

} // namespace StationTest
