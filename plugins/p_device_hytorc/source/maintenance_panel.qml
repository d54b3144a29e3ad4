import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import PlgLibDeviceHytorc 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The HYTORC device's maintenance panel: a technician selects a program on
// the tool, locks or releases it, and reads the tool's identification.
BasePanelMaintenance {
    id: panel
    objectName: "maintenance_panel_device_hytorc"

    property bool toolInfoLoading: false

    name: be.name
    connected: be.isConnected
    onUpdateData: be.updateChannelsValue()

    function parseToolInfo(infoString) {
        toolInfoListModel.clear()
        const lines = infoString.split("\n")
        for (let i = 0; i < lines.length; ++i) {
            const line = lines[i].trim()
            if (line.length === 0)
                continue
            const parts = line.split(": ")
            toolInfoListModel.append({ "property": parts[0], "value": parts.slice(1).join(": ") })
        }
    }

    BeMaintenanceDeviceHytorc {
        id: be
        objectName: "maintenance_panel_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
        reference: "{OBJECT_REFERENCE}"
        onToolInfoChanged: {
            panel.parseToolInfo(be.toolInfo)
            panel.toolInfoLoading = false
        }
        onToolInfoFailed: panel.toolInfoLoading = false
    }

    ListModel {
        id: toolInfoListModel
        objectName: "maintenance_panel_tool_info_model"
    }

    contentItem: Component {
        Column {
            id: content
            width: panel.width
            spacing: Style.defSpacing

            MaintenanceControllerCommands {
                width: content.width
                backend: be
            }

            UiButton {
                objectName: "maintenance_panel_tool_info_button"
                width: 30 * Style.baseWidth
                height: 5 * Style.baseHeight
                enabled: !panel.toolInfoLoading
                title: "Get Tool Info"
                onClicked: {
                    panel.toolInfoLoading = true
                    be.refreshToolInfo()
                }
            }

            UiBusyIndicator {
                objectName: "maintenance_panel_tool_info_busy"
                width: 5 * Style.baseHeight
                height: width
                visible: running
                running: panel.toolInfoLoading && toolInfoListModel.count === 0
            }

            Column {
                objectName: "maintenance_panel_tool_info_table"
                width: content.width
                visible: toolInfoListModel.count > 0

                Row {
                    width: parent.width
                    UiLabel {
                        width: 0.4 * parent.width
                        font.bold: true
                        text: "Property"
                    }
                    UiLabel {
                        width: 0.6 * parent.width
                        font.bold: true
                        text: "Value"
                    }
                }
                Repeater {
                    model: toolInfoListModel
                    delegate: Row {
                        width: content.width
                        UiLabel {
                            objectName: "maintenance_panel_tool_info_property_" + index
                            width: 0.4 * parent.width
                            text: model.property
                        }
                        UiLabel {
                            objectName: "maintenance_panel_tool_info_value_" + index
                            width: 0.6 * parent.width
                            text: model.value
                        }
                    }
                }
            }
        }
    }
}
