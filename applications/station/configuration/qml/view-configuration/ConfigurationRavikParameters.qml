import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import "../maintenance"

// The Ravik customer parameters: the workstation type, the control torque
// factor, the circuit-breaker pictures and the exception lists. Its own
// back-end holds every edit until "Save and close"; an import replaces the
// pictures at once.
UiPopup {
    id: root
    objectName: "ConfigurationRavikParameters"

    readonly property BeConfigRavikParameters backEnd: BeConfigRavikParameters {
        onImportExportOpResult: {
            resultPopup.isErrorMessage = !doneOk
            resultPopup.show(message)
        }
    }
    readonly property alias editDialog: editDialog
    readonly property alias deleteConfirmation: deleteConfirmation
    readonly property alias resultPopup: resultPopup
    readonly property alias destinationPopup: destinationPopup

    width: 120 * Style.baseWidth
    height: 100 * Style.baseHeight

    Component.onCompleted: backEnd.loadConfig(true)

    // What the add, edit and delete popups act on: the list ("column" or
    // "value") and, for an edit or a deletion, the row.
    QtObject {
        id: d
        property string subject: "column"
        property int index: -1
        property bool editing: false

        function subjectText(subject) {
            //% "column"
            return subject === "column" ? qsTrId("ConfigurationRavikParameters_column")
                                          //% "value"
                                        : qsTrId("ConfigurationRavikParameters_value")
        }
        function itemText(subject, index) {
            return subject === "column" ? backEnd.getExceptionColumnName(index) : backEnd.getExceptionValue(index)
        }
        function openEdit(subject, editing, index) {
            if (editing && index < 0)
                return
            d.subject = subject
            d.editing = editing
            d.index = index
            editField.text = editing ? itemText(subject, index) : ""
            editDialog.open()
        }
        function saveEdit() {
            var text = editField.text.trim()
            if (text === "")
                return
            if (d.subject === "column") {
                if (d.editing)
                    backEnd.updateExceptionColumn(d.index, text)
                else
                    backEnd.addExceptionColumn(text)
            } else {
                if (d.editing)
                    backEnd.updateExceptionValue(d.index, text)
                else
                    backEnd.addExceptionValue(text)
            }
            editDialog.close()
        }
        function openDelete(subject, index) {
            if (index < 0)
                return
            d.subject = subject
            d.index = index
            deleteConfirmation.itemText = itemText(subject, index)
            deleteConfirmation.open()
        }
        function confirmDelete() {
            if (d.subject === "column")
                backEnd.removeExceptionColumn(d.index)
            else
                backEnd.removeExceptionValue(d.index)
            deleteConfirmation.close()
        }
    }

    contentItem: Column {
        id: form
        spacing: root.defMargin

        Item {
            width: parent.width
            height: Style.btBigSize

            UiLabelPanelTitle {
                objectName: "ravikTitle"
                anchors.left: parent.left
                anchors.right: saveButton.left
                anchors.verticalCenter: parent.verticalCenter
                //% "RAVIK parameters configuration"
                text: qsTrId("ConfigurationRavikParameters_RAVIK_parameters_configuration")
            }
            UiIconButton {
                id: saveButton
                objectName: "ravikSaveButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "icon-ok"
                //% "Save and close"
                toolTip: qsTrId("ConfigurationRavikParameters_Save_and_close")
                onClicked: {
                    backEnd.saveConfig()
                    root.close()
                }
            }
        }

        Row {
            spacing: 2 * Style.baseWidth

            UiLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: Style.configurationForm.labelWidth
                //% "Workstation type:"
                text: qsTrId("ConfigurationRavikParameters_Workstation_type_")
            }
            UiSwitch {
                id: modeSwitch
                objectName: "workstationModeSwitch"
                anchors.verticalCenter: parent.verticalCenter
                //% "Electrical"
                leftText: qsTrId("ConfigurationRavikParameters_Electrical")
                //% "Mecanical"
                rightText: qsTrId("ConfigurationRavikParameters_Mechanical")
                onToggled: backEnd.isMecanicalMode = checked
                Binding on checked { value: backEnd.isMecanicalMode }
            }
        }

        Row {
            spacing: 2 * Style.baseWidth

            UiLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: Style.configurationForm.labelWidth
                //% "Control torque factor:"
                text: qsTrId("ConfigurationRavikParameters_Control_torque_factor_")
            }
            UiSpinBox {
                objectName: "controlTorqueFactorSpinBox"
                anchors.verticalCenter: parent.verticalCenter
                width: Style.configurationForm.spinBoxWidth * 2
                decimals: 0
                from: 0
                to: 100
                stepSize: 1
                suffix: "%"
                onSigValueChanged: backEnd.controlTorqueFactor = Math.round(contentValue)
                Binding on value { value: backEnd.controlTorqueFactor }
            }
        }

        Row {
            spacing: 2 * Style.baseWidth

            UiLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: Style.configurationForm.labelWidth
                //% "Circuit breakers picture management:"
                text: qsTrId("ConfigurationRavikParameters_Circuit_breakers_picture_management_")
            }
            UiFileSelector {
                objectName: "importDetailsImagesSelector"
                anchors.verticalCenter: parent.verticalCenter
                selectFolder: true
                fileTypeFilter: AppData.getSupportedImageExtensions()
                targetUsage: "detailsFile"
                buttonIconName: "icon-download"
                //% "Import and replace circuit breakers pictures"
                buttonToolTip: qsTrId("ConfigurationRavikParameters_Import_and_replace_circuit_breakers_pictures")
                onFilePathSelected: {
                    if (filePath !== "")
                        backEnd.importDetailsImages(filePath)
                }
            }
            UiIconButton {
                objectName: "exportDetailsImagesButton"
                anchors.verticalCenter: parent.verticalCenter
                width: Style.btBigSize
                height: Style.btBigSize
                iconName: "icon-upload"
                //% "Export circuit breakers pictures"
                toolTip: qsTrId("ConfigurationRavikParameters_Export_circuit_breakers_pictures")
                onClicked: destinationPopup.open()
            }
        }

        UiLabel {
            //% "Exceptions:"
            text: qsTrId("ConfigurationRavikParameters_Exceptions_")
        }

        Row {
            id: lists
            width: parent.width
            height: form.height - y
            spacing: 2 * Style.baseWidth
            readonly property real listWidth: (width - spacing) / 2

            Repeater {
                model: [
                    //% "Columns"
                    { "subject": "column", "header": qsTrId("ConfigurationRavikParameters_Columns") },
                    //% "Values"
                    { "subject": "value", "header": qsTrId("ConfigurationRavikParameters_Values") }
                ]

                UiStringsListView {
                    id: list
                    readonly property string subject: modelData.subject
                    readonly property bool isColumns: subject === "column"
                    objectName: isColumns ? "exceptionsColumnsList" : "exceptionsValuesList"
                    width: lists.listWidth
                    height: lists.height
                    headerModel: [modelData.header]
                    canAddItem: isColumns || backEnd.selectedColumn >= 0
                    model: isColumns ? backEnd.exceptionsColumns : backEnd.exceptionsValues
                    itemDelegate: UiListViewItemBackground {
                        objectName: list.subject + "Row" + index
                        width: ListView.view ? ListView.view.width : 0
                        listIndex: index
                        currentIndex: list.currentIndex
                        spacing: list.columnSpacing
                        columnWidthModel: list.realColumnsWidthModel
                        alignmentModel: list.realItemsAlignmentModel
                        model: [modelData]
                    }
                    Binding on currentIndex {
                        value: list.isColumns ? backEnd.selectedColumn : backEnd.selectedValue
                    }
                    onSingleClickedOnIndex: {
                        if (isColumns)
                            backEnd.selectedColumn = index
                        else
                            backEnd.selectedValue = index
                    }
                    onAddItem: d.openEdit(subject, false, -1)
                    onEditItem: d.openEdit(subject, true, index)
                    onDoubleClickedOnIndex: d.openEdit(subject, true, index)
                    onDeleteItem: d.openDelete(subject, index)
                }
            }
        }
    }

    // Adds or edits a column or a value.
    UiPopup {
        id: editDialog
        objectName: "ravikEditDialog"
        width: 80 * Style.baseWidth
        height: 30 * Style.baseHeight

        readonly property string title: (d.editing
                                         //% "Modify the"
                                         ? qsTrId("ConfigurationRavikParameters_Modify_the")
                                         //% "Add a"
                                         : qsTrId("ConfigurationRavikParameters_Add_a"))
                                        + " " + d.subjectText(d.subject)
        readonly property bool canSave: editField.text.trim() !== ""

        onOpened: editField.forceActiveFocus()

        contentItem: FocusScope {
            Keys.onEscapePressed: editDialog.close()

            Column {
                width: parent.width
                spacing: editDialog.defMargin

                Item {
                    width: parent.width
                    height: Style.btBigSize

                    UiLabelPanelTitle {
                        objectName: "ravikEditTitle"
                        anchors.left: parent.left
                        anchors.right: editButtons.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: editDialog.title
                    }
                    Row {
                        id: editButtons
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Style.baseWidth

                        UiIconButton {
                            objectName: "ravikEditSaveButton"
                            iconName: "icon-ok"
                            //% "Save"
                            toolTip: qsTrId("ConfigurationRavikParameters_Save")
                            enabled: editDialog.canSave
                            onClicked: d.saveEdit()
                        }
                        UiIconButton {
                            objectName: "ravikEditCancelButton"
                            iconName: "icon-cancel"
                            //% "Cancel"
                            toolTip: qsTrId("_Cancel")
                            onClicked: editDialog.close()
                        }
                    }
                }

                UiTextField {
                    id: editField
                    objectName: "ravikEditField"
                    width: parent.width
                    focus: true
                    selectAllOnFocus: true
                    disableBarecodeListen: true
                    onEditionDone: d.saveEdit()
                }
            }
        }
    }

    // Asks before a column or a value goes.
    UiPopup {
        id: deleteConfirmation
        objectName: "ravikDeleteConfirmation"
        width: 80 * Style.baseWidth
        height: 29 * Style.baseHeight

        property string itemText: ""
        //% "Are you sure you want to delete the"
        readonly property string text: qsTrId("ConfigurationRavikParameters_Are_you_sure_you_want_to_delete_the")
                                       + " " + d.subjectText(d.subject) + ":\n\"" + itemText + "\" ?"

        contentItem: Column {
            spacing: deleteConfirmation.defMargin

            UiLabelPanelTitle {
                width: parent.width
                //% "Confirm deletion"
                text: qsTrId("ConfigurationRavikParameters_Confirm_deletion")
            }
            UiLabel {
                objectName: "ravikDeleteText"
                width: parent.width
                wrapMode: Text.Wrap
                text: deleteConfirmation.text
            }
            Row {
                anchors.right: parent.right
                spacing: Style.baseWidth

                UiIconButton {
                    objectName: "ravikDeleteConfirmButton"
                    iconName: "icon-trash"
                    //% "Delete"
                    toolTip: qsTrId("_Delete")
                    backgroundColor: Style.widgetInvalidBorderColor
                    onClicked: d.confirmDelete()
                }
                UiIconButton {
                    objectName: "ravikDeleteCancelButton"
                    iconName: "icon-cancel"
                    toolTip: qsTrId("_Cancel")
                    onClicked: deleteConfirmation.close()
                }
            }
        }
    }

    SetFileDestinationPopup {
        id: destinationPopup
        isFolderDestination: true
        targetUsage: "detailsFile"
        onSetDestination: backEnd.exportDetailsImages(path)
    }

    UiPopupMessage {
        id: resultPopup
        objectName: "ravikResultPopup"
        //% "OK"
        btTitle: qsTrId("_OK")
        onValidationClicked: close()
    }
}
