import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "analog_input_rules.js" as Numbers

// The form of a measurement step: the measuring tool, the condition the
// measure must meet with its limits, the unit, the retries allowed and the
// variable the measure is saved in. The step holds one action; an absent
// limit is stored as ±99999.
ItemStepParametersBase {
    id: root

    readonly property string condition: conditionCombo.currentIndex >= 0
                                        ? d.conditions[conditionCombo.currentIndex].value : ""
    // The two values: "first" is the lower field, "second" the upper (or
    // single value) field; NaN when empty.
    readonly property real firstValue: Numbers.parseDecimal(lowerField.text)
    readonly property real secondValue: Numbers.parseDecimal(upperField.text)
    readonly property bool limitsOutOfOrder: condition === "BTW" && !isNaN(firstValue) && !isNaN(secondValue)
                                             && firstValue > secondValue

    implicitHeight: column.implicitHeight

    QtObject {
        id: d

        readonly property real noUpper: 99999
        readonly property real noLower: -99999
        readonly property var conditions: [
            { "text": "a ≤...≤ b", "value": "BTW" },
            { "text": "= a", "value": "EQU" },
            { "text": "≠ a", "value": "DIF" },
            { "text": "≤ a", "value": "IEQ" },
            { "text": "≥ a", "value": "SEQ" },
        ]

        function limitText(value, noValue) {
            var number = Number(value)
            if (value === undefined || value === null || value === "" || isNaN(number))
                return ""
            if ((noValue > 0 && number >= noValue) || (noValue < 0 && number <= noValue))
                return ""
            return String(number)
        }

        function load() {
            var actions = root.currentNode ? root.currentNode.getJsonActions() : []
            var action = actions.length === 1 ? actions[0] : null
            var stored = action && action.condition !== undefined ? String(action.condition) : "BTW"
            conditionCombo.setValue(stored)
            if (conditionCombo.currentIndex < 0)
                conditionCombo.currentIndex = 0
            lowerField.text = ""
            upperField.text = ""
            if (action) {
                var lower = limitText(action.lowerLimit, noLower)
                var upper = limitText(action.upperLimit, noUpper)
                if (root.condition === "BTW") {
                    lowerField.text = lower
                    upperField.text = upper
                } else if (root.condition === "SEQ") {
                    lowerField.text = lower
                } else {
                    upperField.text = upper
                }
            }
            unitField.text = action && action.unit !== undefined && action.unit !== null ? String(action.unit) : ""
            retriesField.text = action && action.retries !== undefined && action.retries !== null
                                ? String(action.retries) : "0"
            saveIn.setParameter(action && action.saveIn !== undefined ? action.saveIn : "")
        }

        function orNo(value, noValue) {
            return isNaN(value) ? noValue : value
        }

        function save() {
            var first = root.firstValue
            var second = root.secondValue
            var lower = noLower
            var upper = noUpper
            switch (root.condition) {
            case "BTW":
                lower = orNo(first, noLower)
                upper = orNo(second, noUpper)
                break
            case "EQU":
                lower = orNo(second, noLower)
                upper = orNo(second, noUpper)
                break
            case "IEQ":
            case "DIF":
                upper = orNo(second, noUpper)
                break
            case "SEQ":
                lower = orNo(first, noLower)
                break
            }
            var unit = unitField.text.trim() === "" ? "mm" : unitField.text
            var retries = parseInt(retriesField.text, 10)
            root.writeJsonActions([{
                "id": editor.generateUuid(),
                "label": "Action",
                "condition": root.condition,
                "unit": unit,
                "retries": isNaN(retries) ? 0 : retries,
                "upperLimit": upper,
                "lowerLimit": lower,
                "saveIn": saveIn.currentText,
            }])
        }

        // Every edit saves; a limit edit only while "BTW" keeps its order.
        // A retry count beyond 256 is not taken.
        function saveEdit() {
            if (retriesField.text !== "" && !retriesField.acceptableInput)
                return
            root.saveWhenLoaded(save)
        }

        function saveLimitEdit() {
            if (!root.limitsOutOfOrder)
                saveEdit()
        }
    }

    // Loaded once every field is complete: a field's own completion would
    // otherwise reset what the form shows in it.
    Component.onCompleted: {
        Qt.callLater(function () {
            d.load()
            root.finishLoading()
        })
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        StepToolSelector {
            objectName: "toolSelector"
            width: parent.width
            currentNode: root.currentNode
            toolType: AppData.C_toolTypeCaliper
            redIfEmpty: true
            //% "Measuring tool"
            title: qsTrId("CaliperStepParameters_Outil_de_mesure")
        }

        UiComboBox {
            id: conditionCombo
            objectName: "conditionCombo"
            width: parent.width
            //% "Condition"
            title: qsTrId("CaliperStepParameters_Condition")
            model: d.conditions
            redIfEmpty: true
            onActivated: d.saveEdit()
        }

        UiTextField {
            id: lowerField
            objectName: "lowerLimitField"
            width: parent.width
            visible: root.condition === "BTW" || root.condition === "SEQ"
            //% "Lower limit"
            title: qsTrId("CaliperStepParameters_Lower_limit")
            placeholderText: "-∞"
            isInvalidInput: root.limitsOutOfOrder
            validator: RegularExpressionValidator { regularExpression: Numbers.decimalPattern }
            onSigTextChanged: d.saveLimitEdit()
        }

        UiTextField {
            id: upperField
            objectName: "upperLimitField"
            width: parent.width
            visible: root.condition !== "SEQ" && root.condition !== ""
            title: root.condition === "EQU" || root.condition === "DIF" ? qsTrId("ConstantsList_Value")
                                                                         //% "Upper limit"
                                                                         : qsTrId("CaliperStepParameters_Upper_limit")
            placeholderText: "∞"
            isInvalidInput: root.limitsOutOfOrder
            validator: RegularExpressionValidator { regularExpression: Numbers.decimalPattern }
            onSigTextChanged: d.saveLimitEdit()
        }

        UiTextField {
            id: unitField
            objectName: "unitField"
            width: parent.width
            //% "Unit"
            title: qsTrId("CaliperStepParameters_Unit")
            placeholderText: "mm"
            onSigTextChanged: d.saveEdit()
        }

        UiTextField {
            id: retriesField
            objectName: "retriesField"
            width: parent.width
            //% "Retries allowed"
            title: qsTrId("CaliperStepParameters_Retries_allowed")
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 0; top: 256 }
            onSigTextChanged: d.saveEdit()
        }

        UiSaveInVariableItem {
            id: saveIn
            objectName: "saveInVariable"
            width: parent.width
            onActivated: d.saveEdit()
        }
    }
}
