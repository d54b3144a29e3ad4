import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The USB adapter of the selected serial driver: whether one is set (its
// serial number, the first field of a four-field path) or whether the
// driver goes over Bluetooth, and the setup popup that takes the adapter
// the operator plugs in.
Item {
    id: root
    objectName: "UsbDeviceConfiguration"

    property string usbPath: ""
    property string usbProductId: ""
    property string serialNumber: ""
    property bool isBluetooth: false

    readonly property var detector: typeof application !== "undefined" && application ? application.usbDeviceDetector : null
    readonly property string status: {
        if (isBluetooth)
            return "bluetooth"
        if (!detector || detector.isIdle)
            return "empty"
        if (detector.isListening)
            return "listening"
        return detector.isSet ? "set" : "empty"
    }
    readonly property bool statusRowShown: status !== "listening" && status !== "bluetooth"
    readonly property alias setupPopup: popup

    // The serial number is the first field of a path of exactly four fields.
    function serialNumberOf(path) {
        var fields = String(path).split(";")
        return fields.length === 4 ? fields[0] : ""
    }

    function takePath(path) {
        usbPath = path
        serialNumber = serialNumberOf(path)
    }

    function load() {
        var stored = topology.usbDevicePath
        if (!stored || Object.keys(stored).length === 0)
            return
        if (stored.bluetooth !== undefined) {
            isBluetooth = true
            return
        }
        isBluetooth = false
        if (stored.usbPath !== undefined)
            takePath(String(stored.usbPath))
        if (stored.productId !== undefined)
            usbProductId = String(stored.productId)
        if (detector)
            detector.setUsbPath(serialNumber)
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

    Column {
        id: content
        width: parent.width
        spacing: Style.baseHeight

        UiLabel {
            objectName: "usbBluetoothText"
            visible: root.status === "bluetooth"
            width: parent.width
            //% "Bluetooth device"
            text: qsTrId("usb_device_configuration_Bluetooth_Device")
        }

        Row {
            objectName: "usbStatusRow"
            visible: root.statusRowShown
            spacing: Style.baseWidth
            UiGlyph {
                objectName: "usbStatusGlyph"
                height: Style.btSmallSize / 2
                name: root.status === "set" ? "icon-ok" : "icon-cancel"
                color: Style.foregroundColor
            }
            UiLabel {
                objectName: "usbStatusText"
                //% "Device set"
                text: root.status === "set" ? qsTrId("usb_device_configuration_Device_set")
                                              //% "Device not set"
                                            : qsTrId("usb_device_configuration_Device_not_set")
            }
        }

        UiLabel {
            objectName: "usbSerialNumberText"
            width: parent.width
            visible: root.statusRowShown && root.serialNumber !== ""
            //% "Serial number"
            text: qsTrId("usb_device_configuration_Serial number") + ": " + root.serialNumber
        }

        UiButton {
            objectName: "usbSetupButton"
            visible: !root.isBluetooth
            enabled: root.detector !== null && root.detector.enabled
            //% "Set USB device"
            title: qsTrId("usb_device_configuration_set_usb_device")
            onClicked: popup.open()
        }
    }

    UiPopup {
        id: popup
        objectName: "usbSetupPopup"
        closePolicy: Popup.CloseOnEscape
        width: 700
        height: implicitHeight

        onOpened: {
            if (root.usbPath === "" && root.detector)
                root.detector.startUsbListening(root.usbProductId)
        }
        onClosed: {
            if (root.detector)
                root.detector.stopUsbListening()
        }

        Connections {
            target: popup.opened ? root.detector : null
            ignoreUnknownSignals: true
            function onSigRcvLastConnectedUsb(path) {
                root.takePath(path)
            }
        }

        contentItem: Column {
            spacing: popup.defMargin

            UiLabel {
                width: parent.width
                text: qsTrId("usb_device_configuration_set_usb_device")
            }
            UiLabel {
                objectName: "usbSetupSuccess"
                width: parent.width
                visible: root.status === "set"
                isSuccess: true
                //% "Device successfully set"
                text: qsTrId("usb_device_configuration_Device_successfully_set") + " " + root.serialNumber
            }
            Row {
                visible: root.status !== "set"
                spacing: Style.baseWidth
                UiBusyIndicator {
                    width: Style.btBigSize
                    height: Style.btBigSize
                    running: parent.visible && popup.opened
                }
                Column {
                    UiLabel {
                        //% "Please connect the USB device"
                        text: qsTrId("usb_device_configuration_Please_connect_the_USB_device")
                    }
                    UiLabel {
                        isSmall: true
                        //% "If the device is already connected, unplug it and plug it again"
                        text: qsTrId("usb_device_configuration_if_the_device_is_already_connected")
                    }
                }
            }
            Row {
                anchors.right: parent.right
                spacing: Style.baseWidth

                UiIconButton {
                    objectName: "usbSetupReset"
                    iconName: "icon-cw"
                    toolTip: qsTrId("maintenance_panel_Reset")
                    enabled: root.detector !== null && root.detector.enabled
                    onClicked: root.detector.startUsbListening(root.usbProductId)
                }
                UiIconButton {
                    objectName: "usbSetupCancel"
                    iconName: "icon-cancel"
                    toolTip: qsTrId("_Cancel")
                    // Nothing is written: the stored path stays as it was.
                    onClicked: popup.close()
                }
                UiIconButton {
                    objectName: "usbSetupOk"
                    iconName: "icon-ok"
                    toolTip: qsTrId("_OK")
                    enabled: root.detector !== null && root.detector.enabled
                    onClicked: {
                        topology.setUsbDevicePath(root.usbPath)
                        application.setConfigChanged()
                        popup.close()
                    }
                }
            }
        }
    }
}
