import QtQuick 2.15
import QtQuick.Controls 2.15
import PlgLibToolOlvan 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The tray's maintenance panel: a program chosen by hand on the tray
// controller, and the "Lock status" lamp, lit while the tray is not ready.
BasePanelMaintenance {
    id: rootItem
    objectName: "maintenance_panel_tool_bit_socket_tray"

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    BeMaintenanceToolOlvan {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }

    contentItem: Component {
        Column {
            id: content
            width: parent ? parent.width : 0
            spacing: Style.defSpacing

            UiLabel {
                width: content.width
                font.bold: true
                //% "Controller commands"
                text: qsTrId("maintenance_panel_Controller_commands")
            }

            Row {
                spacing: Style.baseWidth

                UiGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    height: Style.btBigSize * 0.6
                    name: "icon-uploadsettings"
                }
                UiLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    font.bold: true
                    //% "Set program"
                    text: qsTrId("maintenance_panel_Set_program")
                }
                UiTextField {
                    id: programField
                    objectName: "maintenance_panel_program_field"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20 * Style.baseWidth
                    disableBarecodeListen: true
                    inputMethodHints: Qt.ImhDigitsOnly
                    validator: IntValidator { bottom: 0 }
                }
                UiButton {
                    objectName: "maintenance_panel_program_apply"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24 * Style.baseWidth
                    //% "Apply"
                    title: qsTrId("maintenance_panel_Apply")
                    onClicked: be.setProgram(programField.text)
                }
            }

            UiLabel {
                width: content.width
                font.bold: true
                //% "Controller Status"
                text: qsTrId("maintenance_panel_Controller_Status")
            }

            Repeater {
                model: be.channelsModel

                delegate: Item {
                    id: statusRow
                    readonly property var channel: modelData
                    readonly property bool newKind: index > 0
                        && be.channelsModel.item(index - 1).type !== channel.type
                    objectName: "maintenance_panel_status_" + index
                    width: content.width
                    height: Style.btBigSize + (newKind ? 2 * Style.baseHeight : 0)

                    Row {
                        anchors.bottom: parent.bottom
                        height: Style.btBigSize
                        spacing: Style.baseWidth

                        Item {
                            width: parent.height
                            height: parent.height

                            UiLedIndicator {
                                objectName: "maintenance_panel_status_lamp_" + index
                                visible: statusRow.channel.type === DOlvanChannel.CeCtBool
                                anchors.fill: parent
                                anchors.margins: parent.height / 5
                                statusColor: statusRow.channel.value === true ? Style.toolStatusIn
                                                                              : Style.toolStatusInactive
                            }
                        }
                        UiLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            font.bold: true
                            text: statusRow.channel.name
                        }
                    }
                }
            }
        }
    }
}
