import QtQuick 2.15
import QtQuick.Controls 2.15
import LibTrace 1.0
import Station.Controls 1.0

// The recent log lines the traces pass to the screens, oldest first, the
// newest always in view.
TopBar {
    id: bar

    readonly property alias list: messageList

    // The glyph and colour of a level word.
    function levelGlyph(level) {
        switch (level) {
        case Trace.C_logLevelDebug: return "icon-cogs"
        case Trace.C_logLevelVerbose: return "icon-help"
        case Trace.C_logLevelInfo: return "icon-info-circled"
        case Trace.C_logLevelUser: return "icon-info-italic-circled"
        case Trace.C_logLevelWarning: return "icon-warning"
        case Trace.C_logLevelError: return "icon-cancel-circled"
        case Trace.C_logLevelCritical: return "icon-alert"
        case Trace.C_logLevelFatal: return "icon-stop-octagonal"
        }
        return "icon-right-big"
    }
    // Light enough to be told apart on the bar's dark grey: pure red, grey
    // and purple would read at 3:1 or less there.
    function levelColor(level) {
        switch (level) {
        case Trace.C_logLevelDebug: return "white"
        case Trace.C_logLevelVerbose: return "yellow"
        case Trace.C_logLevelInfo: return "#a8a8a8"
        case Trace.C_logLevelUser: return "white"
        case Trace.C_logLevelWarning: return "orange"
        case Trace.C_logLevelError: return "#ff6b6b"
        case Trace.C_logLevelCritical: return "#ff6b6b"
        case Trace.C_logLevelFatal: return "#d291ff"
        }
        return "darkgrey"
    }

    function scrollToNewest() {
        messageList.positionViewAtEnd()
    }

    backgroundColor: Style.messageBarBackgroundColor
    openedHeight: Math.min(maxHeight, Math.max(closedHeight, messageList.contentHeight) + 2 * Style.baseHeight)

    onBarStatusChanged: scrollToNewest()
    onHeightChanged: scrollToNewest()

    Connections {
        target: application
        ignoreUnknownSignals: true
        function onLogMessagesChanged() { Qt.callLater(bar.scrollToNewest) }
    }

    ListView {
        id: messageList
        objectName: "messageList"
        // One row of the closed bar, which shows whole rows only: the
        // newest ones, each on one line, none cut at the top.
        readonly property real rowHeight: 3 * Style.baseHeight
        anchors.fill: parent
        anchors.topMargin: bar.opened ? 0 : Math.max(0, (bar.height - anchors.bottomMargin) % rowHeight)
        anchors.leftMargin: 4 * Style.baseWidth
        anchors.rightMargin: Style.baseWidth
        anchors.bottomMargin: Style.baseHeight
        clip: true
        verticalLayoutDirection: ListView.TopToBottom
        interactive: bar.opened
        model: application.logMessagesModel
        // Bottom-aligned: a short list sits on the bar's bottom edge.
        topMargin: Math.max(0, height - contentHeight)
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        onCountChanged: Qt.callLater(bar.scrollToNewest)

        Text {
            objectName: "messagePlaceholder"
            parent: messageList
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            height: messageList.rowHeight
            visible: messageList.count === 0
            //% "No message"
            text: qsTrId("MessageBar_No_message")
            color: "white"
            font: Style.fontSmallLabel
            verticalAlignment: Text.AlignVCenter
        }

        delegate: Item {
            width: messageList.width
            height: Math.max(messageText.implicitHeight, messageList.rowHeight)
            readonly property string level: modelData[Trace.C_logPropertyLevel]
            UiGlyph {
                id: levelIcon
                width: 3 * Style.baseHeight
                height: 2 * Style.baseHeight
                name: bar.levelGlyph(parent.level)
                color: bar.levelColor(parent.level)
            }
            Text {
                id: timeText
                anchors.left: levelIcon.right
                anchors.leftMargin: Style.baseWidth
                text: modelData[Trace.C_logPropertyTime]
                color: "grey"
                font.pixelSize: 1.5 * Style.baseHeight
            }
            Text {
                id: messageText
                anchors.left: timeText.right
                anchors.leftMargin: Style.baseWidth
                anchors.right: parent.right
                text: modelData[Trace.C_logPropertyMessage]
                color: "white"
                wrapMode: Text.Wrap
                maximumLineCount: bar.opened ? 1000 : 1
                elide: Text.ElideRight
                font.pixelSize: 2 * Style.baseHeight
            }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onClicked: bar.switchDisplay()
            // The opened list scrolls itself; the closed one still follows
            // the wheel when its lines do not fit.
            onWheel: {
                if (messageList.interactive || messageList.contentHeight <= messageList.height) {
                    wheel.accepted = false
                    return
                }
                var top = messageList.originY - messageList.topMargin
                var bottom = messageList.originY + messageList.contentHeight - messageList.height
                var step = wheel.angleDelta.y / 120 * 3 * Style.baseHeight
                messageList.contentY = Math.max(top, Math.min(bottom, messageList.contentY - step))
            }
        }
    }
}
