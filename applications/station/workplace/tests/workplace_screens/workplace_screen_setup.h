#pragma once

#include <core/d_app_data.h>
#include <configuration/d_be_configuration.h>
#include <station/shell/glyph.h>
#include <station/common/station_platform_layers.h>
#include <station/shell/station_qml_types.h>
#include <station/workplace/topology/topology_graph.h>
#include <test_support/station_configuration.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>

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
    if (!StationTest::stationConfiguration())
        return nullptr;
    DAppData::registerQmlSingleton();
    registerStationGraphTypes();
    registerStationQmlTypes();
    TopologyGraph::registerClass();
    return Glyph::registerClass(QStringLiteral(":/fonts/"));
}

/*!
 * Waits until neither \a item nor any item above it has a layout pending
 * (a column or list places its rows at its next polish) or is still
 * moving, so that a click aimed at the item's centre lands where the item
 * is drawn and reaches it. False when the layout did not settle in time.
 */
inline bool waitForLayout(const QQuickItem *item)
{
    return QTest::qWaitFor([item] {
        for (const QQuickItem *current = item; current; current = current->parentItem()) {
            // A flickable still moving takes the next press for itself, to stop.
            if (QQuickTest::qIsPolishScheduled(current) || current->property("moving").toBool())
                return false;
        }
        return true;
    });
}

} // namespace WorkplaceTest
