import QtQuick 2.15

// The station's text button: an optional glyph and a title in a row on the
// button face. The title shrinks to fit the face, down to the smallest
// readable size; beside a glyph it is left-aligned, alone it is centred.
UiBaseButton {
    id: root

    property string title: ""
    property font font: Style.fontButton
    property int wrapMode: Text.WordWrap

    implicitHeight: Style.btBigSize
    implicitWidth: title === "" ? implicitHeight : 40 * Style.baseWidth

    content: Component {
        Item {
            Row {
                id: row
                anchors.fill: parent
                anchors.leftMargin: parent.height * 0.2
                anchors.rightMargin: parent.height * 0.2
                spacing: glyph.visible ? parent.height * 0.2 : 0

                UiGlyph {
                    id: glyph
                    objectName: "buttonGlyph"
                    anchors.verticalCenter: parent.verticalCenter
                    height: row.height * 0.6
                    name: root.iconName
                    color: root.foregroundColor
                    visible: root.iconName !== ""
                }

                Text {
                    id: titleText
                    objectName: "buttonTitle"
                    width: row.width - (glyph.visible ? glyph.width + row.spacing : 0)
                    height: row.height
                    visible: root.title !== ""
                    text: root.title
                    font: root.font
                    color: root.foregroundColor
                    wrapMode: root.wrapMode
                    fontSizeMode: Text.Fit
                    minimumPointSize: Style.minimumTextSize
                    minimumPixelSize: Style.minimumTextSize
                    lineHeight: 0.75
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: glyph.visible ? Text.AlignLeft : Text.AlignHCenter
                }
            }
        }
    }
}
