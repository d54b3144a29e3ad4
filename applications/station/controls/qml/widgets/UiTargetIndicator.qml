import QtQuick 2.15
import App 1.0

// A crosshair over a target: two concentric circles and four bars from the
// edges towards the centre. The action editor shows it where a target is
// about to be placed; the production media panel shows it on the running
// target.
//
// Bound to an action, it sits on the action's target, whose position is in
// percent of the frame (frameItem, or the boundary size given to
// updateFromAction(), or the indicator's own size); otherwise it sits on
// (targetX, targetY). The frame's coordinates are those of the indicator's
// parent.
Item {
    id: root
    objectName: "UiTargetIndicator"

    property real targetX: 0
    property real targetY: 0
    property Item frameItem: null
    property DGuiAction action: null
    property bool enableMouse: false
    property bool isSelected: false
    property int targetType: targetsType.ceFine
    property color targetColor: "red"
    property real targetSize: 128
    property real targetThickness: targetSize / 32
    property int targetAnimation: targetsAnim.ceNone

    readonly property QtObject targetsType: QtObject {
        readonly property int ceHidden: -1
        readonly property int ceFine: 0
        readonly property int ceLarge: 1
        readonly property int ceCompleted: 2
    }
    readonly property QtObject targetsAnim: QtObject {
        readonly property int ceNone: -1
        readonly property int ceRotate: 0
    }

    // The centre in the parent's coordinates.
    readonly property real centerX: action ? action.x / 100 * d.frameWidth + d.frameX : targetX
    readonly property real centerY: action ? action.y / 100 * d.frameHeight + d.frameY : targetY
    readonly property real thickness: targetType === targetsType.ceCompleted
                                      ? Math.max(2, targetThickness / 2) : targetThickness
    readonly property bool rotating: rotationAnimation.running
    readonly property bool dragging: mouseArea.drag.active

    signal clicked()
    signal doubleClicked()
    signal drag(real posX, real posY)

    function updatePosition(posX, posY) {
        targetX = posX
        targetY = posY
    }

    function setTargetType(type) {
        targetType = type
    }

    function setTargetColor(newColor) {
        targetColor = newColor
    }

    // Binds the indicator to actionItem; boundaryW and boundaryH, when both
    // are given, are the frame's size while there is no frameItem.
    function updateFromAction(actionItem, boundaryW, boundaryH) {
        action = actionItem
        if (boundaryW !== undefined && boundaryH !== undefined) {
            d.boundaryWidth = boundaryW
            d.boundaryHeight = boundaryH
        }
    }

    width: targetSize
    height: targetSize
    x: centerX - width / 2
    y: centerY - height / 2
    opacity: targetType === targetsType.ceCompleted ? 0.5
           : targetType === targetsType.ceFine || targetType === targetsType.ceLarge ? 1 : 0

    QtObject {
        id: d

        property real boundaryWidth: -1
        property real boundaryHeight: -1
        readonly property bool hasBoundary: boundaryWidth >= 0 && boundaryHeight >= 0

        readonly property real frameX: root.frameItem ? root.frameItem.x : 0
        readonly property real frameY: root.frameItem ? root.frameItem.y : 0
        readonly property real frameWidth: root.frameItem ? root.frameItem.width
                                         : hasBoundary ? boundaryWidth : root.width
        readonly property real frameHeight: root.frameItem ? root.frameItem.height
                                          : hasBoundary ? boundaryHeight : root.height

        // Inner circle, outer circle and bar length by type.
        readonly property var shape: {
            var size = root.targetSize
            switch (root.targetType) {
            case root.targetsType.ceFine: return [root.targetThickness, size * 0.6, size * (1 - 0.2) / 2]
            case root.targetsType.ceLarge: return [size * 0.3, size * 0.75, size * (1 - 0.3) / 2]
            case root.targetsType.ceCompleted: return [0, size * 0.4, size * 0.25]
            }
            return [0, 0, 0]
        }
    }

    Rectangle {
        objectName: "innerCircle"
        anchors.centerIn: parent
        width: d.shape[0]
        height: width
        radius: width / 2
        color: "transparent"
        border.color: root.targetColor
        border.width: root.thickness
        visible: width > 0
    }

    Rectangle {
        objectName: "outerCircle"
        anchors.centerIn: parent
        width: d.shape[1]
        height: width
        radius: width / 2
        color: "transparent"
        border.color: root.targetColor
        border.width: root.thickness
        visible: width > 0
    }

    Rectangle {
        objectName: "topBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        width: root.thickness
        height: d.shape[2]
        color: root.targetColor
    }

    Rectangle {
        objectName: "bottomBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: root.thickness
        height: d.shape[2]
        color: root.targetColor
    }

    Rectangle {
        objectName: "leftBar"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        width: d.shape[2]
        height: root.thickness
        color: root.targetColor
    }

    Rectangle {
        objectName: "rightBar"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        width: d.shape[2]
        height: root.thickness
        color: root.targetColor
    }

    // One turn every 3 s for as long as the indicator can be seen.
    NumberAnimation on rotation {
        id: rotationAnimation
        from: 0
        to: 360
        duration: 3000
        loops: Animation.Infinite
        running: root.targetAnimation === root.targetsAnim.ceRotate && root.visible && root.opacity > 0
        onRunningChanged: if (!running) root.rotation = 0
    }

    MouseArea {
        id: mouseArea
        objectName: "indicatorMouseArea"
        anchors.fill: parent
        enabled: root.enableMouse
        // A preview following the pointer is nothing to press: it reaches
        // over the picture's edge without standing in a press's way.
        visible: root.enableMouse
        drag.target: root.isSelected ? root : null
        drag.threshold: 0

        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()

        drag.onActiveChanged: {
            root.drag(root.x + root.width / 2, root.y + root.height / 2)
            // Once dropped, the indicator follows its action or its target
            // again, which the owner has set from the reported centre.
            if (!drag.active) {
                root.x = Qt.binding(function () { return root.centerX - root.width / 2 })
                root.y = Qt.binding(function () { return root.centerY - root.height / 2 })
            }
        }
    }
}
