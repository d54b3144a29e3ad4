import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The right panel of a label print step: the picture of the label as the
// label printer last built it. Each new build replaces it, read again
// from the file and never from a cache.
UiTile {
    id: root

    readonly property string imageSource: d.source
    readonly property alias image: labelImage

    QtObject {
        id: d
        property string source: typeof sequence !== "undefined" && sequence ? sequence.getPrintLabelSrc() : ""
    }

    Connections {
        target: typeof sequence === "undefined" ? null : sequence
        ignoreUnknownSignals: true
        function onSigLabelPrinterGenerated(src) {
            // The file keeps its name from build to build: clear the
            // source first so that the picture is read again.
            d.source = ""
            d.source = src
        }
    }

    UiLabelPanelTitle {
        id: title
        objectName: "labelPreviewTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        //% "Preview"
        text: qsTrId("LabelPreview_Preview")
    }

    Image {
        id: labelImage
        objectName: "labelPreviewImage"
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Style.defMargin
        cache: false
        asynchronous: false
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(1181, 590)
        source: d.source
    }
}
