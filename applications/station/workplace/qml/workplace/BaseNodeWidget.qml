import QtQuick 2.15
import Station.Controls 1.0

// The card of a device or tool: its picture in a frame of the product
// family's colour and three lines of text. The product rows of the
// configuration page use it too.
Rectangle {
    id: card

    property string imageSrc: ""
    property string line1: ""
    property string line2: ""
    property string line3: ""
    property color borderColor: "black"
    property bool selected: false

    // A product picture is a file path; "file:///" is prepended as stored,
    // without doubling the slash of an absolute path.
    function fileUrl(path) {
        if (path === "")
            return ""
        return path.charAt(0) === "/" ? "file://" + path : "file:///" + path
    }

    radius: Style.baseHeight
    color: Style.widgetBackgroundColorLighter
    border.width: selected ? 2 : 0
    border.color: Style.paletteColorNavyBlue

    Rectangle {
        id: pictureFrame
        objectName: "cardPictureFrame"
        x: Style.baseHeight
        y: Style.baseHeight
        width: 12 * Style.baseHeight
        height: width
        color: "transparent"
        radius: Style.baseHeight / 2
        border.width: Style.baseHeight / 4
        border.color: card.borderColor

        Image {
            objectName: "cardPicture"
            anchors.fill: parent
            anchors.margins: parent.border.width
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            source: card.fileUrl(card.imageSrc)
        }
    }

    Column {
        anchors.left: pictureFrame.right
        anchors.leftMargin: Style.baseHeight
        anchors.right: parent.right
        anchors.rightMargin: Style.baseHeight
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.baseHeight / 2

        UiLabel {
            objectName: "cardLine1"
            width: parent.width
            text: card.line1
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        UiLabel {
            objectName: "cardLine2"
            width: parent.width
            isSmall: true
            text: card.line2
            maximumLineCount: 1
            elide: Text.ElideRight
            visible: text !== ""
        }
        UiLabel {
            objectName: "cardLine3"
            width: parent.width
            isSmall: true
            text: card.line3
            maximumLineCount: 1
            elide: Text.ElideRight
            visible: text !== ""
        }
    }
}
