import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "step_form_rules.js" as Rules

// The actions of a step as the right panel of its form: one row per
// action, one column per record of dataModel, and the buttons that
// duplicate, add, edit, delete and move them. Every change the list makes
// itself is written back into the step at once; creating and editing are
// asked of the step edition view.
UiTile {
    id: root

    property var currentNode: null
    // The columns: [{ "name": action field, "displayName": header, "useModel": bool }].
    property var dataModel: []
    // The texts shown, in the columns with useModel, for stored values.
    property var displayModel: ({})
    property bool isSingleAction: false
    property var columnWidthModel: []
    property var headerAlignmentModel: []
    property var itemsAlignmentModel: []

    readonly property int selectedRow: list.currentIndex
    readonly property int actionsCount: list.count
    readonly property alias multipleActionsPopup: multiplePopup

    signal createAction()
    signal editAction(var action)
    signal editActionIndex(int index)
    signal deleteAction(var action)

    function forceLayout() {
        list.forceLayout()
    }

    // The text of column `column` for `action`: its own property of that
    // name, else its optional field; a channel identifier shows as the
    // channel's name; a column with useModel shows the display text.
    function cellText(action, column, optionalData, toolsUsed) {
        if (!action || !column)
            return ""
        var name = column.name
        var value = action[name]
        var fromOptional = false
        if (value === undefined || value === null || value === "") {
            value = optionalData ? optionalData[name] : undefined
            fromOptional = true
        }
        if (value === undefined || value === null || value === "")
            return ""
        if (fromOptional && name === NodeConstants.C_ChannelFieldName) {
            var toolName = toolsUsed ? toolsUsed[NodeConstants.C_ToolFieldName] : ""
            var channelName = Rules.channelName(application, toolName, value)
            if (channelName !== "")
                value = channelName
        }
        if (column.useModel && root.displayModel && root.displayModel[value] !== undefined)
            return String(root.displayModel[value])
        return String(value)
    }

    QtObject {
        id: d

        readonly property bool isSwitch: root.currentNode !== null && root.currentNode.type === "switch"
        readonly property var selectedAction: list.currentIndex >= 0 && root.currentNode
                                              ? root.currentNode.getActionAtIndex(list.currentIndex) : null
        readonly property var headers: {
            var texts = []
            for (var i = 0; root.dataModel && i < root.dataModel.length; ++i)
                texts.push(root.dataModel[i].displayName)
            return texts
        }

        function reload() {
            list.currentIndex = -1
            list.model = null
            list.model = root.currentNode ? root.currentNode.actions : null
        }

        function store() {
            if (!root.currentNode)
                return
            if (root.currentNode.setNodeData(NodeConstants.C_ActionsFieldName, root.currentNode.actions))
                editor.checkProjectModified()
        }

        function duplicate() {
            var row = list.currentIndex
            if (!root.currentNode || row < 0 || !selectedAction || !selectedAction.canDuplicate)
                return
            root.currentNode.duplicateActionAtIndex(row)
            store()
            list.currentIndex = row
        }

        function edit(row) {
            if (!root.currentNode || row < 0)
                return
            root.editAction(root.currentNode.getActionAtIndex(row))
            root.editActionIndex(row)
        }

        function remove() {
            var row = list.currentIndex
            if (!root.currentNode || row < 0 || !selectedAction || !selectedAction.canDelete)
                return
            root.deleteAction(selectedAction)
            root.currentNode.deleteActionAtIndex(row)
            store()
        }

        function move(up) {
            var row = list.currentIndex
            if (!root.currentNode || row < 0)
                return
            if (up)
                root.currentNode.upActionAtIndex(row)
            else
                root.currentNode.downActionAtIndex(row)
            store()
        }
    }

    onCurrentNodeChanged: d.reload()

    Connections {
        target: root.currentNode
        function onSigActionsChanged() {
            d.reload()
        }
    }

    UiLabelPanelTitle {
        id: title
        objectName: "actionsListTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.margins: root.margins
        //% "Actions"
        text: qsTrId("GenericActionsList_Actions")
    }

    Row {
        id: buttons
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: root.margins
        spacing: Style.baseWidth

        UiIconButton {
            id: duplicateButton
            objectName: "duplicateActionButton"
            iconName: "icon-paste"
            toolTip: qsTrId("_Duplicate")
            enabled: !root.isSingleAction && d.selectedAction !== null && d.selectedAction.canDuplicate
            onClicked: d.duplicate()
            onLongClicked: {
                if (!d.isSwitch)
                    multiplePopup.openInDuplicareMode(list.currentIndex)
            }
            onRightClicked: {
                if (!d.isSwitch)
                    multiplePopup.openInDuplicareMode(list.currentIndex)
            }
        }
        UiIconButton {
            id: addButton
            objectName: "addActionButton"
            iconName: "icon-plus"
            toolTip: qsTrId("_Add")
            enabled: !root.isSingleAction || list.count === 0
            onClicked: root.createAction()
            onLongClicked: {
                if (!d.isSwitch)
                    multiplePopup.openInCreateMode()
            }
            onRightClicked: {
                if (!d.isSwitch)
                    multiplePopup.openInCreateMode()
            }
        }
        UiIconButton {
            objectName: "editActionButton"
            iconName: "icon-edit"
            toolTip: qsTrId("_Edit")
            enabled: list.currentIndex >= 0
            onClicked: d.edit(list.currentIndex)
        }
        UiIconButton {
            objectName: "deleteActionButton"
            iconName: "icon-trash"
            toolTip: qsTrId("_Delete")
            enabled: d.selectedAction !== null && d.selectedAction.canDelete
            onClicked: d.remove()
        }
        UiIconButton {
            objectName: "moveUpActionButton"
            iconName: "icon-up-big"
            toolTip: qsTrId("_Move_up")
            enabled: list.currentIndex > 0
            onClicked: d.move(true)
        }
        UiIconButton {
            objectName: "moveDownActionButton"
            iconName: "icon-down-big"
            toolTip: qsTrId("_Move_down")
            enabled: list.currentIndex >= 0 && list.currentIndex < list.count - 1
            onClicked: d.move(false)
        }
    }

    UiListViewObjectsModel {
        id: list
        objectName: "actionsList"
        anchors.top: buttons.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.margins
        headerModel: d.headers
        columnWidthModel: root.columnWidthModel
        headerAlignmentModel: root.headerAlignmentModel
        itemsAlignmentModel: root.itemsAlignmentModel
        itemDelegate: UiListViewItemBackground {
            objectName: "actionRow_" + index
            width: ListView.view ? ListView.view.width : 0
            listIndex: index
            currentIndex: list.currentIndex
            spacing: list.columnSpacing
            columnWidthModel: list.realColumnsWidthModel
            alignmentModel: list.realItemsAlignmentModel
            // Read again when the action's label or fields change.
            model: {
                var action = modelData
                var optional = action ? action.optionalData : undefined
                var label = action ? action.label : ""
                var tools = root.currentNode ? root.currentNode.toolsUsed : undefined
                var texts = []
                for (var i = 0; root.dataModel && i < root.dataModel.length; ++i)
                    texts.push(root.cellText(action, root.dataModel[i], optional, tools))
                return texts
            }
        }
        onDoubleClickedOnIndex: d.edit(index)
        onEnterKeyPressedOnIndex: d.edit(index)
    }

    AddMultipleActionsPopup {
        id: multiplePopup
        objectName: "addMultipleActionsPopup"
        onCreateN: {
            if (!root.currentNode)
                return
            root.currentNode.createMultipleActions(name, number)
            d.store()
        }
        onDuplicateN: {
            if (!root.currentNode)
                return
            root.currentNode.multipleActionDuplicate(index, number)
            d.store()
        }
    }
}
