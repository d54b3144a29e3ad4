import QtQuick 2.15

// A target to fasten, drawn as a ring centred on (targetX, targetY): the
// action editor draws one per target and the production counters one per
// counted action. A current target pulses once when it becomes current; a
// selected one wears a halo and, with the mouse enabled, can be dragged.
Rectangle {
    id: root
    objectName: "UiTargetPoint"

    property bool enableMouse: false
    property bool isCurrent: false
    property bool isSelected: false
    property real targetX: 0
    property real targetY: 0
    property real targetSize: 16
    property real borderSize: targetSize / 8
    property color targetColor: "gray"
    property real scaleFactor: 1.0

    // The ring's width: thicker while selected, never thinner than 4, so
    // that even a target of no size stays visible.
    readonly property real diameter: Math.max(2, targetSize) * scaleFactor
    readonly property real ringWidth: isSelected ? Math.max(6, diameter / 6) : Math.max(4, borderSize)
    readonly property bool dragging: mouseArea.drag.active
    // Whether the marker is pulsing, having just become current.
    readonly property bool pulsing: pulse.running

    signal clicked()
    signal doubleClicked()
    signal drag(real posX, real posY)
    signal longClicked()

    width: diameter
    height: diameter
    x: targetX - width / 2
    y: targetY - height / 2
    radius: width / 2
    color: "transparent"
    border.color: targetColor
    border.width: ringWidth

    onIsCurrentChanged: {
        if (isCurrent && !pulse.running)
            pulse.start()
    }

    SequentialAnimation {
        id: pulse
        NumberAnimation {
            target: root
            property: "scaleFactor"
            to: 1.5
            duration: 300
            easing.type: Easing.OutQuad
        }
        NumberAnimation {
            target: root
            property: "scaleFactor"
            to: 1.0
            duration: 100
            easing.type: Easing.InQuad
        }
    }

    // The halo of a selected target, 4 pixels outside its ring.
    Rectangle {
        objectName: "selectionHalo"
        anchors.centerIn: parent
        width: parent.width + 8
        height: width
        radius: width / 2
        z: -1
        visible: root.isSelected
        color: "#40FFFFFF"
        border.width: 3
        border.color: Style.velmarBleuClair
    }

    MouseArea {
        id: mouseArea
        objectName: "targetMouseArea"
        anchors.fill: parent
        enabled: root.enableMouse
        hoverEnabled: root.enableMouse && root.isCurrent
        drag.target: root.isSelected ? root : null
        drag.threshold: 0

        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
        onPressAndHold: root.longClicked()

        drag.onActiveChanged: {
            if (root.isCurrent)
                root.drag(root.x + root.width / 2, root.y + root.height / 2)
            // A drag moves the item itself; once it ends the position
            // follows the target again, which the owner has set from the
            // reported centre.
            if (!drag.active) {
                root.x = Qt.binding(function () { return root.targetX - root.width / 2 })
                root.y = Qt.binding(function () { return root.targetY - root.height / 2 })
            }
        }
    }
}
