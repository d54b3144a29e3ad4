import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import "../widgets/model_rows.js" as ModelRows
import "../widgets/text_args.js" as TextArgs

// The open sequence's own parameters, under the main toolbar. Every field
// shows the sequence's value and writes each change it reports straight
// through the sequence's setter: the sequence, not the field, holds the
// text. The final report's printer is chosen only while the print box is
// checked; an unchecked box stores no printer.
UiTile {
    id: root

    readonly property bool printerChoiceShown: printBox.checked

    signal editVariablesClicked()

    color: Style.tileBackgroundColor

    QtObject {
        id: d

        readonly property var printerNames: typeof system !== "undefined" && system ? system.listPrinterNames() : []
        property var templates: typeof directories !== "undefined" && directories ? directories.templatesList : []

        // The print box follows the user; a sequence with a printer opens checked.
        function printBoxToggled(checked) {
            if (checked) {
                printerBox.currentIndex = printerNames.indexOf("default")
            } else {
                printerBox.currentIndex = -1
            }
            sequence.setPrinterName(printerBox.contentText)
        }

        function selectTemplate() {
            var template = sequence.reportTemplate
            if (template !== "" && typeof sequencer !== "undefined" && sequencer
                    && sequencer.getTemplateIfMissing(template, sequence.templateDir))
                templates = directories.templatesList
            var index = template !== "" ? templates.indexOf(template) : -1
            templateBox.currentIndex = index >= 0 ? index : (templates.length > 0 ? 0 : -1)
        }
    }

    Component.onCompleted: {
        var printer = sequence.printerName
        if (printer !== "") {
            printerBox.currentIndex = d.printerNames.indexOf(printer)
            printBox.checked = true
        }
        d.selectTemplate()
        templateBox.ready = true
        if (templateBox.contentText !== sequence.reportTemplate)
            sequence.setReportTemplate(templateBox.contentText)
    }

    Flickable {
        objectName: "sequenceFieldsFlickable"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: variablesFooter.top
        anchors.margins: root.margins
        contentHeight: fields.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: fields
            width: parent.width
            spacing: root.spacing

            UiTextField {
                objectName: "sequenceIdField"
                width: parent.width
                //% "Job ID"
                title: qsTrId("SequenceEditor_Job_ID")
                forceUpperCase: true
                redIfEmpty: true
                maximumLength: 20
                validator: RegularExpressionValidator { regularExpression: /^[a-zA-Z0-9$%#+\-]{1,20}/ }
                externalValue: sequence.id
                onSigTextChanged: function(contentText) { sequence.setId(contentText) }
            }
            UiTextField {
                id: labelField
                objectName: "sequenceLabelField"
                // The last character the name refused, for the note below.
                property string refused: ""
                width: parent.width
                //% "Job Name"
                title: qsTrId("SequenceEditor_Job_Name")
                redIfEmpty: true
                maximumLength: 25
                validator: RegularExpressionValidator { regularExpression: /[a-zA-Z0-9$%#+\-]{1,25}/ }
                externalValue: sequence.label
                onSigTextChanged: function(contentText) { sequence.setLabel(contentText) }
                onActiveFocusChanged: if (!activeFocus) refused = ""
                // The name is a part of the file's name: the validator drops
                // what cannot be in it, and the note says so.
                Keys.onPressed: {
                    if (event.text.length === 1 && event.text >= " " && !/^[a-zA-Z0-9$%#+\-]$/.test(event.text))
                        refused = event.text
                }
            }
            UiLabel {
                objectName: "sequenceLabelNote"
                width: parent.width
                visible: labelField.activeFocus
                isSmall: true
                isError: labelField.refused !== ""
                wrapMode: Text.WordWrap
                text: labelField.refused === " "
                      //% "A sequence name has no spaces. It holds letters, digits and $ % # + - only, and is kept in lower case."
                      ? qsTrId("SequenceEditor_Job_Name_no_spaces")
                      : labelField.refused !== ""
                        //% "\"%1\" cannot be in a sequence name. It holds letters, digits and $ % # + - only, and is kept in lower case."
                        ? TextArgs.withArgs(qsTrId("SequenceEditor_Job_Name_refused_character"), [labelField.refused])
                        //% "Letters, digits and $ % # + - only, kept in lower case."
                        : qsTrId("SequenceEditor_Job_Name_rule")
            }
            UiTextField {
                objectName: "sequenceInfoField"
                width: parent.width
                //% "Information"
                title: qsTrId("SequenceEditor_Information")
                maximumLength: 256
                // Optional: an empty text is no fault to mark.
                validator: RegularExpressionValidator { regularExpression: /[^<>:\"\\\/|\?\*]{0,256}/ }
                externalValue: sequence.info
                onSigTextChanged: function(contentText) { sequence.setInfo(contentText) }
            }
            UiComboBox {
                objectName: "sequenceStatusBox"
                width: parent.width
                //% "Status"
                title: qsTrId("SequenceEditor_Status")
                model: AppData.getSequenceStatusModel()
                textRole: AppData.C_ModelKeyName
                valueRole: AppData.C_ModelKeyTag
                presetValue: sequence.status
                onActivated: function(index) {
                    var row = index >= 0 && index < model.length ? model[index] : null
                    if (row)
                        sequence.setStatus(row[AppData.C_ModelKeyTag])
                }
            }
            UiTextField {
                objectName: "sequenceTimeField"
                width: parent.width
                //% "Sequence time (s)"
                title: qsTrId("SequenceEditor_Sequence_time__s_")
                redIfEmpty: true
                maximumLength: 6
                validator: RegularExpressionValidator { regularExpression: /^[0-9]{1,6}/ }
                externalValue: String(sequence.sequenceTime)
                onSigTextChanged: function(contentText) { sequence.setSequenceTime(contentText) }
            }
            UiCheckBox {
                id: printBox
                objectName: "printReportBox"
                width: parent.width
                // Checked only for a sequence that names a printer.
                checked: false
                //% "Print final report"
                text: qsTrId("SequenceEditor_Print_final_report")
                onClicked: d.printBoxToggled(checked)
            }
            UiComboBox {
                id: printerBox
                objectName: "printerBox"
                width: parent.width
                visible: printBox.checked
                //% "Printer name"
                title: qsTrId("SequenceEditor_Printer_name")
                model: d.printerNames
                modelType: ModelRows.ListOfStrings
                onActivated: sequence.setPrinterName(contentText)
            }
            UiComboBox {
                id: templateBox
                objectName: "reportTemplateBox"
                property bool ready: false
                width: parent.width
                //% "Report template"
                title: qsTrId("SequenceEditor_Report_template")
                // Template file names run longer than the column's other
                // values: a smaller text keeps the shipped ones whole.
                font: Style.fontH4
                model: d.templates
                modelType: ModelRows.ListOfStrings
                editable: false
                onContentTextChanged: {
                    if (ready)
                        sequence.setReportTemplate(contentText)
                }
            }
        }
    }

    // The variables stay at the foot of the tile: a note under the job
    // name, longer in some languages, scrolls the fields above, never the
    // button out of the tile. Title and button share one row, the button an
    // icon (its word in its tool tip), so that the fields above keep the
    // room to show the report template whole under a note; as a wide
    // button beside the title, it ran out of the narrow column on the left.
    Row {
        id: variablesFooter
        objectName: "sequenceVariablesFooter"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.margins
        spacing: Style.baseWidth
        UiLabel {
            width: parent.width - variablesButton.width - parent.spacing
            height: variablesButton.height
            //% "Variables list"
            text: qsTrId("SequenceEditor_Variables_list")
            wrapMode: Text.WordWrap
        }
        UiIconButton {
            id: variablesButton
            objectName: "editVariablesButton"
            iconName: "icon-edit"
            //% "Edit"
            toolTip: qsTrId("_Edit")
            onClicked: root.editVariablesClicked()
        }
    }
}
