import QtQuick 2.15
import Station.Controls 1.0
import "../widgets/media_source.js" as MediaSource

// The details of the running action: a text above a picture, shown only
// while both are set; "Unavailable image: <source>" when the picture cannot
// be read.
UiTile {
    id: root
    objectName: "ProdTileDetails"

    property string detailImageSource: ""
    property string detailText: ""

    readonly property bool imageFailed: picture.status === Image.Error

    height: column.height + 2 * margins

    Column {
        id: column
        width: parent.width
        spacing: root.spacing

        UiLabelPanelTitle {
            objectName: "detailText"
            width: parent.width
            visible: root.detailText !== ""
            text: root.detailText
        }

        Item {
            objectName: "detailPictureArea"
            width: parent.width
            height: width
            visible: root.detailImageSource !== ""

            Image {
                id: picture
                objectName: "detailPicture"
                anchors.fill: parent
                source: MediaSource.imageUrl(root.detailImageSource)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                visible: status !== Image.Error
            }

            UiLabel {
                objectName: "detailImageError"
                anchors.fill: parent
                visible: root.imageFailed
                isError: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                text: "Unavailable image: " + root.detailImageSource
            }
        }
    }
}
