import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "io_relation.js" as IoRelation
import Station.Workplace 1.0

// Adds a row to the table that launches a sequence from the digital inputs,
// or edits one: the code, typed or set with one box per launch input, and
// the sequence it starts, picked from the station's sequence list.
//
// clearAll() prepares a new row; loadRelation() an existing one. The
// sequence list reloads while the popup is open, so the chosen sequence is
// found again by its base name each time the sequencer reports a new list.
UiPopupForm {
    id: root
    objectName: "PopupIoRelationEdit"

    // Whether OK changes the row editIndex rather than adding one.
    readonly property bool editMode: d.editMode
    readonly property int editIndex: d.editIndex
    // The launch inputs ("name", "value", "enabled") the boxes stand for.
    readonly property var inputs: d.inputs
    readonly property int enabledMask: d.enabledMask
    readonly property int highestCode: IoRelation.highestCode(d.enabledMask)
    readonly property bool codeAccepted: form !== null
                                         && IoRelation.isCodeInRange(form.codeField.text, highestCode)
    readonly property string selectedBaseName: d.selectedBaseName
    readonly property bool sequenceSelected: form !== null && form.sequenceList.currentIndex >= 0
                                             && d.selectedBaseName !== ""
    // The form's fields, once loaded.
    readonly property Item form: formItem

    // A new row: the boxes of the current launch inputs, everything empty.
    function clearAll() {
        d.inputs = typeof application !== "undefined" && application
                ? WorkplaceController.getInternalGpioLaunchInputs() : []
        d.enabledMask = IoRelation.enabledMask(d.inputs)
        d.editMode = false
        d.editIndex = -1
        d.selectedBaseName = ""
        d.setText(form.codeField, "")
        d.setText(form.nameField, "")
        d.applyCodeToBoxes()
        form.sequenceList.currentIndex = -1
        root.hideError()
    }

    // The row index of the table, with its code and sequence base name.
    function loadRelation(index, binaryCode, baseName) {
        clearAll()
        d.editMode = true
        d.editIndex = index
        d.selectedBaseName = baseName === undefined || baseName === null ? "" : String(baseName)
        d.setText(form.codeField, binaryCode === undefined || binaryCode === null ? "" : String(binaryCode))
        d.setText(form.nameField, d.selectedBaseName)
        d.selectSequence()
    }

    function hideError() {
        form.errorText = ""
    }

    width: 660
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    //% "Edit retlation"
    title: d.editMode ? qsTrId("ConfigurationSequence_Edit_relation")
                        //% "Add relation"
                      : qsTrId("ConfigurationSequence_Add_relation")
    okButtonEnabled: codeAccepted && sequenceSelected
    formContent: formComponent

    onOpened: {
        form.codeField.forceActiveFocus()
        if (d.listBackEnd)
            d.listBackEnd.loadSequencesDirectory()
    }
    onClosed: {
        if (d.listBackEnd)
            d.listBackEnd.setSequencesFilter("", "")
    }
    onAccepted: d.accept()
    onCancelled: clearAll()

    QtObject {
        id: d

        property bool editMode: false
        property int editIndex: -1
        property var inputs: []
        property int enabledMask: 0
        property string selectedBaseName: ""
        // Set while the popup itself writes a field, so that only the
        // operator's edits act.
        property bool settingText: false
        // The sequencer, whose list of sequences the popup offers.
        readonly property var listBackEnd: typeof sequencer !== "undefined" ? sequencer : null

        function setText(field, text) {
            settingText = true
            field.text = text
            settingText = false
        }

        // Ticks the box of each enabled input whose bits are in the code.
        function applyCodeToBoxes() {
            var code = IoRelation.codeOfText(form.codeField.text)
            for (var i = 0; i < d.inputs.length; ++i) {
                var column = form.inputColumn(i)
                if (!column)
                    continue
                var input = d.inputs[i]
                column.box.checked = Boolean(input.enabled)
                        && IoRelation.isInputSet(code, d.enabledMask, IoRelation.inputValue(input))
            }
        }

        // The code of the ticked boxes of the enabled inputs.
        function applyBoxesToCode() {
            var values = []
            for (var i = 0; i < d.inputs.length; ++i) {
                var column = form.inputColumn(i)
                if (column && column.box.checked && d.inputs[i].enabled)
                    values.push(IoRelation.inputValue(d.inputs[i]))
            }
            setText(form.codeField, IoRelation.codeTextOfValues(values))
        }

        // The operator chose the current row of the list: the field names
        // it as the list does, the base name is what is kept.
        function takeCurrentRow() {
            var name = form.sequenceList.selectedBaseName()
            if (name === "")
                return
            d.selectedBaseName = name
            setText(form.nameField, form.sequenceList.selectedText())
        }

        function dropChosenSequence() {
            d.selectedBaseName = ""
            form.sequenceList.currentIndex = -1
        }

        function selectSequence() {
            form.sequenceList.currentIndex = d.listBackEnd && d.selectedBaseName !== ""
                    ? d.listBackEnd.getSequenceIndexFromBaseName(d.selectedBaseName) : -1
            if (form.sequenceList.currentIndex >= 0)
                setText(form.nameField, form.sequenceList.selectedText())
        }

        function accept() {
            var code = IoRelation.codeOfText(form.codeField.text)
            // What the list shows chosen is what is stored.
            var name = form.sequenceList.selectedBaseName()
            if (d.editMode) {
                beConfig.editSequenceIoRelation(d.editIndex, code, name)
            } else if (!beConfig.addSequenceIoRelation(code, name)) {
                //% "Binary code already exist"
                form.errorText = qsTrId("EditSequencePanel_Binary_code_already_exist")
                return
            }
            application.setConfigChanged()
            root.close()
            root.clearAll()
        }
    }

    // The list reloads asynchronously after the popup opened: the chosen
    // sequence may sit at another row of the new list.
    Connections {
        target: d.listBackEnd
        enabled: root.visible
        ignoreUnknownSignals: true
        function onSigSequencesChanged() { d.selectSequence() }
    }

    Component {
        id: formComponent

        Column {
            id: formColumn
            objectName: "relationForm"

            property alias codeField: codeField
            property alias nameField: nameField
            property alias sequenceList: sequenceList
            property alias errorText: errorLabel.text

            function inputColumn(index) {
                return inputsRepeater.itemAt(index)
            }

            spacing: Style.defSpacing
            // Escape is Cancel; the popup stays one the operator cannot click away.
            Keys.onEscapePressed: {
                root.cancelled()
                root.close()
            }

            Row {
                objectName: "inputsRow"
                spacing: 2 * Style.baseWidth

                Repeater {
                    id: inputsRepeater
                    model: d.inputs

                    Column {
                        objectName: "inputColumn_" + index
                        property alias box: inputBox
                        spacing: Style.baseHeight / 2

                        UiLabel {
                            objectName: "inputName_" + index
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.name !== undefined ? String(modelData.name) : ""
                        }
                        UiCheckBox {
                            id: inputBox
                            objectName: "inputBox_" + index
                            anchors.horizontalCenter: parent.horizontalCenter
                            checked: false
                            enabled: Boolean(modelData.enabled)
                            onClicked: d.applyBoxesToCode()
                        }
                        UiLabel {
                            objectName: "inputValue_" + index
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: String(IoRelation.inputValue(modelData))
                        }
                    }
                }
            }

            UiTextField {
                id: codeField
                objectName: "codeField"
                width: parent.width
                //% "Binary code"
                placeholderText: qsTrId("ConfigurationSequence_Binary_code")
                selectAllOnFocus: true
                disableBarecodeListen: true
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator {
                    regularExpression: /[0-9]*/
                }
                isInvalidInput: text !== "" && !root.codeAccepted
                onTextChanged: {
                    if (!d.settingText)
                        root.hideError()
                    d.applyCodeToBoxes()
                }
            }

            UiTextField {
                id: nameField
                objectName: "nameField"
                width: parent.width
                //% "Job Name"
                placeholderText: qsTrId("EditSequencePanel_Job_Name")
                disableBarecodeListen: true
                // A new search gives up the sequence chosen before: the
                // filtered list would otherwise leave another sequence,
                // never clicked, as its current row.
                onTextChanged: {
                    if (d.settingText)
                        return
                    d.dropChosenSequence()
                    if (d.listBackEnd)
                        d.listBackEnd.setSequencesFilter(text, ".*")
                }
            }

            UiProxyModelListView {
                id: sequenceList
                objectName: "sequenceList"
                width: parent.width
                height: 6 * Style.list.itemHeight
                model: d.listBackEnd ? d.listBackEnd.sequencesList : null
                showTitles: true
                selectFirstOnFocus: false
                onSigItemClicked: d.takeCurrentRow()
                // The arrow keys move the current row inside the list, which takes the press.
                Keys.onReleased: {
                    if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                        d.takeCurrentRow()
                }
            }

            UiLabel {
                id: errorLabel
                objectName: "relationError"
                width: parent.width
                visible: text !== ""
                isError: true
            }
        }
    }
}
