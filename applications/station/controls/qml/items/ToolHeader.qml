import QtQuick 2.15
import "../widgets"

// The name of a tool above its fields, with its glyph when it has one.
Item {
    id: root

    property string toolIcon: ""
    property string toolName: "Unknown Tool"

    implicitWidth: 40 * Style.baseWidth
    implicitHeight: Math.max(nameText.implicitHeight, glyph.visible ? glyph.height : 0)

    UiGlyph {
        id: glyph
        objectName: "toolGlyph"
        anchors.left: parent.left
        anchors.verticalCenter: nameText.verticalCenter
        height: nameText.font.pixelSize > 0 ? nameText.font.pixelSize : 3 * Style.baseHeight
        name: root.toolIcon
        visible: root.toolIcon !== ""
        color: Style.sectionLabel.color
    }

    Text {
        id: nameText
        objectName: "toolNameText"
        anchors.left: glyph.visible ? glyph.right : parent.left
        anchors.leftMargin: glyph.visible ? Style.baseWidth : 0
        anchors.right: parent.right
        text: root.toolName
        wrapMode: Text.Wrap
        lineHeight: 0.85
        font: Style.sectionLabel.fontText
        color: Style.sectionLabel.color
    }
}
