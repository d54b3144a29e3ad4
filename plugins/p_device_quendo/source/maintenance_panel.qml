import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import PlgLibDeviceQuendo 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The Quendo controller's maintenance panel: its identification, the
// program, lock and direction commands, and the status rows read again
// and again while the controller is connected.
BasePanelMaintenance {
    id: panel
    objectName: "maintenance_panel_device_quendo"

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    // The reference comes before the id: setting the id asks the
    // identification, which reads the reference.
    BeMaintenanceDeviceQuendo {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        reference: "{OBJECT_REFERENCE}"
        objectId: "{OBJECT_ID}"
    }

    contentItem: Component {
        Column {
            id: content
            width: panel.width
            spacing: Style.defSpacing

            ListView {
                objectName: "maintenance_panel_device_info"
                width: content.width
                height: contentHeight
                interactive: false
                spacing: 10
                model: be.deviceInfo
                delegate: RowLayout {
                    objectName: "maintenance_panel_device_info_" + index
                    readonly property string infoName: String(modelData.name)
                    readonly property string infoValue: String(modelData.value)
                    width: content.width
                    height: 3 * Style.baseHeight
                    UiLabel {
                        font.bold: true
                        text: String(modelData.name)
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    UiLabel {
                        text: String(modelData.value)
                    }
                }
            }

            MaintenanceControllerCommands {
                width: content.width
                backend: be
                showDirection: true
            }

            UiLabel {
                objectName: "maintenance_panel_status_title"
                font: Style.fontLabel
                //% "Controller Status"
                text: qsTrId("maintenance_panel_Controller_Status")
            }

            // The rows come from the controller's configuration: without any,
            // the page says so rather than leaving the title over nothing.
            UiLabel {
                objectName: "maintenance_panel_status_none"
                visible: !be.statusChannelsModel || be.statusChannelsModel.length === 0
                width: content.width
                wrapMode: Text.WordWrap
                //% "No status is shown: the configuration of this controller marks none of its registers for this page (\"information\")."
                text: qsTrId("maintenance_panel_No_status_configured")
            }

            Repeater {
                model: be.statusChannelsModel
                delegate: Item {
                    id: statusRow
                    objectName: "maintenance_panel_status_" + index
                    readonly property var channel: modelData
                    readonly property bool lit: channel.value === 1
                    // The direction comes from the controller as its English word; it
                    // reads in the station's language, as the direction buttons above do.
                    readonly property string shownText: channel.value === "Fastening" ? qsTrId("maintenance_panel_Fastening")
                                                        : channel.value === "Loosening" ? qsTrId("maintenance_panel_Loosening")
                                                        : String(channel.value)
                    // A gap before a row whose type differs from the one above it.
                    readonly property bool typeChanges: index > 0
                        && be.statusChannelsModel.item(index - 1).type !== channel.type
                    width: content.width
                    height: 5 * Style.baseHeight + (typeChanges ? Style.baseHeight : 0)

                    Row {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 5 * Style.baseHeight

                        Item {
                            width: parent.height
                            height: parent.height
                            UiGlyph {
                                anchors.centerIn: parent
                                height: parent.height / 2
                                name: "icon-tighteningfromdata"
                            }
                        }
                        UiLabel {
                            width: statusRow.width / 2
                            height: parent.height
                            font.bold: true
                            text: statusRow.channel.name
                        }
                        Item {
                            width: Math.max(0, statusRow.width / 2 - parent.height)
                            height: parent.height

                            Rectangle {
                                objectName: "maintenance_panel_status_text_" + index
                                visible: statusRow.channel.type === DQuendoChannel.CeCtString
                                anchors.fill: parent
                                anchors.margins: Style.baseHeight / 2
                                border.width: Style.baseHeight / 6
                                border.color: Style.widgetDisabledBorderColor
                                color: "transparent"
                                UiLabel {
                                    anchors.fill: parent
                                    horizontalAlignment: Text.AlignHCenter
                                    text: statusRow.channel.value === undefined ? "" : statusRow.shownText
                                }
                            }
                            UiLedIndicator {
                                objectName: "maintenance_panel_status_lamp_" + index
                                visible: statusRow.channel.type === DQuendoChannel.CeCtBool
                                anchors.centerIn: parent
                                width: parent.height
                                height: parent.height
                                statusColor: statusRow.lit ? Style.toolStatusIn : Style.toolStatusInactive
                            }
                        }
                    }
                }
            }
        }
    }
}
