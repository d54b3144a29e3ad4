import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The radio tool paired with the selected device (HYTORC, Haitor): the
// serial number stored, and the popup that scans through the device for
// tools and stores the one chosen.
Item {
    id: root
    objectName: "SerialDeviceConfiguration"

    property string selectedSn: ""
    property string deviceId: ""
    property var foundTools: []

    readonly property var detector: typeof application !== "undefined" && application ? application.serialDeviceDetector : null
    readonly property bool scanning: detector !== null && detector.isScanning
    readonly property string status: {
        if ((!detector || detector.isIdle) && selectedSn === "")
            return "empty"
        if (scanning)
            return "scanning"
        return "set"
    }
    readonly property alias setupPopup: popup

    function load() {
        deviceId = topology.currentNodeUid
        selectedSn = topology.serialDevicePath
    }

    implicitHeight: content.implicitHeight

    onVisibleChanged: {
        if (visible)
            load()
    }
    Component.onCompleted: {
        if (visible)
            load()
    }

    Connections {
        target: topology
        function onSigSelectionChanged() {
            if (root.visible)
                root.load()
        }
    }
    Connections {
        target: root.detector
        ignoreUnknownSignals: true
        function onSigResultsUpdated(results) {
            root.foundTools = results
        }
    }

    Column {
        id: content
        width: parent.width
        spacing: Style.baseHeight

        Row {
            spacing: Style.baseWidth
            UiGlyph {
                objectName: "serialStatusGlyph"
                height: Style.btSmallSize / 2
                name: root.status === "set" ? "icon-ok" : root.status === "scanning" ? "icon-search" : "icon-cancel"
                color: Style.foregroundColor
            }
            UiLabel {
                objectName: "serialStatusText"
                text: root.status === "set"
                      //% "Linked to"
                      ? qsTrId("serial_device_selection_Linked_to") + ": " + root.selectedSn
                      : root.status === "scanning"
                        //% "Scanning"
                        ? qsTrId("serial_device_selection_Scanning")
                          //% "No device selected"
                        : qsTrId("serial_device_selection_No_device_selected")
            }
        }
        UiButton {
            objectName: "serialDetectButton"
            //% "Detect device"
            title: qsTrId("serial_device_selection_Detect_Device")
            onClicked: popup.open()
        }
    }

    UiPopup {
        id: popup
        objectName: "serialSetupPopup"
        closePolicy: Popup.CloseOnEscape
        width: 800
        height: 640

        property bool connected: false
        property int selectedRow: -1
        property string chosenSn: ""

        function startSearch() {
            root.foundTools = []
            selectedRow = -1
            chosenSn = ""
            if (root.detector)
                root.detector.startScan(root.deviceId)
        }

        onOpened: {
            connected = application.checkToolConnectionStatus(root.deviceId)
            if (connected)
                startSearch()
        }
        onClosed: {
            if (root.detector)
                root.detector.stopScan()
        }

        contentItem: Column {
            spacing: popup.defMargin

            UiLabel {
                width: parent.width
                //% "Device setup"
                text: qsTrId("serial_device_selection_device_setup")
            }
            UiLabel {
                objectName: "serialDisconnectedText"
                width: parent.width
                visible: !popup.connected
                //% "%1 is disconnected"
                text: qsTrId("serial_device_selection_Device_name_is_disconnected").replace("%1", topology.currentNodeName)
            }
            Item {
                width: parent.width
                height: 640 - 4 * Style.btBigSize
                visible: popup.connected

                ListView {
                    id: toolsList
                    objectName: "serialFoundTools"
                    anchors.fill: parent
                    clip: true
                    model: root.foundTools
                    delegate: Rectangle {
                        objectName: "serialFoundTool_" + index
                        width: toolsList.width
                        height: Style.btSmallSize
                        color: index === popup.selectedRow ? Style.widgetBackgroundColorLighter : "transparent"
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: Style.baseWidth
                            spacing: 2 * Style.baseWidth
                            UiLabel { text: modelData.sn !== undefined ? String(modelData.sn) : "" }
                            UiLabel { text: modelData.mac !== undefined ? String(modelData.mac) : "" }
                            UiLabel { text: modelData.rssi !== undefined ? String(modelData.rssi) + " dBm" : "" }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                popup.selectedRow = index
                                popup.chosenSn = modelData.sn !== undefined ? String(modelData.sn) : ""
                            }
                        }
                    }
                }
                UiBusyIndicator {
                    anchors.centerIn: parent
                    width: Style.btBigSize
                    height: Style.btBigSize
                    visible: root.scanning && root.foundTools.length === 0
                    running: visible
                }
            }
            Row {
                anchors.right: parent.right
                spacing: Style.baseWidth

                UiButton {
                    objectName: "serialSearchButton"
                    visible: popup.connected
                    iconName: root.scanning ? "icon-stop" : "icon-search"
                    //% "Stop search"
                    title: root.scanning ? qsTrId("serial_device_selection_Stop_search")
                                          //% "Start search"
                                        : qsTrId("serial_device_selection_Start_search")
                    onClicked: {
                        if (root.scanning)
                            root.detector.stopScan()
                        else
                            popup.startSearch()
                    }
                }
                UiIconButton {
                    objectName: "serialSetupCancel"
                    iconName: "icon-cancel"
                    toolTip: qsTrId("_Cancel")
                    onClicked: popup.close()
                }
                UiIconButton {
                    objectName: "serialSetupOk"
                    iconName: "icon-ok"
                    toolTip: qsTrId("_OK")
                    visible: popup.connected
                    enabled: popup.selectedRow >= 0
                    onClicked: {
                        root.selectedSn = popup.chosenSn
                        topology.setSerialDevicePath(root.selectedSn)
                        application.setConfigChanged()
                        popup.close()
                    }
                }
            }
        }
    }
}
