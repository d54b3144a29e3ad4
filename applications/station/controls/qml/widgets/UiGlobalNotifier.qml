import QtQuick 2.15

// The banner at the top of a page for short notices that block nothing.
// It stays up for a base time plus a time per extra line of text; a click
// on it keeps it up until the operator closes it with its close glyph.
Item {
    id: root

    property string kind: "info"
    property string message: ""
    property int baseDuration: 3000
    property int perLineDuration: 2000
    property int maxDuration: 20000
    property int fadeDuration: 200
    // Deep enough for its white text to read (4.5:1 at least).
    property color successColor: Style.paletteColorForestGreen
    property color errorColor: Style.paletteColorDarkRed
    property color infoColor: Style.paletteColorDeepBlue
    property color textColor: "white"
    property real innerMargin: Style.defMargin

    // The time the notice shown stays up, computed from its lines.
    readonly property int autoCloseDelay: d.delay
    readonly property bool isOpen: d.open
    readonly property bool autoCloseRunning: autoClose.running

    function showSuccess(text) { _show("success", text) }
    function showError(text) { _show("error", text) }
    function showInfo(text) { _show("info", text) }
    function showResult(success, text) {
        if (success)
            showSuccess(text)
        else
            showError(text)
    }
    function hide() {
        autoClose.stop()
        d.open = false
    }

    function _show(newKind, text) {
        kind = newKind
        message = text === null || text === undefined ? "" : String(text)
        var lines = Math.max(1, message.split(/\r\n|\r|\n/).length)
        d.delay = Math.min(maxDuration, baseDuration + (lines - 1) * perLineDuration)
        autoClose.restart()
        d.open = true
    }

    width: parent ? parent.width / 2 : 600
    height: Math.max(label.implicitHeight + 2 * innerMargin, closeButton.height + 2 * innerMargin)
    opacity: d.open ? 1 : 0
    visible: opacity > 0
    z: 1000

    Behavior on opacity {
        NumberAnimation { duration: root.fadeDuration }
    }

    QtObject {
        id: d
        property bool open: false
        property int delay: root.baseDuration
    }

    Timer {
        id: autoClose
        interval: d.delay
        onTriggered: root.hide()
    }

    Rectangle {
        objectName: "notifierBackground"
        anchors.fill: parent
        radius: Style.baseWidth
        color: root.kind === "success" ? root.successColor
             : root.kind === "error" ? root.errorColor : root.infoColor
    }

    MouseArea {
        // The operator reads: the notice waits for the close glyph.
        objectName: "notifierArea"
        anchors.fill: parent
        enabled: d.open
        onClicked: autoClose.stop()
    }

    UiGlyph {
        id: kindGlyph
        objectName: "kindGlyph"
        anchors.left: parent.left
        anchors.leftMargin: root.innerMargin
        anchors.verticalCenter: parent.verticalCenter
        height: Style.btSmallSize * 0.6
        color: root.textColor
        name: root.kind === "success" ? "icon-ok" : root.kind === "error" ? "icon-cancel" : "icon-info-italic"
    }

    Text {
        id: label
        objectName: "notifierText"
        anchors.left: kindGlyph.right
        anchors.right: closeButton.left
        anchors.margins: root.innerMargin
        anchors.verticalCenter: parent.verticalCenter
        text: root.message
        wrapMode: Text.Wrap
        color: root.textColor
        font: Style.fontInformation
    }

    UiIconButton {
        id: closeButton
        objectName: "closeButton"
        anchors.right: parent.right
        anchors.rightMargin: root.innerMargin
        anchors.verticalCenter: parent.verticalCenter
        width: Style.btSmallSize
        height: Style.btSmallSize
        iconName: "icon-cancel"
        backgroundColor: "transparent"
        foregroundColor: root.textColor
        enabled: d.open
        onClicked: root.hide()
    }
}
