import QtQuick 2.15
import Station.Controls 1.0
import "barcode_validator.js" as BarcodeValidator

// The Barcode tab of the configuration screen: the validators that scanned
// serial numbers and sequence identifiers are checked against, each a mask
// or a regular expression, with a field to try one on an example value.
//
// Every change of a validator's type or text is stored at once. The tests
// ask the sequence editor ("editor") to match the pattern; a station that
// has none offers no test.
Item {
    id: configurationBarcode
    objectName: "ConfigurationBarcode"

    // The object that matches patterns for the tests, or null.
    readonly property var matcher: typeof editor !== "undefined" && editor
                                   && typeof editor.checkRegex === "function" ? editor : null

    Row {
        id: row
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: tile
            objectName: "barcodeTile"
            width: row.width - (helpPanel.visible ? helpPanel.width + row.spacing : 0)
            height: parent.height

            Flickable {
                objectName: "barcodeFlickable"
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: content.height
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: content
                    width: parent.width
                    spacing: Style.defSpacing

                    UiLabelPanelTitle {
                        objectName: "barcodeTitle"
                        width: parent.width
                        //% "Barcode settings"
                        text: qsTrId("ConfigurationBarcode_Barcode_settings")
                    }

                    BarcodeValidatorSection {
                        objectName: "serialNumberSection"
                        width: parent.width
                        name: "serialNumber"
                        //% "Serial number"
                        title: qsTrId("ConfigurationBarcode_Serial_number")
                        //% "Validator"
                        validatorTitle: qsTrId("ConfigurationBarcode_Validator")
                        typeKey: "serialNumberValidator"
                        textKey: "serialNumberSubString"
                        matcher: configurationBarcode.matcher
                        settingsOf: BarcodeValidator.serialNumberSettings
                        testPatternOf: BarcodeValidator.serialNumberTestPattern
                    }

                    BarcodeValidatorSection {
                        objectName: "sequenceIdSection"
                        width: parent.width
                        name: "sequenceId"
                        //% "Sequence ID"
                        title: qsTrId("ConfigurationBarcode_Sequence_ID")
                        //% "Validator expression"
                        validatorTitle: qsTrId("ConfigurationBarcode_Validator_expression")
                        typeKey: "sequenceIDValidator"
                        textKey: "sequenceIDSubString"
                        matcher: configurationBarcode.matcher
                        settingsOf: BarcodeValidator.sequenceIdSettings
                        testPatternOf: BarcodeValidator.sequenceIdTestPattern
                        showsOutput: true
                    }
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationBarcode"
        }
    }
}
