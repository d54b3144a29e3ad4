import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import PlgLibDeviceTessaro 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The Tessaro controller's maintenance panel: its version and serial
// number, then every public channel in one list, grouped by type, read
// again and again while the controller is connected. Only a digital
// output can be pressed; its box shows the state last read, never the
// click itself.
BasePanelMaintenance {
    id: panel
    objectName: "maintenance_panel_tessaro"

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    BeMaintenanceDeviceTessaro {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }

    contentItem: Component {
        Column {
            id: content
            width: panel.width
            spacing: panel.spacing

            RowLayout {
                width: content.width
                height: 2 * Style.baseHeight
                UiLabel {
                    font.bold: true
                    //% "Software version:"
                    text: qsTrId("MaintenanceSystemUpdate_Software_version_")
                }
                Item {
                    Layout.fillWidth: true
                }
                UiLabel {
                    objectName: "maintenance_panel_version"
                    text: be.version
                }
            }

            RowLayout {
                width: content.width
                height: 5 * Style.baseHeight
                UiLabel {
                    font.bold: true
                    //% "Serial number"
                    text: qsTrId("maintenance_panel_Serial_number")
                }
                Item {
                    Layout.fillWidth: true
                }
                UiLabel {
                    objectName: "maintenance_panel_serial_number"
                    text: be.serialNumber
                }
            }

            Column {
                id: channelList
                objectName: "maintenance_panel_channels"
                width: content.width

                Repeater {
                    model: be.channelsModel
                    delegate: Item {
                        id: channelItem
                        readonly property var channel: modelData
                        readonly property int row: index
                        // A gap above a row whose type differs from the one above it.
                        readonly property bool startsGroup: index > 0
                            && be.channelsModel.item(index - 1).type !== channel.type
                        objectName: "maintenance_panel_channel_" + index
                        width: channelList.width
                        height: 5 * Style.baseHeight + (startsGroup ? 2 * Style.baseHeight : 0)

                        Row {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 5 * Style.baseHeight
                            spacing: Style.baseWidth

                            Item {
                                width: parent.height
                                height: parent.height
                                UiGlyph {
                                    visible: channelItem.channel.type === DTessaroChannel.CeCtAnaIn
                                    anchors.fill: parent
                                    anchors.margins: Style.baseHeight
                                    name: "icon-analoginput"
                                }
                                UiLedIndicator {
                                    objectName: "maintenance_panel_led_" + channelItem.row
                                    visible: channelItem.channel.type === DTessaroChannel.CeCtBinIn
                                    anchors.fill: parent
                                    statusColor: channelItem.channel.value === 1 || channelItem.channel.value === true
                                        ? Style.toolStatusIn : Style.toolStatusInactive
                                }
                                UiCheckBox {
                                    objectName: "maintenance_panel_switch_" + channelItem.row
                                    visible: channelItem.channel.type === DTessaroChannel.CeCtBinOut
                                    anchors.centerIn: parent
                                    detachChangingOnClick: true
                                    checked: channelItem.channel.value === 1 || channelItem.channel.value === true
                                    onClicked: be.clickedOnChannel(channelItem.row)
                                }
                            }
                            Column {
                                width: parent.width * 0.6
                                height: parent.height
                                UiLabel {
                                    width: parent.width
                                    height: parent.height / 2
                                    font.bold: true
                                    fontSizeMode: Text.Fit
                                    text: channelItem.channel.id
                                }
                                UiLabel {
                                    width: parent.width
                                    height: parent.height / 2
                                    fontSizeMode: Text.Fit
                                    text: channelItem.channel.name
                                }
                            }
                            Rectangle {
                                visible: channelItem.channel.type === DTessaroChannel.CeCtAnaIn
                                width: visible ? Math.max(0, parent.width - parent.height - parent.width * 0.6
                                    - 2 * parent.spacing) : 0
                                height: parent.height
                                color: "transparent"
                                border.width: Style.baseHeight / 6
                                border.color: Style.widgetDisabledBorderColor
                                UiLabel {
                                    objectName: "maintenance_panel_value_" + channelItem.row
                                    anchors.fill: parent
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    fontSizeMode: Text.Fit
                                    text: channelItem.channel.value === undefined ? "" : String(channelItem.channel.value)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
