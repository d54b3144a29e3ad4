import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The entries of a folder, each with its icon and name (the list items
// give "icon" and "name"). A tap selects one row; with multiSelection a
// long press, or a tap while rows are selected, adds or removes a row.
// A double click opens the row.
ListView {
    id: root

    property bool readOnly: false
    property real margin: 0
    property bool multiSelection: false
    property var selectedIndexes: []

    signal doubleClickedOnIndex(int index)
    signal singleClickedOnIndex(int index)
    signal selectionChanged(var selectedIndexes)

    function setSingleSelection(index) {
        var inRange = index >= 0 && index < count
        selectedIndexes = inRange ? [index] : []
        currentIndex = inRange ? index : -1
        selectionChanged(selectedIndexes)
    }
    function clearSelection() {
        selectedIndexes = []
        currentIndex = -1
        selectionChanged(selectedIndexes)
    }
    function isSelected(index) {
        return selectedIndexes.indexOf(index) >= 0
    }
    function toggleSelection(index) {
        if (index < 0 || index >= count)
            return
        var rows = selectedIndexes.slice()
        var at = rows.indexOf(index)
        if (at >= 0)
            rows.splice(at, 1)
        else
            rows.push(index)
        selectedIndexes = rows
        selectionChanged(rows)
    }
    function selectRange(fromIndex, toIndex) {
        var first = Math.max(0, Math.min(fromIndex, toIndex))
        var last = Math.min(count - 1, Math.max(fromIndex, toIndex))
        var rows = []
        for (var row = first; row <= last; ++row)
            rows.push(row)
        selectedIndexes = rows
        selectionChanged(rows)
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    highlightRangeMode: ListView.ApplyRange
    preferredHighlightBegin: height / 3
    preferredHighlightEnd: 2 * height / 3
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
        width: Math.max(10, root.width / 100)
    }

    QtObject {
        id: d
        property int lastClickedIndex: -1
        property bool longPressActive: false
        readonly property int longPressThreshold: 800

        // The selection rule of a tap or a long press on a row.
        function press(row, isLong) {
            d.lastClickedIndex = row
            if (!root.multiSelection)
                root.setSingleSelection(row)
            else if (isLong || root.selectedIndexes.length > 0)
                root.toggleSelection(row)
            else
                root.setSingleSelection(row)
        }
    }

    // A tap beside the rows drops a single selection, never a multiple one.
    MouseArea {
        objectName: "filesListEmptyArea"
        parent: root
        anchors.fill: parent
        z: -1
        enabled: !root.readOnly
        onClicked: {
            if (root.selectedIndexes.length <= 1)
                root.clearSelection()
        }
    }

    delegate: Item {
        id: row
        objectName: "fileRow_" + modelData.name
        readonly property bool selected: root.isSelected(index)

        width: root.width
        height: Style.btBigSize

        Rectangle {
            anchors.fill: parent
            color: root.currentIndex === index ? Style.paletteColorNavyBlue : "transparent"
            opacity: 0.25
        }
        UiGlyph {
            id: icon
            x: root.margin
            anchors.verticalCenter: parent.verticalCenter
            height: row.height - 2 * root.margin
            width: height
            name: modelData.icon
        }
        UiLabel {
            anchors.left: icon.right
            anchors.leftMargin: Style.baseWidth
            anchors.right: dot.left
            anchors.verticalCenter: parent.verticalCenter
            text: modelData.name
            elide: Text.ElideRight
            fontSizeMode: Text.Fit
        }
        Rectangle {
            id: dot
            objectName: "selectedDot"
            anchors.right: parent.right
            anchors.rightMargin: root.margin + Style.baseWidth
            anchors.verticalCenter: parent.verticalCenter
            width: root.multiSelection ? row.height / 4 : 0
            height: width
            radius: width / 2
            visible: root.multiSelection && row.selected
            color: Style.paletteColorNavyBlue
        }

        MouseArea {
            anchors.fill: parent
            enabled: !root.readOnly
            acceptedButtons: Qt.LeftButton
            property bool doubleClicked: false
            onPressed: {
                doubleClicked = false
                d.longPressActive = false
                longPress.restart()
            }
            onReleased: {
                if (!longPress.running || doubleClicked) {
                    longPress.stop()
                    return
                }
                longPress.stop()
                d.press(index, false)
                root.singleClickedOnIndex(index)
            }
            onCanceled: longPress.stop()
            onDoubleClicked: {
                longPress.stop()
                doubleClicked = true
                root.doubleClickedOnIndex(index)
            }
            Timer {
                id: longPress
                interval: d.longPressThreshold
                onTriggered: {
                    d.longPressActive = true
                    d.press(index, true)
                }
            }
        }
    }
}
