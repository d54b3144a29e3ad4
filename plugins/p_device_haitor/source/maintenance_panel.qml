import QtQuick 2.15
import QtQuick.Controls 2.15
import PlgLibDeviceHaitor 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The Haitor device's maintenance panel: a technician selects a program on
// the wrench and locks or unlocks it. The outcome is not shown here.
BasePanelMaintenance {
    id: panel
    objectName: "maintenance_panel_device_haitor"

    name: backend.name
    connected: backend.isConnected
    onUpdateData: backend.updateChannelsValue()

    BeMaintenanceDeviceHaitor {
        id: backend
        objectName: "maintenance_panel_device_haitor_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
        reference: "{OBJECT_REFERENCE}"
    }

    contentItem: Component {
        Column {
            spacing: panel.spacing

            UiLabelSectionTitle {
                objectName: "haitorCommandsTitle"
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
                    //% "Set program"
                    text: qsTrId("maintenance_panel_Set_program")
                }
                UiTextField {
                    id: programField
                    objectName: "haitorProgramField"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20 * Style.baseWidth
                    disableBarecodeListen: true
                    inputMethodHints: Qt.ImhDigitsOnly
                    validator: IntValidator { bottom: 1 }
                }
                UiButton {
                    width: 24 * Style.baseWidth
                    objectName: "haitorApplyProgramButton"
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Apply"
                    title: qsTrId("maintenance_panel_Apply")
                    onClicked: backend.setProgram(programField.text)
                }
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
                    //% "Set lock"
                    text: qsTrId("maintenance_panel_Set_lock")
                }
                UiButton {
                    width: 24 * Style.baseWidth
                    objectName: "haitorLockButton"
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Lock"
                    title: qsTrId("maintenance_panel_Lock")
                    onClicked: backend.setLock(true)
                }
                UiButton {
                    width: 24 * Style.baseWidth
                    objectName: "haitorUnlockButton"
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Unlock"
                    title: qsTrId("maintenance_panel_Unlock")
                    onClicked: backend.setLock(false)
                }
            }
        }
    }
}
