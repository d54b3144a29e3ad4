import QtQuick 2.15
import Station.Controls 1.0
import "../widgets/model_rows.js" as ModelRows

// The device test page: the barcode reader, the RFID/NFC reader and the
// printers. For exactly the page's lifetime the application hands every
// barcode and badge read to this page instead of acting on it, so that a
// test read starts no sequence and logs nobody in.
Item {
    id: page
    objectName: "MaintenanceDeviceTest"

    readonly property bool nfcShown: application.nfcEnabled === true
    readonly property bool printSelected: printerComboBox.currentIndex > 0

    Component.onCompleted: {
        application.initNFC()
        application.catchCbForMaintenance(true)
        application.catchNfcForMaintenance(true)
    }
    Component.onDestruction: {
        application.catchCbForMaintenance(false)
        application.catchNfcForMaintenance(false)
    }

    Connections {
        target: application
        function onSigMaintenanceCbReceived(value) { barcodeField.text = value }
        function onSigMaintenanceNfcReceived(value) { rfidField.text = value }
    }

    Row {
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: pageTile
            objectName: "deviceTestTile"
            width: parent.width - (helpPanel.visible ? helpPanel.width + parent.spacing : 0)
            height: parent.height

            Column {
                anchors.fill: parent
                spacing: 2 * Style.defSpacing

                UiLabelPanelTitle {
                    objectName: "deviceTestTitle"
                    width: parent.width
                    //% "Maintenance: Device Test"
                    text: qsTrId("MaintenanceDeviceTest_Maintenance__Device_Test")
                }

                Row {
                    objectName: "barcodeRow"
                    spacing: Style.defSpacing
                    UiGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        height: Style.btBigSize
                        name: "icon-userinput"
                        color: Style.foregroundColor
                    }
                    UiTextField {
                        id: barcodeField
                        objectName: "barcodeField"
                        width: 60 * Style.baseWidth
                        readOnly: true
                        disableBarecodeListen: true
                        //% "Test barcode here"
                        title: qsTrId("MaintenanceDeviceTest_Test_barcode_here")
                    }
                }

                Row {
                    objectName: "rfidRow"
                    visible: page.nfcShown
                    spacing: Style.defSpacing
                    // A badge: a frame with curved corners around the radio waves.
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Style.btBigSize
                        height: 0.7 * width
                        radius: height / 4
                        color: "transparent"
                        border.color: Style.foregroundColor
                        border.width: 2
                        UiGlyph {
                            anchors.centerIn: parent
                            height: parent.height * 0.7
                            rotation: 45
                            name: "icon-rss"
                            color: Style.foregroundColor
                        }
                    }
                    UiTextField {
                        id: rfidField
                        objectName: "rfidField"
                        width: 60 * Style.baseWidth
                        readOnly: true
                        disableBarecodeListen: true
                        //% "RFID/NFC Reader"
                        title: qsTrId("MaintenanceDeviceTest_RFID_NFC_Reader")
                    }
                }

                Row {
                    objectName: "printerRow"
                    spacing: Style.defSpacing
                    UiGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        height: Style.btBigSize
                        name: "icon-print"
                        color: Style.foregroundColor
                    }
                    UiComboBox {
                        id: printerComboBox
                        objectName: "printerComboBox"
                        width: 40 * Style.baseWidth
                        anchors.verticalCenter: parent.verticalCenter
                        modelType: ModelRows.ListOfStrings
                        //% "Choose printer"
                        title: qsTrId("MaintenanceDeviceTest_Choose_printer")
                        // Read once: the first entry, empty, stands for no printer.
                        Component.onCompleted: {
                            model = typeof system !== "undefined" && system ? system.listPrinterNames() : [""]
                            currentIndex = 0
                        }
                    }
                    UiButton {
                        objectName: "printTestPageButton"
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "icon-print"
                        //% "Print test page"
                        title: qsTrId("MaintenanceDeviceTest_Print_test_page")
                        enabled: page.printSelected
                        onClicked: system.testPrinterByName(printerComboBox.contentText)
                    }
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            width: page.width * Style.maintenanceRightColumnFactor
            height: parent.height
            source: "MaintenanceDevicetest"
        }
    }
}
