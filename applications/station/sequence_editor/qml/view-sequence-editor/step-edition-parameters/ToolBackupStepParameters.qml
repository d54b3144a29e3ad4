import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The form of a tool backup step: the backup-capable tool, the backup
// file restored into it (taken into the sequence's tool backups, or
// linked on a network share), the range of programs restored and whether
// the controller parameters are restored too. A backup can also be
// downloaded from the tool itself into the sequence.
ItemStepParametersBase {
    id: root

    readonly property string toolName: toolSelector.toolName
    readonly property string backupFileName: d.backupFile
    readonly property alias downloadWindow: downloadPopup

    implicitHeight: column.implicitHeight

    // Writes every key of the form into the step; nothing before loading.
    function save() {
        return saveWhenLoaded(function () {
            var node = root.currentNode
            node.setNodeData("backupFileName", d.backupFile)
            node.setNodeData("firstPreset", Math.round(fromBox.value))
            node.setNodeData("lastPreset", Math.round(toBox.value))
            if (d.actions.length !== 1)
                d.actions = [{ "id": editor.generateUuid(), "label": "Tool backup" }]
            node.setNodeData("externalMedia", d.externalMedia)
            node.setNodeData("loadControllerParams", loadParamsCheck.checked)
            node.setNodeData(NodeConstants.C_ActionsFieldName, JSON.stringify(d.actions))
            editor.checkProjectModified()
        })
    }

    Component.onCompleted: d.load()

    QtObject {
        id: d

        property string backupFile: ""
        property bool externalMedia: false
        property var actions: []

        function load() {
            var node = root.currentNode
            var stored = node ? node.getJsonActions() : []
            if (stored && stored.length === 1) {
                actions = JSON.parse(JSON.stringify(stored))
                fromBox.value = preset("firstPreset", 1)
                toBox.value = preset("lastPreset", 15)
                var name = root.nodeValue("backupFileName", "")
                backupFile = name === undefined || name === null ? "" : String(name)
                externalMedia = root.nodeValue("externalMedia", false) === true
                loadParamsCheck.checked = root.nodeValue("loadControllerParams", true) !== false
            } else {
                actions = []
                fromBox.value = 1
                toBox.value = 15
                backupFile = ""
                externalMedia = false
                loadParamsCheck.checked = true
            }
            backupSelector.displayedValue = backupFile
            root.finishLoading()
        }

        function preset(key, fallback) {
            var value = parseInt(root.nodeValue(key, fallback), 10)
            return isNaN(value) ? fallback : Math.min(31, Math.max(1, value))
        }
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        StepToolSelector {
            id: toolSelector
            objectName: "backupToolSelector"
            width: parent.width
            currentNode: root.currentNode
            toolType: AppData.C_toolTypeBkpTightening
            redIfEmpty: true
            //% "Tool"
            title: qsTrId("ToolBackupStepParameters_Tool")
            onToolChosen: root.save()
        }

        Row {
            width: parent.width
            spacing: Style.baseWidth

            UiFileSelector {
                id: backupSelector
                objectName: "backupFileSelector"
                width: parent.width - downloadButton.width - parent.spacing
                //% "Backup file name"
                title: qsTrId("ToolBackupStepParameters_Get_Backup_File_Name")
                folderRole: FolderAlias.C_folderRoleToolBackups
                saveToolBackup: true
                allowExternalFilesOnly: true
                targetUsage: "toolBackup"
                onFilenameSelected: {
                    d.backupFile = filename
                    d.externalMedia = isExternalMedia
                    root.save()
                }
            }
            UiButton {
                id: downloadButton
                objectName: "downloadBackupButton"
                //% "Download Backup"
                title: qsTrId("ToolBackupStepParameters_Download_Backup")
                enabled: root.toolName !== ""
                onClicked: downloadPopup.openForTool(root.toolName)
            }
        }

        UiLabel {
            //% "Upload programs :"
            text: qsTrId("ToolBackupStepParameters_Get_Backup_Upload_programs")
        }
        Row {
            width: parent.width
            spacing: 2 * Style.baseWidth

            UiSpinBox {
                id: fromBox
                objectName: "firstPresetBox"
                width: (parent.width - parent.spacing) / 2
                //% "From"
                title: qsTrId("ToolBackupStepParameters_From")
                decimals: 0
                from: 1
                to: 31
                value: 1
                onSigValueChanged: {
                    if (fromBox.value > toBox.value)
                        fromBox.value = toBox.value
                    root.save()
                }
            }
            UiSpinBox {
                id: toBox
                objectName: "lastPresetBox"
                width: (parent.width - parent.spacing) / 2
                //% "To"
                title: qsTrId("ToolBackupStepParameters_To")
                decimals: 0
                from: 1
                to: 31
                value: 15
                onSigValueChanged: {
                    if (toBox.value < fromBox.value)
                        toBox.value = fromBox.value
                    root.save()
                }
            }
        }

        UiCheckBox {
            id: loadParamsCheck
            objectName: "loadControllerParamsCheck"
            //% "Load controller parameters"
            text: qsTrId("ToolBackupStepParameters_Load_controller_parameters")
            checked: true
            onClicked: root.save()
        }
    }

    // The download window: asks the connected tool for a backup of its
    // registers and takes the file it wrote into the sequence.
    UiPopup {
        id: downloadPopup
        objectName: "downloadBackupPopup"
        parent: Overlay.overlay
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: 70 * Style.baseWidth

        readonly property bool toolConnected: w.connected
        readonly property bool downloading: w.downloading
        readonly property string errorMessage: w.error
        readonly property bool nameAcceptable: w.namePattern.test(nameField.text)

        function openForTool(name) {
            w.reset()
            w.tool = name
            w.uuid = editor.getUuidFromToolName(name)
            w.connected = application.checkToolConnectionStatus(w.uuid)
            open()
        }

        onClosed: w.reset()

        QtObject {
            id: w

            property string tool: ""
            property var uuid: null
            property bool connected: false
            property bool downloading: false
            property string error: ""
            // At least one character, none that a file name may not hold.
            readonly property var namePattern: /^[^\\\/:*?"<>|]+$/

            function reset() {
                nameField.text = ""
                downloading = false
                error = ""
            }

            function download() {
                if (!connected || !downloadPopup.nameAcceptable || downloading)
                    return
                downloading = true
                application.sendCommandTo("backup", uuid,
                                          { "backupName": nameField.text,
                                            "folderPath": directories.getToolBackupsDirectoryPath() })
            }
        }

        Connections {
            target: application
            ignoreUnknownSignals: true
            function onCommandReplyReceived(command, data) {
                // Only the reply this window waits for, while the form is shown.
                if (command !== "backup" || !w.downloading || !root.visible)
                    return
                w.downloading = false
                if (data && data.doneOk === true) {
                    var stored = sequence.addBackupFile(String(data.filePath))
                    if (stored === "") {
                        //% "The backup file could not be taken into the sequence"
                        w.error = qsTrId("ToolBackupStepParameters_Backup_file_not_copied") + ": " + String(data.filePath)
                        return
                    }
                    d.backupFile = stored
                    d.externalMedia = false
                    backupSelector.displayedValue = stored
                    downloadPopup.close()
                    root.save()
                } else {
                    var message = data && data.errorMessage !== undefined && data.errorMessage !== null
                                  ? String(data.errorMessage) : ""
                    // A tool that gives no reason still failed: the window
                    // must not look ready for another try as if nothing happened.
                    //% "The backup failed"
                    w.error = message !== "" ? message : qsTrId("ToolBackupStepParameters_Backup_failed")
                }
            }
        }

        contentItem: Column {
            width: downloadPopup.availableWidth
            spacing: Style.baseHeight

            UiLabel {
                width: parent.width
                //% "Download backup from tool"
                text: qsTrId("ConfigurationPage_Download_backup_from_tool")
            }
            Row {
                objectName: "disconnectedRow"
                visible: !w.connected
                spacing: Style.baseWidth
                UiGlyph {
                    name: "icon-warning"
                    color: Style.paletteColorDarkOrange
                }
                UiLabel {
                    objectName: "disconnectedLabel"
                    //% "is disconnected"
                    text: w.tool + " " + qsTrId("ToolBackupStepParameters_is_disconnected")
                }
            }
            UiTextField {
                id: nameField
                objectName: "backupNameField"
                width: parent.width
                visible: w.connected && !w.downloading && w.error === ""
                //% "Backup name"
                title: qsTrId("ToolBackupStepParameters_Backup_name")
                redIfEmpty: true
                isInvalidInput: text !== "" && !downloadPopup.nameAcceptable
                commitDelay: 0
            }
            Row {
                visible: w.downloading
                spacing: Style.baseWidth
                UiBusyIndicator {
                    objectName: "backupBusyIndicator"
                    width: Style.btSmallSize
                    height: Style.btSmallSize
                    running: w.downloading
                }
                UiLabel {
                    objectName: "backupLoadingLabel"
                    //% "Loading"
                    text: qsTrId("ToolBackupStepParameters_Loading") + "..."
                }
            }
            UiLabel {
                objectName: "backupErrorLabel"
                width: parent.width
                visible: w.error !== ""
                isError: true
                text: w.error
            }
            Row {
                spacing: Style.baseWidth
                UiButton {
                    objectName: "backupDownloadButton"
                    visible: w.connected && !w.downloading && w.error === ""
                    enabled: downloadPopup.nameAcceptable
                    //% "Download"
                    title: qsTrId("ToolBackupStepParameters_Download")
                    onClicked: w.download()
                }
                UiButton {
                    objectName: "backupCancelButton"
                    title: qsTrId("_Cancel")
                    onClicked: downloadPopup.close()
                }
            }
        }
    }
}
