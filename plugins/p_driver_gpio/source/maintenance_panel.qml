import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import PlgLibDriverGpio 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The GPIO driver's maintenance panel: each public input with a lamp, each
// public output with a box that switches it. A box follows the value read
// back from the driver, never the click itself.
BasePanelMaintenance {
    id: panel
    objectName: "maintenance_panel_driver_gpio"

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    BeMaintenanceDriverGpio {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }

    component ChannelRow: Row {
        id: channelRow
        property var channel: null
        property int channelIndex: -1
        readonly property bool on: channelRow.channel ? Boolean(channelRow.channel.value) : false

        height: 5 * Style.baseHeight
        spacing: Style.baseWidth

        Item {
            width: channelRow.height
            height: channelRow.height

            UiLedIndicator {
                objectName: "maintenance_panel_gpio_lamp_" + channelRow.channelIndex
                visible: channelRow.channel && channelRow.channel.type === DGpioDriverChannel.CeCtBinIn
                anchors.fill: parent
                statusColor: channelRow.on ? Style.toolStatusIn : Style.toolStatusInactive
            }
            UiCheckBox {
                objectName: "maintenance_panel_gpio_box_" + channelRow.channelIndex
                visible: channelRow.channel && channelRow.channel.type === DGpioDriverChannel.CeCtBinOut
                anchors.fill: parent
                detachChangingOnClick: true
                checked: channelRow.on
                onClicked: be.clickedOnChannel(channelRow.channelIndex)
            }
        }
        Column {
            width: Math.max(0, channelRow.width - channelRow.height - channelRow.spacing)
            UiLabel {
                objectName: "maintenance_panel_gpio_id_" + channelRow.channelIndex
                width: parent.width
                height: channelRow.height / 2
                fontSizeMode: Text.Fit
                font.bold: true
                text: channelRow.channel ? channelRow.channel.id : ""
            }
            UiLabel {
                objectName: "maintenance_panel_gpio_name_" + channelRow.channelIndex
                width: parent.width
                height: channelRow.height / 2
                fontSizeMode: Text.Fit
                text: channelRow.channel ? channelRow.channel.name : ""
            }
        }
    }

    contentItem: Component {
        Column {
            id: content
            width: panel.width

            Row {
                width: content.width
                spacing: 2 * Style.baseWidth
                readonly property real columnWidth: (width - spacing) / 2

                Column {
                    objectName: "maintenance_panel_gpio_inputs"
                    width: parent.columnWidth
                    spacing: Style.defSpacing

                    UiLabel {
                        isBigger: true
                        font.bold: true
                        //% "Inputs"
                        text: qsTrId("maintenance_panel_Inputs")
                    }
                    Repeater {
                        model: be.channelsModel
                        delegate: Loader {
                            width: parent.width
                            active: modelData.type === DGpioDriverChannel.CeCtBinIn
                            sourceComponent: ChannelRow {
                                width: parent ? parent.width : 0
                                channel: modelData
                                channelIndex: index
                            }
                        }
                    }
                }

                Column {
                    objectName: "maintenance_panel_gpio_outputs"
                    width: parent.columnWidth
                    spacing: Style.defSpacing

                    UiLabel {
                        isBigger: true
                        font.bold: true
                        //% "Outputs"
                        text: qsTrId("maintenance_panel_Outputs")
                    }
                    Repeater {
                        model: be.channelsModel
                        delegate: Loader {
                            width: parent.width
                            active: modelData.type === DGpioDriverChannel.CeCtBinOut
                            sourceComponent: ChannelRow {
                                width: parent ? parent.width : 0
                                channel: modelData
                                channelIndex: index
                            }
                        }
                    }
                }
            }
        }
    }
}
