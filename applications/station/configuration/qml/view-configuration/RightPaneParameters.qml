import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The right-hand pane of the workplace page while an element is selected:
// its name, the device sections of a serial driver or a paired-tool
// device, and its channels, parameters and presets as trees. A tap on a
// row opens the editor that fits the row; the channels' edit button sets
// the number of modules, the parameters' one imports ART templates.
Rectangle {
    id: root
    objectName: "RightPaneParameters"

    // The uuid of the node clicked last, set by the page.
    property string selectedNodeUuid: ""
    readonly property alias editPopup: editPopup
    readonly property alias modulesPopup: modulesPopup
    readonly property alias artImportPopup: artImportPopup
    readonly property alias artTemplatesPopup: artTemplatesPopup

    // A name still waiting for its pause belongs to what is saved.
    function commitPending() {
        nameField.commitPending()
    }

    // Chooses the editor of an edit request from one of the lists.
    function editParameter(index, parentIndex, itemData, prop) {
        if (!itemData)
            return
        if (itemData.visibility === "public") {
            var type = typeof itemData.value
            if (type === "string" || type === "number" || type === "boolean")
                editPopup.edit(prop, index, parentIndex, itemData, false)
        } else if (itemData.parentId === undefined || itemData.parentId === "") {
            editPopup.edit(prop, index, parentIndex, itemData, true)
        }
    }

    color: "white"
    radius: 8

    QtObject {
        id: d
        property bool nameEdited: false
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 10
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // Stacked by bindings rather than a positioner: a list that opens a
        // row moves the ones below at once, not at the next layout pass, so
        // no click ever lands on a list drawn where it no longer is.
        Item {
            id: content
            width: parent.width
            height: presetsList.y + (presetsList.visible ? presetsList.height : 0)

            function below(item) {
                return item.y + (item.visible ? item.height + Style.baseHeight : 0)
            }

            UiTextField {
                id: nameField
                objectName: "elementNameField"
                width: parent.width
                //% "Name"
                title: qsTrId("RightPaneParameters_Name")
                externalValue: topology.currentNodeName
                onSigTextChanged: {
                    topology.editName(root.selectedNodeUuid, contentText)
                    application.setConfigChanged()
                    d.nameEdited = true
                }
                onEditionDone: application.setConfigChanged()
                // The drawing is ordered by name again once the operator leaves the field.
                onLostFocus: {
                    if (!d.nameEdited)
                        return
                    d.nameEdited = false
                    topology.editNameFinished()
                }
            }

            UsbDeviceConfiguration {
                id: usbSection
                objectName: "usbDeviceSection"
                y: content.below(nameField)
                width: parent.width
                visible: topology.isUsbDriver
            }
            SerialDeviceConfiguration {
                id: serialSection
                objectName: "serialDeviceSection"
                y: content.below(usbSection)
                width: parent.width
                visible: topology.hasSerialToolDetection
            }

            ParameterList {
                id: channelsList
                objectName: "channelsList"
                y: content.below(serialSection)
                width: parent.width
                model: channelsProps
                isChannelsList: true
                //% "Channels"
                title: qsTrId("RightPaneParameters_Channels")
                editButton: topology.hasChannelModel
                onSigEditButtonClicked: modulesPopup.open()
            }
            ParameterList {
                id: parametersList
                objectName: "parametersList"
                y: content.below(channelsList)
                width: parent.width
                model: parametersProps
                //% "Parameters"
                title: qsTrId("RightPaneParameters_Parameters")
                editButton: topology.isArtPositionning
                onSigEditButtonClicked: artImportPopup.open()
            }
            ParameterList {
                id: presetsList
                objectName: "presetsList"
                y: content.below(parametersList)
                width: parent.width
                model: presetsProps
                //% "Presets"
                title: qsTrId("RightPaneParameters_Presets")
            }
        }
    }

    Connections {
        target: channelsProps
        function onSigEditIndex(index, parentIndex, itemData) { root.editParameter(index, parentIndex, itemData, "channels") }
    }
    Connections {
        target: parametersProps
        function onSigEditIndex(index, parentIndex, itemData) { root.editParameter(index, parentIndex, itemData, "parameters") }
    }
    Connections {
        target: presetsProps
        function onSigEditIndex(index, parentIndex, itemData) { root.editParameter(index, parentIndex, itemData, "presets") }
    }

    PopupEditParameter {
        id: editPopup
    }
    PopupModulesNumber {
        id: modulesPopup
    }
    PopupArtTemplateImport {
        id: artImportPopup
        onSigShowInstalledTemplates: {
            artTemplatesPopup.refresh()
            artTemplatesPopup.open()
        }
    }
    PopupArtTemplatesList {
        id: artTemplatesPopup
    }
}
