import QtQuick 2.15
import Station.Controls 1.0
import "../widgets/model_rows.js" as ModelRows
import "barcode_validator.js" as BarcodeValidator

// One validator of the barcode page: its type (mask or regular expression)
// and text, stored together on every change, and a test of the pattern on
// an example value.
Column {
    id: section

    // The prefix of the object names of the section's items.
    property string name
    property string title
    property string validatorTitle
    // The stored names of the type and of the text.
    property string typeKey
    property string textKey
    // (type, text) to the settings stored, and to the pattern a test uses.
    property var settingsOf
    property var testPatternOf
    // Whether a match is told in a label under the test, with what it found.
    property bool showsOutput: false
    // What matches the patterns for the tests (checkRegex), or null: no test then.
    property var matcher: null

    property string validatorType: BarcodeValidator.Mask
    property string validatorText: ""
    // The outcome of the last test: undefined before any, else whether it matched.
    property var matched: undefined
    property string output: ""

    function store(type, text) {
        if (type === validatorType && text === validatorText)
            return
        validatorType = type
        validatorText = text
        matched = undefined
        beConfig.updateValidator(settingsOf(type, text))
        application.setConfigChanged()
    }

    function runTest() {
        if (!section.matcher)
            return
        // The Test button takes no focus: a validator typed just before
        // would otherwise still be waiting for its pause, and the test
        // would run the previous pattern.
        validatorField.commitPending()
        var value = testField.text
        var answer = section.matcher.checkRegex(testPatternOf(validatorType, validatorText), value)
        var groups = BarcodeValidator.matchedGroups(answer)
        matched = groups !== null
        output = matched ? BarcodeValidator.sequenceIdOutput(groups, value) : ""
    }

    spacing: Style.defSpacing

    Component.onCompleted: {
        validatorType = beConfig.getValidator(typeKey) === BarcodeValidator.RegEx ? BarcodeValidator.RegEx
                                                                                   : BarcodeValidator.Mask
        validatorText = beConfig.getValidator(textKey)
    }

    // The screen is about to be saved: an edit still waiting for its pause is stored first.
    Connections {
        target: application
        function onSigSaveAllConfig() {
            validatorField.commitPending()
        }
    }

    UiLabelSectionTitle {
        objectName: section.name + "SectionTitle"
        width: parent.width
        text: section.title
    }

    Row {
        spacing: Style.defSpacing

        UiComboBox {
            id: typeComboBox
            objectName: section.name + "TypeComboBox"
            width: 30 * Style.baseWidth
            //% "Validator type"
            title: qsTrId("ConfigurationBarcode_Validator_type")
            modelType: ModelRows.ListOfMaps
            model: [
                //% "Mask"
                { "text": qsTrId("ConfigurationBarcode_Mask"), "value": BarcodeValidator.Mask },
                //% "RegEx"
                { "text": qsTrId("ConfigurationBarcode_RegEx"), "value": BarcodeValidator.RegEx }
            ]
            presetValue: section.validatorType
            presetIndex: 0
            onActivated: section.store(ModelRows.rowValue(model, modelType, index, valueRole),
                                       section.validatorText)
        }

        UiTextField {
            id: validatorField
            objectName: section.name + "ValidatorField"
            width: 60 * Style.baseWidth
            title: section.validatorTitle
            //% "None"
            placeholderText: qsTrId("ConfigurationBarcode_None")
            externalValue: section.validatorText
            onSigTextChanged: section.store(section.validatorType, contentText)
        }
    }

    Row {
        spacing: Style.defSpacing

        UiTextField {
            id: testField
            objectName: section.name + "TestField"
            width: 60 * Style.baseWidth
            //% "Enter exemple value to test"
            title: qsTrId("ConfigurationBarcode_Enter_exemple_value_to_test")
            onEditionDone: section.runTest()
        }

        UiButton {
            objectName: section.name + "TestButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 30 * Style.baseWidth
            height: Style.btSmallSize
            //% "Test"
            title: qsTrId("ConfigurationBarcode_Test")
            enabled: section.matcher !== null
            onClicked: section.runTest()
        }

        UiGlyph {
            objectName: section.name + "ResultGlyph"
            anchors.verticalCenter: parent.verticalCenter
            visible: section.matched !== undefined
            name: section.matched ? "icon-ok" : "icon-cancel"
            color: section.matched ? Style.paletteColorSuccessGreen : Style.widgetInvalidBorderColor
        }
    }

    UiLabel {
        objectName: section.name + "ResultLabel"
        width: parent.width
        visible: section.showsOutput && section.matched !== undefined
        isSuccess: section.matched === true
        isError: section.matched === false
        //% "Output:"
        text: section.matched ? qsTrId("ConfigurationBarcode_Output_") + " " + section.output
                                //% "No match"
                              : qsTrId("ConfigurationBarcode_No_match")
    }
}
