import QtQuick 2.15
import Station.Controls 1.0

// A bar hanging under the header that grows from its closed size to its
// opened size and back. A click switches it; losing the focus closes it
// (a focus scope, so that an entry taking the focus keeps it open).
FocusScope {
    id: bar

    property bool locked: false
    property real closedHeight: 6 * Style.baseHeight
    property real closedWidth: 200
    property real openedHeight: 360
    property real openedWidth: 100
    property real maxHeight: Style.implicitHeight - Style.headerBarHeight
    // Pause between the "about to" signal and the animation, so that the
    // content can take its new shape first.
    property int animationPrepareDelay: 0
    property int animationDuration: 500
    property color backgroundColor: "seashell"
    // "opening", "opened", "closing" or "closed".
    readonly property string barStatus: d.status
    readonly property bool opened: d.status === "opened"
    readonly property bool closed: d.status === "closed"
    readonly property bool transitioning: d.status === "opening" || d.status === "closing"
    readonly property real radius: 32

    default property alias content: contentArea.data

    signal aboutToOpen()
    signal aboutToClose()
    signal openCompleted()
    signal closeCompleted()

    function switchDisplay() {
        if (transitioning)
            return
        if (opened) {
            aboutToClose()
            d.pending = "close"
        } else {
            forceActiveFocus()
            aboutToOpen()
            d.pending = "open"
        }
        if (animationPrepareDelay > 0)
            prepareTimer.restart()
        else
            d.runPending()
    }

    function closeDisplay() {
        if (opened)
            switchDisplay()
    }

    width: closedWidth
    height: closedHeight
    clip: true

    onActiveFocusChanged: if (!activeFocus) closeDisplay()
    onClosedWidthChanged: if (closed) width = closedWidth
    onClosedHeightChanged: if (closed) height = closedHeight
    onOpenedHeightChanged: if (opened) height = Math.min(maxHeight, openedHeight)
    onOpenedWidthChanged: if (opened) width = openedWidth

    QtObject {
        id: d
        property string status: "closed"
        property string pending: ""

        function runPending() {
            if (pending === "open") {
                status = "opening"
                heightAnimation.to = Math.min(bar.maxHeight, bar.openedHeight)
                widthAnimation.to = bar.openedWidth
            } else if (pending === "close") {
                status = "closing"
                heightAnimation.to = bar.closedHeight
                widthAnimation.to = bar.closedWidth
            } else {
                return
            }
            pending = ""
            animation.restart()
        }
    }

    Timer {
        id: prepareTimer
        interval: bar.animationPrepareDelay
        onTriggered: d.runPending()
    }

    ParallelAnimation {
        id: animation
        NumberAnimation { id: heightAnimation; target: bar; property: "height"
                          duration: bar.animationDuration; easing.type: Easing.InOutQuad }
        NumberAnimation { id: widthAnimation; target: bar; property: "width"
                          duration: bar.animationDuration; easing.type: Easing.InOutQuad }
        onFinished: {
            if (d.status === "opening") {
                d.status = "opened"
                bar.openCompleted()
            } else if (d.status === "closing") {
                d.status = "closed"
                bar.closeCompleted()
            }
        }
    }

    // Only the bottom corners show: the bar clips the top ones away.
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: bar.openedHeight + bar.radius
        radius: bar.radius
        color: bar.backgroundColor
        border.width: 2
        border.color: Qt.lighter(bar.backgroundColor, 3)
    }

    MouseArea {
        objectName: "barClickArea"
        anchors.fill: parent
        enabled: !bar.locked
        onClicked: {
            bar.forceActiveFocus()
            bar.switchDisplay()
        }
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }
}
