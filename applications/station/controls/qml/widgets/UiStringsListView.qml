import QtQuick 2.15

// A titled list with its add, edit and delete buttons (and the owner's
// own) in the title row. Edit and delete need a current row.
FocusScope {
    id: root

    property string title: ""
    property bool hideHeadCommands: false
    property bool hideAddItem: false
    property bool hideEditItem: false
    property bool hideDeleteItem: false
    property bool canAddItem: true
    property bool canEditItem: true
    property bool canDeleteItem: true
    property bool showDefaultCommandButtons: true
    // Extra button components, shown after the default ones.
    property list<Component> customCommands
    property int nbRows: 5

    // The list's own properties.
    property alias model: list.model
    property alias currentIndex: list.currentIndex
    readonly property alias currentItem: list.currentItem
    readonly property alias count: list.count
    property alias itemDelegate: list.itemDelegate
    property alias selectFirstOnFocus: list.selectFirstOnFocus
    property alias columnsNumber: list.columnsNumber
    property alias columnSpacing: list.columnSpacing
    property alias columnWidthModel: list.columnWidthModel
    property alias headerModel: list.headerModel
    property alias headerAlignmentModel: list.headerAlignmentModel
    property alias itemsAlignmentModel: list.itemsAlignmentModel
    property alias layoutDelay: list.layoutDelay
    property alias placeholderText: list.placeholderText
    readonly property alias realColumnsWidthModel: list.realColumnsWidthModel
    readonly property alias realHeaderAlignmentModel: list.realHeaderAlignmentModel
    readonly property alias realItemsAlignmentModel: list.realItemsAlignmentModel
    readonly property alias listView: list

    readonly property real headHeight: headCommands.visible ? headCommands.height : 0
    readonly property real contentListHeight: (list.headerModel && list.headerModel.length > 0
                                               ? Style.list.headerHeight : 0)
                                              + nbRows * Style.list.itemHeight + 2 * Style.field.borderSizeSelected + 2
    readonly property real contentMinHeight: headHeight + list.contentMinHeight

    signal addItem()
    signal editItem(int index)
    signal deleteItem(int index)
    signal singleClickedOnIndex(int index)
    signal doubleClickedOnIndex(int index)
    signal enterKeyPressedOnIndex(int index)

    function positionViewAtBeginning() { list.positionViewAtBeginning() }
    function positionViewAtEnd() { list.positionViewAtEnd() }
    function forceLayout() { list.forceLayout() }

    implicitWidth: list.implicitWidth
    implicitHeight: headHeight + contentListHeight

    Item {
        id: headCommands
        objectName: "headCommands"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        visible: !root.hideHeadCommands
        height: visible ? Math.max(titleLabel.implicitHeight, Style.btSmallSize) + Style.baseHeight : 0

        Text {
            id: titleLabel
            objectName: "listTitle"
            anchors.left: parent.left
            anchors.right: commands.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            elide: Text.ElideRight
            font: Style.sectionLabel.fontText
            color: root.enabled ? Style.sectionLabel.color : Style.sectionLabel.colorDisabled
        }

        Row {
            id: commands
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Style.baseWidth

            UiIconButton {
                objectName: "addButton"
                width: Style.btSmallSize
                height: Style.btSmallSize
                visible: root.showDefaultCommandButtons && !root.hideAddItem
                enabled: root.canAddItem
                iconName: "icon-plus"
                toolTip: qsTrId("UiStringsListView_Add")
                onClicked: root.addItem()
            }
            UiIconButton {
                objectName: "editButton"
                width: Style.btSmallSize
                height: Style.btSmallSize
                visible: root.showDefaultCommandButtons && !root.hideEditItem
                enabled: root.canEditItem && list.currentIndex >= 0 && list.currentIndex < list.count
                iconName: "icon-edit"
                toolTip: qsTrId("UiStringsListView_Edit")
                onClicked: root.editItem(list.currentIndex)
            }
            UiIconButton {
                objectName: "deleteButton"
                width: Style.btSmallSize
                height: Style.btSmallSize
                visible: root.showDefaultCommandButtons && !root.hideDeleteItem
                enabled: root.canDeleteItem && list.currentIndex >= 0 && list.currentIndex < list.count
                iconName: "icon-trash"
                toolTip: qsTrId("UiStringsListView_Delete")
                onClicked: root.deleteItem(list.currentIndex)
            }
            Repeater {
                model: root.customCommands
                Loader {
                    objectName: "customCommand" + index
                    sourceComponent: modelData
                }
            }
        }
    }

    UiListViewObjectsModel {
        id: list
        objectName: "stringsList"
        anchors.top: headCommands.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        onSingleClickedOnIndex: root.singleClickedOnIndex(index)
        onDoubleClickedOnIndex: root.doubleClickedOnIndex(index)
        onEnterKeyPressedOnIndex: root.enterKeyPressedOnIndex(index)
    }
}
