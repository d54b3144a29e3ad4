import QtQuick 2.15
import QtGraphicalEffects 1.15
import App 1.0
import "../widgets"
import "PdfSegment.js" as PdfSegment

// Shows one page of a PDF file at a time, fitted into the item with its
// aspect ratio kept, over a drop shadow, with a navigation row at the top
// right when there is more than one page to see.
//
// `segment` limits the pages shown ("3-1, 5, 2": pages counted from 1,
// see PdfSegment.js); navigation stays among them. `pageNumber` and
// goToPage() count pages from 1, as the operator reads them.
//
// With autoHideButtons the navigation row fades out buttonsHideDelay ms
// after the last touch on the viewer and comes back with the next one.
Item {
    id: root

    property string source: ""
    property string segment: ""
    property bool showButtons: true
    property bool autoHideButtons: true
    property int buttonsHideDelay: 5000
    property bool showFilename: false
    property bool limitToSegment: true
    property real buttonsHeight: 6 * Style.baseHeight

    readonly property bool error: document.errorCode !== 0
    readonly property string errorMessage: document.errorMessage
    readonly property bool loaded: document.status === DPdfDocument.CePdsReady
    // The file, which may lie on a share, is read on a worker: the page comes once it is read.
    readonly property bool loading: document.isLoading
    readonly property bool empty: !loaded || document.visiblePageCount === 0
    readonly property real paintedWidth: pageImage.paintedWidth
    readonly property real paintedHeight: pageImage.paintedHeight
    readonly property int pageNumber: loaded ? document.pageNumber + 1 : 0
    readonly property int pageCount: document.pageCount
    readonly property int visiblePageCount: document.visiblePageCount
    readonly property bool isFirstPage: document.isFirstPage
    readonly property bool isLastPage: document.isLastPage
    readonly property bool buttonsShown: navigationRow.visible && navigationRow.opacity > 0
    // The zero-based page indexes given to the document.
    readonly property var segmentPages: document.segment

    signal paintedGeometryChanged()

    function goToPage(number) { document.setPageNumber(number - 1) }
    function goToFirst() { document.goToFirstPage() }
    function goToPrevious() { document.goToPreviousPage() }
    function goToNext() { document.goToNextPage() }
    function goToLast() { document.goToLastPage() }
    function savePageToImage() { return document.saveToImage() }
    function resetError() { document.reset() }

    implicitWidth: 800
    implicitHeight: 600

    onSourceChanged: d.reload()
    onSegmentChanged: d.applySegment()
    onLimitToSegmentChanged: d.applySegment()
    Component.onCompleted: {
        d.completed = true
        d.applySegment()
        d.reload()
    }

    QtObject {
        id: d

        property bool completed: false
        property bool buttonsAwake: true

        function reload() {
            if (!completed)
                return
            document.close()
            if (root.source !== "")
                document.loadLater(root.source)
            wakeButtons()
        }

        function applySegment() {
            if (!completed)
                return
            // Without the limit the segment text does not change what is
            // shown: the page the user went to stays (the editor stores the
            // page shown as the segment while the user pages).
            if (!root.limitToSegment && document.segment.length === 0)
                return
            document.segment = root.limitToSegment ? PdfSegment.parse(root.segment) : []
            document.goToFirstPage()
        }

        function wakeButtons() {
            buttonsAwake = true
            if (root.autoHideButtons)
                hideTimer.restart()
        }

        readonly property real pageRatio: document.pageSize.height > 0
                                          ? document.pageSize.width / document.pageSize.height : 0
        readonly property real availableWidth: Math.max(0, root.width - Style.baseWidth)
        readonly property real availableHeight: Math.max(0, root.height - Style.baseHeight)
        readonly property bool widthBound: pageRatio > 0 && availableHeight > 0
                                           && availableWidth / availableHeight < pageRatio
    }

    DPdfDocument {
        id: document
    }

    Timer {
        id: hideTimer
        interval: root.buttonsHideDelay
        onTriggered: d.buttonsAwake = false
    }

    onAutoHideButtonsChanged: {
        if (autoHideButtons)
            d.wakeButtons()
        else
            hideTimer.stop()
    }

    // Any touch on the viewer brings the navigation row back.
    MouseArea {
        anchors.fill: parent
        propagateComposedEvents: true
        onPressed: {
            d.wakeButtons()
            mouse.accepted = false
        }
    }

    DropShadow {
        anchors.fill: pageArea
        source: pageArea
        visible: pageArea.visible
        horizontalOffset: Style.baseWidth / 4
        verticalOffset: Style.baseHeight / 4
        radius: 3
        samples: 7
        color: Style.shadowColor
    }

    Rectangle {
        id: pageArea
        objectName: "pageArea"
        anchors.centerIn: parent
        width: d.pageRatio > 0 ? (d.widthBound ? d.availableWidth : d.availableHeight * d.pageRatio) : 0
        height: d.pageRatio > 0 ? (d.widthBound ? d.availableWidth / d.pageRatio : d.availableHeight) : 0
        // A segment of which the document has no page shows its error alone,
        // not the page that was selected before it.
        visible: !root.empty && width > 0
        color: "white"

        DPdfImage {
            id: pageImage
            objectName: "pageImage"
            anchors.fill: parent
            anchors.margins: Style.baseHeight
            smooth: true
            image: document.page
            onPaintedGeometryChanged: root.paintedGeometryChanged()
        }
    }

    Row {
        id: navigationRow
        objectName: "navigationRow"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Style.baseHeight
        height: root.buttonsHeight
        spacing: Style.baseWidth
        visible: root.loaded && root.visiblePageCount > 1 && root.showButtons
        opacity: !root.autoHideButtons || d.buttonsAwake ? 1 : 0
        enabled: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: Style.animationDuration }
        }

        UiIconButton {
            objectName: "firstPageButton"
            width: height
            height: parent.height
            iconName: "icon-to-start-alt"
            //% "First page"
            toolTip: qsTrId("PdfRender_Go_to_first_page")
            enabled: !root.isFirstPage
            onClicked: { d.wakeButtons(); root.goToFirst() }
        }
        UiIconButton {
            objectName: "previousPageButton"
            width: height
            height: parent.height
            iconName: "icon-to-start"
            //% "Previous page"
            toolTip: qsTrId("PdfRender_Go_to_previous_page")
            enabled: !root.isFirstPage
            onClicked: { d.wakeButtons(); root.goToPrevious() }
        }
        Text {
            objectName: "pageNumberText"
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: root.pageNumber + " / " + root.pageCount
            font: Style.fontH3
            color: Style.foregroundColor
        }
        UiIconButton {
            objectName: "nextPageButton"
            width: height
            height: parent.height
            iconName: "icon-to-end"
            //% "Next page"
            toolTip: qsTrId("PdfRender_Go_to_next_page")
            enabled: !root.isLastPage
            onClicked: { d.wakeButtons(); root.goToNext() }
        }
        UiIconButton {
            objectName: "lastPageButton"
            width: height
            height: parent.height
            iconName: "icon-to-end-alt"
            //% "Last page"
            toolTip: qsTrId("PdfRender_Go_to_last_page")
            enabled: !root.isLastPage
            onClicked: { d.wakeButtons(); root.goToLast() }
        }
    }

    Text {
        objectName: "loadingText"
        anchors.centerIn: parent
        width: parent.width - 2 * Style.baseWidth
        visible: root.loading
        //% "Opening the document…"
        text: qsTrId("PdfRender_Opening")
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: Style.fontH3
        color: Style.foregroundColor
    }

    Text {
        id: errorText
        objectName: "errorText"
        anchors.centerIn: parent
        width: parent.width - 2 * Style.baseWidth
        visible: root.error
        text: document.errorMessage
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: Style.fontH3
        color: Style.widgetInvalidBorderColor
    }

    Text {
        objectName: "fileNameText"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Style.baseHeight
        visible: root.showFilename
        text: root.source
        elide: Text.ElideMiddle
        horizontalAlignment: Text.AlignHCenter
        font: Style.fontH5
        color: Style.foregroundColor
    }
}
