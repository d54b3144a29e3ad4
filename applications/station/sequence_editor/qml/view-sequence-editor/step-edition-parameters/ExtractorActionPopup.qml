import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The dialog that adds or edits one extraction: the variable that receives
// the piece, the operator and, for "from-to", the first and last character
// positions counted from 1. A test string shows what the extraction would
// take from it.
UiPopupForm {
    id: root

    // The operators offered: [{ "text", "value" }].
    property var conditionsList: []
    // Closed by OK with a valid extraction.
    readonly property bool valid: d.valid
    readonly property bool isEdition: d.isEdition
    readonly property string testMessage: d.testMessage
    readonly property bool testMatched: d.testMatched
    readonly property string defaultFrom: "1"
    readonly property string defaultTo: "5"

    // OK with valid fields: the extraction to store, with a new identifier.
    signal extractionAccepted(var extraction)

    function openForAddition() {
        d.isEdition = false
        d.valid = false
        open()
        var form = formItem
        form.target.setParameter("")
        form.operator.currentIndex = conditionsList.length > 0 ? 0 : -1
        form.subString.text = ""
        form.from.text = defaultFrom
        form.to.text = defaultTo
    }

    function openForEdition(extraction) {
        d.isEdition = true
        d.valid = false
        open()
        var form = formItem
        form.target.setParameter(extraction.saveIn)
        form.operator.currentIndex = d.operatorIndex(extraction.condition)
        form.subString.text = extraction.subString !== undefined ? String(extraction.subString) : ""
        form.from.text = d.position(extraction.from, defaultFrom)
        form.to.text = d.position(extraction.to, defaultTo)
    }

    // The regular expression of the fields as they are; empty for an
    // operator other than "from-to" or positions that are not valid.
    function pattern() {
        var form = formItem
        if (!form || d.operatorValue() !== "from-to")
            return ""
        var from = d.wholeNumber(form.from.text)
        var to = d.wholeNumber(form.to.text)
        if (from < 1 || to < from)
            return ""
        return "^.{" + (from - 1) + "}(?<fromTo>.{" + (to - from + 1) + "}).*$"
    }

    function runTest() {
        var form = formItem
        // Positions that make no pattern extract nothing: an empty pattern
        // would match any text and report a match.
        var expression = pattern()
        var result = expression === "" ? "" : editor.checkRegex(expression, form.testing.text)
        var parts = result ? String(result).split(";") : []
        if (parts.length > 1) {
            form.output.text = parts.length > 2 ? parts[2] : ""
            d.testMatched = true
            //% "Match found"
            d.testMessage = qsTrId("ExtractorActionPopup_Match_found")
        } else {
            form.output.text = ""
            d.testMatched = false
            //% "No match"
            d.testMessage = qsTrId("ExtractorActionPopup_No_match")
        }
    }

    // Checks the fields; the first fault found keeps the dialog open.
    function validate() {
        var form = formItem
        var from = d.wholeNumber(form.from.text)
        var to = d.wholeNumber(form.to.text)
        var error = ""
        if (form.target.currentText === "")
            //% "'saveIn' parameter empty"
            error = qsTrId("ExtractorActionPopup__saveIn__parameter_empty")
        else if (from < 1)
            //% "Invalid 'From' value"
            error = qsTrId("ExtractorActionPopup_Invalid__From__value")
        else if (to < 1)
            //% "Invalid 'To' value"
            error = qsTrId("ExtractorActionPopup_Invalid__To__value")
        else if (to < from)
            //% "'To' must be superior to 'From'"
            error = qsTrId("ExtractorActionPopup__To__must_be_superior_to__From_")
        if (error !== "") {
            showError(error)
            return
        }
        var operator = d.operatorValue()
        var extraction = {
            "saveIn": form.target.currentText,
            "condition": operator,
            "validator": operator,
            "from": from - 1,
            "to": to - 1,
            "reg_string": pattern(),
            "subString": form.subString.text,
            "label": form.target.currentText,
            "id": editor.generateUuid()
        }
        d.valid = true
        close()
        extractionAccepted(extraction)
    }

    //% "Add / Edit extraction"
    title: qsTrId("ExtractorActionPopup_Add___Edit_extraction")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 90 * Style.baseWidth
    modal: true
    closePolicy: Popup.CloseOnEscape

    onAccepted: validate()
    onCancelled: d.valid = false
    onClosed: {
        var form = formItem
        if (!form)
            return
        form.subString.text = ""
        form.testing.text = ""
        form.output.text = ""
        d.testMessage = ""
        d.testMatched = false
    }

    QtObject {
        id: d

        property bool valid: false
        property bool isEdition: false
        property string testMessage: ""
        property bool testMatched: false

        function operatorIndex(value) {
            for (var i = 0; i < root.conditionsList.length; ++i) {
                if (root.conditionsList[i].value === value)
                    return i
            }
            return root.conditionsList.length > 0 ? 0 : -1
        }

        function operatorValue() {
            var index = root.formItem ? root.formItem.operator.currentIndex : -1
            return index >= 0 && index < root.conditionsList.length ? root.conditionsList[index].value : ""
        }

        // A text of digits as its number; -1 for anything else.
        function wholeNumber(text) {
            return /^[0-9]+$/.test(text) ? parseInt(text, 10) : -1
        }

        // A stored position counted from 0, as the field shows it (from 1).
        function position(stored, fallback) {
            var value = Number(stored)
            return stored === undefined || stored === null || stored === "" || isNaN(value)
                   ? fallback : String(value + 1)
        }
    }

    formContent: Component {
        Column {
            readonly property alias target: targetChooser
            readonly property alias operator: operatorCombo
            readonly property alias subString: subStringField
            readonly property alias from: fromField
            readonly property alias to: toField
            readonly property alias testing: testingField
            readonly property alias output: outputField

            readonly property bool isFromTo: operatorCombo.currentIndex >= 0
                                             && operatorCombo.currentIndex < root.conditionsList.length
                                             && root.conditionsList[operatorCombo.currentIndex].value === "from-to"

            spacing: Style.defSpacing

            UiSaveInVariableItem {
                id: targetChooser
                objectName: "extractionTargetChooser"
                width: parent.width
                redIfEmpty: true
            }
            UiComboBox {
                id: operatorCombo
                objectName: "extractionOperatorCombo"
                width: parent.width
                //% "Operator"
                title: qsTrId("ExtractorActionPopup_Operator")
                model: root.conditionsList
                enabled: root.conditionsList.length > 1
            }
            UiTextField {
                id: subStringField
                objectName: "extractionStringField"
                width: parent.width
                visible: !parent.isFromTo
                //% "String"
                title: qsTrId("ExtractorActionPopup_String")
            }
            Row {
                width: parent.width
                spacing: 2 * Style.baseWidth
                visible: parent.isFromTo

                UiTextField {
                    id: fromField
                    objectName: "extractionFromField"
                    width: (parent.width - parent.spacing) / 2
                    //% "From"
                    title: qsTrId("ExtractorActionPopup_From")
                    text: root.defaultFrom
                    inputMethodHints: Qt.ImhDigitsOnly
                    validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                }
                UiTextField {
                    id: toField
                    objectName: "extractionToField"
                    width: (parent.width - parent.spacing) / 2
                    //% "To"
                    title: qsTrId("ExtractorActionPopup_To")
                    text: root.defaultTo
                    inputMethodHints: Qt.ImhDigitsOnly
                    validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                }
            }
            UiLabel {
                objectName: "extractionTestLabel"
                width: parent.width
                //% "Test condition:"
                text: qsTrId("ExtractorActionPopup_Test_condition_")
            }
            Row {
                width: parent.width
                spacing: 2 * Style.baseWidth

                UiTextField {
                    id: testingField
                    objectName: "extractionTestingField"
                    width: parent.width * 0.4
                    //% "Testing string"
                    title: qsTrId("ExtractorActionPopup_Testing_string")
                }
                UiTextField {
                    id: outputField
                    objectName: "extractionOutputField"
                    width: parent.width * 0.3
                    //% "Output"
                    title: qsTrId("ExtractorActionPopup_Output")
                    readOnly: true
                }
                UiGlyph {
                    objectName: "extractionTestGlyph"
                    anchors.bottom: parent.bottom
                    height: outputField.height * 0.6
                    visible: root.testMessage !== ""
                    name: root.testMatched ? "icon-ok" : "icon-cancel"
                    color: root.testMatched ? Style.paletteColorSuccessGreen : Style.paletteColorPureRed
                    toolTip: root.testMessage
                }
                UiLabel {
                    objectName: "extractionTestMessage"
                    anchors.bottom: parent.bottom
                    height: outputField.height * 0.6
                    text: root.testMessage
                    isSuccess: root.testMatched
                    isError: !root.testMatched
                }
                UiButton {
                    objectName: "extractionTestButton"
                    anchors.bottom: parent.bottom
                    //% "Test"
                    title: qsTrId("ExtractorActionPopup_Test")
                    onClicked: root.runTest()
                }
            }
        }
    }
}
