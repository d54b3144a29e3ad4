import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The form of an external results step: which run's results are fetched
// (sequence identifier, name and serial number), from where (another
// station by its IP address, or network folders), whether they are merged
// into this run's results and whether the remote sequence status is kept
// in a variable. Every change saves the whole form.
ItemStepParametersBase {
    id: root

    // The last answer of the connection test is shown.
    readonly property bool connectionStatusShown: d.statusShown
    // Four numbers 0 to 255, without leading zeros.
    readonly property bool ipAcceptable: d.ipPattern.test(ipField.text)

    implicitHeight: column.implicitHeight

    // Writes every key of the form into the step; nothing before loading.
    function save() {
        return saveWhenLoaded(function () {
            var network = originFolder.checked
            var imports = importCheck.checked
            var savesStatus = statusCheck.checked
            root.currentNode.setNodeData("importAndMerge", imports)
            root.currentNode.setNodeData("sequenceId", sequenceIdField.text)
            root.currentNode.setNodeData("serialNumber", serialNumberField.text)
            root.currentNode.setNodeData("sequenceName", sequenceNameField.text)
            root.currentNode.setNodeData("resultLocationType", network ? "folder" : "socket")
            root.currentNode.setNodeData("saveIn", savesStatus ? saveInVariable.currentText : "")
            root.currentNode.setNodeData("rawResultLocation",
                                         network && savesStatus ? rawFolderSelector.fullFilePath : "")
            root.currentNode.setNodeData("resultLocation", network && imports ? pdfFolderSelector.fullFilePath : "")
            root.currentNode.setNodeData("targetIp", ipField.text)
            root.currentNode.setNodeData(NodeConstants.C_ActionsFieldName, JSON.stringify(d.actions))
            editor.checkProjectModified()
        })
    }

    Component.onCompleted: d.load()

    QtObject {
        id: d

        property bool statusShown: false
        property bool connecting: false
        property bool connected: false
        property var actions: []
        readonly property var ipPattern: /^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$/

        function text(key) {
            var value = root.nodeValue(key, "")
            return value === undefined || value === null ? "" : String(value)
        }

        function showFolder(selector, path) {
            selector.fullFilePath = path
            selector.displayedValue = path !== "" && typeof directories !== "undefined" && directories
                                      ? directories.getPathRelativeToItsAlias(path) : path
        }

        function load() {
            var node = root.currentNode
            if (node && node.containsValue("sequenceId")) {
                sequenceIdField.text = text("sequenceId")
                sequenceNameField.text = text("sequenceName")
                serialNumberField.text = text("serialNumber")
                var network = text("resultLocationType") === "folder"
                originFolder.checked = network
                originStation.checked = !network
                importCheck.checked = root.nodeValue("importAndMerge", true) === true
                ipField.text = text("targetIp")
                showFolder(pdfFolderSelector, text("resultLocation"))
                showFolder(rawFolderSelector, text("rawResultLocation"))
                statusCheck.checked = text("saveIn") !== "" || (network && text("rawResultLocation") !== "")
                saveInVariable.setParameter(text("saveIn"))
                var stored = node.getJsonActions()
                actions = stored ? JSON.parse(JSON.stringify(stored)) : []
            } else {
                actions = [{ "id": editor.generateUuid(), "label": "External results" }]
            }
            root.finishLoading()
        }
    }

    Connections {
        target: typeof informationServer === "undefined" ? null : informationServer
        ignoreUnknownSignals: true
        function onSigRecieveTargetStatus(connected) {
            if (!d.statusShown)
                return
            d.connecting = false
            d.connected = connected
        }
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        UiTextInput {
            id: sequenceIdField
            objectName: "sequenceIdField"
            width: parent.width
            //% "Sequence Id"
            title: qsTrId("ExternalResultsStepParameters_Sequence_Id")
            insertVariableMenu: true
            redIfEmpty: true
            onSigTextChanged: root.save()
        }
        UiTextInput {
            id: sequenceNameField
            objectName: "sequenceNameField"
            width: parent.width
            //% "Sequence name"
            title: qsTrId("ExternalResultsStepParameters_Sequence_name")
            insertVariableMenu: true
            redIfEmpty: true
            onSigTextChanged: root.save()
        }
        UiTextInput {
            id: serialNumberField
            objectName: "serialNumberField"
            width: parent.width
            //% "Sequence number"
            title: qsTrId("ExternalResultsStepParameters_Sequence_number")
            insertVariableMenu: true
            redIfEmpty: true
            onSigTextChanged: root.save()
        }

        Row {
            spacing: 2 * Style.baseWidth
            UiRadioButton {
                id: originStation
                objectName: "originStationRadio"
                //% "From HALVO Corvel"
                text: qsTrId("ExternalResultsStepParameters_From_HALVO_Corvel")
                checked: true
                onToggled: {
                    d.statusShown = false
                    root.save()
                }
            }
            UiRadioButton {
                id: originFolder
                objectName: "originFolderRadio"
                //% "From network location"
                text: qsTrId("ExternalResultsStepParameters_From_network_location")
                checked: false
                onToggled: {
                    d.statusShown = false
                    root.save()
                }
            }
        }

        UiCheckBox {
            id: importCheck
            objectName: "importCheck"
            //% "Import and merge results"
            text: qsTrId("ExternalResultsStepParameters_Import_and_merge_results")
            checked: true
            onClicked: root.save()
        }

        Row {
            width: parent.width
            spacing: Style.baseWidth
            visible: originStation.checked

            UiTextField {
                id: ipField
                objectName: "targetIpField"
                width: parent.width - testButton.width - parent.spacing
                //% "Target HALVO Corvel IP"
                title: qsTrId("ExternalResultsStepParameters_Target_HALVO_Corvel_IP")
                redIfEmpty: true
                isInvalidInput: text !== "" && !root.ipAcceptable
                inputMethodHints: Qt.ImhPreferNumbers
                onSigTextChanged: root.save()
            }
            UiButton {
                id: testButton
                objectName: "testConnectionButton"
                //% "Test connection"
                title: qsTrId("ExternalResultsStepParameters_Test_connection")
                enabled: root.ipAcceptable
                onClicked: {
                    d.statusShown = true
                    d.connecting = true
                    informationServer.checkTargetHalvoConnection(ipField.text)
                }
            }
        }

        UiLabel {
            objectName: "connectionStatusLabel"
            visible: d.statusShown && originStation.checked
            //% "Connecting..."
            text: d.connecting ? qsTrId("ExternalResultsStepParameters_connecting")
                               //% "Connection successful"
                               : (d.connected ? qsTrId("ExternalResultsStepParameters_connection_successful")
                                              //% "Connection failed"
                                              : qsTrId("ExternalResultsStepParameters_connection_failed"))
            color: d.connecting ? "black" : (d.connected ? Style.paletteColorSuccessGreen : Style.paletteColorRed)
        }

        UiFileSelector {
            id: pdfFolderSelector
            objectName: "pdfFolderSelector"
            width: parent.width
            visible: originFolder.checked && importCheck.checked
            //% "PDF report file location"
            title: qsTrId("ExternalResultsStepParameters_PDF_Report_File_location")
            selectFolder: true
            showClearButton: true
            folderRole: FolderAlias.C_folderRolePdfResults
            targetUsage: "pdfReports"
            onFilePathSelected: root.save()
        }

        UiCheckBox {
            id: statusCheck
            objectName: "saveStatusCheck"
            //% "Save sequence status in variable"
            text: qsTrId("ExternalResultsStepParameters_save_sequence_status_in_variable")
            checked: false
            onClicked: root.save()
        }

        UiFileSelector {
            id: rawFolderSelector
            objectName: "rawFolderSelector"
            width: parent.width
            visible: originFolder.checked && statusCheck.checked
            //% "Raw result file location"
            title: qsTrId("ExternalResultsStepParameters_Raw_Result_file_location") + "  (.sqlite)"
            selectFolder: true
            showClearButton: true
            folderRole: FolderAlias.C_folderRoleRawResults
            targetUsage: "rawResults"
            onFilePathSelected: root.save()
        }

        UiSaveInVariableItem {
            id: saveInVariable
            objectName: "saveInVariable"
            width: parent.width
            visible: statusCheck.checked
            onActivated: root.save()
        }
    }
}
