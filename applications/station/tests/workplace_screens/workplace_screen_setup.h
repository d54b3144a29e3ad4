#pragma once

#include <custom_graph.h>
#include <d_app_data.h>
#include <d_be_configuration.h>
#include <glyph.h>
#include <station_qml_types.h>
#include <topology_graph.h>

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace WorkplaceTest {

//! The workplace configuration page filling a window, as the screens' tests show it.
inline const char c_workplacePageQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    width: 1800; height: 1000; visible: true
    ConfigurationWorkplace { anchors.fill: parent }
}
)";

/*!
 * What the workplace screens need of the process before any of them is
 * made: the software scene graph (the offscreen platform has no OpenGL),
 * the configuration object, the App types and the editor's, and the icon
 * font's glyph table, which is returned (null on failure).
 */
inline Glyph *prepareWorkplaceScreens()
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    if (!DBeConfiguration::initInstance(nullptr))
        return nullptr;
    DAppData::registerQmlSingleton();
    CustomGraph::registerQmlTypes();
    registerStationQmlTypes();
    TopologyGraph::registerClass();
    return Glyph::registerClass(QStringLiteral(":/fonts/"));
}

} // namespace WorkplaceTest
