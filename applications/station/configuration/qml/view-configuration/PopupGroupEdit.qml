import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// Asks for the name of a new group, or the new name of the selected one.
// Save answers with validated(trimmed name); the owner closes the popup.
UiPopupForm {
    id: root
    objectName: "PopupGroupEdit"

    property bool renaming: false
    readonly property string trimmedName: nameField.text.trim()

    signal validated(string name)

    function openFor(rename, name) {
        renaming = rename
        nameField.text = rename ? name : ""
        open()
    }

    function accept() {
        if (trimmedName !== "")
            validated(trimmedName)
    }

    width: 80 * Style.baseWidth
    height: 40 * Style.baseHeight

    onOpened: nameField.forceActiveFocus()

    //% "Rename group"
    title: renaming ? qsTrId("PopupGroupEdit_Rename_group")
                      //% "New group"
                    : qsTrId("PopupGroupEdit_New_group")
    titleObjectName: "groupEditTitle"
    cancelObjectName: "groupEditCancelButton"
    okObjectName: "groupEditSaveButton"
    //% "Save"
    okToolTip: qsTrId("_Save")
    okButtonEnabled: trimmedName !== ""
    escapeCancels: true
    spacing: defMargin

    onAccepted: accept()

    UiTextField {
        id: nameField
        objectName: "groupNameField"
        width: parent.width
        focus: true
        selectAllOnFocus: true
        //% "Group name"
        placeholderText: qsTrId("PopupGroupEdit_Group_name")
        onEditionDone: root.accept()
    }
}
