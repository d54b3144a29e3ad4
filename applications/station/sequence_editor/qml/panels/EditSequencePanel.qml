import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import "../widgets/text_args.js" as TextArgs
import "../widgets/sequence_label.js" as SequenceLabel

// The sequence editor's file panel, opened from the home page's editor
// tile: the sequence files of the sequences directory (one row per
// sequence, its highest version, named by its reference and name with its
// version and edit status), filtered by the name typed, and the ways
// into the editor: open the selected sequence or start a new one. The
// selected sequence can also be duplicated or deleted (after a
// confirmation). Once a sequence is open the panel says so
// (sigPanelOkClicked) and the home page opens the editor page.
RootTileBase {
    id: root
    objectName: "EditSequencePanel"

    signal sigPanelOkClicked()

    // The base name of the selected row; empty without a selection.
    readonly property string selectedBaseName: filesList.currentIndex >= 0 ? filesList.selectedBaseName() : ""

    function editSelected() {
        var baseName = selectedBaseName
        if (baseName === "")
            return
        if (editor.editProject(baseName) === "OK")
            sigPanelOkClicked()
    }

    function createNew() {
        editor.newProject()
        sigPanelOkClicked()
    }

    function askDeletion() {
        var baseName = selectedBaseName
        if (baseName === "")
            return
        d.pendingDeletion = baseName
        deletePopup.show([qsTrId("EditSequencePanel_Delete"), qsTrId("_Cancel")],
                         //% "Are you sure you want to delete the sequence '%1'?"
                         TextArgs.withArgs(qsTrId("EditSequencePanel_Confirm_delete_sequence"), [baseName]),
                         "", ["icon-trash", "icon-cancel"], 0, 1)
    }

    onIsActiveChanged: d.applyActivity()
    Component.onCompleted: {
        if (isActive)
            d.applyActivity()
    }

    content: Item {
        id: panel
        objectName: "editSequenceContent"
        anchors.fill: parent
        // Opening a sequence needs the sequencer (its step plug-ins).
        enabled: root.sequencerAvailable

        Column {
            id: column
            anchors.fill: parent
            spacing: root.contentSpacing

            UiTextField {
                id: nameField
                objectName: "jobNameField"
                width: parent.width
                //% "Job Name"
                title: qsTrId("EditSequencePanel_Job_Name")
                onTextChanged: {
                    if (!d.settingText)
                        editor.setSequencesFilter(text, ".*")
                }
                onActiveFocusChanged: {
                    if (activeFocus)
                        filesList.currentIndex = -1
                }
            }

            UiListViewObjectsModel {
                id: filesList
                objectName: "sequenceFilesList"
                width: parent.width
                height: column.height - nameField.height - buttonsRow.height - 2 * column.spacing
                model: editor.sequence_files_model
                selectFirstOnFocus: false
                headerModel: [
                    qsTrId("RunsListView_Sequence"),
                    //% "Version"
                    qsTrId("EditSequencePanel_Version"),
                    qsTrId("RunsListView_State")
                ]
                columnWidthModel: ["*", "15%", "20%"]
                itemDelegate: sequenceRow

                // The file of the selected row, which the editor's operations take.
                function selectedBaseName() {
                    return currentItem ? currentItem.rowBaseName : ""
                }

                onDoubleClickedOnIndex: root.editSelected()
                onEnterKeyPressedOnIndex: {
                    if (index >= 0)
                        root.editSelected()
                }
            }

            Row {
                id: buttonsRow
                objectName: "buttonsRow"
                anchors.right: parent.right
                spacing: root.contentSpacing
                height: Style.btBigSize

                readonly property real buttonWidth: (column.width - 3 * spacing) / 4

                UiButton {
                    objectName: "duplicateButton"
                    width: buttonsRow.buttonWidth
                    height: parent.height
                    enabled: root.selectedBaseName !== ""
                    iconName: "icon-paste"
                    //% "Duplicate"
                    title: qsTrId("EditSequencePanel_Duplicate")
                    onClicked: editor.duplicateSequenceFile(root.selectedBaseName)
                }
                UiButton {
                    objectName: "deleteButton"
                    width: buttonsRow.buttonWidth
                    height: parent.height
                    enabled: root.selectedBaseName !== ""
                    iconName: "icon-trash"
                    //% "Delete"
                    title: qsTrId("EditSequencePanel_Delete")
                    onClicked: root.askDeletion()
                }
                UiButton {
                    objectName: "createButton"
                    width: buttonsRow.buttonWidth
                    height: parent.height
                    iconName: "icon-doc-text"
                    //% "Create new"
                    title: qsTrId("EditSequencePanel_Create_new")
                    onClicked: root.createNew()
                }
                UiButton {
                    objectName: "editButton"
                    width: buttonsRow.buttonWidth
                    height: parent.height
                    enabled: root.selectedBaseName !== ""
                    iconName: "icon-edit"
                    //% "Edit"
                    title: qsTrId("EditSequencePanel_Edit")
                    onClicked: root.editSelected()
                }
            }
        }
    }

    Component {
        id: sequenceRow

        UiListViewItemBackground {
            readonly property string rowBaseName: typeof baseName === "undefined" ? "" : String(baseName)
            readonly property string rowSequence: SequenceLabel.text(typeof reference === "undefined" ? "" : reference,
                                                                     typeof title === "undefined" ? "" : title)
            readonly property string rowVersion: typeof version === "undefined" ? "" : String(version)
            readonly property string rowStatus: typeof status === "undefined" ? "" : String(status)
            // The row as a person reads it, one text.
            readonly property string rowText: [rowSequence, rowVersion, d.statusText(rowStatus)]
                                              .filter(function(cell) { return cell !== "" }).join(" · ")
            width: ListView.view ? ListView.view.width : 0
            listIndex: index
            currentIndex: filesList.currentIndex
            spacing: filesList.columnSpacing
            columnWidthModel: filesList.realColumnsWidthModel
            alignmentModel: filesList.realItemsAlignmentModel
            model: [rowSequence, rowVersion, d.statusText(rowStatus)]
        }
    }

    UiPopupChoices {
        id: deletePopup
        objectName: "deleteSequencePopup"
        onValidationClicked: function(choiceIndex) {
            var baseName = d.pendingDeletion
            d.pendingDeletion = ""
            if (choiceIndex === 0 && baseName !== "")
                editor.deleteSequenceFile(baseName)
        }
    }

    QtObject {
        id: d

        property bool settingText: false
        // The base name whose deletion waits for the user's answer.
        property string pendingDeletion: ""
        // The edit statuses' words by their letters, in the station's language.
        readonly property var statusWords: SequenceLabel.statusWords(typeof AppData !== "undefined" ? AppData : null)

        function statusText(letter) {
            return SequenceLabel.statusText(statusWords, letter)
        }

        function applyActivity() {
            if (!root.isActive)
                return
            editor.listSequenceFiles()
            var validator = typeof beConfig !== "undefined" && beConfig ? beConfig.getValidator("sequenceID") : ""
            editor.setSequencesFilter("", validator)
            settingText = true
            nameField.text = ""
            settingText = false
            filesList.currentIndex = -1
            root.clearError()
            nameField.forceActiveFocus()
        }
    }

    Connections {
        target: editor
        enabled: root.isActive
        function onSigSetError(error) {
            root.showError(error.message, error.details)
        }
        function onSigSetErrorMessage(errorMessage) {
            if (!root.onError)
                root.showError(errorMessage)
        }
    }
}
