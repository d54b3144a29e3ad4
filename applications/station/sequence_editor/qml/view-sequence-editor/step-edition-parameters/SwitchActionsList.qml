import QtQuick 2.15
import App 1.0

// The branches of a switch step, the right panel of its form. The columns
// follow the kind of comparison; a branch's destination shows as the
// step's identifier. Each branch is also a link of the step graph: a
// deleted branch takes its link with it.
GenericActionsList {
    id: root

    readonly property string conditionType: d.conditionType

    dataModel: d.columns.fields
    columnWidthModel: d.columns.widths
    displayModel: d.displayTexts

    QtObject {
        id: d

        property string conditionType: ""
        property var displayTexts: ({})
        // Set between a branch's deletion being asked and the branch
        // leaving the list.
        property bool deletingBranch: false

        readonly property var columns: {
            //% "Operator"
            var operatorColumn = { "name": "dispCondition", "displayName": qsTrId("SwitchActionsList_Operator"),
                                   "useModel": true }
            if (conditionType === "alphanumericValue") {
                return { "fields": [operatorColumn,
                                    //% "Value"
                                    { "name": "val", "displayName": qsTrId("SwitchActionsList_Value") },
                                    { "name": "output", "useModel": true,
                                      //% "State destination"
                                      "displayName": qsTrId("SwitchActionsList_State_destination") }],
                         "widths": ["20%", "*", "40%"] }
            }
            if (conditionType === "numericValue") {
                return { "fields": [operatorColumn,
                                    //% "Value 1"
                                    { "name": "val", "displayName": qsTrId("SwitchActionsList_Value_1") },
                                    //% "Value 2"
                                    { "name": "val2", "displayName": qsTrId("SwitchActionsList_Value_2") },
                                    { "name": "output", "useModel": true,
                                      //% "Step destination"
                                      "displayName": qsTrId("SwitchActionsList_Step_destination") }],
                         "widths": ["20%", "*", "*", "40%"] }
            }
            return { "fields": [], "widths": [] }
        }

        // Reads the step again: its kind of comparison, the destinations'
        // identifiers, the branches in their order, and lays the list out.
        function refresh() {
            var node = root.currentNode
            conditionType = node ? node.actionType : ""
            if (node && conditionType !== "alphanumericValue" && conditionType !== "numericValue")
                console.warn("SwitchActionsList: unknown condition type", conditionType)
            var texts = {}
            var steps = node ? editor.getAllSteps() : {}
            for (var id in steps)
                texts[id] = String(steps[id])
            if (conditionType === "numericValue") {
                //% "value < lower limit"
                texts["INF"] = qsTrId("SwitchActionsList_value___lower_limit")
                //% "lower limit < value < upper limit"
                texts["BTW"] = qsTrId("SwitchActionsList_lower_limit___value___upper_limit")
                //% "value > upper limit"
                texts["SUP"] = qsTrId("SwitchActionsList_value___upper_limit")
            }
            displayTexts = texts
            if (node)
                node.sortActions()
            root.forceLayout()
        }

        // The list's deletion is over and the branch has left the list:
        // the stored actions follow, and the branch links are rebuilt from
        // what is left. Removing the branch's link alone is not enough: the
        // editor rebuilds the links from the actions right after, while the
        // deleted branch was still among them.
        function branchDeleted() {
            var node = root.currentNode
            if (!node)
                return
            node.setNodeData(NodeConstants.C_ActionsFieldName, JSON.stringify(node.getJsonActions()))
            editor.checkProjectModified()
            editor.updateSwitch(editor.getSelectedNodeUid())
        }
    }

    onDeleteAction: {
        var output = action && action.optionalData ? action.optionalData["output"] : undefined
        d.deletingBranch = true
        editor.deleteSwitch(editor.getSelectedNodeUid(), output === undefined ? "" : String(output))
    }
    onCurrentNodeChanged: d.refresh()
    Component.onCompleted: d.refresh()

    Connections {
        target: root.currentNode
        function onSigNodeDataChanged() {
            d.refresh()
        }
        function onSigActionsChanged() {
            if (!d.deletingBranch)
                return
            d.deletingBranch = false
            Qt.callLater(d.branchDeleted)
        }
    }
}
