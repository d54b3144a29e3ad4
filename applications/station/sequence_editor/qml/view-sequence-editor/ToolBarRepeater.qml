import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The scrolling row of the steps toolbar: a separator or a step tile per
// entry of the step tiles model. The row is not flicked by touch, so that a
// press reaches its tile at once: it scrolls by the mouse wheel (one tile
// and one spacing per notch) and by the toolbar's overflow buttons.
//
// Pressing a tile makes a floating copy of it on dragParent, centred on the
// pointer, and drags it with the key "step"; releasing drops it and
// throws it away.
Flickable {
    id: root

    property Item dragParent: null
    property real tileSize: 64
    // The floating copy while a tile is dragged.
    readonly property Item draggedTile: d.floating
    property real spacing: Style.defSpacing
    readonly property real tileStep: tileSize + spacing
    readonly property real maxContentX: Math.max(0, contentWidth - width)
    readonly property alias count: tilesRepeater.count

    function scrollBy(distance, animated) {
        var target = Math.max(0, Math.min(maxContentX, contentX + distance))
        if (animated) {
            scrollAnimation.to = target
            scrollAnimation.restart()
        } else {
            scrollAnimation.stop()
            contentX = target
        }
    }

    interactive: false
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.HorizontalFlick
    contentWidth: tilesRow.width
    contentHeight: height

    NumberAnimation {
        id: scrollAnimation
        target: root
        property: "contentX"
        duration: 200
        easing.type: Easing.OutCubic
    }

    QtObject {
        id: d
        property Item floating: null
        // The tile just tapped rather than dragged, which says how a step comes in.
        property Item tappedTile: null
        property point pressPoint: Qt.point(0, 0)
    }

    Component {
        id: floatingTile
        TileBody {
            // The tile's press that drags this copy.
            property var dragSource: null
            z: 1000
            Drag.active: dragSource !== null && dragSource.drag.active
            Drag.keys: ["step"]
            Drag.hotSpot.x: 32
            Drag.hotSpot.y: 32
        }
    }

    Row {
        id: tilesRow
        spacing: root.spacing

        Repeater {
            id: tilesRepeater
            model: AppData.getAvailableStepsModel()

            delegate: Item {
                id: entry
                readonly property bool isSeparator: modelData[AppData.C_ModelKeyTag] === AppData.C_STEPS_SEPARATOR
                objectName: isSeparator ? "stepsSeparator" : "stepTile_" + (modelData[AppData.C_ModelKeyTag] || "")
                width: isSeparator ? separator.implicitWidth : root.tileSize
                height: root.tileSize

                TileSeparator {
                    id: separator
                    anchors.fill: parent
                    visible: entry.isSeparator
                }

                TileBody {
                    id: tile
                    anchors.fill: parent
                    visible: !entry.isSeparator
                    title: modelData[AppData.C_ModelKeyTag] || ""
                    iconName: modelData[AppData.C_ModelKeyIcon] || ""
                    category: modelData[AppData.C_ModelKeyCategory] || ""
                    toolTip: modelData[AppData.C_ModelKeyText] || ""

                    MouseArea {
                        id: tileArea
                        anchors.fill: parent
                        enabled: !entry.isSeparator
                        hoverEnabled: true
                        preventStealing: true

                        onPressed: {
                            var parentItem = root.dragParent ? root.dragParent : root
                            var centre = mapToItem(parentItem, mouse.x, mouse.y)
                            d.pressPoint = Qt.point(mouse.x, mouse.y)
                            d.floating = floatingTile.createObject(parentItem, {
                                "objectName": "draggedStepTile",
                                "dragSource": tileArea, "title": tile.title, "iconName": tile.iconName, "category": tile.category,
                                "x": centre.x - 32, "y": centre.y - 32, "width": 64, "height": 64 })
                            drag.target = d.floating
                        }
                        // The drag is still active here: drop first, then let go.
                        onReleased: {
                            var copy = d.floating
                            // Let go where it was taken: a tap, which adds nothing.
                            var tapped = copy && Math.abs(mouse.x - d.pressPoint.x) < 8
                                         && Math.abs(mouse.y - d.pressPoint.y) < 8
                            if (tapped) {
                                d.tappedTile = tile
                                hintTimer.restart()
                            }
                            if (copy && copy.Drag.active)
                                copy.Drag.drop()
                            drag.target = null
                            d.floating = null
                            if (!copy)
                                return
                            copy.dragSource = null
                            copy.destroy()
                        }
                        onCanceled: {
                            var copy = d.floating
                            drag.target = null
                            d.floating = null
                            if (copy)
                                copy.destroy()
                        }
                    }
                    UiToolTip {
                        visible: tileArea.containsMouse && !tileArea.pressed && d.tappedTile !== tile
                        text: tile.toolTip
                    }
                    UiToolTip {
                        objectName: "dragHint"
                        delay: 0
                        visible: d.tappedTile === tile
                        //% "Drag the step onto a link of the graph to add it there."
                        text: qsTrId("ToolBarRepeater_Drag_onto_a_link")
                    }
                }
            }
        }
    }

    Timer {
        id: hintTimer
        interval: 4000
        onTriggered: d.tappedTile = null
    }

    // Takes only the wheel; presses go to the tiles. It lies over the
    // bar itself, not over the moving row.
    MouseArea {
        parent: root
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: {
            var notches = -wheel.angleDelta.y / 120
            if (notches === 0)
                notches = -wheel.angleDelta.x / 120
            root.scrollBy(notches * root.tileStep, false)
            wheel.accepted = true
        }
    }
}
