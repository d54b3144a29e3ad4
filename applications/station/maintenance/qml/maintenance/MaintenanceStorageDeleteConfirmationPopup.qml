import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// Asks the operator to confirm the deletion of the listed folder kinds.
// Whatever closes the popup answers once through confirmeOperation():
// accepted only after OK.
UiPopup {
    id: root
    objectName: "MaintenanceStorageDeleteConfirmationPopup"

    property bool decision: false
    property string title: ""
    property var itemNames: []

    signal confirmeOperation(bool confirme)

    function show(title, itemNames) {
        root.title = title
        root.itemNames = itemNames ? itemNames : []
        decision = false
        open()
    }

    onClosed: {
        var accepted = decision
        decision = false
        confirmeOperation(accepted)
    }

    contentItem: Item {
        UiLabelPanelTitle {
            id: heading
            objectName: "deleteConfirmationTitle"
            width: parent.width
            text: root.title
        }

        ListView {
            objectName: "deleteConfirmationItems"
            anchors.top: heading.bottom
            anchors.topMargin: root.defMargin
            anchors.bottom: buttons.top
            anchors.bottomMargin: root.defMargin
            width: parent.width
            clip: true
            model: root.itemNames
            delegate: UiLabel {
                width: ListView.view.width
                text: modelData
            }
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: root.defMargin

            UiButton {
                objectName: "deleteConfirmationOk"
                width: 24 * Style.baseWidth
                iconName: "icon-ok"
                //% "OK"
                title: qsTrId("MaintenanceStorageDeleteConfirmationPopup_OK")
                onClicked: {
                    root.decision = true
                    root.close()
                }
            }

            UiButton {
                objectName: "deleteConfirmationCancel"
                width: 24 * Style.baseWidth
                iconName: "icon-cancel"
                //% "Cancel"
                title: qsTrId("MaintenanceStorageDeleteConfirmationPopup_Cancel")
                onClicked: root.close()
            }
        }
    }
}
