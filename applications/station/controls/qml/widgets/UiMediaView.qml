import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import "../items"
import "../items/PdfSegment.js" as PdfSegment

// The content of one media of a step: an instruction text, a picture, a
// video or a PDF page. `targetsFrameItem` is the rectangle the picture or
// page is painted in, in this item's coordinates; target points are
// placed in percent of it (`targetsFrame` is an item of the same
// geometry, for the items that place themselves over a frame item).
UiTile {
    id: root
    objectName: "UiMediaView"

    property DGuiMedia media: null
    property bool editMediaSegment: false
    property bool editable: false
    // The row of the media in its back-end's list, passed on with refreshPdfItem().
    property int panelIndex: -1

    readonly property int mediaType: media ? media.type : MediaConstants.CeMtEmpty
    readonly property string sourceUrl: media ? media.srcUrl.toString() : ""
    readonly property bool isValid: {
        if (!media)
            return false
        switch (mediaType) {
        case MediaConstants.CeMtText: return media.text !== ""
        case MediaConstants.CeMtImage:
        case MediaConstants.CeMtVideo:
        case MediaConstants.CeMtPdfDoc: return sourceUrl !== ""
        }
        return false
    }
    readonly property var targetsFrameItem: ({ x: targetsFrame.x, y: targetsFrame.y,
                                               width: targetsFrame.width, height: targetsFrame.height })
    readonly property alias targetsFrame: targetsFrame
    readonly property alias contentItem: contentLoader.item

    signal loaded(bool doneOk)
    signal contentPainted(Item item)
    signal contentDestroyed()
    signal refreshPdfItem(Item pdfItem, int panelIndex)

    margins: 0
    clip: true
    color: mediaType === MediaConstants.CeMtText
           ? (media.darkMode ? Style.media.darkBackgroundColor : Style.media.lightBackgroundColor)
           : Style.backgroundColor

    // A video without a file has no content to fail: its failed load is told here.
    readonly property bool missingVideo: mediaType === MediaConstants.CeMtVideo && sourceUrl === ""
    onMissingVideoChanged: d.tellMissingVideo()
    Component.onCompleted: d.tellMissingVideo()

    // An edited source may be an external file: its reachability is told again.
    readonly property string mediaSource: media ? media.source : ""
    onMediaSourceChanged: if (editable && media) media.checkExternalMediaStatus()

    QtObject {
        id: d

        // Whether a content item is shown, so that its going is told once.
        property bool contentShown: false
        // Whether the missing video was told, so that it is told once.
        property bool missingVideoTold: false

        function tellMissingVideo() {
            if (!root.missingVideo) {
                missingVideoTold = false
            } else if (!missingVideoTold) {
                missingVideoTold = true
                root.loaded(false)
            }
        }

        // The local path of a media URL, as the PDF document opens it.
        function localPath(url) {
            if (url === "")
                return ""
            if (url.indexOf("file://") === 0)
                return decodeURIComponent(url.substring(7))
            return url
        }

        // The first page of a segment text, counted from 1; 1 without one.
        function firstPageOf(segment) {
            var pages = PdfSegment.parse(segment)
            return pages.length > 0 ? pages[0] + 1 : 1
        }

        readonly property bool productionOpened: typeof sequencer !== "undefined" && sequencer !== null
                                                 && sequencer.productionOpened === true
        readonly property rect paintedRect: contentLoader.item && contentLoader.item.paintedRect !== undefined
                                            ? contentLoader.item.paintedRect
                                            : Qt.rect(0, 0, contentLoader.width, contentLoader.height)
        onPaintedRectChanged: if (contentLoader.item) root.contentPainted(contentLoader.item)
    }

    Loader {
        id: contentLoader
        objectName: "mediaContentLoader"
        anchors.fill: parent
        sourceComponent: {
            switch (root.mediaType) {
            case MediaConstants.CeMtText: return textComponent
            case MediaConstants.CeMtImage: return imageComponent
            case MediaConstants.CeMtVideo: return root.missingVideo ? null : videoComponent
            case MediaConstants.CeMtPdfDoc: return pdfComponent
            }
            return null
        }
        onItemChanged: {
            if (d.contentShown)
                root.contentDestroyed()
            d.contentShown = item !== null
        }
        Component.onCompleted: d.contentShown = item !== null

        // A video that cannot be loaded (no multimedia module) is a failed load.
        onStatusChanged: if (status === Loader.Error) root.loaded(false)
    }

    // The painted picture or page; target points are placed on it.
    Item {
        id: targetsFrame
        objectName: "targetsFrame"
        x: contentLoader.x + d.paintedRect.x
        y: contentLoader.y + d.paintedRect.y
        width: d.paintedRect.width
        height: d.paintedRect.height
    }

    Component {
        id: textComponent

        Flickable {
            objectName: "mediaText"
            readonly property alias text: textEdit.text
            readonly property alias fontPixelSize: textEdit.font.pixelSize
            contentWidth: width
            contentHeight: textEdit.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            TextEdit {
                id: textEdit
                objectName: "mediaTextEdit"
                width: parent.width
                padding: Style.baseHeight
                readOnly: true
                selectByMouse: false
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: root.media ? root.media.text : ""
                color: root.media && root.media.darkMode ? Style.media.darkForegroundColor
                                                         : Style.media.lightForegroundColor
                font.family: Style.fontFamily
                font.pixelSize: {
                    var size = root.media ? root.media.textSize : MediaConstants.C_defTextSize
                    var pixels = root.media && root.media.isLegacyTextSize
                            ? Math.min(root.height * size / 100, 12 * Style.baseHeight)
                            : Math.min(size, 0.9 * root.height)
                    return Math.max(1, pixels)
                }
            }

            Component.onCompleted: root.loaded(true)
        }
    }

    Component {
        id: imageComponent

        Item {
            objectName: "mediaImage"
            readonly property alias image: picture
            readonly property rect paintedRect: Qt.rect((width - picture.paintedWidth) / 2,
                                                        (height - picture.paintedHeight) / 2,
                                                        picture.paintedWidth, picture.paintedHeight)

            Image {
                id: picture
                objectName: "mediaPicture"
                anchors.fill: parent
                source: root.media ? root.media.srcUrl : ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
                mipmap: true
                onStatusChanged: {
                    if (status === Image.Ready)
                        root.loaded(true)
                    else if (status === Image.Error)
                        root.loaded(false)
                }
                Component.onCompleted: if (source.toString() === "") root.loaded(false)
            }

            // An external picture tells where it comes from, outside production.
            Row {
                objectName: "externalMediaBadge"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: Style.baseHeight
                spacing: Style.baseWidth
                visible: root.media !== null && root.media.isExternalMedia && !d.productionOpened

                readonly property bool unavailable: root.media !== null && root.media.isNonAvailableExternalMedia
                readonly property color badgeColor: unavailable ? Style.paletteColorLightRed : Style.foregroundColor

                UiGlyph {
                    objectName: "externalMediaGlyph"
                    height: Style.btSmallSize / 2
                    name: parent.unavailable ? "icon-unlink" : "icon-chain"
                    color: parent.badgeColor
                }
                Text {
                    objectName: "externalMediaText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.unavailable
                          //% "External media unavailable"
                          ? qsTrId("MediaPanel_External_media_unavailable")
                          //% "External media"
                          : qsTrId("MediaPanel_External_media")
                    font: Style.fontH5
                    color: parent.badgeColor
                }
            }
        }
    }

    Component {
        id: videoComponent

        UiMediaVideo {
            objectName: "mediaVideo"
            source: root.media ? root.media.srcUrl : ""
            loopPlay: root.media ? root.media.loopPlay : false
            onLoaded: root.loaded(doneOk)
        }
    }

    Component {
        id: pdfComponent

        PdfRenderer {
            id: pdfRenderer
            objectName: "mediaPdf"
            readonly property rect paintedRect: Qt.rect((width - paintedWidth) / 2, (height - paintedHeight) / 2,
                                                        paintedWidth, paintedHeight)
            source: d.localPath(root.media ? root.media.srcUrl.toString() : "")
            segment: root.media ? root.media.segment : ""
            limitToSegment: !root.editMediaSegment
            showButtons: false
            autoHideButtons: false

            onLoadedChanged: {
                if (!loaded)
                    return
                if (root.editMediaSegment)
                    goToPage(d.firstPageOf(segment))
                root.loaded(true)
                root.refreshPdfItem(pdfRenderer, root.panelIndex)
            }
            // Back to choosing the segment: every page, from the segment's first.
            onLimitToSegmentChanged: if (!limitToSegment && loaded) goToPage(d.firstPageOf(segment))
            onErrorChanged: if (error) root.loaded(false)
            Component.onCompleted: if (source === "") root.loaded(false)
        }
    }
}
