import QtQuick 2.15

// A glyph inside a ring, in one colour, such as the information mark
// beside a hint.
Rectangle {
    id: circled

    property alias name: glyph.name
    property color foreground: Style.velmarBleu
    property color background: "transparent"

    width: height
    implicitWidth: implicitHeight
    implicitHeight: Style.btSmallSize
    radius: width / 2
    color: background
    border.color: foreground
    border.width: Style.baseHeight / 2

    UiGlyph {
        id: glyph
        objectName: "circledGlyph"
        anchors.centerIn: parent
        name: "icon-info-italic"
        height: Math.max(0, circled.height - 3 * Style.baseHeight)
        color: circled.foreground
    }
}
