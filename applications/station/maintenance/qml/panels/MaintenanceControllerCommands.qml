import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The command rows of a tightening controller's maintenance panel: a
// program number and Apply, Lock and Unlock, and, where the controller
// has it, Fastening and Loosening. Each press goes to the panel's back-end
// (setProgram, setLock, setDirection); the back-end decides what is sent.
Column {
    id: commands

    // The panel's back-end.
    property var backend: null
    property bool showDirection: false

    spacing: Style.defSpacing

    UiLabel {
        objectName: "maintenance_panel_commands_title"
        font: Style.fontLabel
        //% "Controller commands"
        text: qsTrId("maintenance_panel_Controller_commands")
    }

    Column {
        width: commands.width
        spacing: 4 * Style.baseHeight

        Row {
            id: programRow
            width: commands.width
            height: 10 * Style.baseHeight
            spacing: Style.baseWidth

            Item {
                width: programRow.height
                height: programRow.height
                UiGlyph {
                    anchors.centerIn: parent
                    height: programRow.height / 2
                    name: "icon-uploadsettings"
                }
            }
            UiLabel {
                width: commands.width / 2
                height: programRow.height / 2
                anchors.verticalCenter: parent.verticalCenter
                font.bold: true
                //% "Set program"
                text: qsTrId("maintenance_panel_Set_program")
            }
            Column {
                width: Math.max(0, programRow.width - programRow.height - commands.width / 2 - 2 * programRow.spacing)
                spacing: Style.baseHeight

                Rectangle {
                    width: parent.width
                    height: 4 * Style.baseHeight
                    border.width: Style.baseHeight / 6
                    border.color: Style.widgetDisabledBorderColor
                    TextInput {
                        id: programField
                        objectName: "maintenance_panel_program_field"
                        anchors.fill: parent
                        horizontalAlignment: TextInput.AlignHCenter
                        verticalAlignment: TextInput.AlignVCenter
                        font: Style.fontH4
                        validator: IntValidator { bottom: 1 }
                    }
                }
                UiButton {
                    objectName: "maintenance_panel_apply_button"
                    width: parent.width
                    height: 5 * Style.baseHeight
                    //% "Apply"
                    title: qsTrId("maintenance_panel_Apply")
                    onClicked: commands.backend.setProgram(programField.text)
                }
            }
        }

        MaintenanceCommandPair {
            objectName: "maintenance_panel_lock_row"
            width: commands.width
            //% "Set lock"
            text: qsTrId("maintenance_panel_Set_lock")
            firstName: "maintenance_panel_lock_button"
            //% "Lock"
            firstTitle: qsTrId("maintenance_panel_Lock")
            secondName: "maintenance_panel_unlock_button"
            //% "Unlock"
            secondTitle: qsTrId("maintenance_panel_Unlock")
            onFirstClicked: commands.backend.setLock(true)
            onSecondClicked: commands.backend.setLock(false)
        }

        MaintenanceCommandPair {
            objectName: "maintenance_panel_direction_row"
            visible: commands.showDirection
            width: commands.width
            //% "Set direction"
            text: qsTrId("maintenance_panel_Set_direction")
            firstName: "maintenance_panel_fastening_button"
            //% "Fastening"
            firstTitle: qsTrId("maintenance_panel_Fastening")
            secondName: "maintenance_panel_loosening_button"
            //% "Loosening"
            secondTitle: qsTrId("maintenance_panel_Loosening")
            onFirstClicked: commands.backend.setDirection(false)
            onSecondClicked: commands.backend.setDirection(true)
        }
    }
}
