#pragma once

#include <test_support/maintenance_page/recording_application.h>
#include <test_support/tool_bench/tool_bench.h>

#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class Glyph;

namespace ToolPanelTest {

//! What a tool's panel is called by, as its plug-in's build describes it.
struct PanelNames
{
    QString pluginFile;
    QUuid pluginId;
    QString module;
    QString backend;
    QString channel;          //!< empty for a panel without channels
    QString rootName;
    QString serialSuffix;     //!< the serial-number field's objectName after the column's
    QString permanentText;    //!< what `validity` reads for a permanent validity
    QString changedSignal;    //!< the notify signal of the maintenance properties
};

//! The station's `application` as a panel sees it, recording each call in order.
using RecordingApplication = StationTest::RecordingApplication;

/*!
 * A tool plug-in loaded from its built file by the real plug-in manager,
 * above a scripted device (StationTest::ToolBench), with what its
 * maintenance panel needs: the panel text the plug-in serves, an engine
 * with the station's QML types and a recording `application`, and an
 * offscreen window to show the panel in, made in the station's
 * maintenance view folder so that its imports resolve as in the station.
 */
class ToolPanelBench
{
public:
    explicit ToolPanelBench(const PanelNames &names);
    ~ToolPanelBench();

    //! Loads the plug-in, makes the tool instance \a toolName and the engine.
    bool start(const QString &toolName, const QVariantMap &parameters = {});

    StationTest::ToolBench &tools() { return m_tools; }
    QUuid tool() const { return m_tool; }
    //! The tool's element record, held by the plug-in manager.
    pDElement record() const;
    RecordingApplication &application() { return m_application; }
    QQmlEngine &engine() { return *m_engine; }
    QQuickWindow &window() { return *m_window; }

    //! The panel text the plug-in serves for \a objectId; empty when none came.
    QByteArray servedPanel(const QUuid &objectId);
    //! Makes the served panel of the tool in the window; null on failure. QML warnings fail it.
    QQuickItem *showPanel();
    //! Destroys the panel shown, when a test left it open.
    void discardPanel() { delete m_panel.data(); }
    //! Makes a bare back-end of the module for \a objectId, owned by the caller.
    QObject *createBackend(const QString &objectId);

    //! The visible item \a objectName of the panel shown.
    QQuickItem *item(const QString &objectName) const;
    //! A click in the middle of \a target, which must be in sight.
    bool click(QQuickItem *target);

    QStringList qmlWarnings() const { return m_warnings; }

private:
    const PanelNames m_names;
    StationTest::ToolBench m_tools;
    QUuid m_tool;
    RecordingApplication m_application;
    Glyph *m_glyph = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_panel;
    QStringList m_warnings;
};

} // namespace ToolPanelTest
