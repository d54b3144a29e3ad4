import QtQuick 2.15
import "../widgets"

// A tile of the main menu: a big glyph (iconName) over the tile's name.
// A tile is a plain button: long presses and double clicks count as
// clicks, so an operator's hesitant touch still opens the function.
UiBaseButton {
    id: root

    property string text: ""

    implicitWidth: Style.mainPage.smallTileWidth
    implicitHeight: Style.mainPage.smallTileHeight
    contentRadius: Style.mainPage.smallTileRadius
    backgroundColor: enabled ? Style.tileBackgroundColor : Style.tileDisabledBackgroundColor
    foregroundColor: Style.mainPage.tileForegroundColor
    opacity: enabled ? 1.0 : 0.7
    disableLongClicked: true
    disableDoubleClicked: true

    content: Component {
        Item {
            UiGlyph {
                id: tileGlyph
                objectName: "tileGlyph"
                anchors.centerIn: parent
                height: root.height / 4
                name: root.iconName
                color: root.foregroundColor
            }

            Text {
                objectName: "tileText"
                anchors.top: tileGlyph.bottom
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.width - 4 * Style.baseWidth
                text: root.text
                font: Style.mainPage.fontTile
                color: root.foregroundColor
                fontSizeMode: Text.Fit
                minimumPixelSize: Style.minimumTextSize
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
