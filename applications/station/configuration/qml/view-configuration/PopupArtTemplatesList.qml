import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The ART template files installed in the template folder; the selected
// one is deleted after a confirmation.
UiPopup {
    id: root
    objectName: "PopupArtTemplatesList"

    property var templates: []
    property int selectedRow: -1
    readonly property string selectedName: selectedRow >= 0 && selectedRow < templates.length ? templates[selectedRow] : ""

    function refresh() {
        templates = topology.getInstalledArtTemplatesList()
        selectedRow = -1
    }

    function deleteSelected() {
        if (selectedName === "")
            return
        confirmation.show([qsTrId("_Delete"), qsTrId("_Cancel")],
                          //% "Delete the template file %1?"
                          qsTrId("RightPaneParameters_Confirm_delete_template").arg(selectedName),
                          "", ["icon-trash", "icon-cancel"], 0, 1)
    }

    width: 700
    height: 600

    contentItem: Column {
        spacing: root.defMargin

        UiLabel {
            objectName: "installedTemplatesHeader"
            width: parent.width
            //% "Installed template files"
            text: qsTrId("RightPaneParameters_Installed_template_files")
        }

        ListView {
            id: list
            objectName: "installedTemplatesList"
            width: parent.width
            height: 600 - 4 * Style.btBigSize
            clip: true
            model: root.templates
            delegate: Rectangle {
                objectName: "installedTemplateRow_" + index
                width: list.width
                height: Style.btSmallSize
                color: index === root.selectedRow ? Style.widgetBackgroundColorLighter : "transparent"
                UiLabel {
                    anchors.fill: parent
                    anchors.leftMargin: Style.baseWidth
                    text: modelData
                    elide: Text.ElideRight
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.selectedRow = index
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: Style.baseWidth

            UiIconButton {
                objectName: "installedTemplatesCancel"
                iconName: "icon-cancel"
                toolTip: qsTrId("_Cancel")
                onClicked: root.close()
            }
            UiIconButton {
                objectName: "installedTemplateDelete"
                iconName: "icon-trash"
                toolTip: qsTrId("_Delete")
                enabled: root.selectedRow >= 0
                onClicked: root.deleteSelected()
            }
        }
    }

    UiPopupChoices {
        id: confirmation
        objectName: "deleteTemplateConfirmation"
        onValidationClicked: {
            if (choiceIndex !== 0)
                return
            if (topology.deleteArtTemplateFile(root.selectedName)) {
                application.setConfigChanged()
                root.refresh()
            }
        }
    }
}
