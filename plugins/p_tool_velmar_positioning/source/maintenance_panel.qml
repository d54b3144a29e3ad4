import QtQuick 2.15
import QtQuick.Controls 2.15
import PlgLibToolPositionning 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The positioning arm's maintenance panel: one "Offset" row whose buttons
// set or reset the arm's offset on its controller.
BasePanelMaintenance {
    id: rootItem
    objectName: "maintenance_panel_tool_positioning"

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    BeMaintenanceToolArm {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }

    contentItem: Component {
        Row {
            id: offsetRow
            objectName: "maintenance_panel_offset_row"
            width: parent ? parent.width : 0
            height: 5 * Style.baseHeight
            clip: true

            Item {
                width: offsetRow.height
                height: offsetRow.height

                UiGlyph {
                    anchors.fill: parent
                    anchors.margins: Style.baseHeight
                    name: "icon-uploadsettings"
                }
            }

            Item {
                id: titleBox
                width: offsetRow.width * 0.3
                height: offsetRow.height

                UiLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: offsetRow.height / 2
                    fontSizeMode: Text.Fit
                    verticalAlignment: Text.AlignVCenter
                    font.bold: true
                    //% "Offset"
                    text: qsTrId("maintenance_panel_Offset")
                }
            }

            Row {
                id: buttons
                readonly property real rest: offsetRow.width - offsetRow.height - titleBox.width
                height: offsetRow.height
                spacing: 5

                UiButton {
                    objectName: "maintenance_panel_offset_set"
                    anchors.verticalCenter: parent.verticalCenter
                    width: buttons.rest / 2
                    //% "Set"
                    title: qsTrId("maintenance_panel_Set")
                    // "set" and "reset" are the command's values, never translated.
                    onClicked: be.offset("set")
                }

                UiButton {
                    objectName: "maintenance_panel_offset_reset"
                    anchors.verticalCenter: parent.verticalCenter
                    width: buttons.rest / 2
                    //% "Reset"
                    title: qsTrId("maintenance_panel_Reset")
                    onClicked: be.offset("reset")
                }
            }
        }
    }
}
