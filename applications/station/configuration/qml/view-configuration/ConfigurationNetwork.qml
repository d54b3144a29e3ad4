import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The Network tab of the configuration screen: the station's host name and
// the IPv4 settings of its connected interfaces. Nothing changes on the
// machine while the page is open: what is edited is handed to the system
// object as pending settings, applied when the program ends, and the next
// reboot is made a system restart so that they take effect.
Item {
    id: root
    objectName: "ConfigurationNetwork"

    // Whether anything was edited since the page opened.
    property bool configChanged: false
    // The pause between the last accepted edit and handing the rows over.
    property int saveDelay: 500

    // One row per interface: name, ipAddress, maskAddress, gatewayAddress, ipAuto, mac.
    readonly property alias interfaces: interfacesModel
    readonly property bool savePending: saveTimer.running

    // A dotted IPv4 address; the gateway may also be left empty.
    readonly property string ipv4Pattern: "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\."
                                          + "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\."
                                          + "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\."
                                          + "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])"

    // Marks the change and hands every row over once the edits pause.
    function saveConfigChanged() {
        saveTimer.restart()
        configChanged = true
        application.setNextRebootHardOne()
        application.setConfigChanged()
    }

    // Reads the interfaces again, dropping what was pending; a valid host
    // name typed meanwhile stays pending.
    function refresh() {
        interfacesModel.clear()
        system.resetNetworkSettings()
        if (system.isValidHostname(hostnameField.text))
            system.saveHostname(hostnameField.text)
        var names = system.netInterfaces
        for (var i = 0; i < names.length; ++i) {
            var name = names[i]
            interfacesModel.append({
                "name": name,
                "ipAddress": system.getIPFromInterface(name),
                "maskAddress": system.getMaskFromInterface(name),
                "gatewayAddress": system.getGatewayFromInterface(name),
                "ipAuto": system.getDhcpFromInterface(name),
                "mac": system.getMacFromInterface(name)
            })
        }
    }

    function saveRows() {
        saveTimer.stop()
        for (var i = 0; i < interfacesModel.count; ++i) {
            var row = interfacesModel.get(i)
            system.saveNetworkSettings(row.name, row.ipAddress, row.maskAddress, row.gatewayAddress, row.ipAuto)
        }
    }

    Component.onCompleted: {
        configChanged = false
        hostnameField.text = system.getHostname()
        if (system.netInterfaces.length > 0)
            refresh()
    }

    // Leaving the page hands over what is still waiting for its pause.
    Component.onDestruction: {
        hostnameField.commitPending()
        for (var i = 0; i < interfaceRows.count; ++i) {
            var row = interfaceRows.itemAt(i)
            if (row)
                row.commitPending()
        }
        if (saveTimer.running)
            saveRows()
    }

    ListModel {
        id: interfacesModel
    }

    Timer {
        id: saveTimer
        interval: root.saveDelay
        onTriggered: root.saveRows()
    }

    Row {
        id: row
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: formTile
            objectName: "networkForm"
            width: row.width - (helpPanel.visible ? helpPanel.width + row.spacing : 0)
            height: parent.height

            Flickable {
                id: flickable
                objectName: "networkFlickable"
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: form.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: flickable.contentHeight > flickable.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                Column {
                    id: form
                    width: flickable.width
                    spacing: Style.defSpacing

                    UiLabelPanelTitle {
                        objectName: "networkTitle"
                        width: parent.width
                        //% "Network settings"
                        text: qsTrId("ConfigurationNetwork_Network_settings")
                    }

                    UiLabelSectionTitle {
                        objectName: "identificationTitle"
                        width: parent.width
                        //% "Network identification"
                        text: qsTrId("ConfigurationNetwork_Network_identification")
                    }

                    UiTextField {
                        id: hostnameField
                        objectName: "hostnameField"
                        width: Math.min(parent.width, Style.field.implicitWidth * 2)
                        //% "Host name"
                        title: qsTrId("ConfigurationNetwork_Host_name")
                        redIfEmpty: true
                        maximumLength: 63
                        isInvalidInput: text !== "" && !system.isValidHostname(text)
                        onSigTextChanged: {
                            if (!system.isValidHostname(contentText))
                                return
                            system.saveHostname(contentText)
                            root.saveConfigChanged()
                        }
                    }

                    Row {
                        width: parent.width
                        spacing: Style.defSpacing

                        UiLabelSectionTitle {
                            objectName: "interfacesTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - refreshButton.width - parent.spacing
                            //% "Connected network interfaces"
                            text: qsTrId("ConfigurationNetwork_Connected_network_interfaces")
                        }

                        UiIconButton {
                            id: refreshButton
                            objectName: "refreshButton"
                            width: Style.btSmallSize
                            height: Style.btSmallSize
                            iconName: "icon-arrows-cw"
                            //% "Refresh"
                            toolTip: qsTrId("ConfigurationNetwork_Refresh")
                            onClicked: root.refresh()
                        }
                    }

                    Repeater {
                        id: interfaceRows
                        objectName: "interfaceRows"
                        model: interfacesModel

                        Column {
                            id: interfaceRow
                            objectName: "interfaceRow_" + index
                            width: form.width
                            spacing: Style.defSpacing / 2

                            function commitPending() {
                                ipField.commitPending()
                                maskField.commitPending()
                                gatewayField.commitPending()
                            }

                            UiLabelSectionTitle {
                                objectName: "interfaceName_" + index
                                width: parent.width
                                text: model.name
                            }

                            UiLabel {
                                objectName: "interfaceMac_" + index
                                width: parent.width
                                visible: model.mac !== ""
                                //% "MAC address"
                                text: qsTrId("ConfigurationNetwork_mac_adress_") + ": " + model.mac
                            }

                            UiCheckBox {
                                objectName: "dhcpCheckBox_" + index
                                // That connection is always set by hand.
                                visible: model.name !== "LAN"
                                //% "Auto (DHCP)"
                                text: qsTrId("ConfigurationNetwork_Auto__DHCP_")
                                checked: model.ipAuto
                                onClicked: {
                                    interfacesModel.setProperty(index, "ipAuto", checked)
                                    root.saveConfigChanged()
                                }
                            }

                            Row {
                                width: parent.width
                                spacing: Style.defSpacing

                                UiTextField {
                                    id: ipField
                                    objectName: "ipField_" + index
                                    width: (parent.width - 2 * parent.spacing) / 3
                                    enabled: !model.ipAuto
                                    //% "IP address"
                                    title: qsTrId("ConfigurationNetwork_IP_address")
                                    redIfEmpty: true
                                    externalValue: model.ipAddress
                                    validator: RegularExpressionValidator {
                                        regularExpression: new RegExp("^" + root.ipv4Pattern + "$")
                                    }
                                    onSigTextChanged: {
                                        if (!acceptableInput)
                                            return
                                        interfacesModel.setProperty(index, "ipAddress", contentText)
                                        root.saveConfigChanged()
                                    }
                                }

                                UiTextField {
                                    id: maskField
                                    objectName: "maskField_" + index
                                    width: (parent.width - 2 * parent.spacing) / 3
                                    enabled: !model.ipAuto
                                    //% "Mask"
                                    title: qsTrId("ConfigurationNetwork_Mask")
                                    redIfEmpty: true
                                    externalValue: model.maskAddress
                                    validator: RegularExpressionValidator {
                                        regularExpression: new RegExp("^" + root.ipv4Pattern + "$")
                                    }
                                    onSigTextChanged: {
                                        if (!acceptableInput)
                                            return
                                        interfacesModel.setProperty(index, "maskAddress", contentText)
                                        root.saveConfigChanged()
                                    }
                                }

                                UiTextField {
                                    id: gatewayField
                                    objectName: "gatewayField_" + index
                                    width: (parent.width - 2 * parent.spacing) / 3
                                    enabled: !model.ipAuto
                                    //% "Gateway"
                                    title: qsTrId("ConfigurationNetwork_Gateway")
                                    externalValue: model.gatewayAddress
                                    // No gateway is a setting too.
                                    validator: RegularExpressionValidator {
                                        regularExpression: new RegExp("^(?:" + root.ipv4Pattern + ")?$")
                                    }
                                    onSigTextChanged: {
                                        if (!acceptableInput)
                                            return
                                        interfacesModel.setProperty(index, "gatewayAddress", contentText)
                                        root.saveConfigChanged()
                                    }
                                }
                            }
                        }
                    }

                    // Without any interface (no network manager on the machine, or
                    // nothing connected) the page says so rather than ending on its title.
                    UiLabel {
                        objectName: "noInterfaceLabel"
                        width: form.width
                        visible: interfacesModel.count === 0
                        wrapMode: Text.WordWrap
                        //% "No connected network interface was found. Connect the station to the network and refresh."
                        text: qsTrId("ConfigurationNetwork_No_connected_interface")
                    }
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationNetwork"
        }
    }
}
