import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// Asks the operator to confirm the deletion of one file, and offers to
// delete its associated files (the reports of a results database) with
// it. Whatever closes the popup answers once through confirmOperation():
// confirmed only after Delete.
UiPopup {
    id: root
    objectName: "DeleteFileConfirmationPopup"

    // True between a click on Delete and the answer it causes.
    property bool validOk: false
    property bool showAssociatedOption: false
    property bool alsoDeleteAssociated: true
    readonly property string itemName: d.itemName
    readonly property var associatedFileNames: d.associatedFiles

    signal confirmOperation(bool confirmed, bool alsoDeleteAssociated)

    // Shows the popup for \a itemName; \a associatedFileNames (a list of
    // names, may be empty) are offered for deletion too, ticked at first.
    function show(itemName, associatedFileNames) {
        d.itemName = itemName === undefined || itemName === null ? "" : String(itemName)
        var names = []
        if (associatedFileNames) {
            for (var i = 0; i < associatedFileNames.length; ++i)
                names.push(String(associatedFileNames[i]))
        }
        d.associatedFiles = names
        showAssociatedOption = names.length > 0
        alsoDeleteAssociated = showAssociatedOption
        associatedOption.checked = alsoDeleteAssociated
        validOk = false
        open()
    }

    width: Math.min(Style.popup.implicitWidth, 0.6 * Style.implicitWidth)
    height: implicitHeight
    implicitHeight: contentColumn.implicitHeight + topPadding + bottomPadding

    onClosed: {
        var confirmed = validOk
        validOk = false
        confirmOperation(confirmed, alsoDeleteAssociated)
    }

    QtObject {
        id: d
        property string itemName: ""
        property var associatedFiles: []
    }

    contentItem: Column {
        id: contentColumn
        spacing: root.defMargin

        UiLabelPanelTitle {
            objectName: "deleteTitle"
            width: parent.width
            //% "Delete"
            text: qsTrId("_Delete")
        }

        UiLabel {
            objectName: "deleteQuestion"
            width: parent.width
            //% "Confirm the deletion of the following file:"
            text: qsTrId("_Delete_confirm_file")
        }

        UiLabel {
            objectName: "deleteItemName"
            width: parent.width
            text: d.itemName
            wrapMode: Text.WrapAnywhere
            font: Style.fontH4
        }

        UiCheckBox {
            id: associatedOption
            objectName: "alsoDeleteAssociatedOption"
            width: parent.width
            visible: root.showAssociatedOption
            checked: root.alsoDeleteAssociated
            //% "Also delete the associated file"
            text: qsTrId("_Delete_also_associated_file")
            onClicked: root.alsoDeleteAssociated = checked
        }

        Column {
            objectName: "associatedFilesList"
            x: 2 * root.defMargin
            width: parent.width - x
            visible: root.showAssociatedOption
            Repeater {
                model: d.associatedFiles
                UiLabel {
                    width: parent.width
                    text: modelData
                    isSmall: true
                    wrapMode: Text.WrapAnywhere
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: root.defMargin

            UiButton {
                objectName: "confirmDeleteButton"
                width: Math.min(32 * Style.baseWidth, (contentColumn.width - root.defMargin) / 2)
                iconName: "icon-trash"
                //% "Delete"
                title: qsTrId("_Delete")
                onClicked: {
                    root.validOk = true
                    root.close()
                }
            }

            UiButton {
                objectName: "cancelDeleteButton"
                width: Math.min(32 * Style.baseWidth, (contentColumn.width - root.defMargin) / 2)
                iconName: "icon-cancel"
                //% "Cancel"
                title: qsTrId("_Cancel")
                onClicked: root.close()
            }
        }
    }
}
