import QtQuick 2.15
import QtQuick.Controls 2.15
import "../widgets"

// Asks for the name of a new group, or the new name of the selected one.
// Save answers with validated(trimmed name); the owner closes the popup.
UiPopup {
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

    contentItem: FocusScope {
        Keys.onEscapePressed: root.close()

        Column {
            width: parent.width
            spacing: root.defMargin

            Item {
                width: parent.width
                height: Style.btBigSize

                Text {
                    objectName: "groupEditTitle"
                    anchors.left: parent.left
                    anchors.right: buttons.left
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Rename group"
                    text: root.renaming ? qsTrId("PopupGroupEdit_Rename_group")
                                          //% "New group"
                                        : qsTrId("PopupGroupEdit_New_group")
                    elide: Text.ElideRight
                    color: Style.popup.textColor
                    font: Style.popup.titleFont
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Style.baseWidth

                    UiIconButton {
                        objectName: "groupEditCancelButton"
                        iconName: "icon-cancel"
                        toolTip: qsTrId("_Cancel")
                        onClicked: root.close()
                    }
                    UiIconButton {
                        objectName: "groupEditSaveButton"
                        iconName: "icon-ok"
                        //% "Save"
                        toolTip: qsTrId("_Save")
                        enabled: root.trimmedName !== ""
                        onClicked: root.accept()
                    }
                }
            }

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
    }
}
