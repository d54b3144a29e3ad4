import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// Adds a button to a button input step, or renames one. A new button's text
// must differ from every existing one; an edited button keeps its
// identifier.
UiPopup {
    id: root

    // The list's entries: [{"buttonText", "label", "id"}].
    property var model: []
    property string fieldName: "buttonText"
    readonly property bool isEdition: d.edition
    readonly property bool invalidShown: d.invalidShown

    signal sigEditionDone(string uuid, string name, bool isEdition)

    function addAction() {
        d.edition = false
        d.uuid = ""
        d.invalidShown = false
        nameField.text = ""
        open()
    }

    function editAction(action) {
        d.edition = true
        d.uuid = action && action.id !== undefined ? String(action.id) : ""
        d.invalidShown = false
        nameField.text = action && action[fieldName] !== undefined ? String(action[fieldName]) : ""
        open()
    }

    // The text is valid when it is not empty and, for a new button, no
    // button has it yet (compared exactly).
    function isValidText(text) {
        if (text === "")
            return false
        if (d.edition)
            return true
        for (var i = 0; root.model && i < root.model.length; ++i) {
            if (root.model[i] && String(root.model[i][fieldName]) === text)
                return false
        }
        return true
    }

    function save() {
        var text = nameField.text
        if (!isValidText(text)) {
            d.invalidShown = true
            return
        }
        var uuid = d.edition ? d.uuid : editor.generateUuid()
        close()
        root.sigEditionDone(uuid, text, d.edition)
    }

    width: 70 * Style.baseWidth

    QtObject {
        id: d

        property bool edition: false
        property string uuid: ""
        property bool invalidShown: false
    }

    contentItem: Column {
        spacing: Style.defSpacing

        UiLabelPanelTitle {
            objectName: "buttonPopupTitle"
            width: parent.width
            //% "Edit existing button"
            text: d.edition ? qsTrId("ButtonInputActionPopup_Edit_existing_button")
                            //% "Add new button"
                            : qsTrId("ButtonInputActionPopup_Add_new_button")
        }
        UiNameField {
            id: nameField
            objectName: "buttonTextField"
            width: parent.width
            //% "Button text"
            title: qsTrId("ButtonInputActionPopup_Button_text")
            showEmptyWarning: true
            onTextChanged: d.invalidShown = false
        }
        UiLabel {
            objectName: "buttonInvalidLabel"
            width: parent.width
            visible: d.invalidShown
            isError: true
            //% "Invalid value"
            text: qsTrId("ButtonInputActionPopup_Invalid_value")
        }
        Row {
            anchors.right: parent.right
            spacing: Style.defSpacing

            UiButton {
                objectName: "buttonCancelButton"
                width: 25 * Style.baseWidth
                title: qsTrId("_Cancel")
                onClicked: root.close()
            }
            UiButton {
                objectName: "buttonOkButton"
                width: 25 * Style.baseWidth
                title: qsTrId("_OK")
                enabled: nameField.text !== "" && nameField.acceptableInput
                onClicked: root.save()
            }
        }
    }
}
