import QtQuick 2.15
import QtQuick.Controls 2.15

// A scrolling tree over a one-column item model whose rows hold the value
// to show: the top level of rows, their nested levels built on demand, and
// the highlight of the selected row. Taps ask for editing through
// model.editIndex(): a tap on a row without children in an ordinary list,
// a double tap on a top-level row of a channels list.
Flickable {
    id: root

    enum Handle {
        Triangle,
        TriangleSmall,
        TriangleOutline,
        TriangleSmallOutline,
        Chevron,
        Arrow
    }

    property var model: null
    readonly property alias currentIndex: tree.selectedIndex
    readonly property alias currentItem: tree.currentItem
    property var currentData: undefined
    // Given to the top level only: its rows ask for editing on a double tap.
    property bool isChannelsList: false

    property Component handle: null
    property Component contentItem: null
    property Component highlight: Rectangle {
        color: root.selectedColor
    }

    property bool selectionEnabled: false
    property bool hoverEnabled: false

    property color color: "black"
    property color handleColor: color
    property color hoverColor: "lightgray"
    property color selectedColor: "silver"
    property color selectedItemColor: color

    property real rowHeight: 24
    property real rowPadding: 30
    property real rowSpacing: 6

    property font font
    property FontMetrics fontMetrics: FontMetrics {
        font: root.font
    }
    property int handleStyle: TreeView.Handle.Triangle

    // The indicator character of a handle style.
    function handleText(style) {
        switch (style) {
        case TreeView.Handle.TriangleSmall: return "►"
        case TreeView.Handle.TriangleOutline: return "▷"
        case TreeView.Handle.TriangleSmallOutline: return "⊳"
        case TreeView.Handle.Chevron: return "❱"
        case TreeView.Handle.Arrow: return "➤"
        default: return "▶"
        }
    }

    implicitWidth: 400
    implicitHeight: 400
    clip: true
    contentHeight: tree.height
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Component.onCompleted: font.pixelSize = 20

    onCurrentIndexChanged: {
        if (root.model && root.currentIndex && root.currentIndex.valid)
            root.currentData = root.model.data(root.currentIndex)
    }

    Loader {
        id: highlightLoader
        objectName: "treeHighlight"
        width: root.width
        height: root.rowHeight
        z: -1
        // Read again whenever the rows move (a level opens or closes).
        y: tree.currentItem ? (tree.height, tree.currentItem.mapToItem(tree, 0, 0).y) : 0
        visible: root.selectionEnabled && tree.currentItem !== null
        sourceComponent: root.highlight
    }

    TreeViewItem {
        id: tree
        objectName: "treeTopLevel"
        width: root.width

        model: root.model
        parentIndex: root.model ? root.model.rootIndex() : undefined
        childCount: root.model ? root.model.rowCount(parentIndex) : 0
        isChannelsList: root.isChannelsList

        itemLeftPadding: 0
        color: root.color
        handleColor: root.handleColor
        hoverColor: root.hoverColor
        selectedColor: root.selectedColor
        selectedItemColor: root.selectedItemColor
        defaultIndicator: root.handleText(root.handleStyle)
        z: 1

        Connections {
            target: root.model
            ignoreUnknownSignals: true
            function onLayoutChanged() {
                tree.childCount = root.model ? root.model.rowCount(tree.parentIndex) : 0
            }
        }
    }

    Binding { target: tree; property: "handle"; value: root.handle; when: root.handle !== null }
    Binding { target: tree; property: "contentItem"; value: root.contentItem; when: root.contentItem !== null }
    Binding { target: tree; property: "selectionEnabled"; value: root.selectionEnabled }
    Binding { target: tree; property: "hoverEnabled"; value: root.hoverEnabled }
    Binding { target: tree; property: "rowHeight"; value: root.rowHeight }
    Binding { target: tree; property: "rowPadding"; value: root.rowPadding }
    Binding { target: tree; property: "rowSpacing"; value: root.rowSpacing }
    Binding { target: tree; property: "fontMetrics"; value: root.fontMetrics }
    Binding { target: tree; property: "font"; value: root.font }
}
