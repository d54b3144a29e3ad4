import QtQuick 2.15
import PlgLibToolGpio 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The GPIO tool's maintenance panel: the channels the tool writes on the
// left, each with a box that switches it, and those it reads on the right,
// each with a lamp (analog ones with their value). A box follows the value
// the tool reads back, never the click itself.
BasePanelMaintenance {
    id: panel
    objectName: "maintenance_panel_tool_gpio"

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    BeMaintenanceToolGpio {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }

    component ChannelRow: Row {
        id: channelRow
        property var channel: null
        property int channelIndex: -1
        readonly property int type: channelRow.channel ? channelRow.channel.type : DGpioChannel.CeCtUnknown
        readonly property bool on: channelRow.channel ? channelRow.channel.value == 1 : false

        height: 5 * Style.baseHeight
        spacing: Style.baseWidth

        Item {
            objectName: channelRow.objectName + ".idIndicator"
            width: channelRow.height
            height: channelRow.height

            UiGlyph {
                objectName: channelRow.objectName + ".idAnalogOutput"
                visible: channelRow.type === DGpioChannel.CeCtAnaOut
                anchors.fill: parent
                anchors.margins: Style.baseHeight
                name: "icon-analoginput"
            }
            UiLedIndicator {
                objectName: channelRow.objectName + ".idDigitalInput"
                visible: channelRow.type === DGpioChannel.CeCtBinOut
                anchors.fill: parent
                statusColor: channelRow.on ? Style.toolStatusIn : Style.toolStatusInactive
            }
            UiCheckBox {
                objectName: channelRow.objectName + ".idDigitalOutput"
                visible: channelRow.type === DGpioChannel.CeCtBinIn
                anchors.fill: parent
                detachChangingOnClick: true
                checked: channelRow.on
                onClicked: be.clickedOnChannel(channelRow.channelIndex)
            }
        }
        Column {
            objectName: channelRow.objectName + ".idInformation"
            width: 0.6 * channelRow.width
            UiLabel {
                objectName: channelRow.objectName + ".idChannelId"
                width: parent.width
                height: channelRow.height / 2
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                font.bold: true
                text: channelRow.channel ? channelRow.channel.id : ""
            }
            UiLabel {
                objectName: channelRow.objectName + ".idChannelName"
                width: parent.width
                height: channelRow.height / 2
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                text: channelRow.channel ? channelRow.channel.name : ""
            }
        }
        Rectangle {
            objectName: channelRow.objectName + ".idValue"
            visible: channelRow.type === DGpioChannel.CeCtAnaOut
            width: Math.max(0, channelRow.width - 0.6 * channelRow.width - channelRow.height - 2 * channelRow.spacing)
            height: channelRow.height
            color: "transparent"
            border.width: Style.baseHeight / 6
            border.color: Style.widgetDisabledBorderColor
            UiLabel {
                objectName: channelRow.objectName + ".idValueText"
                anchors.fill: parent
                anchors.margins: Style.baseHeight / 2
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                text: channelRow.channel && channelRow.channel.value !== undefined ? String(channelRow.channel.value) : ""
            }
        }
    }

    component ChannelColumn: Column {
        id: channelColumn
        property string title: ""
        // The two types this column lists.
        property int digitalType: DGpioChannel.CeCtUnknown
        property int analogType: DGpioChannel.CeCtUnknown

        UiLabel {
            objectName: channelColumn.objectName + ".idTitle"
            isBigger: true
            font.bold: true
            text: channelColumn.title
        }
        Repeater {
            id: repeater
            objectName: channelColumn.objectName + ".idRepeater"
            model: be.channelsModel
            delegate: Loader {
                objectName: repeater.objectName + ".idChannelItem_" + index
                width: channelColumn.width
                active: modelData.type === channelColumn.digitalType || modelData.type === channelColumn.analogType
                sourceComponent: ChannelRow {
                    objectName: repeater.objectName + ".idChannelRow_" + index
                    width: channelColumn.width
                    channel: modelData
                    channelIndex: index
                }
            }
        }
    }

    contentItem: Component {
        Row {
            id: content
            objectName: "maintenance_panel_tool_gpio.idRow"
            width: panel.width
            spacing: 2 * Style.baseWidth
            readonly property real columnWidth: (width - spacing) / 2

            ChannelColumn {
                objectName: "maintenance_panel_tool_gpio.idInputs"
                width: content.columnWidth
                //% "Inputs"
                title: qsTrId("maintenance_panel_Inputs")
                digitalType: DGpioChannel.CeCtBinIn
                analogType: DGpioChannel.CeCtAnaIn
            }
            ChannelColumn {
                objectName: "maintenance_panel_tool_gpio.idOutputs"
                width: content.columnWidth
                //% "Outputs"
                title: qsTrId("maintenance_panel_Outputs")
                digitalType: DGpioChannel.CeCtBinOut
                analogType: DGpioChannel.CeCtAnaOut
            }
        }
    }
}
