import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../widgets/model_rows.js" as ModelRows

// The Sequence tab of the configuration screen: how sequences are launched
// (looping, from the digital inputs through a code-to-sequence table, or
// by a launch script) and which launch script and data file are installed.
//
// Each launch option is stored as soon as it is ticked. The I/O launch
// never stays on together with the loop or the script launch; loop and
// script launch may be on together.
Item {
    id: configurationSequence
    objectName: "ConfigurationSequence"

    readonly property alias relationPopup: relationPopup

    Component.onCompleted: d.ready = true

    QtObject {
        id: d

        // Set once the page is built: from then on the I/O tool going away
        // clears the I/O launch.
        property bool ready: false

        function lastPathPart(path) {
            var parts = String(path === undefined || path === null ? "" : path).split(/[\/\\]/)
            return parts[parts.length - 1]
        }

        function setLoop(enabled) {
            beConfig.sequenceAutoLaunch = enabled
            if (enabled)
                clearIoLaunch()
            application.setConfigChanged()
        }

        function setIoLaunch(enabled) {
            beConfig.sequenceIoLaunch = enabled
            if (enabled) {
                loopCheck.checked = false
                beConfig.sequenceAutoLaunch = false
                scriptCheck.checked = false
                beConfig.sequenceScriptLaunch = false
            }
            application.setConfigChanged()
        }

        function setScriptLaunch(enabled) {
            beConfig.sequenceScriptLaunch = enabled
            if (enabled)
                clearIoLaunch()
            application.setConfigChanged()
        }

        function clearIoLaunch() {
            ioLaunchCheck.checked = false
            beConfig.sequenceIoLaunch = false
        }

        function editRelation(index) {
            var relation = beConfig.sequenceIoRelations.item(index)
            if (!relation)
                return
            relationPopup.loadRelation(index, String(relation.binaryCode), relation.baseName)
            relationPopup.open()
        }
    }

    Row {
        id: row
        objectName: "sequenceRow"
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: form
            objectName: "sequenceForm"
            width: row.width - (helpPanel.visible ? helpPanel.width + row.spacing : 0)
            height: parent.height

            Flickable {
                id: flickable
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: column.height
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: column
                    width: flickable.width
                    spacing: Style.defSpacing

                    UiLabelPanelTitle {
                        objectName: "sequenceTitle"
                        width: parent.width
                        //% "Sequence settings"
                        text: qsTrId("ConfigurationSequence_Sequence_settings")
                    }

                    UiCheckBox {
                        id: loopCheck
                        objectName: "loopSequencesCheck"
                        //% "Loop sequences"
                        text: qsTrId("ConfigurationSequence_Loop_sequences")
                        checked: beConfig.sequenceAutoLaunch
                        onClicked: d.setLoop(checked)
                    }

                    UiCheckBox {
                        id: autoSerialCheck
                        objectName: "autoSerialNumberCheck"
                        x: 4 * Style.baseWidth
                        visible: loopCheck.checked
                        //% "Automatic serial number increment"
                        text: qsTrId("ConfigurationSequence_Automatic_serial_number_increment")
                        checked: beConfig.sequenceAutoSerialNumber
                        onClicked: {
                            beConfig.sequenceAutoSerialNumber = checked
                            application.setConfigChanged()
                        }
                    }

                    UiCheckBox {
                        id: ioLaunchCheck
                        objectName: "ioLaunchCheck"
                        //% "Enable I/O launch of sequences"
                        text: qsTrId("ConfigurationSequence_Sequence_Io_Launch_check")
                        checked: beConfig.sequenceIoLaunch
                        enabled: application.internalGpioToolConnected
                        onClicked: d.setIoLaunch(checked)
                        // Without the internal I/O tool nothing can launch from the
                        // inputs: the option is given up, and stored so.
                        onEnabledChanged: {
                            if (d.ready && !enabled && checked) {
                                d.clearIoLaunch()
                                application.setConfigChanged()
                            }
                        }
                    }

                    Column {
                        id: ioSection
                        objectName: "ioLaunchSection"
                        width: parent.width
                        visible: ioLaunchCheck.checked
                        spacing: Style.defSpacing

                        UiStringsListView {
                            id: relationTable
                            objectName: "relationTable"
                            width: parent.width
                            height: implicitHeight
                            //% "I/O to sequence relation table"
                            title: qsTrId("ConfigurationSequence_sequence_relation_table")
                            model: beConfig.sequenceIoRelations
                            //% "Binary code"
                            headerModel: [qsTrId("ConfigurationSequence_Binary_code"),
                                //% "Job Name"
                                qsTrId("EditSequencePanel_Job_Name")]
                            columnWidthModel: ["300px", "*"]
                            itemDelegate: UiListViewItemBackground {
                                objectName: "relationRow_" + index
                                width: ListView.view ? ListView.view.width : 0
                                listIndex: index
                                currentIndex: relationTable.currentIndex
                                spacing: relationTable.columnSpacing
                                columnWidthModel: relationTable.realColumnsWidthModel
                                alignmentModel: relationTable.realItemsAlignmentModel
                                model: modelData ? [String(modelData.binaryCode), modelData.baseName] : ["", ""]
                            }
                            onAddItem: {
                                relationPopup.clearAll()
                                relationPopup.open()
                            }
                            onEditItem: d.editRelation(index)
                            onDoubleClickedOnIndex: d.editRelation(index)
                            onDeleteItem: {
                                beConfig.removeSequenceIoRelation(index)
                                application.setConfigChanged()
                            }
                        }

                        UiLabelSectionTitle {
                            objectName: "statusOutputTitle"
                            width: parent.width
                            //% "Set ready status to output"
                            text: qsTrId("ConfigurationSequence_status_to_output")
                        }

                        UiComboBox {
                            id: statusOutputCombo
                            objectName: "statusOutputCombo"
                            //% "Output Name"
                            title: qsTrId("DigitalOutputActionCreationPopup_Output_Name")
                            modelType: ModelRows.ListOfStrings
                            // The outputs are the internal I/O tool's: read again when it comes or goes.
                            model: {
                                application.internalGpioToolConnected
                                return application.getInternalGpio("digitalOutput")
                            }
                            presetValue: beConfig.sequenceStatusOutput
                            onActivated: {
                                beConfig.sequenceStatusOutput = rowTextAt(index)
                                application.setConfigChanged()
                            }
                        }
                    }

                    UiCheckBox {
                        id: scriptCheck
                        objectName: "scriptLaunchCheck"
                        //% "Launch sequence by script"
                        text: qsTrId("ConfigurationSequence_Automatic_Launch_sequence_by_script")
                        checked: beConfig.sequenceScriptLaunch
                        onClicked: d.setScriptLaunch(checked)
                    }

                    Column {
                        id: scriptSection
                        objectName: "scriptLaunchSection"
                        width: parent.width
                        visible: scriptCheck.checked
                        spacing: Style.defSpacing

                        UiFileSelector {
                            id: scriptSelector
                            objectName: "scriptFileSelector"
                            width: parent.width
                            //% "Preprocessing script"
                            title: qsTrId("ExternalDataStepParameters_Preprocessing_script")
                            fileTypeFilter: ["*.script"]
                            folderRole: FolderAlias.C_folderRoleScripts
                            hidePreview: true
                            showClearButton: true
                            saveAppScript: true
                            targetUsage: "startingScript"
                            displayedValue: d.lastPathPart(beConfig.sequenceScriptPath)
                            onFilenameSelected: {
                                beConfig.sequenceScriptPath = filename
                                application.setConfigChanged()
                            }
                        }

                        UiFileSelector {
                            id: scriptDataSelector
                            objectName: "scriptDataFileSelector"
                            width: parent.width
                            //% "Data file name"
                            title: qsTrId("ConfigurationSequence_Data_file_name")
                            fileTypeFilter: ["*.csv", "*.txt", "*.sqlite", "*.xml", "*.json"]
                            folderRole: FolderAlias.C_folderRoleMedia
                            hidePreview: true
                            showClearButton: true
                            saveAppScriptData: true
                            targetUsage: "scriptData"
                            displayedValue: d.lastPathPart(beConfig.sequenceScriptData)
                            onFilenameSelected: {
                                beConfig.sequenceScriptData = filename
                                application.setConfigChanged()
                            }
                        }
                    }
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationSequence"
        }
    }

    PopupIoRelationEdit {
        id: relationPopup
    }
}
