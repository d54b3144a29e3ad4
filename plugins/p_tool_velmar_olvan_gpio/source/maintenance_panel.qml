import QtQuick 2.15
import QtQuick.Controls 2.15
import PlgLibToolOlvanGpio 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"
import "../../../applications/stationapp/gui/widgets/text_args.js" as TextArgs

// The maintenance panel of the bit/socket tray over GPIO: the tray's
// identity (serial number, validity, early alert), its two modes, a
// program chosen by hand (slave mode only), the requested and the active
// socket, and the tray's status pins. The pins come live from the tray's
// pin monitor; the identity edits reach the element record at once and go
// to the station's configuration when the panel closes.
BasePanelMaintenance {
    id: rootItem
    objectName: "maintenance_panel_tool_olvan_gpio"

    name: be.name
    connected: be.isConnected

    BeMaintenanceToolOlvanGpio {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }

    Component.onCompleted: be.startMonitoring()
    Component.onDestruction: {
        be.stopMonitoring()
        application.updatePluginParameters(be.objectId, be.getModifiedParameters())
        application.saveMaintenanceToFile()
    }

    // One pin: greyed while its channel is missing or not wired, else lit
    // while the pin is high.
    component PinLed: Item {
        id: pin
        property var channel: null
        readonly property bool known: !!channel && channel.wired
        readonly property bool high: known && channel.value === true
        readonly property string channelName: channel ? channel.name : ""
        readonly property string tipText: TextArgs.withArgs(!known
                                                            //% "%1 (not wired)"
                                                            ? qsTrId("maintenance_panel_olvan_led_tt_not_wired")
                                                            : high
                                                              //% "%1: ON"
                                                              ? qsTrId("maintenance_panel_olvan_led_tt_on")
                                                              //% "%1: OFF"
                                                              : qsTrId("maintenance_panel_olvan_led_tt_off"),
                                                            [channelName])

        width: 5 * Style.baseHeight
        height: width

        UiLedIndicator {
            objectName: pin.objectName + "_led"
            anchors.fill: parent
            anchors.margins: Style.baseHeight / 2
            opacity: pin.known ? 1 : 0.35
            statusColor: pin.high ? Style.toolStatusIn : Style.toolStatusInactive
        }
        MouseArea {
            id: hover
            anchors.fill: parent
            hoverEnabled: true
        }
        UiToolTip {
            objectName: pin.objectName + "_tip"
            visible: hover.containsMouse
            text: pin.tipText
        }
    }

    // A socket number in big: "-" while unknown, in the "in" colour while
    // requested and active socket agree.
    component SocketNumber: UiLabel {
        property int program: -1
        property bool matching: false
        width: 12 * Style.baseHeight
        height: 8 * Style.baseHeight
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 6 * Style.baseHeight
        font.bold: true
        color: matching ? Style.toolStatusIn : Style.toolStatusOut
        text: program < 0 ? "-" : String(program)
    }

    contentItem: Component {
        Column {
            id: content
            objectName: "maintenance_panel_content"
            width: parent ? parent.width : 0
            spacing: Style.defSpacing

            readonly property bool slave: be.masterSlaveMode === "slave"
            // Counted up whenever the requested bits may have changed.
            property int requestRevision: 0
            // The program box's start value is final once it came from the wires.
            property bool seedFinal: false

            function seedProgram() {
                if (be.activeProgram >= 0) {
                    programSpin.value = be.activeProgram
                    seedFinal = true
                } else {
                    programSpin.value = be.requestedProgram >= 0 ? be.requestedProgram : 0
                    seedFinal = false
                }
            }

            Component.onCompleted: seedProgram()

            Connections {
                target: be
                function onConfigChanged() {
                    ++content.requestRevision
                    content.seedProgram()
                }
                function onRequestedProgramChanged() {
                    ++content.requestRevision
                }
                function onChannelsChanged() {
                    if (!content.seedFinal && be.activeProgram >= 0)
                        content.seedProgram()
                }
            }

            // Identity.
            UiTextField {
                objectName: "maintenance_panel_serial_number"
                width: content.width
                //% "Serial number"
                title: qsTrId("maintenance_panel_Serial_number")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: be.serialNumber
                onSigTextChanged: {
                    be.setSerialNumber(contentText)
                    application.setConfigChanged()
                }
            }

            UiValidityDateSelector {
                objectName: "maintenance_panel_validity_date"
                width: content.width
                //% "Validity date"
                title: qsTrId("maintenance_panel_Validity_date")
                date: be.validity
                onSelectionDone: {
                    be.setValidityDate(selectedDate, isPermanent)
                    application.setConfigChanged()
                }
            }

            UiSpinBox {
                objectName: "maintenance_panel_alert_days"
                width: content.width
                //% "Alert before expiration"
                title: qsTrId("maintenance_panel_Alert_before_expiration")
                //% "days"
                suffix: qsTrId("maintenance_panel_days")
                decimals: 0
                from: 0
                to: 365
                editable: false
                stepSize: value <= 6 ? 1 : 7
                value: be.daysBeforeExpiration
                visible: !be.isPermanent
                onValueModified: {
                    be.setDaysBeforeExpiration(value)
                    application.setConfigChanged()
                }
            }

            // Configuration.
            Row {
                spacing: Style.baseWidth
                UiLabel {
                    //% "Master/Slave mode:"
                    text: qsTrId("maintenance_panel_olvan_master_slave_mode_")
                }
                UiLabel {
                    objectName: "maintenance_panel_master_slave_mode"
                    font.bold: true
                    text: be.masterSlaveMode
                }
            }
            Row {
                spacing: Style.baseWidth
                UiLabel {
                    //% "Coding mode:"
                    text: qsTrId("maintenance_panel_olvan_coding_mode_")
                }
                UiLabel {
                    objectName: "maintenance_panel_coding_mode"
                    font.bold: true
                    text: be.codingMode
                }
            }

            // Program selection: the station selects the socket only as the slave.
            Row {
                objectName: "maintenance_panel_program_selection"
                visible: content.slave
                spacing: Style.baseWidth

                UiSpinBox {
                    id: programSpin
                    objectName: "maintenance_panel_program_spin"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40 * Style.baseWidth
                    //% "Set program (0-15)"
                    title: qsTrId("maintenance_panel_olvan_set_program")
                    decimals: 0
                    from: 0
                    to: 15
                    stepSize: 1
                }
                UiButton {
                    objectName: "maintenance_panel_program_apply"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24 * Style.baseWidth
                    height: 6 * Style.baseHeight
                    //% "Apply"
                    title: qsTrId("maintenance_panel_Apply")
                    onClicked: be.setProgram(programSpin.value)
                }
                UiButton {
                    objectName: "maintenance_panel_program_reset"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24 * Style.baseWidth
                    height: 6 * Style.baseHeight
                    //% "Reset outputs"
                    title: qsTrId("maintenance_panel_olvan_reset_outputs")
                    onClicked: {
                        programSpin.value = 0
                        be.resetProgram()
                    }
                }
            }

            Row {
                spacing: 4 * Style.baseWidth

                // Requested socket.
                Column {
                    objectName: "maintenance_panel_requested_socket"
                    visible: content.slave
                    spacing: Style.baseHeight

                    UiLabel {
                        font.bold: true
                        //% "Requested socket"
                        text: qsTrId("maintenance_panel_olvan_requested_socket")
                    }
                    SocketNumber {
                        objectName: "maintenance_panel_requested_program"
                        program: be.requestedProgram
                        matching: be.programsMatch
                    }
                    Row {
                        spacing: Style.baseWidth
                        Repeater {
                            model: 4
                            delegate: UiLedIndicator {
                                // Most significant bit on the left.
                                readonly property int bit: 3 - index
                                readonly property bool lit: content.requestRevision >= 0 && be.requestedBit(bit)
                                objectName: "maintenance_panel_requested_bit_" + bit
                                width: 4 * Style.baseHeight
                                height: width
                                statusColor: lit ? Style.toolStatusIn : Style.toolStatusInactive
                            }
                        }
                    }
                }

                // Active socket: the tray's feedback as the master, the station's outputs otherwise.
                Column {
                    objectName: "maintenance_panel_active_socket"
                    spacing: Style.baseHeight

                    UiLabel {
                        font.bold: true
                        //% "Active socket"
                        text: qsTrId("maintenance_panel_olvan_active_socket")
                    }
                    SocketNumber {
                        objectName: "maintenance_panel_active_program"
                        program: be.activeProgram
                        matching: be.programsMatch
                    }
                    Row {
                        Repeater {
                            model: 4
                            delegate: PinLed {
                                readonly property int bit: 3 - index
                                objectName: "maintenance_panel_active_bit_" + bit
                                channel: be.masterSlaveMode === "master" ? be.inputChannelsModel.item(2 + bit)
                                                                         : be.outputChannelsModel.item(bit)
                            }
                        }
                    }
                }
            }

            // Status pins.
            Row {
                spacing: Style.baseWidth
                PinLed {
                    objectName: "maintenance_panel_tool_available"
                    channel: be.inputChannelsModel.item(0)
                }
                UiLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Tool available (Olvan -> Halvo)"
                    text: qsTrId("maintenance_panel_olvan_status_tool_available")
                }
            }
            Row {
                spacing: Style.baseWidth
                PinLed {
                    objectName: "maintenance_panel_tool_alarm"
                    channel: be.inputChannelsModel.item(1)
                }
                UiLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Tool alarm (Olvan -> Halvo)"
                    text: qsTrId("maintenance_panel_olvan_status_tool_alarm")
                }
            }
            Row {
                spacing: Style.baseWidth
                Item {
                    width: 5 * Style.baseHeight
                    height: width
                    UiLedIndicator {
                        objectName: "maintenance_panel_tool_ready"
                        anchors.fill: parent
                        anchors.margins: Style.baseHeight / 2
                        statusColor: be.toolReady ? Style.toolStatusIn : Style.toolStatusInactive
                    }
                }
                UiLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Tool ready"
                    text: qsTrId("maintenance_panel_olvan_tool_ready")
                }
            }
        }
    }
}
