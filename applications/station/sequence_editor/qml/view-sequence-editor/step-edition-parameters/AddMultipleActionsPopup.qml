import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The dialog that adds several actions at once (create mode: a name and a
// number, the actions are named "<name>-1" … "<name>-<number>") or makes
// several copies of one action (duplicate mode: the number only).
UiPopup {
    id: root

    readonly property bool isDuplicateMode: d.mode === "duplicate"
    // The row of the action to copy, in duplicate mode.
    readonly property int actionIndex: d.index
    readonly property string actionName: nameField.text
    readonly property int number: numberField.acceptableInput ? parseInt(numberField.text, 10) : 0
    readonly property bool acceptable: numberField.acceptableInput && (isDuplicateMode || actionName !== "")
    readonly property int minimumNumber: 1
    readonly property int maximumNumber: 2000

    signal createN(string name, int number)
    signal duplicateN(int index, int number)

    function openInCreateMode() {
        d.mode = "create"
        d.index = -1
        open()
    }

    function openInDuplicareMode(index) {
        d.mode = "duplicate"
        d.index = index
        open()
    }

    function accept() {
        if (!acceptable)
            return
        var count = number
        if (isDuplicateMode)
            duplicateN(d.index, count)
        else
            createN(actionName, count)
        close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 80 * Style.baseWidth
    modal: true
    closePolicy: Popup.CloseOnEscape

    onOpened: {
        if (isDuplicateMode)
            numberField.forceActiveFocus()
        else
            nameField.forceActiveFocus()
    }
    onClosed: {
        d.mode = "create"
        d.index = -1
        nameField.text = ""
        numberField.text = String(minimumNumber)
    }

    QtObject {
        id: d

        property string mode: "create"
        property int index: -1
    }

    contentItem: Column {
        spacing: root.spacing

        Text {
            objectName: "addMultipleActionsTitle"
            width: parent.width
            //% "Duplicate action"
            text: root.isDuplicateMode ? qsTrId("GenericActionsList_Duplicate_action")
                                       //% "Add multiple actions"
                                       : qsTrId("GenericActionsList_Add_multiple_actions")
            elide: Text.ElideRight
            color: Style.popup.textColor
            font: Style.popup.titleFont
        }

        UiNameField {
            id: nameField
            objectName: "actionNameField"
            width: parent.width
            visible: !root.isDuplicateMode
            //% "Action name"
            title: qsTrId("GenericActionsList_action_name")
            showEmptyWarning: true
            onEditionDone: root.accept()
        }

        UiTextField {
            id: numberField
            objectName: "duplicationNumberField"
            width: parent.width
            //% "Duplication number"
            title: qsTrId("GenericActionsList_Duplication_number")
            text: String(root.minimumNumber)
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator {
                bottom: root.minimumNumber
                top: root.maximumNumber
            }
            onEditionDone: root.accept()
        }

        Row {
            anchors.right: parent.right
            spacing: Style.baseWidth

            UiButton {
                objectName: "addMultipleActionsCancelButton"
                iconName: "icon-cancel"
                title: qsTrId("_Cancel")
                onClicked: root.close()
            }
            UiButton {
                objectName: "addMultipleActionsOkButton"
                iconName: "icon-ok"
                title: qsTrId("_OK")
                enabled: root.acceptable
                onClicked: root.accept()
            }
        }
    }
}
