import QtQuick 2.15
import QtQuick.Controls 2.15
import PlgLibToolStahlwille 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The Stahlwille wrench's maintenance panel: its serial number, its validity
// date (or a permanent validity) and the days of early alert before that
// date, then two commands that act on the wrench at once: set its program,
// lock or unlock it. Each edit reaches the tool's element record at once;
// the edits go to the station's configuration when the panel closes. The
// outcome of a command is not shown here.
BasePanelMaintenance {
    id: rootItem
    objectName: "maintenance_panel_tool_stahlwille"

    name: be.name
    connected: be.isConnected
    // Nothing to refresh: the panel shows no channel.
    onUpdateData: {}

    BeMaintenanceToolStahlwille {
        id: be
        objectName: rootItem.objectName + ".be"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }

    Component.onDestruction: {
        application.updatePluginParameters(be.objectId, be.getModifiedParameters())
        application.saveMaintenanceToFile()
    }

    contentItem: Component {
        Column {
            id: idColumn
            objectName: rootItem.objectName + ".idColumn"
            width: parent ? parent.width : 0
            spacing: rootItem.spacing

            UiTextField {
                id: idValueSetSerialNumber
                objectName: idColumn.objectName + ".idValue"
                width: parent.width
                //% "Serial number"
                title: qsTrId("maintenance_panel_Serial_number")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: be.serialNumber
                onSigTextChanged: {
                    be.setSerialNumber(contentText)
                    application.setConfigChanged()
                }
            }

            UiValidityDateSelector {
                id: idValueSetValidityDate
                objectName: idColumn.objectName + ".idValueSetValidityDate"
                width: parent.width
                //% "Validity date"
                title: qsTrId("maintenance_panel_Validity_date")
                date: be.validity
                onSelectionDone: {
                    be.setValidityDate(selectedDate, isPermanent)
                    application.setConfigChanged()
                }
            }

            UiSpinBox {
                id: idExpirationInDays
                objectName: idColumn.objectName + ".idExpirationInDays"
                width: parent.width
                //% "Alert before expiration"
                title: qsTrId("maintenance_panel_Alert_before_expiration")
                //% "days"
                suffix: qsTrId("maintenance_panel_days")
                decimals: 0
                from: 0
                to: 365
                editable: false
                stepSize: value <= 6 ? 1 : 7
                value: be.daysBeforeExpiration
                visible: !be.isPermanent
                onValueModified: {
                    be.setDaysBeforeExpiration(value)
                    application.setConfigChanged()
                }
            }

            Text {
                id: idTitleCommand
                objectName: idColumn.objectName + ".idTitleCommand"
                font: Style.fontLabel
                color: Style.foregroundColor
                //% "Controller commands"
                text: qsTrId("maintenance_panel_Controller_commands")
            }

            Column {
                id: idRowCommandMain
                objectName: idColumn.objectName + ".idRowCommandMain"
                width: parent.width
                spacing: 4 * Style.baseHeight

                Row {
                    id: idRowSetProgram
                    objectName: idRowCommandMain.objectName + ".idRowSetProgram"
                    width: parent.width
                    height: 10 * Style.baseHeight
                    spacing: Style.baseWidth

                    Item {
                        id: idIndicatorSetProgram
                        width: height
                        height: parent.height / 2
                        UiGlyph {
                            id: idIndicatorSetProgramGlyph
                            anchors.fill: parent
                            anchors.margins: Style.baseHeight
                            name: "icon-uploadsettings"
                        }
                    }
                    Item {
                        id: idInformationSetProgram
                        width: idRowCommandMain.width / 2
                        height: parent.height / 2
                        Text {
                            id: idSetProgramText
                            anchors.fill: parent
                            verticalAlignment: Text.AlignVCenter
                            font.bold: true
                            fontSizeMode: Text.Fit
                            color: Style.foregroundColor
                            //% "Set program"
                            text: qsTrId("maintenance_panel_Set_program")
                        }
                    }
                    Column {
                        id: idValueRectangleSetProgram
                        width: parent.width - idIndicatorSetProgram.width - idInformationSetProgram.width
                               - 2 * parent.spacing
                        spacing: Style.baseHeight
                        Rectangle {
                            width: parent.width
                            height: 5 * Style.baseHeight
                            color: "transparent"
                            border.width: Style.baseHeight / 6
                            border.color: Style.widgetDisabledBorderColor
                            TextInput {
                                id: idValueSetProgram
                                objectName: idRowSetProgram.objectName + ".idValueSetProgram"
                                anchors.fill: parent
                                horizontalAlignment: TextInput.AlignHCenter
                                verticalAlignment: TextInput.AlignVCenter
                                color: Style.foregroundColor
                                inputMethodHints: Qt.ImhDigitsOnly
                                validator: IntValidator { bottom: 1 }
                            }
                        }
                        UiButton {
                            id: idButtonSetProgram
                            objectName: idRowSetProgram.objectName + ".idButtonSetProgram"
                            width: parent.width
                            //% "Apply"
                            title: qsTrId("maintenance_panel_Apply")
                            onClicked: be.setProgram(idValueSetProgram.text)
                        }
                    }
                }

                Row {
                    id: idRowSetLock
                    objectName: idRowCommandMain.objectName + ".idRowSetLock"
                    width: parent.width
                    height: 5 * Style.baseHeight
                    spacing: Style.baseWidth

                    Item {
                        id: idIndicatorSetLock
                        width: height
                        height: parent.height
                        UiGlyph {
                            id: idSetLockInput
                            anchors.fill: parent
                            name: "icon-uploadsettings"
                        }
                    }
                    Item {
                        id: idInformationSetLock
                        width: idRowCommandMain.width * 0.3
                        height: parent.height
                        Text {
                            id: idChannelIdSetLock
                            objectName: idRowSetLock.objectName + ".idChannelName"
                            anchors.fill: parent
                            verticalAlignment: Text.AlignVCenter
                            font.bold: true
                            fontSizeMode: Text.Fit
                            color: Style.foregroundColor
                            //% "Set lock"
                            text: qsTrId("maintenance_panel_Set_lock")
                        }
                    }
                    Row {
                        id: idValueRectangleSetLock
                        width: parent.width - idIndicatorSetLock.width - idInformationSetLock.width
                               - 2 * parent.spacing
                        height: parent.height
                        spacing: 5
                        clip: true
                        UiButton {
                            id: idButtonSetLock
                            objectName: idRowSetLock.objectName + ".idButtonSetLock"
                            width: (parent.width - parent.spacing) / 2
                            //% "Lock"
                            title: qsTrId("maintenance_panel_Lock")
                            onClicked: be.setLock(true)
                        }
                        UiButton {
                            id: idButtonSetLock2
                            objectName: idRowSetLock.objectName + ".idButtonSetLock2"
                            width: (parent.width - parent.spacing) / 2
                            //% "Unlock"
                            title: qsTrId("maintenance_panel_Unlock")
                            onClicked: be.setLock(false)
                        }
                    }
                }
            }
        }
    }
}
