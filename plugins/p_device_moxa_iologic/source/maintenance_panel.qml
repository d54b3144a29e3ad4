import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import PlgLibDeviceMoxaIoLogic 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The ioLogik module's maintenance panel: its identity, then its inputs on
// the left and its outputs on the right, read again and again while the
// module is connected. Only a digital output can be pressed; its box
// shows the state last read from the module, never the click itself.
BasePanelMaintenance {
    id: panel
    objectName: "maintenance_panel_moxa_iologic"

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    BeMaintenanceDeviceMoxaIoLogic {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }

    contentItem: Component {
        Column {
            id: content
            width: panel.width
            spacing: Style.defSpacing

            Repeater {
                model: [
                    //% "Software version:"
                    { caption: qsTrId("MaintenanceSystemUpdate_Software_version_"), value: be.version, key: "version" },
                    //% "Model name:"
                    { caption: qsTrId("maintenance_panel_Model_name_"), value: be.modelName, key: "model_name" },
                    //% "MAC address:"
                    { caption: qsTrId("maintenance_panel_MAC_address_"), value: be.macAddress, key: "mac_address" }
                ]
                delegate: RowLayout {
                    width: content.width
                    height: 2 * Style.baseHeight
                    UiLabel {
                        font.bold: true
                        text: modelData.caption
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    UiLabel {
                        objectName: "maintenance_panel_" + modelData.key
                        text: modelData.value
                    }
                }
            }

            Item {
                width: content.width
                height: 2 * Style.baseHeight
            }

            Row {
                id: columns
                width: content.width
                spacing: 2 * Style.baseWidth
                readonly property real columnWidth: (width - spacing) / 2

                Repeater {
                    model: [
                        //% "Inputs"
                        { caption: qsTrId("maintenance_panel_Inputs"), outputs: false, key: "inputs" },
                        //% "Outputs"
                        { caption: qsTrId("maintenance_panel_Outputs"), outputs: true, key: "outputs" }
                    ]
                    delegate: Column {
                        id: side
                        objectName: "maintenance_panel_" + modelData.key
                        readonly property bool outputs: modelData.outputs
                        width: columns.columnWidth

                        UiLabel {
                            font.bold: true
                            isBigger: true
                            text: modelData.caption
                        }

                        Repeater {
                            model: be.channelsModel
                            delegate: Loader {
                                readonly property var channel: modelData
                                readonly property int row: index
                                readonly property bool onThisSide: side.outputs
                                    ? (channel.type === DMoxaChannel.CeCtBinOut || channel.type === DMoxaChannel.CeCtAnaOut)
                                    : (channel.type === DMoxaChannel.CeCtBinIn || channel.type === DMoxaChannel.CeCtAnaIn)
                                width: side.width
                                height: onThisSide ? 5 * Style.baseHeight : 0
                                active: onThisSide
                                sourceComponent: channelRow
                            }
                        }
                    }
                }
            }

            Component {
                id: channelRow
                Row {
                    id: channelItem
                    readonly property var channel: parent.channel
                    readonly property int row: parent.row
                    readonly property bool analog: channel.type === DMoxaChannel.CeCtAnaIn
                        || channel.type === DMoxaChannel.CeCtAnaOut
                    objectName: "maintenance_panel_channel_" + row
                    width: parent.width
                    height: 5 * Style.baseHeight
                    spacing: Style.baseWidth

                    Item {
                        width: parent.height
                        height: parent.height
                        UiGlyph {
                            visible: channelItem.channel.type === DMoxaChannel.CeCtAnaIn
                            anchors.fill: parent
                            anchors.margins: Style.baseHeight
                            name: "icon-analoginput"
                        }
                        UiLedIndicator {
                            objectName: "maintenance_panel_led_" + channelItem.row
                            visible: channelItem.channel.type === DMoxaChannel.CeCtBinIn
                            anchors.fill: parent
                            statusColor: channelItem.channel.value === 1 || channelItem.channel.value === true
                                ? Style.toolStatusIn : Style.toolStatusInactive
                        }
                        UiCheckBox {
                            objectName: "maintenance_panel_switch_" + channelItem.row
                            visible: channelItem.channel.type === DMoxaChannel.CeCtBinOut
                            anchors.centerIn: parent
                            detachChangingOnClick: true
                            checked: channelItem.channel.value === 1 || channelItem.channel.value === true
                            onClicked: be.clickedOnChannel(channelItem.row)
                        }
                    }
                    Column {
                        width: Math.max(0, channelItem.width - channelItem.height - valueBox.width
                            - 2 * channelItem.spacing)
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
                        id: valueBox
                        width: channelItem.analog ? channelItem.width * 0.35 : 0
                        height: parent.height
                        visible: channelItem.analog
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
