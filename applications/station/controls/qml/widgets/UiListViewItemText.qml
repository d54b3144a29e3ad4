import QtQuick 2.15

// The text of one cell of a list row. A selected cell too narrow for its
// text slides it left and back, with a pause at each end, so that the
// operator can read it whole.
Item {
    id: root

    property string text: ""
    property bool isValidContent: true
    property bool isSelected: false
    property int elide: Text.ElideRight
    property int horizontalAlignment: Style.list.itemAlignment
    property real leftPadding: Style.baseWidth
    property real rightPadding: Style.baseWidth
    property font font: Style.list.fontItem
    // The colour of the cell's text while it is enabled and valid.
    property color textColor: Style.list.itemTextColor
    property color color: !enabled ? Style.list.itemTextColorDisabled
                                   : isValidContent ? textColor : Style.disabledColor
    property int scrollPause: 1500
    property int scrollDuration: 2000

    readonly property real overflow: Math.max(0, label.implicitWidth - (width - leftPadding - rightPadding))
    readonly property bool scrolling: slide.running

    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: Style.list.itemHeight
    clip: true

    Text {
        id: label
        objectName: "cellText"
        x: root.leftPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height
        text: root.text
        font: root.font
        color: root.color
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: root.horizontalAlignment
        elide: slide.running ? Text.ElideNone : root.elide
        // The offset of the text while it slides.
        property real shift: 0
        transform: Translate { x: -label.shift }
    }

    SequentialAnimation {
        id: slide
        running: root.isSelected && root.overflow > 0 && root.visible
        loops: Animation.Infinite
        onRunningChanged: if (!running) label.shift = 0

        PauseAnimation { duration: root.scrollPause }
        NumberAnimation {
            target: label; property: "shift"
            from: 0; to: root.overflow
            duration: root.scrollDuration; easing.type: Easing.Linear
        }
        PauseAnimation { duration: root.scrollPause }
        NumberAnimation {
            target: label; property: "shift"
            from: root.overflow; to: 0
            duration: root.scrollDuration; easing.type: Easing.Linear
        }
    }
}
