import QtQuick 2.15
import App 1.0
import "../widgets"

// The target point of an action drawn over the step's picture: a circle
// placed and sized in percent of the media frame, coloured by the action's
// status. It tells the media panel when the action starts and stops
// running, so that the panel can follow the running point.
Item {
    id: root

    // The item showing the picture; without one this item's own size serves.
    property Item frameItem: null
    property color borderColor: "white"
    property var action: null

    readonly property real frameX: frameItem ? frameItem.x : 0
    readonly property real frameY: frameItem ? frameItem.y : 0
    readonly property real frameWidth: frameItem ? frameItem.width : width
    readonly property real frameHeight: frameItem ? frameItem.height : height
    readonly property real targetSize: action ? action.size / 100 * frameWidth : 0
    readonly property real targetX: action ? action.x / 100 * frameWidth + frameX : 0
    readonly property real targetY: action ? action.y / 100 * frameHeight + frameY : 0

    readonly property int status: action ? action.status : DAbstractGui.CeGsWaiting
    readonly property bool isRunning: status === DAbstractGui.CeGsRunning
    readonly property color pointBorderColor: action && action.color !== "" ? action.color : borderColor

    signal runningChanged(bool isRunning)

    onIsRunningChanged: d.announce()
    Component.onCompleted: {
        d.completed = true
        d.announce()
    }

    // Tells each start and each end of running once; a point that is not
    // running when made has nothing to tell.
    QtObject {
        id: d

        property bool completed: false
        property bool announcedRunning: false

        function announce() {
            if (!completed || root.isRunning === announcedRunning)
                return
            announcedRunning = root.isRunning
            root.runningChanged(root.isRunning)
        }
    }

    Rectangle {
        id: point
        objectName: "targetPoint"
        x: root.targetX - width / 2
        y: root.targetY - height / 2
        width: root.targetSize
        height: width
        radius: width / 2
        opacity: 0.7
        visible: root.action !== null
        border.color: root.pointBorderColor
        border.width: root.status === DAbstractGui.CeGsWaiting ? 0 : width / 8
        color: {
            switch (root.status) {
            case DAbstractGui.CeGsSuccess: return "green"
            case DAbstractGui.CeGsFailure: return "red"
            case DAbstractGui.CeGsRunning: return "orange"
            case DAbstractGui.CeGsPaused: return "darkorange"
            default: return "orange"
            }
        }

        // The second ring of a running point.
        Rectangle {
            objectName: "runningRing"
            anchors.centerIn: parent
            width: parent.width + parent.border.width * 3
            height: width
            radius: width / 2
            color: "transparent"
            visible: root.isRunning
            border.color: root.pointBorderColor
            border.width: parent.border.width / 2
        }
    }
}
