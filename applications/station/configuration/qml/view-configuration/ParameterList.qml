import QtQuick 2.15
import Station.Controls 1.0

// One section of the selected element (channels, parameters or presets):
// a title bar with an optional edit button, and the section's tree. Each
// row shows its entry's key at the left and its value at the right. The
// list is hidden while its tree is empty.
Item {
    id: root

    property var model: null
    property string title: ""
    property bool editButton: false
    property bool isChannelsList: false
    readonly property alias treeView: tree

    signal sigEditButtonClicked()

    // Hidden at each layout change of an empty tree, shown again at the next one with rows.
    function followTree() {
        visible = model !== null && model !== undefined && !model.isEmpty
    }

    Component.onCompleted: followTree()
    onModelChanged: followTree()

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onLayoutChanged() { root.followTree() }
    }

    implicitHeight: titleBar.height + tree.contentHeight

    Rectangle {
        id: titleBar
        objectName: "parameterListTitleBar"
        width: parent.width
        height: 40
        radius: Style.baseHeight / 2
        color: Style.widgetBackgroundColorLighter

        UiLabel {
            objectName: "parameterListTitle"
            anchors.centerIn: parent
            text: root.title
        }
        UiIconButton {
            objectName: "parameterListEditButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            visible: root.editButton
            iconName: "icon-edit"
            toolTip: qsTrId("_Edit")
            onClicked: root.sigEditButtonClicked()
        }
    }

    TreeView {
        id: tree
        objectName: "parameterTree"
        anchors.top: titleBar.bottom
        width: parent.width
        height: contentHeight
        interactive: false
        model: root.model
        isChannelsList: root.isChannelsList
        selectionEnabled: true
        hoverEnabled: true
        handleStyle: TreeView.Handle.Chevron
        rowHeight: 40
        rowPadding: 30
        rowSpacing: 12
        color: Style.foregroundColor
        selectedColor: Style.widgetBackgroundColorLighter
        Component.onCompleted: font.pixelSize = 20

        contentItem: Item {
            id: rowContent
            readonly property var row: parent ? parent.currentRow : null
            readonly property var entry: row ? row.currentData : undefined

            Text {
                objectName: "parameterKey"
                anchors.left: parent.left
                anchors.right: valueText.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 20
                font.family: Style.fontFamily
                color: Style.foregroundColor
                text: rowContent.entry ? String(rowContent.entry.key) : ""
            }
            Text {
                id: valueText
                objectName: "parameterValue"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 20
                font.family: Style.fontFamily
                color: Style.foregroundColor
                text: rowContent.entry && rowContent.entry.value !== undefined ? String(rowContent.entry.value) : ""
            }
        }
    }
}
