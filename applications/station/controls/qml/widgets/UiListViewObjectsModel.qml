import QtQuick 2.15
import QtQuick.Controls 2.15
import "column_widths.js" as ColumnWidths

// A list of several columns in a field frame, under an optional header.
// The column widths are given in a small language (see column_widths.js)
// and computed again a moment after their inputs change; the rows are the
// owner's delegates, which read realColumnsWidthModel and the alignment
// lists. A click selects a row, a double click or Enter picks it, Up and
// Down move the current row.
FocusScope {
    id: root

    property var model: null
    property int currentIndex: -1
    readonly property Item currentItem: list.currentItem
    readonly property int count: list.count
    property Component itemDelegate: defaultDelegate
    property bool selectFirstOnFocus: false
    property var headerModel: []
    property int columnsNumber: headerModel && headerModel.length > 0 ? headerModel.length : 1
    property real columnSpacing: Style.baseWidth / 2
    property var columnWidthModel: []
    property var headerAlignmentModel: []
    property var itemsAlignmentModel: []
    // The pause that gathers a burst of changes into one computation.
    property int layoutDelay: 50
    // What the list says while it has no row, so that an empty list reads
    // as empty rather than as not yet loaded.
    //% "The list is empty"
    property string placeholderText: qsTrId("UiListView_The_list_is_empty")

    readonly property var realColumnsWidthModel: d.widths
    readonly property var realHeaderAlignmentModel: d.headerAlignments
    readonly property var realItemsAlignmentModel: d.itemsAlignments
    // The width the columns share: the list's, less the spacing between them.
    readonly property real listWidth: list.width
    readonly property real contentMinHeight: (header.visible ? header.height : 0)
                                             + Style.list.itemHeight + 2 * frame.borderMargin
    readonly property alias listView: list

    signal singleClickedOnIndex(int index)
    signal doubleClickedOnIndex(int index)
    signal enterKeyPressedOnIndex(int index)
    signal sigItemLoaded()

    function positionViewAtBeginning() { list.positionViewAtBeginning() }
    function positionViewAtEnd() { list.positionViewAtEnd() }
    // Computes the columns now, without waiting for the pause.
    function forceLayout() {
        layoutTimer.stop()
        d.compute()
        list.forceLayout()
    }

    implicitWidth: Style.list.implicitWidth
    implicitHeight: Style.list.implicitHeight * 4

    onCurrentIndexChanged: list.currentIndex = currentIndex
    onModelChanged: d.attachModel()
    onColumnWidthModelChanged: layoutTimer.restart()
    onHeaderModelChanged: layoutTimer.restart()
    onHeaderAlignmentModelChanged: layoutTimer.restart()
    onItemsAlignmentModelChanged: layoutTimer.restart()
    onColumnsNumberChanged: layoutTimer.restart()
    onColumnSpacingChanged: layoutTimer.restart()
    onListWidthChanged: layoutTimer.restart()
    Component.onCompleted: {
        d.attachModel()
        d.compute()
    }

    onActiveFocusChanged: {
        if (!activeFocus)
            return
        list.forceActiveFocus()
        if (selectFirstOnFocus && !d.focusFromClick && currentIndex < 0 && count > 0)
            currentIndex = 0
        d.focusFromClick = false
    }

    QtObject {
        id: d

        property var widths: []
        property var headerAlignments: []
        property var itemsAlignments: []
        property string digest: ""
        property bool focusFromClick: false
        property bool attachingModel: false

        // A new model keeps the current row when the row is still there,
        // else nothing is current; the view alone would make its first row
        // current.
        function attachModel() {
            var kept = root.currentIndex
            attachingModel = true
            list.model = root.model
            attachingModel = false
            var current = kept >= 0 && kept < list.count ? kept : -1
            if (current !== root.currentIndex)
                root.currentIndex = current
            list.currentIndex = current
        }

        function log(line) {
            if (typeof application !== "undefined" && application)
                application.log(line)
        }

        function compute() {
            var newDigest = ColumnWidths.digest(root.columnWidthModel, root.headerAlignmentModel,
                                                root.itemsAlignmentModel, root.columnsNumber,
                                                root.listWidth, root.columnSpacing)
            if (newDigest === digest)
                return
            digest = newDigest
            var result = ColumnWidths.compute(root.columnWidthModel, root.columnsNumber,
                                              root.listWidth, root.columnSpacing)
            if (result.error !== "")
                log(result.error)
            widths = result.widths
            headerAlignments = ColumnWidths.alignments(root.headerAlignmentModel, root.columnsNumber,
                                                       Style.list.headerAlignment)
            itemsAlignments = ColumnWidths.alignments(root.itemsAlignmentModel, root.columnsNumber,
                                                      Style.list.itemAlignment)
        }

        function rowTexts(modelData) {
            if (Array.isArray(modelData))
                return modelData
            if (modelData === undefined || modelData === null)
                return [""]
            return [modelData]
        }
    }

    Timer {
        id: layoutTimer
        interval: root.layoutDelay
        onTriggered: d.compute()
    }

    Component {
        id: defaultDelegate
        UiListViewItemBackground {
            width: ListView.view ? ListView.view.width : 0
            listIndex: index
            currentIndex: root.currentIndex
            spacing: root.columnSpacing
            columnWidthModel: root.realColumnsWidthModel
            alignmentModel: root.realItemsAlignmentModel
            model: d.rowTexts(modelData)
        }
    }

    UiFieldBackground {
        id: frame
        anchors.fill: parent
        focused: root.activeFocus
    }

    UiListViewHeaderBackground {
        id: header
        objectName: "listHeader"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: frame.borderMargin
        visible: root.headerModel && root.headerModel.length > 0
        height: visible ? Style.list.headerHeight : 0
        model: root.headerModel
        spacing: root.columnSpacing
        columnWidthModel: root.realColumnsWidthModel
        alignmentModel: root.realHeaderAlignmentModel
    }

    Text {
        objectName: "listPlaceholder"
        anchors.centerIn: list
        width: list.width - 4 * Style.baseWidth
        visible: list.count === 0 && text !== ""
        text: root.placeholderText
        font: Style.list.fontItem
        color: Style.list.itemTextColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    ListView {
        id: list
        objectName: "listView"
        anchors.top: header.visible ? header.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: frame.borderMargin
        anchors.topMargin: header.visible ? 0 : frame.borderMargin
        anchors.rightMargin: frame.borderMargin + (scrollBar.visible ? scrollBar.width : 0)
        clip: true
        focus: true
        delegate: root.itemDelegate
        currentIndex: -1
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        onCountChanged: root.sigItemLoaded()
        // Rows inserted or removed around the current row move it: the
        // current row follows its row. The view never chooses a row by
        // itself when none is current (it would take the first row that
        // arrives).
        onCurrentIndexChanged: {
            if (currentIndex === root.currentIndex || d.attachingModel)
                return
            if (root.currentIndex < 0)
                currentIndex = -1
            else
                root.currentIndex = currentIndex
        }

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            objectName: "scrollBar"
            parent: list.parent
            anchors.top: list.top
            anchors.bottom: list.bottom
            anchors.left: list.right
            width: Math.max(10, root.width / 100)
            policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            visible: list.contentHeight > list.height
        }

        Keys.onPressed: {
            switch (event.key) {
            case Qt.Key_Up:
                event.accepted = true
                if (list.count > 0)
                    root.currentIndex = Math.max(0, root.currentIndex - 1)
                break
            case Qt.Key_Down:
                event.accepted = true
                if (root.currentIndex < list.count - 1)
                    root.currentIndex = root.currentIndex + 1
                break
            case Qt.Key_Enter:
            case Qt.Key_Return:
                event.accepted = true
                root.enterKeyPressedOnIndex(root.currentIndex)
                break
            }
        }

        // Lies under the rows, which take no press of their own, so that a
        // click anywhere on a row selects it.
        MouseArea {
            id: rowsArea
            objectName: "rowsArea"
            x: 0
            y: list.originY
            z: -1
            width: list.width
            height: Math.max(list.contentHeight, list.height)

            function rowAt(mouse) {
                return list.indexAt(mouse.x + x, mouse.y + y)
            }

            onPressed: {
                if (!root.activeFocus) {
                    d.focusFromClick = true
                    root.forceActiveFocus()
                }
            }
            onClicked: {
                var row = rowAt(mouse)
                if (row < 0)
                    return
                root.currentIndex = row
                root.singleClickedOnIndex(row)
            }
            onDoubleClicked: {
                var row = rowAt(mouse)
                if (row < 0)
                    return
                root.currentIndex = row
                root.doubleClickedOnIndex(row)
            }
        }
    }
}
