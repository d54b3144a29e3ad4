import QtQuick 2.15

// A square button showing one glyph; while checked it shows checkedIcon
// when one is given.
UiBaseButton {
    id: root

    readonly property string shownIcon: checked && checkedIcon !== "" ? checkedIcon : iconName

    implicitWidth: Style.btBigSize
    implicitHeight: Style.btBigSize

    content: Component {
        Item {
            UiGlyph {
                objectName: "buttonGlyph"
                anchors.centerIn: parent
                height: parent.height / 2
                name: root.shownIcon
                color: root.foregroundColor
            }
        }
    }
}
