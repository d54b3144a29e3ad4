import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The steps toolbar along the top of the editor page: every step the
// station offers, as tiles to drag onto an edge of the graph, with an
// overflow button at each end while the row is wider than the bar.
Rectangle {
    id: root

    // Where the floating copy of a dragged tile lives (above the graph).
    property Item dragParent: null
    readonly property alias tilesList: tiles

    color: Style.tileBackgroundColor
    radius: Style.baseHeight

    readonly property real tileMargin: Math.max(0, (height - tiles.tileSize) / 2)

    UiIconButton {
        id: leftButton
        objectName: "stepsScrollLeftButton"
        x: root.tileMargin
        anchors.verticalCenter: parent.verticalCenter
        width: Style.btSmallSize
        height: Style.btSmallSize
        visible: tiles.contentWidth > tiles.width && tiles.contentX > 0
        iconName: "icon-angle-left"
        onClicked: tiles.scrollBy(-3 * tiles.tileStep, true)
    }

    ToolBarRepeater {
        id: tiles
        objectName: "stepsTiles"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.tileMargin + leftButton.width + root.tileMargin
        anchors.rightMargin: anchors.leftMargin
        anchors.verticalCenter: parent.verticalCenter
        height: tileSize
        dragParent: root.dragParent ? root.dragParent : root
    }

    UiIconButton {
        id: rightButton
        objectName: "stepsScrollRightButton"
        anchors.right: parent.right
        anchors.rightMargin: root.tileMargin
        anchors.verticalCenter: parent.verticalCenter
        width: Style.btSmallSize
        height: Style.btSmallSize
        visible: tiles.contentWidth > tiles.width && tiles.contentX < tiles.maxContentX
        iconName: "icon-angle-right"
        onClicked: tiles.scrollBy(3 * tiles.tileStep, true)
    }
}
