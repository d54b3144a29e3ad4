import QtQuick 2.15
import PlgLibToolEzTester 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The EzTester's maintenance panel: its serial number, its validity date
// (or a permanent validity) and the days of early alert before that date.
// Each edit reaches the tool's element record at once; the edits go to
// the station's configuration when the panel closes.
BasePanelMaintenance {
    id: rootItem
    objectName: "maintenance_panel_tool_ez"

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    BeMaintenanceToolEzTester {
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
        }
    }
}
