/*
 * Loads a tool plug-in, gets its panel text through the plug-in manager and shows it in an
 * offscreen window. start() has to succeed first, since it makes the tool, the engine and the
 * window that the other calls use. QML warnings from the engine gather in m_warnings, and
 * showPanel() returns null when there are any.
 */
#include "tool_panel_bench.h"

#include <station/shell/glyph.h>
#include <station/shell/station_qml_types.h>

#include <plugins_management/plugin/d_plugins_manager.h>
#include <test_support/quick_item_search.h>
#include <test_support/quick_page_window.h>
#include <signal_log.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QSGRendererInterface>
#include <QtTest>

namespace ToolPanelTest {

ToolPanelBench::ToolPanelBench(const PanelNames &names)
    : m_names(names)
    , m_tools(names.pluginFile, names.pluginId)
{
}

ToolPanelBench::~ToolPanelBench()
{
    // The panel goes before the window that shows it and the engine its bindings run in. Dropping
    // the engine here, ahead of the members, also keeps m_warnings alive for a warning sent during
    // its destruction.
    delete m_panel.data();
    m_window.reset();
    m_engine.reset();
}

bool ToolPanelBench::start(const QString &toolName, const QVariantMap &parameters)
{
    // Qt takes this setting only before the first window is made; software rendering needs no
    // graphics hardware.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    if (!m_tools.start())
        return false;
    QVariantMap configuration { { QStringLiteral("name"), toolName } };
    if (!parameters.isEmpty())
        configuration.insert(QStringLiteral("parameters"), parameters);
    m_tool = m_tools.addTool(configuration);
    if (m_tool.isNull())
        return false;

    registerStationQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    if (!m_glyph)
        return false;
    m_engine = std::make_unique<QQmlEngine>();
    // Both names are set before a panel is loaded, so its bindings find them from the start.
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    m_engine->rootContext()->setContextProperty(QStringLiteral("application"), &m_application);
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            m_warnings << warning.toString();
    });
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1200, 1400);
    return true;
}

pDElement ToolPanelBench::record() const
{
    return getPluginsManager() ? getPluginsManager()->getElement(m_tool) : pDElement();
}

QByteArray ToolPanelBench::servedPanel(const QUuid &objectId)
{
    StationTest::SignalLog log;
    DPluginsManager *manager = m_tools.manager().manager();
    // Watching starts before the request is queued, so the answer can't slip by unseen.
    log.watch(manager, &DPluginsManager::sigLetPluginResource, QStringLiteral("resource"));
    QMetaObject::invokeMethod(manager, "sigGetPluginResource", Qt::QueuedConnection, Q_ARG(QUuid, objectId),
                              Q_ARG(QString, QStringLiteral("maintenance_panel.qml")));
    if (!log.waitFor(QStringLiteral("resource")))
        return {};
    return log.last(QStringLiteral("resource")).value(2).toByteArray();
}

QQuickItem *ToolPanelBench::showPanel()
{
    const QByteArray text = servedPanel(m_tool);
    if (text.isEmpty())
        return nullptr;
    QQmlComponent component(m_engine.get());
    // Relative imports resolve against this address: "../panels" becomes qrc:/panels.
    component.setData(text, QUrl(QStringLiteral("qrc:/view-maintenance/maintenancePanel")));
    m_panel = StationTest::showPageInWindow(component, *m_window);
    if (!m_warnings.isEmpty())
        qWarning() << "QML warnings:" << m_warnings;
    return m_warnings.isEmpty() ? m_panel.data() : nullptr;
}

QObject *ToolPanelBench::createBackend(const QString &objectId)
{
    QQmlComponent component(m_engine.get());
    const QString text = QStringLiteral("import %1 1.0\n%2 { name: \"bare\"; objectId: \"%3\" }\n")
                             .arg(m_names.module, m_names.backend, objectId);
    component.setData(text.toUtf8(), QUrl(QStringLiteral("qrc:/view-maintenance/backend")));
    QObject *backend = component.create();
    if (!backend)
        qWarning() << component.errorString();
    else
        QQmlEngine::setObjectOwnership(backend, QQmlEngine::CppOwnership);
    return backend;
}

QQuickItem *ToolPanelBench::item(const QString &objectName) const
{
    return StationTest::findVisualItem(m_window->contentItem(), objectName);
}

bool ToolPanelBench::click(QQuickItem *target)
{
    // A freshly made item may still have no size, and its centre would then be wrong.
    if (!target || !StationTest::waitUntil([&] { return target->isVisible() && target->width() > 0; }))
        return false;
    // A 100 by 40 item is clicked at its own (50, 20), converted to window coordinates. True says
    // that the click was sent, not that the item took it.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    if (!QRectF(QPointF(), m_window->size()).contains(centre))
        return false;
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

} // namespace ToolPanelTest
