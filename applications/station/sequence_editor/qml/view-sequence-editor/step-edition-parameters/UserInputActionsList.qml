import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../action-creation-popup"
import "user_input_rules.js" as Rules

// The alphanumeric conditions of a user input step and how they combine.
// Every addition, edition, deletion and change of the operator is reported
// by sigSaveActions(); the form then stores getActionsModel().
UiTile {
    id: root

    readonly property string andOperator: "AND"
    readonly property string orOperator: "OR"
    property string currentOperator: andOperator
    // The conditions in their order: {"id", "condition", "validator", "subString", "reg_string", "label"}.
    readonly property var conditionsList: d.conditions
    readonly property int selectedRow: list.currentIndex
    readonly property alias conditionPopup: popup

    signal sigSaveActions()

    // Shows the stored conditions `conditions`, kept as they are stored.
    function initActionsModel(conditions) {
        d.conditions = Array.isArray(conditions) ? conditions.slice() : []
        list.currentIndex = -1
    }

    function getActionsModel() {
        return d.conditions.slice()
    }

    QtObject {
        id: d

        property var conditions: []
        property int editedRow: -1

        function edit(row) {
            if (row < 0 || row >= conditions.length)
                return
            editedRow = row
            popup.openForEdition(conditions[row])
        }

        function remove() {
            var row = list.currentIndex
            if (row < 0 || row >= conditions.length)
                return
            var copy = conditions.slice()
            copy.splice(row, 1)
            conditions = copy
            list.currentIndex = -1
            root.sigSaveActions()
        }

        // A condition gets a new identifier each time it is added or edited.
        function store(kind, expression, isEdition) {
            var record = Rules.conditionRecord(editor.generateUuid(), kind, expression)
            var copy = conditions.slice()
            if (isEdition && editedRow >= 0 && editedRow < copy.length)
                copy[editedRow] = record
            else
                copy.push(record)
            conditions = copy
            root.sigSaveActions()
        }
    }

    UiLabelPanelTitle {
        id: title
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: toolbar.left
        anchors.margins: root.margins
        //% "Conditions"
        text: qsTrId("UserInputActionsList_Conditions")
    }

    Row {
        id: toolbar
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: root.margins
        spacing: Style.baseWidth

        UiIconButton {
            objectName: "addConditionButton"
            iconName: "icon-plus"
            toolTip: qsTrId("_Add")
            onClicked: {
                d.editedRow = -1
                popup.openForAddition()
            }
        }
        UiIconButton {
            objectName: "editConditionButton"
            iconName: "icon-edit"
            toolTip: qsTrId("_Edit")
            enabled: list.currentIndex >= 0
            onClicked: d.edit(list.currentIndex)
        }
        UiIconButton {
            objectName: "deleteConditionButton"
            iconName: "icon-trash"
            toolTip: qsTrId("_Delete")
            enabled: list.currentIndex >= 0
            onClicked: d.remove()
        }
    }

    UiSwitch {
        id: operatorSwitch
        objectName: "operatorSwitch"
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.margins: root.margins
        visible: d.conditions.length > 1
        //% "AND"
        leftText: qsTrId("UserInputStepParameters_AND")
        //% "OR"
        rightText: qsTrId("UserInputStepParameters_OR")
        checked: root.currentOperator === root.orOperator
        onToggled: {
            root.currentOperator = checked ? root.orOperator : root.andOperator
            root.sigSaveActions()
        }
    }

    UiListViewObjectsModel {
        id: list
        objectName: "conditionsList"
        anchors.top: operatorSwitch.visible ? operatorSwitch.bottom : toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.margins
        model: d.conditions
        //% "Condition"
        headerModel: [qsTrId("UserInputActionsList_Condition"),
                      //% "Parameter"
                      qsTrId("UserInputActionsList_Parameter")]
        columnWidthModel: ["20%", "*"]
        itemDelegate: UiListViewItemBackground {
            objectName: "conditionRow_" + index
            width: ListView.view ? ListView.view.width : 0
            listIndex: index
            currentIndex: list.currentIndex
            spacing: list.columnSpacing
            columnWidthModel: list.realColumnsWidthModel
            alignmentModel: list.realItemsAlignmentModel
            model: [String(modelData.condition), String(modelData.subString)]
        }
        onDoubleClickedOnIndex: d.edit(index)
        onEnterKeyPressedOnIndex: d.edit(index)
    }

    UserInputActionPopup {
        id: popup
        objectName: "userInputActionPopup"
        onSigConditionAccepted: d.store(kind, expression, isEdition)
    }
}
