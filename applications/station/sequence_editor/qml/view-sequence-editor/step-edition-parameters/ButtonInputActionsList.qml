import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../action-creation-popup"

// The buttons of a button input step, one per choice the operator has.
// Every addition, edition and deletion is reported by sigSaveActions(); the
// form then stores getActionsModel().
UiTile {
    id: root

    property var currentNode: null
    readonly property var buttonsList: d.buttons
    readonly property int selectedRow: list.currentIndex
    readonly property alias buttonPopup: popup

    signal sigSaveActions()

    function initActionsModel(buttons) {
        d.buttons = Array.isArray(buttons) ? buttons.slice() : []
        list.currentIndex = -1
    }

    function getActionsModel() {
        return d.buttons.slice()
    }

    QtObject {
        id: d

        property var buttons: []
        property int editedRow: -1

        function edit(row) {
            if (row < 0 || row >= buttons.length)
                return
            editedRow = row
            popup.editAction(buttons[row])
        }

        function remove() {
            var row = list.currentIndex
            if (row < 0 || row >= buttons.length)
                return
            var copy = buttons.slice()
            copy.splice(row, 1)
            buttons = copy
            list.currentIndex = -1
            root.sigSaveActions()
        }

        function store(uuid, name, isEdition) {
            var record = { "buttonText": name, "label": name, "id": uuid }
            var copy = buttons.slice()
            if (isEdition && editedRow >= 0 && editedRow < copy.length)
                copy[editedRow] = record
            else
                copy.push(record)
            buttons = copy
            root.sigSaveActions()
        }
    }

    UiLabelPanelTitle {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: toolbar.left
        anchors.margins: root.margins
        //% "Buttons"
        text: qsTrId("ButtonInputActionsList_Buttons")
    }

    Row {
        id: toolbar
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: root.margins
        spacing: Style.baseWidth

        UiIconButton {
            objectName: "addButtonButton"
            iconName: "icon-plus"
            toolTip: qsTrId("_Add")
            onClicked: {
                d.editedRow = -1
                popup.addAction()
            }
        }
        UiIconButton {
            objectName: "editButtonButton"
            iconName: "icon-edit"
            toolTip: qsTrId("_Edit")
            enabled: list.currentIndex >= 0
            onClicked: d.edit(list.currentIndex)
        }
        UiIconButton {
            objectName: "deleteButtonButton"
            iconName: "icon-trash"
            toolTip: qsTrId("_Delete")
            enabled: list.currentIndex >= 0
            onClicked: d.remove()
        }
    }

    UiListViewObjectsModel {
        id: list
        objectName: "buttonsList"
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.margins
        model: d.buttons
        //% "Button text"
        headerModel: [qsTrId("ButtonInputActionsList_Button_text")]
        itemDelegate: UiListViewItemBackground {
            objectName: "buttonRow_" + index
            width: ListView.view ? ListView.view.width : 0
            listIndex: index
            currentIndex: list.currentIndex
            spacing: list.columnSpacing
            columnWidthModel: list.realColumnsWidthModel
            alignmentModel: list.realItemsAlignmentModel
            model: [String(modelData.buttonText)]
        }
        onDoubleClickedOnIndex: d.edit(index)
        onEnterKeyPressedOnIndex: d.edit(index)
    }

    ButtonInputActionPopup {
        id: popup
        objectName: "buttonInputActionPopup"
        model: d.buttons
        onSigEditionDone: d.store(uuid, name, isEdition)
    }
}
