import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// Adds a variable to the sequence (no identifier) or edits one (its
// identifier given). A new name must be free in the sequence; an edited
// variable keeps its name.
UiPopup {
    id: root

    // The edited variable's identifier; empty in add mode.
    property string uid: ""
    readonly property bool isEditMode: uid !== ""
    readonly property string errorText: d.errorText
    readonly property bool canConfirm: nameField.text !== "" && d.errorText === ""

    signal sigAddedConstant(string name)

    function openForAdd() {
        uid = ""
        nameField.text = ""
        valueField.text = ""
        d.checkName()
        open()
        nameField.forceActiveFocus()
    }

    function openForEdit(identifier, name, value) {
        uid = identifier
        nameField.text = name
        valueField.text = value
        d.errorText = ""
        open()
        valueField.forceActiveFocus()
    }

    function confirm() {
        if (!canConfirm)
            return
        if (isEditMode) {
            sequence.editConstant(uid, nameField.text, valueField.text)
        } else {
            var name = nameField.text
            sequence.addConstant(name, valueField.text)
            sigAddedConstant(name)
        }
        close()
    }

    width: 800
    modal: true
    closePolicy: Popup.CloseOnEscape

    onClosed: {
        nameField.text = ""
        valueField.text = ""
    }

    QtObject {
        id: d

        property string errorText: ""

        function checkName() {
            var name = nameField.text
            if (name === "")
                //% "Name cannot be empty"
                errorText = qsTrId("EditConstantPopup_Name_cannot_be_empty")
            else if (root.isEditMode)
                errorText = ""
            else if (!sequence.isThisVariableAvailable(name))
                //% "Name already exists"
                errorText = qsTrId("EditConstantPopup_Name_already_exists")
            else
                errorText = ""
        }
    }

    contentItem: Column {
        spacing: Style.defSpacing

        UiLabelPanelTitle {
            objectName: "constantPopupTitle"
            width: parent.width
            text: root.isEditMode
                  //% "Edit existing variable"
                  ? qsTrId("EditConstantPopup_Edit_existing_variable")
                  //% "Add new variable"
                  : qsTrId("EditConstantPopup_Add_new_variable")
        }
        UiTextField {
            id: nameField
            objectName: "constantNameField"
            width: parent.width
            //% "Parameter name"
            title: qsTrId("EditConstantPopup_Parameter_name")
            redIfEmpty: true
            readOnly: root.isEditMode
            maximumLength: 30
            validator: RegularExpressionValidator { regularExpression: /^[a-zA-Z0-9_\-]{1,30}$/ }
            onTextChanged: d.checkName()
        }
        UiTextField {
            id: valueField
            objectName: "constantValueField"
            width: parent.width
            //% "Column name"
            title: qsTrId("EditConstantPopup_Column_name")
            onAccepted: root.confirm()
        }
        Item {
            width: parent.width
            height: Style.btBigSize

            UiLabel {
                objectName: "constantErrorLabel"
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.verticalCenter: parent.verticalCenter
                color: Style.alarmTextColor
                text: d.errorText
                elide: Text.ElideRight
            }
            Row {
                id: buttons
                anchors.right: parent.right
                height: parent.height
                spacing: Style.defSpacing

                UiButton {
                    objectName: "constantCancelButton"
                    height: parent.height
                    iconName: "icon-cancel"
                    //% "Cancel"
                    title: qsTrId("_Cancel")
                    onClicked: root.close()
                }
                UiButton {
                    objectName: "constantOkButton"
                    height: parent.height
                    enabled: root.canConfirm
                    iconName: "icon-ok"
                    //% "OK"
                    title: qsTrId("_OK")
                    onClicked: root.confirm()
                }
            }
        }
    }
}
