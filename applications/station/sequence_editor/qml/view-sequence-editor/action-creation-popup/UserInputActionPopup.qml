import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../step-edition-parameters/user_input_rules.js" as Rules

// Adds or edits one alphanumeric condition of a user input step: its kind
// and expression, with a test of the pattern they make on a sample text.
// OK is taken only with an expression; the list then stores the condition.
UiPopup {
    id: root

    // True while an existing condition is edited.
    readonly property bool isEdition: d.edition
    readonly property string conditionKind: d.kinds[Math.max(0, kindCombo.currentIndex)].value
    readonly property string expression: expressionField.text

    // The operator confirmed the condition `kind` on `expression`.
    signal sigConditionAccepted(string kind, string expression, bool isEdition)

    // Opens on an empty condition of the first kind.
    function openForAddition() {
        d.edition = false
        kindCombo.currentIndex = 0
        expressionField.text = ""
        testField.text = ""
        d.result = ""
        open()
    }

    // Opens on the stored condition `condition` ({"condition", "subString"}).
    function openForEdition(condition) {
        d.edition = true
        var index = Rules.conditionKinds.indexOf(condition ? String(condition.condition) : "")
        kindCombo.currentIndex = Math.max(0, index)
        expressionField.text = condition && condition.subString !== undefined ? String(condition.subString) : ""
        testField.text = ""
        d.result = ""
        open()
    }

    function test() {
        var pattern = Rules.conditionPattern(root.conditionKind, expressionField.text)
        if (pattern === "") {
            d.result = ""
            return
        }
        var answer = editor.checkRegex(pattern, testField.text)
        d.result = String(answer).indexOf("Match found") >= 0 ? "match" : "noMatch"
    }

    function accept() {
        if (expressionField.text === "")
            return
        root.sigConditionAccepted(root.conditionKind, expressionField.text, d.edition)
        close()
    }

    width: 80 * Style.baseWidth

    QtObject {
        id: d

        property bool edition: false
        // "", "match" or "noMatch".
        property string result: ""
        readonly property var kinds: [
            //% "Starts with"
            { "text": qsTrId("UserInputStepParameters_Starts_with"), "value": "starts" },
            //% "Ends with"
            { "text": qsTrId("UserInputStepParameters_Ends_with"), "value": "ends" },
            //% "Equals to"
            { "text": qsTrId("UserInputStepParameters_Equals_to"), "value": "equals" },
            //% "Contains"
            { "text": qsTrId("UserInputStepParameters_Contains"), "value": "contains" },
            //% "Mask"
            { "text": qsTrId("UserInputStepParameters_Mask"), "value": "mask" },
            //% "RegEx"
            { "text": qsTrId("UserInputStepParameters_RegEx"), "value": "regex" },
        ]
    }

    contentItem: Column {
        spacing: Style.defSpacing

        UiLabelPanelTitle {
            width: parent.width
            //% "Add / Edit condition"
            text: qsTrId("UserInputActionPopup_Add___Edit_condition")
        }
        UiComboBox {
            id: kindCombo
            objectName: "conditionKindCombo"
            width: parent.width
            //% "Validator"
            title: qsTrId("UserInputActionPopup_Validator")
            model: d.kinds
            presetIndex: 0
            onActivated: d.result = ""
        }
        UiTextField {
            id: expressionField
            objectName: "conditionExpressionField"
            width: parent.width
            //% "Expression"
            title: qsTrId("UserInputActionPopup_Expression")
            redIfEmpty: true
            onTextChanged: d.result = ""
        }
        UiLabel {
            width: parent.width
            //% "Test condition:"
            text: qsTrId("UserInputActionPopup_Test_condition_")
        }
        Row {
            width: parent.width
            spacing: Style.defSpacing

            UiTextField {
                id: testField
                objectName: "conditionTestField"
                width: parent.width - testButton.width - parent.spacing
                //% "Testing string"
                title: qsTrId("UserInputActionPopup_Testing_string")
                onTextChanged: d.result = ""
            }
            UiButton {
                id: testButton
                objectName: "conditionTestButton"
                width: 25 * Style.baseWidth
                anchors.verticalCenter: parent.verticalCenter
                //% "Test"
                title: qsTrId("UserInputActionPopup_Test")
                onClicked: root.test()
            }
        }
        UiLabel {
            objectName: "conditionTestResult"
            width: parent.width
            visible: d.result !== ""
            isSuccess: d.result === "match"
            isError: d.result === "noMatch"
            //% "Match found"
            text: d.result === "match" ? qsTrId("UserInputActionPopup_Match_found")
                //% "No match"
                : d.result === "noMatch" ? qsTrId("UserInputActionPopup_No_match") : ""
        }
        Row {
            anchors.right: parent.right
            spacing: Style.defSpacing

            UiButton {
                objectName: "conditionCancelButton"
                width: 25 * Style.baseWidth
                title: qsTrId("_Cancel")
                onClicked: root.close()
            }
            UiButton {
                objectName: "conditionOkButton"
                width: 25 * Style.baseWidth
                title: qsTrId("_OK")
                onClicked: root.accept()
            }
        }
    }
}
