import QtQuick 2.15

// One level of a TreeView: childCount rows under parentIndex, each with its
// handle and its content, and below each expanded row a nested level of
// the same kind. The selected index and item are shared by every level.
Item {
    id: root

    property var model: null
    property var parentIndex: undefined
    property int childCount: 0
    // Only the top level of a channels list asks for editing on a double tap.
    property bool isChannelsList: false

    property real itemLeftPadding: 0
    property real rowHeight: 24
    property real rowPadding: 30
    property real rowSpacing: 6

    property color color: "black"
    property color handleColor: color
    property color hoverColor: "lightgray"
    property color selectedColor: "silver"
    property color selectedItemColor: color
    property string defaultIndicator: "▶"
    property FontMetrics fontMetrics: FontMetrics {
        font.pixelSize: 20
    }
    property font font: fontMetrics.font

    property bool selectionEnabled: false
    property bool hoverEnabled: false

    // The selection and the hover, one object shared by every level of the tree.
    property QtObject shared: QtObject {
        property Item currentItem: null
        property var selectedIndex: undefined
        property var hoveredIndex: undefined
    }
    readonly property Item currentItem: shared.currentItem
    readonly property var selectedIndex: shared.selectedIndex
    readonly property var hoveredIndex: shared.hoveredIndex

    property Component handle: Rectangle {
        id: handleBox
        readonly property var row: parent ? parent.currentRow : null
        width: 20
        height: 20
        color: "transparent"
        opacity: row && row.hasChildren ? 1 : 0
        Text {
            anchors.centerIn: parent
            text: root.defaultIndicator
            font.pixelSize: 14
            color: handleBox.row && handleBox.row.isSelectedIndex ? root.selectedItemColor : root.handleColor
            rotation: handleBox.row && handleBox.row.expanded ? 90 : 0
        }
    }
    property Component contentItem: Text {
        readonly property var row: parent ? parent.currentRow : null
        verticalAlignment: Text.AlignVCenter
        color: row && row.isSelectedIndex ? root.selectedItemColor : root.color
        font: root.font
        text: row && row.currentData !== undefined ? String(row.currentData) : ""
    }

    function sameIndex(a, b) {
        return a !== undefined && a !== null && b !== undefined && b !== null && a.valid && b.valid
               && a.row === b.row && a.internalId === b.internalId
    }

    width: parent ? parent.width : 0
    height: rows.height

    Column {
        id: rows
        width: root.width

        Repeater {
            model: root.childCount

            delegate: Column {
                id: rowColumn
                objectName: "treeRow"
                width: root.width

                readonly property var currentIndex: root.model ? root.model.index(index, 0, root.parentIndex) : undefined
                property var currentData: root.model && currentIndex ? root.model.data(currentIndex) : undefined
                property int itemChildCount: root.model && currentIndex ? root.model.rowCount(currentIndex) : 0
                readonly property int depth: root.model && currentIndex ? root.model.depth(currentIndex) : 0
                readonly property bool hasChildren: itemChildCount > 0
                property bool expanded: false
                readonly property bool isSelectedIndex: root.selectionEnabled && root.sameIndex(currentIndex, root.selectedIndex)
                readonly property bool isHoveredIndex: root.hoverEnabled && root.sameIndex(currentIndex, root.hoveredIndex)
                readonly property var rowData: rowColumn

                function toggle() {
                    if (hasChildren)
                        expanded = !expanded
                    else if (!root.isChannelsList && root.model)
                        root.model.editIndex(currentIndex, root.parentIndex, currentData)
                }

                Connections {
                    target: root.model
                    ignoreUnknownSignals: true
                    function onLayoutChanged() {
                        rowColumn.itemChildCount = root.model ? root.model.rowCount(rowColumn.currentIndex) : 0
                    }
                    function onDataChanged(topLeft, bottomRight, roles) {
                        if (root.sameIndex(topLeft, rowColumn.currentIndex))
                            rowColumn.currentData = root.model.data(topLeft)
                    }
                }

                Item {
                    id: rowItem
                    objectName: "treeRowItem"
                    width: root.width
                    height: Math.max(root.rowHeight, rowContent.height)
                    readonly property var rowColumnRef: rowColumn

                    Rectangle {
                        objectName: "treeRowHover"
                        x: -rowColumn.depth * root.rowPadding
                        width: root.width - x
                        height: parent.height
                        color: root.hoverColor
                        visible: rowColumn.isHoveredIndex && !rowColumn.isSelectedIndex
                    }

                    MouseArea {
                        id: rowMouse
                        objectName: "treeRowMouse"
                        anchors.fill: parent
                        hoverEnabled: root.hoverEnabled
                        onClicked: {
                            rowColumn.toggle()
                            root.shared.currentItem = rowItem
                            root.shared.selectedIndex = rowColumn.currentIndex
                        }
                        onDoubleClicked: {
                            if (root.isChannelsList && root.model)
                                root.model.editIndex(rowColumn.currentIndex, root.parentIndex, rowColumn.currentData)
                        }
                        onEntered: root.shared.hoveredIndex = rowColumn.currentIndex
                        onExited: {
                            if (root.sameIndex(root.shared.hoveredIndex, rowColumn.currentIndex))
                                root.shared.hoveredIndex = undefined
                        }
                    }

                    Row {
                        id: rowContent
                        x: root.itemLeftPadding
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: root.rowSpacing

                        Loader {
                            id: handleLoader
                            objectName: "treeRowHandle"
                            readonly property var currentRow: rowColumn
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: root.handle
                            MouseArea {
                                anchors.fill: parent
                                onClicked: rowColumn.toggle()
                            }
                        }
                        Loader {
                            objectName: "treeRowContent"
                            readonly property var currentRow: rowColumn
                            width: root.width - root.itemLeftPadding - handleLoader.width - root.rowSpacing
                            height: root.rowHeight
                            sourceComponent: root.contentItem
                        }
                    }
                }

                Loader {
                    id: childrenLoader
                    objectName: "treeChildren"
                    width: root.width
                    visible: rowColumn.expanded
                    active: rowColumn.expanded || status === Loader.Ready
                    height: visible && item ? item.height : 0
                    source: "TreeViewItem.qml"
                    onLoaded: {
                        item.itemLeftPadding = Qt.binding(function() { return root.itemLeftPadding + root.rowPadding })
                        item.model = Qt.binding(function() { return root.model })
                        item.parentIndex = Qt.binding(function() { return rowColumn.currentIndex })
                        item.childCount = Qt.binding(function() { return rowColumn.itemChildCount })
                        item.handle = Qt.binding(function() { return root.handle })
                        item.contentItem = Qt.binding(function() { return root.contentItem })
                        item.color = Qt.binding(function() { return root.color })
                        item.handleColor = Qt.binding(function() { return root.handleColor })
                        item.hoverColor = Qt.binding(function() { return root.hoverColor })
                        item.selectedColor = Qt.binding(function() { return root.selectedColor })
                        item.selectedItemColor = Qt.binding(function() { return root.selectedItemColor })
                        item.defaultIndicator = Qt.binding(function() { return root.defaultIndicator })
                        item.selectionEnabled = Qt.binding(function() { return root.selectionEnabled })
                        item.hoverEnabled = Qt.binding(function() { return root.hoverEnabled })
                        item.rowHeight = Qt.binding(function() { return root.rowHeight })
                        item.rowPadding = Qt.binding(function() { return root.rowPadding })
                        item.rowSpacing = Qt.binding(function() { return root.rowSpacing })
                        item.font = Qt.binding(function() { return root.font })
                        item.shared = root.shared
                    }
                }
            }
        }
    }
}
