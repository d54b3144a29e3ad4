import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../step-edition-parameters/step_form_rules.js" as Rules

// The page of the action-creation popup that edits one branch of a switch:
// the comparison (an operator and a text, or a condition and one or two
// numbers, by the step's kind of comparison) and the step the branch leads
// to. The fixed fallback branch only chooses its destination.
ActionCreationPopupContentBase {
    id: root

    readonly property bool isNumeric: currentNode !== null && currentNode.actionType === "numericValue"
    // The fallback branch keeps its condition and label.
    readonly property bool comparisonEditable: currentAction === null || currentAction.canDelete
    readonly property var operatorChoices: [{ "text": "=", "value": "EQU" }, { "text": "≠", "value": "DIF" }]
    readonly property var conditionChoices: [
        { "text": "= a", "value": "EQU" },
        { "text": "≠ a", "value": "DIF" },
        { "text": "≤ a", "value": "IEQ" },
        { "text": "≥ a", "value": "SEQ" },
        { "text": "a ≤...≤ b", "value": "BTW" },
        { "text": "ELSE", "value": "ELSE" },
    ]
    readonly property string defaultNumberA: "0"
    readonly property string defaultNumberB: "10"

    implicitHeight: fields.implicitHeight

    function load() {
        d.destinations = Rules.stepChoices(editor.getAllSteps())
        setValid(true)
        clearProps()
        var action = currentAction
        var data = action ? action.optionalData : null
        operatorCombo.currentIndex = d.indexOf(operatorChoices, data ? data["condition"] : "EQU", 0)
        valueField.text = data && !isNumeric && data["val"] !== undefined ? String(data["val"]) : ""
        conditionCombo.currentIndex = d.indexOf(conditionChoices, data ? data["condition"] : "EQU", 0)
        numberAField.text = data && isNumeric && data["val"] !== undefined && data["val"] !== ""
                            ? String(data["val"]) : defaultNumberA
        numberBField.text = data && isNumeric && data["val2"] !== undefined && data["val2"] !== ""
                            ? String(data["val2"]) : defaultNumberB
        destinationCombo.currentIndex = d.indexOf(d.destinations, data ? data["output"] : undefined, -1)
    }

    function saveAll() {
        setValid(true)
        clearProps()
        var message = ""
        if (comparisonEditable) {
            if (isNumeric) {
                var condition = d.chosen(conditionChoices, conditionCombo.currentIndex)
                if (!condition) {
                    setValid(false)
                    //% "Error: condition is not selected"
                    message = qsTrId("SwitchActionCreationPopup_Error__condition_is_not_selected")
                } else {
                    updateProp("condition", condition.value)
                }
                var a = numberAField.text
                if (a === "") {
                    setValid(false)
                    //% "Error: number 'a' is empty"
                    message = qsTrId("SwitchActionCreationPopup_Error__number__a__is_empty")
                } else {
                    updateProp("val", a)
                }
                var between = condition && condition.value === "BTW"
                var b = numberBField.text
                if (between && b === "") {
                    setValid(false)
                    //% "Error: number 'b' is empty"
                    message = qsTrId("SwitchActionCreationPopup_Error__number__b__is_empty")
                } else {
                    updateProp("val2", between ? b : "")
                }
                var shown = condition ? condition.text : ""
                updateProp("label", shown.replace("a", function () { return a })
                                         .replace("b", function () { return b }))
                updateProp("dispCondition", shown)
            } else {
                var operator = d.chosen(operatorChoices, operatorCombo.currentIndex)
                if (!operator) {
                    setValid(false)
                    //% "Error: operator is empty"
                    message = qsTrId("SwitchActionCreationPopup_Error__operator_is_empty")
                } else {
                    updateProp("condition", operator.value)
                }
                var value = valueField.text
                if (value === "") {
                    setValid(false)
                    //% "Error: value is empty"
                    message = qsTrId("SwitchActionCreationPopup_Error__value_is_empty")
                } else {
                    updateProp("val", value)
                }
                var operatorText = operator ? operator.text : ""
                updateProp("label", operatorText + " " + value)
                updateProp("dispCondition", operatorText)
                updateProp("val2", "")
            }
        }
        var destination = d.chosen(d.destinations, destinationCombo.currentIndex)
        if (!destination || destination.value === "") {
            setValid(false)
            //% "Error: step destination is empty"
            message = qsTrId("SwitchActionCreationPopup_Error__step_destination_is_empty")
        } else {
            updateProp("output", destination.value)
        }
        if (!valid)
            sigErrorMsg(message)
    }

    // The popup has written the branch: the stored actions and the branch
    // links follow it.
    onPropertiesSaved: {
        if (currentNode)
            currentNode.setNodeData(NodeConstants.C_ActionsFieldName, currentNode.actions)
        editor.updateSwitch(editor.getSelectedNodeUid())
        editor.checkProjectModified()
    }

    QtObject {
        id: d

        property var destinations: []

        function indexOf(choices, value, fallback) {
            for (var i = 0; value !== undefined && i < choices.length; ++i) {
                if (choices[i].value === value)
                    return i
            }
            return fallback
        }

        function chosen(choices, index) {
            return index >= 0 && index < choices.length ? choices[index] : null
        }
    }

    Column {
        id: fields
        width: parent.width
        spacing: Style.defSpacing

        UiComboBox {
            id: operatorCombo
            objectName: "switchOperatorCombo"
            width: parent.width
            visible: !root.isNumeric && root.comparisonEditable
            //% "Operator"
            title: qsTrId("SwitchActionCreationPopup_Operator")
            model: root.operatorChoices
        }
        UiTextField {
            id: valueField
            objectName: "switchValueField"
            width: parent.width
            visible: operatorCombo.visible
            //% "Value"
            title: qsTrId("SwitchActionCreationPopup_Value")
        }
        UiComboBox {
            id: conditionCombo
            objectName: "switchConditionCombo"
            width: parent.width
            visible: root.isNumeric && root.comparisonEditable
            //% "Condition"
            title: qsTrId("SwitchActionCreationPopup_Condition")
            redIfEmpty: true
            model: root.conditionChoices
        }
        UiTextField {
            id: numberAField
            objectName: "switchNumberAField"
            width: parent.width
            visible: conditionCombo.visible
            //% "Number 'a'"
            title: qsTrId("SwitchActionCreationPopup_Number__a_")
            redIfEmpty: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]+(\.[0-9]+)?/ }
        }
        UiTextField {
            id: numberBField
            objectName: "switchNumberBField"
            width: parent.width
            visible: conditionCombo.visible && conditionCombo.currentIndex >= 0
                     && root.conditionChoices[conditionCombo.currentIndex].value === "BTW"
            //% "Number 'b'"
            title: qsTrId("SwitchActionCreationPopup_Number__b_")
            redIfEmpty: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]+(\.[0-9]+)?/ }
        }
        UiComboBox {
            id: destinationCombo
            objectName: "switchDestinationCombo"
            width: parent.width
            //% "Step destination"
            title: qsTrId("SwitchActionCreationPopup_Step_destination")
            redIfEmpty: true
            model: d.destinations
        }
    }
}
