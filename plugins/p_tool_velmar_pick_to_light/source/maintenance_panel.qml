import QtQuick 2.15
import PlgLibToolPtl 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The pick-to-light tool's maintenance panel: one row per position, with
// its detector's lamp, its light's box and its id. A click asks the tool
// to switch the light; the box follows the light as read back, never the
// click itself.
BasePanelMaintenance {
    id: panel
    objectName: "maintenance_panel_tool_pick_to_light"

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    BeMaintenanceToolPtl {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }

    contentItem: Component {
        Column {
            id: column
            objectName: panel.objectName + ".idColumn"
            width: panel.width
            spacing: panel.spacing

            Repeater {
                id: repeater
                objectName: column.objectName + ".idRepeater"
                model: be.channelsModel
                delegate: Item {
                    id: channelItem
                    property DPtlChannel channel: modelData
                    objectName: repeater.objectName + ".idChannelItem_" + index
                    width: repeater.width > 0 ? repeater.width : column.width
                    height: childrenRect.height + 2 * Style.baseHeight

                    Row {
                        objectName: channelItem.objectName + ".idRow"
                        y: 2 * Style.baseHeight
                        width: channelItem.width
                        height: 5 * Style.baseHeight
                        spacing: Style.baseWidth

                        UiGlyph {
                            objectName: channelItem.objectName + ".idAnalogInput"
                            width: 5 * Style.baseHeight
                            height: 5 * Style.baseHeight
                            name: "icon-picking"
                        }
                        UiLedIndicator {
                            objectName: channelItem.objectName + ".idDigitalInput"
                            width: 5 * Style.baseHeight
                            height: 5 * Style.baseHeight
                            statusColor: channelItem.channel && channelItem.channel.value ? Style.toolStatusIn
                                                                                        : Style.toolStatusInactive
                        }
                        UiCheckBox {
                            objectName: channelItem.objectName + ".idDigitalOutput"
                            width: 5 * Style.baseHeight
                            height: 5 * Style.baseHeight
                            checked: channelItem.channel ? channelItem.channel.enableStatus : false
                            detachChangingOnClick: true
                            onClicked: be.clickedOnChannel(index)
                        }
                        Column {
                            objectName: channelItem.objectName + ".idInformation"
                            width: 0.6 * channelItem.width
                            UiLabel {
                                objectName: channelItem.objectName + ".idChannelName"
                                width: parent.width
                                height: 5 * Style.baseHeight
                                verticalAlignment: Text.AlignVCenter
                                fontSizeMode: Text.Fit
                                font.bold: true
                                text: channelItem.channel ? channelItem.channel.id : ""
                            }
                        }
                    }
                }
            }
        }
    }
}
