import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The Printers tab of the configuration screen: the printers a detection
// found on the network, from which one is installed, and the installed
// printers, which are added, edited, tested and deleted through the
// printer dialog. The installed list reaches the configuration file when
// the application saves it. The installed list shows the state of each
// printer's queue in the print system, which is asked again when the page
// opens and on "Update list"; what the print system said last (it does
// not answer, a queue could not be made, the test page) shows under the
// title.
Item {
    id: configurationPrinter
    objectName: "ConfigurationPrinter"

    // The operator's word for a queue state of the print system.
    function queueStateText(state) {
        switch (state) {
        //% "Idle"
        case "idle": return qsTrId("ConfigurationPrinter_Queue_idle")
        //% "Printing"
        case "printing": return qsTrId("ConfigurationPrinter_Queue_printing")
        //% "Disabled"
        case "disabled": return qsTrId("ConfigurationPrinter_Queue_disabled")
        //% "Rejecting jobs"
        case "rejecting": return qsTrId("ConfigurationPrinter_Queue_rejecting")
        //% "No print queue"
        case "missing": return qsTrId("ConfigurationPrinter_Queue_missing")
        }
        return ""
    }

    Component.onCompleted: system.refreshPrintQueues()

    readonly property alias printerDialog: dialog
    readonly property alias detectedList: detectedList
    readonly property alias installedList: installedList

    Row {
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: content
            width: parent.width - (helpPanel.visible ? helpPanel.width + parent.spacing : 0)
            height: parent.height

            UiLabelPanelTitle {
                id: title
                objectName: "printersTitle"
                width: parent.width
                //% "Printers settings"
                text: qsTrId("ConfigurationPrinter_Printers_settings")
            }

            UiLabel {
                id: printSystemLine
                objectName: "printSystemMessage"
                anchors.top: title.bottom
                anchors.topMargin: visible ? Style.defSpacing : 0
                width: parent.width
                height: visible ? implicitHeight : 0
                wrapMode: Text.WordWrap
                visible: text !== ""
                isError: system.printSystemError
                text: system.printSystemMessage
            }

            UiStringsListView {
                id: detectedList
                objectName: "detectedPrintersList"
                anchors.top: printSystemLine.bottom
                anchors.topMargin: Style.defSpacing
                width: parent.width
                height: (parent.height - title.height - printSystemLine.height - 3 * Style.defSpacing) / 2
                //% "Detected printers"
                title: qsTrId("ConfigurationPrinter_Detected_printers")
                model: system.netPrinters
                currentIndex: -1
                showDefaultCommandButtons: false
                //% "Protocol"
                headerModel: [qsTrId("ConfigurationPrinter_Protocol"),
                    //% "Domain or Address"
                    qsTrId("ConfigurationPrinter_Domain_or_Address")]
                columnWidthModel: ["20%", "*"]

                itemDelegate: UiListViewItemBackground {
                    readonly property var printer: typeof modelData === "undefined" ? null : modelData
                    width: ListView.view ? ListView.view.width : 0
                    listIndex: index
                    currentIndex: detectedList.currentIndex
                    spacing: detectedList.columnSpacing
                    columnWidthModel: detectedList.realColumnsWidthModel
                    alignmentModel: detectedList.realItemsAlignmentModel
                    model: [printer ? printer.protocol : "", printer ? printer.domain : ""]
                }

                customCommands: [
                    Component {
                        UiBusyIndicator {
                            objectName: "detectionBusyIndicator"
                            width: Style.btSmallSize
                            height: Style.btSmallSize
                            visible: running
                            running: system.isPrinterDetectionRunning
                        }
                    },
                    Component {
                        UiIconButton {
                            objectName: "updatePrintersButton"
                            width: Style.btSmallSize
                            height: Style.btSmallSize
                            iconName: "icon-arrows-cw"
                            //% "Update list"
                            toolTip: qsTrId("Configuration_Update_list")
                            onClicked: system.listNetworkPrinters()
                        }
                    },
                    Component {
                        UiIconButton {
                            objectName: "installPrinterButton"
                            width: Style.btSmallSize
                            height: Style.btSmallSize
                            iconName: "icon-plus"
                            //% "Install printer"
                            toolTip: qsTrId("ConfigurationPrinter_Install_printer")
                            enabled: detectedList.currentIndex >= 0 && detectedList.currentIndex < detectedList.count
                            onClicked: dialog.editPrinter(system.netPrinters, detectedList.currentIndex, false)
                        }
                    }
                ]
            }

            UiStringsListView {
                id: installedList
                objectName: "installedPrintersList"
                anchors.top: detectedList.bottom
                anchors.topMargin: Style.defSpacing
                anchors.bottom: parent.bottom
                width: parent.width
                //% "Installed printers"
                title: qsTrId("ConfigurationPrinter_Installed_printers")
                model: system.printers
                currentIndex: -1
                //% "Name"
                headerModel: [qsTrId("ConfigurationPrinter_Name"),
                    //% "Location"
                    qsTrId("ConfigurationPrinter_Location"),
                    //% "Print queue"
                    qsTrId("ConfigurationPrinter_Print_queue")]
                // The queue's state takes the room its longest word needs ("Printing", "Rejecting jobs").
                columnWidthModel: ["30%", "*", "25%"]

                itemDelegate: UiListViewItemBackground {
                    readonly property var printer: typeof modelData === "undefined" ? null : modelData
                    width: ListView.view ? ListView.view.width : 0
                    listIndex: index
                    currentIndex: installedList.currentIndex
                    spacing: installedList.columnSpacing
                    columnWidthModel: installedList.realColumnsWidthModel
                    alignmentModel: installedList.realItemsAlignmentModel
                    model: [printer ? printer.name : "", printer ? printer.location : "",
                        printer ? configurationPrinter.queueStateText(printer.queueState) : ""]
                }

                onAddItem: dialog.addPrinter()
                onEditItem: dialog.editPrinter(system.printers, index, true)
                onDoubleClickedOnIndex: dialog.editPrinter(system.printers, index, true)
                onDeleteItem: {
                    system.deletePrinter(index)
                    application.setConfigChanged()
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationPrinter"
        }
    }

    PrinterDialog {
        id: dialog
    }
}
