import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "user_input_rules.js" as Rules

// The form of a user input step: how the operator's entry is checked (no
// check, a numeric condition, or alphanumeric conditions), the variable
// that receives it and the message shown when it is refused. Every change
// stores the whole step.
ItemStepParametersBase {
    id: root

    // "none", "number" or "string".
    readonly property string validatorKind: d.validators[Math.max(0, validatorCombo.currentIndex)].value
    readonly property alias conditionsList: conditions

    // The operator's instructions are edited as direct media.
    stepRequiresMedia: true
    implicitHeight: Math.max(left.implicitHeight, 60 * Style.baseHeight)

    QtObject {
        id: d

        readonly property var validators: [
            //% "None"
            { "text": qsTrId("UserInputStepParameters_None"), "value": "none" },
            //% "Numeric"
            { "text": qsTrId("UserInputStepParameters_Numeric"), "value": "number" },
            //% "Alphanumeric"
            { "text": qsTrId("UserInputStepParameters_Alphanumeric"), "value": "string" },
        ]
        readonly property var numericConditions: [
            { "text": "≤ a", "value": "IEQ" },
            { "text": "≥ a", "value": "SEQ" },
            { "text": "= a", "value": "EQU" },
            { "text": "≠ a", "value": "DIF" },
            { "text": "a ≤...≤ b", "value": "BTW" },
        ]
        // The identifier of the single stored action, or one made once for
        // the life of the form: switching kinds keeps it.
        property string singleActionId: ""
        property string limitA: "0"
        property string limitB: "5"
        property string errorMessage: ""
        // The stored choices, also taken by the boxes when they complete.
        property string storedKind: "none"
        property string storedCondition: ""

        readonly property string numericCondition: conditionCombo.currentIndex >= 0
                                                   ? numericConditions[conditionCombo.currentIndex].value : ""

        function indexOfValue(list, value) {
            for (var i = 0; i < list.length; ++i) {
                if (list[i].value === value)
                    return i
            }
            return -1
        }

        function text(value) {
            return value === undefined || value === null ? "" : String(value)
        }

        function actionId() {
            if (singleActionId === "")
                singleActionId = editor.generateUuid()
            return singleActionId
        }

        function load() {
            var node = root.currentNode
            if (!node)
                return
            var kind = d.text(node.actionType)
            storedKind = indexOfValue(validators, kind) >= 0 ? kind : "none"
            validatorCombo.currentIndex = indexOfValue(validators, storedKind)
            var data = node.nodeData
            if (text(data["operator"]) !== "")
                conditions.currentOperator = text(data["operator"])
            if (text(data["errorMessage"]) !== "")
                errorMessage = text(data["errorMessage"])
            if (text(data["saveIn"]) !== "")
                saveIn.setParameter(text(data["saveIn"]))

            var actions = Rules.storedActions(node)
            var selected = root.validatorKind
            if (actions !== null && (selected === "string" || actions.length === 1)) {
                if (selected === "string") {
                    conditions.initActionsModel(actions)
                } else {
                    var action = actions[0] || {}
                    if (text(action.id) !== "")
                        singleActionId = text(action.id)
                    if (selected === "number") {
                        limitA = text(action.limit1)
                        limitB = text(action.limit2)
                    }
                    storedCondition = text(action.condition)
                    conditionCombo.currentIndex = indexOfValue(numericConditions, storedCondition)
                }
                root.finishLoading()
                return
            }
            limitA = "0"
            limitB = "5"
            saveIn.setParameter("")
            //% "Invalid input"
            errorMessage = qsTrId("UserInputStepParameters_Invalid_input")
            storedCondition = ""
            conditionCombo.currentIndex = -1
            conditions.currentOperator = conditions.andOperator
            root.finishLoading()
            save()
        }

        function actionsOfKind(kind) {
            if (kind === "string")
                return conditions.getActionsModel()
            var action = { "id": actionId() }
            if (kind === "number") {
                action["label"] = "Numeric input"
                action["condition"] = numericCondition
                action["limit1"] = limitA
                action["limit2"] = limitB
            } else {
                action["label"] = "User input"
                if (numericCondition !== "")
                    action["condition"] = numericCondition
            }
            return [action]
        }

        function save() {
            root.saveWhenLoaded(function () {
                var node = root.currentNode
                var kind = root.validatorKind
                node.actionType = kind
                node.setNodeData("errorMessage", errorMessage)
                node.setNodeData("operator", conditions.currentOperator)
                node.setNodeData("saveIn", saveIn.currentText)
                node.setNodeData(NodeConstants.C_ActionsFieldName, JSON.stringify(actionsOfKind(kind)))
                editor.checkProjectModified()
            })
        }
    }

    // Loaded once, as soon as the step is known.
    onCurrentNodeChanged: {
        if (currentNode && !isLoaded)
            d.load()
    }
    Component.onCompleted: {
        if (currentNode && !isLoaded)
            d.load()
    }

    Column {
        id: left
        anchors.top: parent.top
        anchors.left: parent.left
        width: parent.width * 0.4
        spacing: Style.defSpacing

        UiComboBox {
            id: validatorCombo
            objectName: "validatorCombo"
            width: parent.width
            //% "Validator"
            title: qsTrId("UserInputStepParameters_Validator")
            model: d.validators
            presetValue: d.storedKind
            onActivated: d.save()
        }
        UiSaveInVariableItem {
            id: saveIn
            objectName: "saveInVariable"
            width: parent.width
            onActivated: d.save()
        }
        UiTextField {
            id: errorField
            objectName: "errorMessageField"
            width: parent.width
            //% "Error message"
            title: qsTrId("UserInputStepParameters_Error_message")
            externalValue: d.errorMessage
            onSigTextChanged: {
                d.errorMessage = contentText
                d.save()
            }
        }
    }

    Item {
        id: right
        anchors.top: parent.top
        anchors.left: left.right
        anchors.leftMargin: Style.defMargin
        anchors.right: parent.right
        height: root.height

        Row {
            id: numericRow
            objectName: "numericConditionRow"
            width: parent.width
            spacing: Style.defSpacing
            visible: root.validatorKind === "number"

            UiComboBox {
                id: conditionCombo
                objectName: "numericConditionCombo"
                width: (parent.width - 2 * parent.spacing) / 3
                //% "Condition"
                title: qsTrId("UserInputStepParameters_Condition")
                model: d.numericConditions
                presetValue: d.storedCondition !== "" ? d.storedCondition : undefined
                onActivated: d.save()
            }
            UiTextField {
                id: limitAField
                objectName: "numberAField"
                width: conditionCombo.width
                //% "Number 'a'"
                title: qsTrId("UserInputStepParameters_Number__a_")
                validator: RegularExpressionValidator { regularExpression: /\d+(\.\d+)?/ }
                externalValue: d.limitA
                onSigTextChanged: {
                    d.limitA = contentText
                    d.save()
                }
            }
            UiTextField {
                id: limitBField
                objectName: "numberBField"
                width: conditionCombo.width
                visible: d.numericCondition === "BTW"
                //% "Number 'b'"
                title: qsTrId("UserInputStepParameters_Number__b_")
                validator: RegularExpressionValidator { regularExpression: /\d+(\.\d+)?/ }
                externalValue: d.limitB
                onSigTextChanged: {
                    d.limitB = contentText
                    d.save()
                }
            }
        }

        UserInputActionsList {
            id: conditions
            objectName: "userInputActionsList"
            anchors.fill: parent
            visible: root.validatorKind === "string"
            onSigSaveActions: d.save()
        }
    }
}
