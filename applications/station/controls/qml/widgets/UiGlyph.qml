import QtQuick 2.15

// An icon of the glyph font, drawn by name ("icon-ok"), square, as tall as
// the item. As a button it answers the pointer: darker while hovered,
// darker still while pressed with the pointer inside. A light icon (white on
// the header's blue) is only shaded, so that it stays readable: a touch
// screen keeps the pointer where the finger left it, hovering for good.
Item {
    id: glyph

    property string name
    property color color: "black"
    property bool isButton: false
    property color disabledColor: Qt.lighter(Style.disabledColor, 1.5)
    property string toolTip
    // How long a press lasts before it counts as held.
    property alias pressAndHoldInterval: mouseArea.pressAndHoldInterval

    // The glyph's character, and the colour it is drawn in now.
    readonly property alias text: face.text
    readonly property bool light: color.hslLightness > 0.6
    readonly property color shownColor: !enabled ? disabledColor
                                      : !isButton ? color
                                      : mouseArea.pressed && mouseArea.containsMouse ? Qt.darker(color, light ? 1.5 : 4)
                                      : mouseArea.containsMouse ? Qt.darker(color, light ? 1.25 : 2)
                                      : color

    signal clicked()
    signal pressAndHold()

    width: height
    implicitWidth: implicitHeight
    activeFocusOnTab: isButton

    // A glyph button takes the keyboard like any button.
    Keys.onSpacePressed: if (isButton) clicked()
    Keys.onReturnPressed: if (isButton) clicked()
    Keys.onEnterPressed: if (isButton) clicked()
    implicitHeight: Style.btSmallSize

    Text {
        id: face
        objectName: "glyphFace"
        anchors.fill: parent
        text: glyphFont.code(glyph.name)
        font.family: glyphFont.family
        font.pixelSize: Math.max(1, glyph.height)
        color: glyph.shownColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    MouseArea {
        id: mouseArea
        objectName: "glyphMouseArea"
        anchors.fill: parent
        enabled: glyph.enabled && (glyph.isButton || glyph.toolTip.length > 0)
        hoverEnabled: true
        acceptedButtons: glyph.isButton ? Qt.LeftButton : Qt.NoButton
        cursorShape: glyph.isButton ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: glyph.clicked()
        onPressAndHold: glyph.pressAndHold()
        onContainsMouseChanged: {
            if (containsMouse)
                tip.canShow()
            else
                tip.hideNow()
        }
    }

    UiToolTip {
        id: tip
        objectName: "glyphToolTip"
        text: glyph.toolTip
    }
}
